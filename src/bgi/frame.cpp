// The one screen of the machine.
#include "bgi/frame.h"

namespace bgi {

namespace {
Frame the_screen{};
std::uint64_t generation = 0;
constexpr ChangedArea kNothingChanged{kScreenWidth, kScreenHeight, -1, -1};
ChangedArea changed = kNothingChanged;
}  // namespace

Frame& screen() { return the_screen; }

std::uint64_t screen_generation() { return generation; }

void mark_screen_changed() {
    ++generation;
    changed = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
}

void mark_pixel_changed(int x, int y) {
    ++generation;
    if (x < changed.left) changed.left = x;
    if (x > changed.right) changed.right = x;
    if (y < changed.top) changed.top = y;
    if (y > changed.bottom) changed.bottom = y;
}

ChangedArea take_changed_area() {
    const ChangedArea area = changed;
    changed = kNothingChanged;
    return area;
}

}  // namespace bgi
