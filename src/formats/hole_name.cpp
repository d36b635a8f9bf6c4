#include "formats/hole_name.h"

namespace formats {

std::string hole_name(HoleAt hole) {
    return {static_cast<char>('a' + hole.column), static_cast<char>('1' + hole.row)};
}

std::optional<HoleAt> hole_named(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'g' || name[1] < '1' || name[1] > '7') return std::nullopt;
    return HoleAt{name[0] - 'a', name[1] - '1'};
}

}  // namespace formats
