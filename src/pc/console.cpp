// The text console: standard output before graphics start, 8 x 16 character
// cells drawn over the graphics screen while it is open, and the 80 x 25 text
// screen after closegraph (mirrored to standard output).
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/raster.h"
#include "bgi/text.h"
#include "devices/device.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/run.h"
#include "view/game_view.h"

namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kColumns = 80;
constexpr int kGraphicsRows = bgi::kScreenHeight / kCellHeight;  // 30
constexpr int kTextRows = 25;
// The 640 x 400 text screen sits in the middle of the 640 x 480 picture.
constexpr int kTextTop = (bgi::kScreenHeight - kTextRows * kCellHeight) / 2;
constexpr int kGraphicsTextColor = bgi::WHITE;
constexpr int kTextModeColor = bgi::LIGHTGRAY;
// Longest line the console read keeps; further typing is ignored.
constexpr std::size_t kMaxLine = 511;

enum class Mode { standard_output, graphics, text };

using CellPixels = std::array<std::uint8_t, kCellWidth * kCellHeight>;

// One character cell written over the graphics screen: what it covered and
// what the character left there, so that it can be taken back.
struct DrawnCell {
    int col, row;
    unsigned char ch;
    CellPixels under, drawn;
};

struct Console {
    Mode mode = Mode::standard_output;
    int col = 1, row = 1;  // counted from 1, like gotoxy
    std::array<std::array<unsigned char, kColumns>, kTextRows> text{};
    std::string pending;  // what the last line read left after its word
    std::size_t pending_pos = 0;
    std::vector<DrawnCell> drawn;  // in the order written, since the last erase
};

Console console;

// Whether the last text written to standard output left its line open.
bool standard_output_line_open = false;

int rows() { return console.mode == Mode::text ? kTextRows : kGraphicsRows; }

void render_text_screen() {
    bgi::screen().fill(bgi::BLACK);
    for (int r = 0; r < kTextRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            bgi::draw_console_char(c * kCellWidth, kTextTop + r * kCellHeight,
                                        console.text[r][c], kTextModeColor);
        }
    }
    bgi::mark_screen_changed();
}

void new_line() {
    console.col = 1;
    if (console.row < rows()) {
        ++console.row;
    } else if (console.mode == Mode::text) {
        for (int r = 1; r < kTextRows; ++r) console.text[r - 1] = console.text[r];
        console.text[kTextRows - 1].fill(' ');
    }
}

CellPixels cell_pixels(int col, int row) {
    CellPixels pixels;
    const bgi::Frame& frame = bgi::screen();
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            pixels[y * kCellWidth + x] =
                frame[((row - 1) * kCellHeight + y) * bgi::kScreenWidth + (col - 1) * kCellWidth + x];
        }
    }
    return pixels;
}

// Puts back what a character covered, except where something has been drawn
// over the character since: that drawing is newer than the text.
void take_back(const DrawnCell& cell) {
    const CellPixels now = cell_pixels(cell.col, cell.row);
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            const int at = y * kCellWidth + x;
            if (now[at] != cell.drawn[at]) continue;
            bgi::put_pixel((cell.col - 1) * kCellWidth + x, (cell.row - 1) * kCellHeight + y, cell.under[at],
                                bgi::COPY_PUT);
        }
    }
}

// Takes back the characters drawn after the first `kept`, latest first.
void take_back_from(std::size_t kept) {
    while (console.drawn.size() > kept) {
        take_back(console.drawn.back());
        console.drawn.pop_back();
    }
}

// Writes one character at the cursor. Glyphs over the graphics screen draw
// their set pixels only, so the picture beneath shows through.
void put_char(unsigned char ch) {
    switch (ch) {
    case '\n': new_line(); return;
    case '\r': console.col = 1; return;
    case '\t':
        do put_char(' '); while ((console.col - 1) % 8 != 0);
        return;
    default: break;
    }
    if (console.mode == Mode::text) {
        console.text[console.row - 1][console.col - 1] = ch;
    } else {
        DrawnCell& cell = console.drawn.emplace_back(
            DrawnCell{console.col, console.row, ch, cell_pixels(console.col, console.row), {}});
        bgi::draw_console_char((console.col - 1) * kCellWidth, (console.row - 1) * kCellHeight, ch,
                                    kGraphicsTextColor);
        cell.drawn = cell_pixels(console.col, console.row);
    }
    if (++console.col > kColumns) new_line();
}

// The rows of text on the screen that hold any, for the view: the text
// screen's, or the characters written over the graphics screen since the
// last erase, each row without the blanks around it.
void show_text_in_view() {
    std::array<std::string, kGraphicsRows> rows;
    if (console.mode == Mode::text) {
        for (int r = 0; r < kTextRows; ++r) rows[r].assign(console.text[r].begin(), console.text[r].end());
    } else {
        for (const DrawnCell& cell : console.drawn) {
            std::string& row = rows[cell.row - 1];
            if (row.size() < static_cast<std::size_t>(cell.col)) row.resize(cell.col, ' ');
            row[cell.col - 1] = static_cast<char>(cell.ch);
        }
    }
    std::string& text = view::game_view.console_text;
    text.clear();
    for (const std::string& row : rows) {
        const std::size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!text.empty()) text += '\n';
        text.append(row, first, row.find_last_not_of(' ') + 1 - first);
    }
}

