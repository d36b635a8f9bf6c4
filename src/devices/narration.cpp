#include "devices/narration.h"

#include <cstring>
#include <optional>
#include <vector>

#include "formats/hole_name.h"
#include "formats/rating.h"

namespace devices {

namespace {

using view::GameView;
using view::Screen;
using view::Waiting;

formats::HoleAt cursor_hole(const GameView& view) {
    return {(view.cursor_x - 200) / 40, (view.cursor_y - 100) / 40};
}

std::string cursor_name(const GameView& view) { return formats::hole_name(cursor_hole(view)); }

std::int16_t cell(const GameView& view, formats::HoleAt hole) { return view.board[hole.column][hole.row]; }

const char* contents(std::int16_t cell) {
    if (cell == 1) return "marble";
    if (cell == 0) return "empty";
    if (cell == -1) return "no hole";
    return "odd";  // a value only a loaded file brings
}

bool waits_for_key(Waiting waiting) {
    return waiting == Waiting::any_key || waiting == Waiting::play || waiting == Waiting::direction ||
           waiting == Waiting::yes_or_no || waiting == Waiting::file_name;
}

bool cursor_moved(const GameView& before, const GameView& now) {
    return before.cursor_x != now.cursor_x || before.cursor_y != now.cursor_y;
}

int marbles(const GameView& view) {
    int n = 0;
    for (const auto& column : view.board)
        for (const std::int16_t cell : column) n += cell == 1 ? 1 : 0;
    return n;
}

std::string marbles_words(const GameView& view) {
    const int n = marbles(view);
    return std::to_string(n) + (n == 1 ? " marble" : " marbles");
}

std::string cursor_words(const GameView& view) {
    return cursor_name(view) + ", " + contents(cell(view, cursor_hole(view)));
}

struct Jump {
    formats::HoleAt from, over, to;
};

// The jump that took `before`'s board to `now`'s, if one did: two marbles
// gone in a line, the third hole filled beyond them.
std::optional<Jump> single_jump(const GameView& before, const GameView& now) {
    std::vector<formats::HoleAt> emptied, filled;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            const std::int16_t was = before.board[c][r], is = now.board[c][r];
            if (was == is) continue;
            if (was == 1 && is == 0) emptied.push_back({c, r});
            else if (was == 0 && is == 1) filled.push_back({c, r});
            else return std::nullopt;
        }
    if (emptied.size() != 2 || filled.size() != 1) return std::nullopt;
    const formats::HoleAt to = filled[0];
    for (int i = 0; i < 2; ++i) {
        const formats::HoleAt from = emptied[i], over = emptied[1 - i];
        const int dc = to.column - from.column, dr = to.row - from.row;
        const bool in_line = (dc == 0 && (dr == 2 || dr == -2)) || (dr == 0 && (dc == 2 || dc == -2));
        if (in_line && over.column == from.column + dc / 2 && over.row == from.row + dr / 2) return Jump{from, over, to};
    }
    return std::nullopt;
}

std::string jump_words(const Jump& jump, const GameView& now) {
    return formats::hole_name(jump.from) + " over " + formats::hole_name(jump.over) + " to " +
           formats::hole_name(jump.to) + ", " + std::to_string(marbles(now)) + " left";
}

// The console's lines as sentences.
std::string lines_said(const std::string& text) {
    std::string said;
    for (const char ch : text) {
        if (ch == '\n') said += ". ";
        else said += ch;
    }
    return said;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \n") + 1 - first);
}

// What was typed into the prompt, or taken back, from one view to the next;
// a blank shows only with the character after it, and is said with it.
void typing_said(const std::string& was, const std::string& is, std::vector<std::string>& said) {
    std::size_t same = 0;
    while (same < was.size() && same < is.size() && was[same] == is[same]) ++same;
    const std::string removed = trimmed(was.substr(same)), added = trimmed(is.substr(same));
    if (!removed.empty()) said.push_back("deleted " + removed);
    if (!added.empty()) said.push_back(added);
}

// What came of the key the game last waited for, or of the screen that came up.
bool outcome_said(const GameView& before, const GameView& now, std::vector<std::string>& said) {
    const bool board_changed = std::memcmp(before.board, now.board, sizeof now.board) != 0;
    if (now.screen != before.screen) {
        if (now.screen == Screen::title) said.emplace_back("The title screen. Any key starts the game");
        if (now.screen == Screen::playfield) said.push_back("The playfield, " + marbles_words(now));
        if (now.screen == Screen::text) said.push_back("The end: " + lines_said(now.console_text));
        return false;
    }
    if (before.waiting == Waiting::file_name && now.waiting != Waiting::file_name) {
        if (!now.console_text.empty()) said.push_back("Still on the screen: " + lines_said(now.console_text));
        else said.push_back(board_changed ? "Loaded, " + marbles_words(now) : "The prompt is gone");
        return false;
    }
    if (before.waiting == Waiting::yes_or_no) {
        said.push_back("New game, " + marbles_words(now));
        return false;
    }
    if (const std::optional<Jump> jump = single_jump(before, now)) {
        said.push_back(jump_words(*jump, now));
        return true;  // the cursor has followed the marble to its landing hole
    }
    if (board_changed) {
        said.push_back(marbles_words(now));
    } else if (before.waiting == Waiting::direction &&
               (now.waiting != Waiting::direction || cursor_moved(before, now))) {
        said.push_back("No jump, " + cursor_name(before) + " put down");
        return !cursor_moved(before, now);
    }
    return false;
}

}  // namespace

std::string what_changed(const GameView& before, const GameView& now) {
    std::vector<std::string> said;
    const bool cursor_told = outcome_said(before, now, said);
    const bool same_wait = before.waiting == now.waiting && before.screen == now.screen;
    if (now.waiting == Waiting::play && !cursor_told && (!same_wait || cursor_moved(before, now) || !said.empty())) {
        said.push_back(cursor_words(now));
    }
    if (now.waiting == Waiting::direction && (!same_wait || cursor_moved(before, now))) {
        said.push_back(cursor_name(now) + " picked up");
    }
    if (now.waiting == Waiting::file_name) {
        if (!same_wait) said.push_back(lines_said(now.console_text));
        else typing_said(before.console_text, now.console_text, said);
    }
    if (now.waiting == Waiting::any_key && now.screen == Screen::playfield && !same_wait) {
        said.emplace_back(formats::rating_words(marbles(now)));
    }
    if (now.waiting == Waiting::yes_or_no && !same_wait) said.emplace_back(formats::kPlayAgain);
    std::string words;
    for (const std::string& part : said) words += (words.empty() ? "" : ". ") + part;
    return words;
}

std::string Narration::news(const GameView& now) {
    if (!waits_for_key(now.waiting)) return {};
    std::string words = what_changed(told_, now);
    told_ = now;
    return words;
}

std::string board_aloud(const GameView& view) {
    std::string words;
    for (int r = 0; r < 7; ++r) {
        std::string row;
        for (int c = 0; c < 7; ++c) {
            if (view.board[c][r] == -1) continue;
            row += (row.empty() ? "" : ", ") + formats::hole_name({c, r}) + " " + contents(view.board[c][r]);
        }
        if (!row.empty()) words += "Row " + std::to_string(r + 1) + ": " + row + ". ";
    }
    words += marbles_words(view) + ". The cursor on " + cursor_name(view);
    if (view.marble_picked_up()) words += ", its marble picked up";
    return words;
}

}  // namespace devices
