// The probe's stages against the game's window: what it reads of the
// window's pixels, the keys it presses, and the figures it prints.
#include "window_probe/probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/palette.h"
#include "devices/letterbox.h"
#include "window_probe/clock.h"
#include "window_probe/cpu_sampler.h"
#include "window_probe/recorder.h"
#include "window_probe/syscall_trace.h"

namespace window_probe {

namespace {

// The colours the probe looks for, as the window shows them (0xRRGGBB).
const std::uint32_t kBlack = bgi::kPalette[bgi::BLACK];
const std::uint32_t kBlue = bgi::kPalette[bgi::BLUE];
const std::uint32_t kCyan = bgi::kPalette[bgi::CYAN];
const std::uint32_t kLightGray = bgi::kPalette[bgi::LIGHTGRAY];
const std::uint32_t kLightGreen = bgi::kPalette[bgi::LIGHTGREEN];
const std::uint32_t kLightCyan = bgi::kPalette[bgi::LIGHTCYAN];
const std::uint32_t kLightRed = bgi::kPalette[bgi::LIGHTRED];

// The row and column whose pixels follow the wipes: row 240 runs through the
// strip that the first closing wipe leaves, column 320 is where all of them end.
constexpr int kRow = 240;
constexpr int kColumn = 320;

// Steps of each wipe: the title's, then the two closing ones.
constexpr int kTitleSteps = 321;
constexpr int kClosingSteps = 221;

pid_t game_pid = 0;

// The overall time limit: the game goes, and so does the probe.
void on_alarm(int) {
    if (game_pid > 0) kill(game_pid, SIGKILL);
    const char message[] = "result error overall-time-limit\n";
    (void)!write(STDOUT_FILENO, message, sizeof message - 1);
    _exit(3);
}

// A window the game may destroy while a request is under way is no reason to stop.
int x_errors = 0;
int on_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A run of steps seen on the screen: the first time each new step showed.
struct Steps {
    std::vector<std::pair<double, int>> seen;

    void add(double t, int step) {
        if (seen.empty() || step > seen.back().second) seen.emplace_back(t, step);
    }
    // The whole wipe's length from the pace of the steps seen, in seconds.
    std::optional<double> length_s(int steps, int min_span) const {
        if (seen.size() < 2) return std::nullopt;
        const int span = seen.back().second - seen.front().second;
        if (span < min_span) return std::nullopt;
        return (seen.back().first - seen.front().first) / span * steps / 1000;
    }
};

class Probe {
public:
    explicit Probe(const Options& options) : o_(options) {}

    int run() {
        if (!open_display()) return 2;
        signal(SIGALRM, on_alarm);
        alarm(o_.timeout_s);
        if (!start_game()) return 2;
        const bool complete = stages();
        finish_game();
        report();
        return complete ? 0 : 1;
    }

private:
    enum class Screen { none, title, title_wipe, playfield, hint, closing, text };

    // Pixels of a rectangle of the game's 640 x 480 screen, read from the window.
    struct Grab {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<std::uint32_t> rgb;
        bool ok() const { return !rgb.empty(); }
        std::size_t index(int gx, int gy) const {
            const int i = (gy - y) * w + (gx - x);
            return static_cast<std::size_t>(i);
        }
        std::uint32_t at(int gx, int gy) const { return rgb[index(gx, gy)]; }
    };