// The text screen is drawn from its cells once a piece of text is written.
void show_text_screen() {
    if (console.mode == Mode::text) render_text_screen();
    show_text_in_view();
}

// Where a typed character began, so that Backspace can take it back whole
// (a Tab fills several cells).
struct TypedChar {
    int col, row;
    std::size_t first_cell;  // its first entry in console.drawn
};

void take_back_typed(const TypedChar& typed) {
    take_back_from(typed.first_cell);
    console.col = typed.col;
    console.row = typed.row;
    if (console.mode == Mode::text) {
        console.text[console.row - 1][console.col - 1] = ' ';
        render_text_screen();
    }
    show_text_in_view();
}

void echo(unsigned char ch) {
    put_char(ch);
    show_text_screen();
}

// Tells the device where the next typed character goes.
void show_reading_at_cursor() {
    devices::Device* device = pc::current_device();
    if (!device) return;
    const int top = (console.mode == Mode::text ? kTextTop : 0) + (console.row - 1) * kCellHeight;
    device->reading_line(devices::ScreenArea{(console.col - 1) * kCellWidth, top, kCellWidth, kCellHeight});
}

// Reads one line with echo and Backspace; false when Esc cancels it.
bool type_line(std::string& line) {
    line.clear();
    std::vector<TypedChar> typed;
    for (;;) {
        show_reading_at_cursor();
        const int key = pc::bioskey(0);
        const unsigned char ch = key & 0xFF;
        if (ch == '\r') {
            new_line();
            return true;
        }
        if (ch == 27) return false;
        if (ch == '\b') {
            if (line.empty()) continue;
            line.pop_back();
            take_back_typed(typed.back());
            typed.pop_back();
            continue;
        }
        const bool takes = ch == '\t' || (ch >= 0x20 && ch <= 0x7E);
        if (!takes || line.size() >= kMaxLine) continue;
        typed.push_back({console.col, console.row, console.drawn.size()});
        line.push_back(static_cast<char>(ch));
        echo(ch);
    }
}

bool read_line(std::string& line) {
    const bool typed = type_line(line);
    if (devices::Device* device = pc::current_device()) device->reading_line(std::nullopt);
    return typed;
}

}  // namespace

namespace pc {

void reset_console() {
    console = {};
    show_text_in_view();
}

void end_standard_output_line() {
    if (standard_output_line_open) std::fputc('\n', stdout);
    standard_output_line_open = false;
    std::fflush(stdout);
}

void console_graphics_mode() {
    console = {};
    console.mode = Mode::graphics;
    show_text_in_view();
}

void console_text_mode() {
    console = {};
    console.mode = Mode::text;
    for (auto& r : console.text) r.fill(' ');
    render_text_screen();
    show_text_in_view();
}


void gotoxy(int col, int row) {
    if (col < 1 || col > kColumns || row < 1 || row > rows()) return;
    console.col = col;
    console.row = row;
}

int printf(const char* format, ...) {
    // The program's messages are short; a longer one is cut at the buffer.
    char out[4096];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(out, sizeof out, format, args);
    va_end(args);
    if (length <= 0) return length;
    if (length >= static_cast<int>(sizeof out)) length = sizeof out - 1;

    if (console.mode != Mode::graphics) {
        std::fwrite(out, 1, static_cast<std::size_t>(length), stdout);
        standard_output_line_open = out[length - 1] != '\n';
        std::fflush(stdout);
    }
    if (console.mode == Mode::standard_output) return length;
    for (int i = 0; i < length; ++i) put_char(static_cast<unsigned char>(out[i]));
    show_text_screen();
    return length;
}

int scanf_word(char* buffer, std::size_t size) {
    std::string& line = console.pending;
    std::size_t& pos = console.pending_pos;
    bool typed_now = false;
    for (;;) {
        while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
        if (pos < line.size()) break;
        if (!read_line(line)) {
            line.clear();
            pos = 0;
            return 0;
        }
        typed_now = true;
        pos = 0;
    }
    std::size_t length = 0;
    while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos])) && length + 1 < size) {
        buffer[length++] = line[pos++];
    }
    if (size > 0) buffer[length] = '\0';
    // A word left over from an earlier line was echoed with that line, which
    // may be gone by now: show it again where this read stands.
    if (!typed_now) {
        for (std::size_t i = 0; i < length; ++i) echo(static_cast<unsigned char>(buffer[i]));
    }
    return 1;
}

void erase_console_text() {
    take_back_from(0);
    show_text_in_view();
}

}  // namespace pc
