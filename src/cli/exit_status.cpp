// The exit statuses as --help lists them.
#include "cli/exit_status.h"

#include <algorithm>

namespace cli {

namespace {

// The usage texts keep within 80 columns.
constexpr std::size_t kLineWidth = 80;

// `first`, then the words of `text` after it, broken into lines of at most
// kLineWidth that start with `indent` spaces.
std::string wrapped(std::string_view first, std::size_t indent, std::string_view text) {
    std::string lines(first);
    std::size_t line_start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (lines.size() - line_start + 1 + word.size() > kLineWidth) {
            lines += '\n';
            line_start = lines.size();
            lines.append(indent, ' ');
        } else {
            lines += ' ';
        }
        lines += word;
        at = end + 1;
    }
    return lines + '\n';
}

}  // namespace

std::string help(Program program, std::string_view usage) {
    std::size_t widest = 0;
    for (const ExitStatus& row : kExitStatuses) {
        if (row.used_by(program)) widest = std::max(widest, std::to_string(row.status).size());
    }
    std::string text = std::string(usage) + "\nExit status:\n";
    for (const ExitStatus& row : kExitStatuses) {
        if (!row.used_by(program)) continue;
        std::string number = std::to_string(row.status);
        number.resize(widest, ' ');
        const std::string first = "  " + number + "  " + std::string(row.name) + ":";
        text += wrapped(first, 2 + widest + 2, row.meaning);
    }
    return text;
}

}  // namespace cli