    bool open_display() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            std::fprintf(stderr, "window-probe: cannot open the display %s\n", XDisplayName(nullptr));
            return false;
        }
        XSetErrorHandler(on_x_error);
        fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
        int error_base = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(display_, &damage_event_, &error_base)) {
            std::fputs("window-probe: the X server has no DAMAGE extension\n", stderr);
            return false;
        }
        if (!XTestQueryExtension(display_, &error_base, &error_base, &major, &minor)) {
            std::fputs("window-probe: the X server has no XTEST extension\n", stderr);
            return false;
        }
        root_ = DefaultRootWindow(display_);
        const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        if (visual->c_class != TrueColor || DefaultDepth(display_, DefaultScreen(display_)) < 24) {
            std::fputs("window-probe: the X server's screen must be TrueColor, 24 bits deep\n", stderr);
            return false;
        }
        masks_[0] = visual->red_mask;
        masks_[1] = visual->green_mask;
        masks_[2] = visual->blue_mask;
        net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
        net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
        return true;
    }

    // The child takes the time just before exec; that moment is time zero.
    // With a hint board it runs in the board's folder, where the game loads
    // it by its name.
    bool start_game() {
        char* game = realpath(o_.game.c_str(), nullptr);
        if (!game) {
            std::perror(("window-probe: " + o_.game).c_str());
            return false;
        }
        const std::string game_path = game;
        std::free(game);
        const std::string folder = o_.hint_board.substr(0, o_.hint_board.find_last_of('/') + 1);
        auto* exec_ms = static_cast<double*>(
            mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        if (exec_ms == MAP_FAILED) return false;
        *exec_ms = 0;
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            const int out = open(o_.game_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, STDOUT_FILENO);
            if (!folder.empty() && chdir(folder.c_str()) != 0) std::perror("window-probe: the hint board's folder");
            char* const args[] = {const_cast<char*>(game_path.c_str()), nullptr};
            *exec_ms = now_ms();
            execv(game_path.c_str(), args);
            std::perror("window-probe: exec");
            _exit(127);
        }
        game_pid = pid;
        // The child has written its time before exec, whatever it does next,
        // by the time its window can exist; until then the fork time stands in.
        start_ms_ = now_ms();
        exec_ms_ = exec_ms;
        std::printf("%10.3f start    pid %d: %s\n", 0.0, static_cast<int>(pid), o_.game.c_str());
        return true;
    }

    double t(double ms) const { return ms - start_ms_; }

    void event_line(double at, const char* what, const std::string& detail) {
        std::printf("%10.3f %-8s %s\n", t(at), what, detail.c_str());
    }

    // Reads and handles events until `done` holds or the time runs out.
    template <typename Done>
    bool pump(double until_ms, Done done) {
        for (;;) {
            if (done()) return true;
            if (!game_alive()) return false;
            const double left = until_ms - now_ms();
            if (left <= 0) return false;
            if (XPending(display_) == 0) {
                std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {recorder_.fd(), POLLIN, 0}}};
                poll(fds.data(), recorder_.fd() >= 0 ? 2 : 1, static_cast<int>(std::min(left, 100.0)) + 1);
            }
            if (recorder_.fd() >= 0) recorder_.read_available();
            const double at = now_ms();
            bool damaged = false;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                damaged |= handle(event, at);
            }
            if (damaged) look(at);
        }
    }

    bool game_alive() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(game_pid, &status, WNOHANG) == game_pid) {
            exited_ = true;
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            exit_ms_ = now_ms();
            event_line(exit_ms_, "exit", "status " + std::to_string(exit_status_));
            return false;
        }
        return true;
    }

    bool is_game_window(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(display_, w, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 32 && items == 1) {
            ours = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == game_pid;
        }
        if (data) XFree(data);
        char* name = nullptr;
        if (!ours && XFetchName(display_, w, &name) && name) ours = std::strcmp(name, "Pelligran") == 0;
        if (name) XFree(name);
        return ours;
    }

    // Returns whether the game's window was damaged.
    bool handle(const XEvent& event, double at) {
        if (event.type == damage_event_ + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            return window_ != 0 && notify.damage == damage_;
        }
        switch (event.type) {
        case CreateNotify:
            // Every new top-level window is watched from birth, so that no
            // drawing escapes; the one the game maps is kept.
            if (event.xcreatewindow.parent == root_ && window_ == 0) {
                damages_[event.xcreatewindow.window] =
                    XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
            }
            break;
        case MapNotify:
            if (window_ == 0 && is_game_window(event.xmap.window)) found_window(event.xmap.window, at);
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == window_) {
                window_w_ = event.xconfigure.width;
                window_h_ = event.xconfigure.height;
                event_line(at, "resize", std::to_string(window_w_) + "x" + std::to_string(window_h_));
            }
            break;
        case PropertyNotify:
            if (event.xproperty.window == window_ && event.xproperty.atom == net_wm_name_) {
                titles_.emplace_back(at, window_title());
                event_line(at, "title", titles_.back().second);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                event_line(at, "destroy", "the game's window");
                window_ = 0;
            }
            damages_.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
        return false;
    }

    void found_window(Window w, double at) {
        window_ = w;
        map_ms_ = at;
        // By now the child has long passed its exec.
        if (*exec_ms_ > 0) start_ms_ = *exec_ms_;
        const auto known = damages_.find(w);
        damage_ = known != damages_.end() ? known->second : XDamageCreate(display_, w, XDamageReportNonEmpty);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, w, &attributes);
        window_w_ = attributes.width;
        window_h_ = attributes.height;
        XSelectInput(display_, w, PropertyChangeMask);
        XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), attributes.x + window_w_ / 2,
                             attributes.y + window_h_ / 2, CurrentTime);
        XFlush(display_);
        char detail[96];
        std::snprintf(detail, sizeof detail, "window 0x%lx %dx%d at %d,%d", static_cast<unsigned long>(w),
                      window_w_, window_h_, attributes.x, attributes.y);
        event_line(at, "map", detail);
        // Whatever was drawn before now is read at once: the damage object
        // reports again only after this first look subtracts it.
        look(at);
    }

    // The window's title as the game set it, in UTF-8.
    std::string window_title() {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, window_, net_wm_name_, 0, 1024, False, utf8_string_, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 8) {
            title.assign(reinterpret_cast<const char*>(data), items);
        }
        if (data) XFree(data);
        return title;
    }

    std::uint32_t to_rgb(unsigned long pixel) const {
        std::uint32_t rgb = 0;
        for (const unsigned long mask : masks_) {
            if (mask == 0) return 0;
            const int shift = std::countr_zero(mask);
            const unsigned long top = mask >> shift;
            const unsigned long v = ((pixel & mask) >> shift) * 255 / top;
            rgb = (rgb << 8) | static_cast<std::uint32_t>(v);
        }
        return rgb;
    }

    // The window shows the game's screen letterboxed and scaled as the game
    // draws it, so each screen pixel is read in its middle.
    Grab grab(int x, int y, int w, int h) {
        Grab g{x, y, w, h, {}};
        const devices::WindowArea picture = devices::letterbox(window_w_, window_h_);
        if (picture.width <= 0 || picture.height <= 0 || window_ == 0) return g;
        auto wx = [&](int gx) { return devices::window_point(picture, {gx, 0}).x; };
        auto wy = [&](int gy) { return devices::window_point(picture, {0, gy}).y; };
        const int x0 = wx(x), y0 = wy(y);
        const int x1 = wx(x + w - 1), y1 = wy(y + h - 1);
        XImage* image = XGetImage(display_, window_, x0, y0, static_cast<unsigned>(x1 - x0 + 1),
                                  static_cast<unsigned>(y1 - y0 + 1), AllPlanes, ZPixmap);
        if (!image) return g;
        g.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int gy = y; gy < y + h; ++gy) {
            for (int gx = x; gx < x + w; ++gx) {
                g.rgb[g.index(gx, gy)] = to_rgb(XGetPixel(image, wx(gx) - x0, wy(gy) - y0));
            }
        }
        XDestroyImage(image);
        ++grabs_;
        return g;
    }

    // How far a wipe has come along a line of pixels: the furthest position,
    // counted from the line's edge, that is black now but was not on the
    // reference screen, with everything before it black too. Black pixels of
    // the reference say nothing and are stepped over.
    static int progress(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& before,
                        const std::vector<int>& order) {
        int furthest = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto p = static_cast<std::size_t>(order[i]);
            if (now[p] != kBlack) break;
            if (before[p] != kBlack) furthest = static_cast<int>(i);
        }
        return furthest;
    }

    static std::vector<int> along(int from, int to) {
        std::vector<int> order;
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) order.push_back(i);
        return order;
    }

    static bool all_black(const Grab& g) {
        return g.ok() && std::all_of(g.rgb.begin(), g.rgb.end(), [](std::uint32_t c) { return c == kBlack; });
    }

    // The title: the blue pattern along row 240 and "PELLIGRAN" in light green.
    bool title_shown(const Grab& row) {
        int pattern = 0;
        for (int x = 0; x < bgi::kScreenWidth; ++x) pattern += row.at(x, kRow) == (x % 8 == 7 ? kBlack : kBlue);
        if (pattern < bgi::kScreenWidth - 16) return false;
        const Grab band = grab(200, 130, 240, 60);
        if (!band.ok()) return false;
        return std::count(band.rgb.begin(), band.rgb.end(), kLightGreen) >= 500;
    }

    bool playfield_shown(const Grab& row) {
        if (row.at(20, kRow) != kCyan) return false;
        const Grab board = grab(300, 120, 1, 1);
        const Grab corner = grab(600, 20, 1, 1);
        return board.ok() && corner.ok() && board.rgb[0] == kBlue && corner.rgb[0] == kCyan;
    }

    // The credits' first line, light grey on black.
    bool text_shown() {
        const Grab g = grab(120, 40, 90, 16);
        if (!g.ok()) return false;
        const auto grey = std::count(g.rgb.begin(), g.rgb.end(), kLightGray);
        const auto black = std::count(g.rgb.begin(), g.rgb.end(), kBlack);
        return grey >= 100 && grey + black == static_cast<long>(g.rgb.size());
    }

    // The cursor around (320, 100) shows colour 10 on the blue board.
    void look_at_cursor(double at) {
        const Grab g = grab(310, 89, 11, 12);
        if (!g.ok()) return;
        const std::uint32_t top = g.at(320, 89), left = g.at(310, 100);
        const int state = top == kLightGreen && left == kLightGreen ? 1 : top == kBlue && left == kBlue ? 0 : -1;
        if (state == cursor_) return;
        cursor_ = state;
        event_line(at, "cursor", state == 1 ? "shown" : state == 0 ? "hidden" : "unknown");
        if (state == 1) cursor_shown_.push_back(at);
        if (state == 0) cursor_hidden_.push_back(at);
    }

    // The marble under the cursor at (320, 100): light red as it starts, light
    // cyan while it is picked.
    void look_at_marble(double at) {
        const Grab g = grab(320, 100, 1, 1);
        if (!g.ok()) return;
        const int state = g.rgb[0] == kLightCyan ? 1 : g.rgb[0] == kLightRed ? 0 : -1;
        if (state == marble_) return;
        marble_ = state;
        event_line(at, "marble", state == 1 ? "picked" : state == 0 ? "put back" : "unknown");
        if (state == 1) marble_picked_.push_back(at);
        if (state == 0) marble_put_back_.push_back(at);
    }

    // The cursor's frame around the hole of the top row at x, in colour 10
    // on the blue board.
    bool cursor_around(int x) {
        const Grab top = grab(x, 89, 1, 1), left = grab(x - 10, 100, 1, 1);
        return top.ok() && left.ok() && top.rgb[0] == kLightGreen && left.rgb[0] == kLightGreen;
    }

    bool marble_at(int x, int y) {
        const Grab g = grab(x, y, 1, 1);
        return g.ok() && g.rgb[0] == kLightRed;
    }

    // The hint board's stage: the board loaded (a marble in the corner hole
    // a1, where the cross has none), the marble of d1 picked and put back,
    // the cursor at the hole a key sent it to, a marble landed in d4.
    void look_at_hint_board(double at) {
        if (hint_loaded_ms_ == 0 && marble_at(200, 100)) {
            hint_loaded_ms_ = at;
            event_line(at, "screen", "the hint board");
        }
        if (hint_loaded_ms_ == 0) return;
        look_at_marble(at);
        if (cursor_awaited_x_ >= 0 && cursor_around(cursor_awaited_x_)) {
            cursor_seen_ms_ = at;
            event_line(at, "cursor", "at x " + std::to_string(cursor_awaited_x_));
            cursor_awaited_x_ = -1;
        }
        if (landed_ms_ == 0 && marble_at(320, 220)) landed_ms_ = at;
    }

    // A frame came: what does the window show now?
    void look(double at) {
        ++frames_;
        XDamageSubtract(display_, damage_, None, None);
        switch (screen_) {
        case Screen::none: {
            const Grab row = grab(0, kRow, bgi::kScreenWidth, 1);
            if (row.ok() && title_shown(row)) {
                screen_ = Screen::title;
                title_ms_ = at;
                title_row_ = row.rgb;
                event_line(at, "screen", "title");
            }
            break;
        }
        case Screen::title:
            break;
        case Screen::title_wipe: {
            const Grab row = grab(0, kRow, bgi::kScreenWidth, 1);
            if (!row.ok()) break;
            if (playfield_shown(row)) {
                screen_ = Screen::playfield;
                playfield_ms_ = at;
                closing_row_ = row.rgb;
                closing_column_ = grab(kColumn, 0, 1, bgi::kScreenHeight).rgb;
                event_line(at, "screen", "playfield");
                look_at_cursor(at);
                break;
            }
            // Steps count from each edge: column i on the left, 640 - i on the right.
            const int left = progress(row.rgb, title_row_, along(0, 320));
            const int right = progress(row.rgb, title_row_, along(639, 320));
            const int step = std::max(left, right < 0 ? -1 : right + 1);
            if (step >= 0 && (title_wipe_.seen.empty() || step > title_wipe_.seen.back().second)) {
                title_wipe_.add(at, step);
                event_line(at, "wipe", "title step " + std::to_string(step));
            }
            break;
        }
        case Screen::playfield:
            look_at_cursor(at);
            look_at_marble(at);
            break;
        case Screen::hint:
            look_at_hint_board(at);
            break;
        case Screen::closing: {
            const Grab row = grab(0, kRow, bgi::kScreenWidth, 1);
            const Grab column = grab(kColumn, 0, 1, bgi::kScreenHeight);
            if (!row.ok() || !column.ok()) break;
            if (all_black(row) && text_shown()) {
                screen_ = Screen::text;
                text_ms_ = at;
                event_line(at, "screen", "text");
                break;
            }
            // Along row 240 the first wipe's step i blackens columns i and
            // 640 - i, and the second's step k (of those that show, 121..220)
            // columns 100 + k and 540 - k: one count c runs through both, k = c - 100.
            // Column 320 follows the first wipe's rows i and 480 - i.
            const int left = progress(row.rgb, closing_row_, along(0, 320));
            const int right = progress(row.rgb, closing_row_, along(639, 320));
            const int top = progress(column.rgb, closing_column_, along(0, 220));
            const int bottom = progress(column.rgb, closing_column_, along(479, 260));
            const int c = std::max({left, right < 0 ? -1 : right + 1, top, bottom < 0 ? -1 : bottom + 1});
            if (c < 0) break;
            Steps& wipe = c <= 220 ? first_wipe_ : second_wipe_;
            const int step = c <= 220 ? c : c - 100;
            if (wipe.seen.empty() || step > wipe.seen.back().second) {
                wipe.add(at, step);
                event_line(at, "wipe", std::string(c <= 220 ? "closing 1" : "closing 2") + " step " +
                                           std::to_string(step));
            }
            break;
        }
        case Screen::text:
            break;
        }
    }

    void press(KeySym sym, const char* name) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        const double at = now_ms();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        event_line(at, "key", name);
    }

    bool missed(const char* stage) {
        std::printf("result error %s\n", stage);
        return false;
    }

    bool stages() {
        if (!pump(now_ms() + 10000, [&] { return window_ != 0; })) return missed("no-window-mapped");
        if (!pump(now_ms() + 5000, [&] { return screen_ == Screen::title; })) return missed("no-title");
        pump(now_ms() + o_.title_hold_ms, [] { return false; });
        if (!game_alive()) return missed("game-ended");

        screen_ = Screen::title_wipe;
        press(XK_space, "Space");
        title_key_ms_ = now_ms();
        if (!pump(now_ms() + 8000, [&] { return screen_ == Screen::playfield; })) return missed("no-playfield");

        pump(now_ms() + o_.settle_ms, [] { return false; });
        if (!game_alive()) return missed("game-ended");
        if (o_.refusals > 0) {
            if (!refuse_jumps()) return false;
            pump(now_ms() + o_.settle_ms, [] { return false; });
            if (!game_alive()) return missed("game-ended");
            cursor_shown_.clear();
        }
        if (!o_.hint_board.empty()) return hint_stages();
        idle_from_ = sample_cpu(game_pid);
        if (o_.server_pid > 0) server_from_ = sample_cpu(o_.server_pid);
        std::printf("%10.3f idle     measuring %.1f s\n", t(idle_from_.at_ms), o_.idle_ms / 1000);
        pump(now_ms() + o_.idle_ms, [] { return false; });
        if (!game_alive()) return missed("game-ended");
        idle_to_ = sample_cpu(game_pid);
        if (o_.server_pid > 0) server_to_ = sample_cpu(o_.server_pid);
        std::printf("%10.3f idle     done\n", t(idle_to_.at_ms));
        if (o_.trace_ms > 0) {
            std::printf("%10.3f trace    following the system calls for %.1f s\n", t(now_ms()), o_.trace_ms / 1000);
            traced_ = trace_.start(game_pid);
            pump(now_ms() + SyscallCount::kSettleMs + o_.trace_ms + 200, [] { return false; });
            traced_ = trace_.stop(o_.trace_ms) && traced_;
            if (!game_alive()) return missed("game-ended");
            std::printf("%10.3f trace    done\n", t(now_ms()));
        }

        screen_ = Screen::closing;
        press(XK_Escape, "Esc");
        esc_ms_ = now_ms();
        if (!pump(now_ms() + 12000, [&] { return screen_ == Screen::text; })) return missed("no-text-screen");

        const std::string status = read_file("/proc/" + std::to_string(game_pid) + "/status");
        peak_kb_ = status_field(status, "VmHWM");
        rss_kb_ = status_field(status, "VmRSS");
        press(XK_space, "Space");
        pump(now_ms() + 3000, [] { return false; });
        return true;
    }

    bool title_is(const std::string& title) const { return !titles_.empty() && titles_.back().second == title; }
    double title_ms() const { return titles_.back().first; }

    // The time from `since` until the cursor shows at the hole of the top
    // row at x, or nothing.
    std::optional<double> cursor_to(int x, double since) {
        cursor_awaited_x_ = x;
        if (!pump(since + 3000, [&] { return cursor_awaited_x_ < 0; })) return std::nullopt;
        return cursor_seen_ms_ - since;
    }

    void press_waiting(KeySym sym, const char* name, double gap_ms) {
        press(sym, name);
        pump(now_ms() + gap_ms, [] { return false; });
    }

    // F1 on the hint board: loaded by its name, d1 picked and refused with
    // F1 as it beeps, ten arrows while the search runs, its answer, F1 again
    // on the same board, then a jump to a board whose search runs long too,
    // F1, and SIGTERM while it searches.
    bool hint_stages() {
        screen_ = Screen::hint;
        press_waiting(XK_l, "l", 300);
        const std::string name = o_.hint_board.substr(o_.hint_board.find_last_of('/') + 1);
        for (const char letter : name) press_waiting(XStringToKeysym(std::string(1, letter).c_str()), "letter", 50);
        press(XK_Return, "Return");
        if (!pump(now_ms() + 5000, [&] { return hint_loaded_ms_ > 0; })) return missed("no-hint-board");
        pump(now_ms() + o_.settle_ms, [] { return false; });

        const std::size_t picked = marble_picked_.size();
        press(XK_Return, "Return");
        if (!pump(now_ms() + 2000, [&] { return marble_picked_.size() > picked; })) return missed("no-pick");
        pump(now_ms() + 150, [] { return false; });
        press(XK_x, "x");
        const double refused_ms = now_ms();
        pump(refused_ms + 10, [] { return false; });
        press(XK_F1, "F1");
        const double asked_ms = now_ms();
        const auto back = cursor_to(320, refused_ms);
        if (!back) return missed("no-cursor-after-refusal");
        hint_refusal_to_cursor_ = *back;
        const std::string thinking = "Hint: thinking\u2026";
        if (!pump(asked_ms + 2000, [&] { return title_is(thinking); })) return missed("no-thinking-title");
        hint_f1_to_thinking_ = title_ms() - asked_ms;
        // The answer is the next title, whatever the arrows do to it after.
        const std::size_t answer = titles_.size();

        for (int i = 0; i < 10; ++i) {
            const bool left = i % 2 == 0;
            press(left ? XK_Left : XK_Right, left ? "Left" : "Right");
            const double key_ms = now_ms();
            const auto moved = cursor_to(left ? 280 : 320, key_ms);
            if (!moved) return missed("no-cursor-after-key");
            if (titles_.size() == answer) hint_key_to_cursor_.push_back(*moved);
            pump(key_ms + 100, [] { return false; });
        }
        if (!pump(asked_ms + 60000, [&] { return titles_.size() > answer; })) return missed("no-hint-answer");
        hint_answer_ = titles_[answer].second;
        hint_search_ms_ = titles_[answer].first - asked_ms;

        // From d1, where the arrows left the cursor, to c1: the key puts the
        // title back, unless an arrow already has.
        press(XK_Left, "Left");
        if (!pump(now_ms() + 2000, [&] { return title_is("Pelligran"); })) return missed("no-title-back");
        pump(now_ms() + 200, [] { return false; });
        press(XK_F1, "F1");
        const double again_ms = now_ms();
        if (!pump(again_ms + 2000, [&] { return title_is(hint_answer_); })) return missed("no-answer-again");
        hint_repeat_ms_ = title_ms() - again_ms;

        // From c1 to b4, then b4 over c4 into d4.
        for (const auto& [sym, key] : {std::pair{XK_Down, "Down"}, {XK_Down, "Down"}, {XK_Down, "Down"},
                                       {XK_Left, "Left"}, {XK_Return, "Return"}})
            press_waiting(sym, key, 150);
        press(XK_Right, "Right");
        if (!pump(now_ms() + 2000, [&] { return landed_ms_ > 0; })) return missed("no-jump");
        pump(now_ms() + 200, [] { return false; });
        press(XK_F1, "F1");
        if (!pump(now_ms() + 2000, [&] { return title_is(thinking); })) return missed("no-second-search");
        pump(now_ms() + 300, [] { return false; });
        if (!title_is(thinking)) return missed("second-search-ended");
        kill(game_pid, SIGTERM);
        const double sent_ms = now_ms();
        while (game_alive() && now_ms() < sent_ms + 2000) usleep(200);
        if (!exited_) return missed("no-exit-after-sigterm");
        hint_signal_to_exit_ = exit_ms_ - sent_ms;
        return true;
    }

    // Each round: Enter picks the marble, a letter 150 ms later is refused and
    // beeps for 100 ms, and the next round's Enter comes 150 to 400 ms after
    // that letter, so that the Enters fall before, across and after the
    // moment the speaker closes, 250 ms after the beep, and the early rounds
    // beep again while the speaker is still open.
    bool refuse_jumps() {
        if (!recorder_.start(o_.record_source)) return missed("no-recording");
        if (!pump(now_ms() + 5000, [&] { return recorder_.recording().samples() > 0; })) return missed("nothing-recorded");
        pump(now_ms() + 200, [] { return false; });
        for (int i = 0; i < o_.refusals; ++i) {
            const std::size_t picked = marble_picked_.size();
            press(XK_Return, "Return");
            const double enter_ms = now_ms();
            if (!pump(enter_ms + 2000, [&] { return marble_picked_.size() > picked; })) return missed("no-pick");
            enter_to_pick_.push_back(marble_picked_.back() - enter_ms);
            pump(enter_ms + 150, [] { return false; });

            const std::size_t put_back = marble_put_back_.size();
            const std::size_t shown = cursor_shown_.size();
            press(XK_x, "x");
            const double refused_ms = now_ms();
            refused_.push_back(refused_ms);
            if (!pump(refused_ms + 2000, [&] { return marble_put_back_.size() > put_back; })) {
                return missed("no-put-back");
            }
            refusal_to_put_back_.push_back(marble_put_back_.back() - refused_ms);
            if (!pump(refused_ms + 2000, [&] { return cursor_shown_.size() > shown; })) return missed("no-cursor");
            refusal_to_cursor_.push_back(cursor_shown_.back() - refused_ms);
            pump(refused_ms + 150 + 250.0 * i / std::max(1, o_.refusals - 1), [] { return false; });
        }
        pump(now_ms() + 500, [] { return false; });
        recorder_.stop();
        recorder_.recording().save(o_.recording);
        return true;
    }

    void finish_game() {
        if (!game_alive()) return;
        kill(game_pid, SIGTERM);
        const double until = now_ms() + 1000;
        while (game_alive() && now_ms() < until) usleep(10000);
        if (game_alive()) {
            kill(game_pid, SIGKILL);
            waitpid(game_pid, nullptr, 0);
            exited_ = true;
            event_line(now_ms(), "killed", "SIGKILL");
        }
    }

    static void result(const char* name, double value, const char* unit) {
        std::printf("result %s %.4f %s\n", name, value, unit);
    }

    void wipe_results(const char* name, const Steps& steps, int total, int min_span) {
        const auto length = steps.length_s(total, min_span);
        if (!length) {
            std::printf("result error %s-not-seen\n", name);
            return;
        }
        result(name, *length, "s");
        std::printf("result %s_steps_seen %zu %d..%d\n", name, steps.seen.size(), steps.seen.front().second,
                    steps.seen.back().second);
    }

    void trace_results() {
        if (!traced_) {
            std::puts("result error no-syscall-trace");
            return;
        }
        const double seconds = trace_.count().seconds();
        result("syscalls_per_s", trace_.count().calls() / seconds, "/s");
        result("waits_per_s", trace_.count().waits() / seconds, "/s");
        result("wakes_per_s", trace_.count().sleeps() / seconds, "/s");
        std::string names;
        for (const auto& [name, count] : trace_.count().by_name()) {
            char each[64];
            std::snprintf(each, sizeof each, "%s%s %.1f", names.empty() ? "" : ", ", name.c_str(), count / seconds);
            names += each;
        }
        std::printf("result syscalls_by_name %s\n", names.c_str());
    }

    // Each refused key against the first tone that starts after it.
    void beep_results() {
        if (refused_.empty()) return;
        const double recording_ms = recorder_.recording().start_ms();
        const auto tones = recorder_.recording().tones();
        std::vector<double> latency, length, hz;
        int broken = 0;
        double longest_gap = 0;
        std::size_t next = 0;
        for (const double key_ms : refused_) {
            auto starts = [&](std::size_t k) {
                return recording_ms + static_cast<double>(tones[k].first) * 1000 / Recording::kRate;
            };
            while (next < tones.size() && starts(next) < key_ms) ++next;
            if (next == tones.size()) break;
            latency.push_back(starts(next) - key_ms);
            length.push_back(static_cast<double>(tones[next].length) * 1000 / Recording::kRate);
            hz.push_back(tones[next].hz);
            if (tones[next].gaps > 0) {
                ++broken;
                longest_gap = std::max(longest_gap, static_cast<double>(tones[next].longest_gap) * 1000 / Recording::kRate);
            }
            char detail[128];
            std::snprintf(detail, sizeof detail, "%.1f ms after its key, %.1f ms long, %.1f Hz, %d gaps", latency.back(),
                          length.back(), hz.back(), tones[next].gaps);
            event_line(starts(next), "beep", detail);
            ++next;
        }
        std::printf("result beeps_heard %zu of %zu refusals, %zu tones recorded\n", latency.size(), refused_.size(),
                    tones.size());
        if (latency.empty()) return;
        result("beep_latency_median", median(latency), "ms");
        result("beep_latency_worst", worst(latency), "ms");
        const auto [shortest, longest] = std::minmax_element(length.begin(), length.end());
        result("beep_length_shortest", *shortest, "ms");
        result("beep_length_longest", *longest, "ms");
        result("beep_hz_median", median(hz), "Hz");
        std::printf("result beeps_with_gaps %d longest %.1f ms\n", broken, longest_gap);
        result("refusal_enter_to_pick_median", median(enter_to_pick_), "ms");
        result("refusal_enter_to_pick_worst", worst(enter_to_pick_), "ms");
        result("refusal_key_to_put_back_worst", worst(refusal_to_put_back_), "ms");
        result("refusal_key_to_cursor_median", median(refusal_to_cursor_), "ms");
        result("refusal_key_to_cursor_worst", worst(refusal_to_cursor_), "ms");
    }

    void hint_results() {
        if (hint_loaded_ms_ == 0) return;
        if (hint_refusal_to_cursor_ > 0) result("hint_refusal_to_cursor", hint_refusal_to_cursor_, "ms");
        if (hint_f1_to_thinking_ > 0) result("hint_f1_to_thinking", hint_f1_to_thinking_, "ms");
        if (!hint_key_to_cursor_.empty()) {
            result("hint_key_to_cursor_median", median(hint_key_to_cursor_), "ms");
            result("hint_key_to_cursor_worst", worst(hint_key_to_cursor_), "ms");
            std::printf("result hint_keys_during_search %zu\n", hint_key_to_cursor_.size());
        }
        if (hint_search_ms_ > 0) {
            result("hint_search", hint_search_ms_, "ms");
            std::printf("result hint_answer %s\n", hint_answer_.c_str());
        }
        if (hint_repeat_ms_ > 0) result("hint_repeat", hint_repeat_ms_, "ms");
        if (hint_signal_to_exit_ > 0) result("hint_signal_to_exit", hint_signal_to_exit_, "ms");
    }

    void closing_and_blink_results() {
        wipe_results("closing_wipe_1", first_wipe_, kClosingSteps, 150);
        wipe_results("closing_wipe_2", second_wipe_, kClosingSteps, 60);
        if (text_ms_ > 0 && !first_wipe_.seen.empty()) {
            result("closing_key_to_wipe_ms", first_wipe_.seen.front().first - esc_ms_, "ms");
            result("closing_wipes_to_text", (text_ms_ - first_wipe_.seen.front().first) / 1000, "s");
        }
        if (cursor_shown_.size() >= 3) {
            const double cycle = (cursor_shown_.back() - cursor_shown_.front()) /
                                 static_cast<double>(cursor_shown_.size() - 1);
            double shortest = 1e9, longest = 0;
            for (std::size_t i = 1; i < cursor_shown_.size(); ++i) {
                shortest = std::min(shortest, cursor_shown_[i] - cursor_shown_[i - 1]);
                longest = std::max(longest, cursor_shown_[i] - cursor_shown_[i - 1]);
            }
            result("blink_cycle", cycle / 1000, "s");
            std::printf("result blink_cycles %zu %.1f..%.1f ms\n", cursor_shown_.size() - 1, shortest, longest);
        } else {
            std::puts("result error blink-not-seen");
        }
    }

    void report() {
        std::printf("result frames %d\n", frames_);
        if (map_ms_ > 0) result("map_ms", t(map_ms_), "ms");
        if (title_ms_ > 0) result("title_ms", t(title_ms_), "ms");
        wipe_results("title_wipe", title_wipe_, kTitleSteps, 200);
        if (playfield_ms_ > 0 && !title_wipe_.seen.empty()) {
            result("title_key_to_wipe_ms", title_wipe_.seen.front().first - title_key_ms_, "ms");
            result("title_wipe_to_playfield", (playfield_ms_ - title_wipe_.seen.front().first) / 1000, "s");
        }
        // A run with a hint board ends by a signal before the closing, and
        // its blink is broken by the keys.
        if (o_.hint_board.empty()) closing_and_blink_results();
        if (idle_to_.at_ms > 0) {
            const double span_ms = idle_to_.at_ms - idle_from_.at_ms;
            const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
            result("idle_seconds", span_ms / 1000, "s");
            result("idle_cpu", 100 * static_cast<double>(idle_to_.ticks - idle_from_.ticks) * tick_ms / span_ms,
                   "%");
            result("idle_cpu_ns", 100 * static_cast<double>(idle_to_.run_ns - idle_from_.run_ns) / 1e6 / span_ms,
                   "%");
            result("idle_wakeups", static_cast<double>(idle_to_.switches - idle_from_.switches) * 1000 / span_ms,
                   "/s");
            std::printf("result idle_threads %d\n", idle_to_.threads);
            if (o_.server_pid > 0) {
                result("server_idle_cpu_ns",
                       100 * static_cast<double>(server_to_.run_ns - server_from_.run_ns) / 1e6 / span_ms, "%");
            }
        }
        if (o_.trace_ms > 0) trace_results();
        beep_results();
        hint_results();
        if (peak_kb_ > 0) {
            result("peak_rss", static_cast<double>(peak_kb_) / 1024, "MiB");
            result("end_rss", static_cast<double>(rss_kb_) / 1024, "MiB");
        }
        if (exited_) std::printf("result exit_status %d\n", exit_status_);
        std::printf("result x_reads %d\n", grabs_);
        if (x_errors > 0) std::printf("result x_errors %d\n", x_errors);
    }

    Options o_;
    Display* display_ = nullptr;
    Window root_ = 0;
    int damage_event_ = 0;
    unsigned long masks_[3] = {0, 0, 0};
    Atom net_wm_pid_ = None;
    Atom net_wm_name_ = None;
    Atom utf8_string_ = None;
    std::map<Window, Damage> damages_;

    double* exec_ms_ = nullptr;
    double start_ms_ = 0;
    bool exited_ = false;
    int exit_status_ = -1;
    double exit_ms_ = 0;

    Window window_ = 0;
    Damage damage_ = 0;
    int window_w_ = 0, window_h_ = 0;
    Screen screen_ = Screen::none;
    int frames_ = 0;
    int grabs_ = 0;

    double map_ms_ = 0, title_ms_ = 0, title_key_ms_ = 0, playfield_ms_ = 0, esc_ms_ = 0, text_ms_ = 0;
    std::vector<std::uint32_t> title_row_, closing_row_, closing_column_;
    Steps title_wipe_, first_wipe_, second_wipe_;
    int cursor_ = -2;
    std::vector<double> cursor_shown_, cursor_hidden_;
    CpuSample idle_from_, idle_to_, server_from_, server_to_;
    SyscallTrace trace_;
    bool traced_ = false;
    Recorder recorder_;
    int marble_ = -2;
    std::vector<double> marble_picked_, marble_put_back_, refused_;
    std::vector<double> enter_to_pick_, refusal_to_put_back_, refusal_to_cursor_;
    long long peak_kb_ = 0, rss_kb_ = 0;

    std::vector<std::pair<double, std::string>> titles_;  // each title the game set, and when
    double hint_loaded_ms_ = 0, landed_ms_ = 0;
    int cursor_awaited_x_ = -1;
    double cursor_seen_ms_ = 0;
    double hint_refusal_to_cursor_ = 0, hint_f1_to_thinking_ = 0, hint_search_ms_ = 0, hint_repeat_ms_ = 0;
    double hint_signal_to_exit_ = 0;
    std::vector<double> hint_key_to_cursor_;
    std::string hint_answer_;
};

}  // namespace

int run_probe(const Options& options) {
    Probe probe(options);
    return probe.run();
}

}  // namespace window_probe
