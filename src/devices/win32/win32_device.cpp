// The Win32 window: shows the frame as an 8-bit DIB letterboxed at any
// window size, turns key messages into PC keys through the key table, the
// mouse into the pointer's keys, and plays the speaker through waveOut.
// Every wait sleeps in MsgWaitForMultipleObjectsEx until a message, the
// deadline or a stop.
#include "devices/win32/win32_device.h"

#include <windows.h>
#include <shlobj.h>
// An access right of winnt.h's; the key table names a key so.
#undef DELETE

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>

#include "bgi/palette.h"
#include "devices/frame_pacing.h"
#include "devices/hint_title.h"
#include "devices/input_keys.h"
#include "devices/letterbox.h"
#include "devices/pc_keys.h"
#include "devices/speaker.h"
#include "devices/win32/clock.h"
#include "devices/win32/waveout_audio.h"
#include "devices/windows_keys.h"
#include "formats/utf16.h"

namespace devices {

namespace {

constexpr double kNever = FramePacing::kNever;

// A mouse pointer left still this long over the window hides, as in games.
constexpr double kPointerHidesAfterMs = 2000;

constexpr wchar_t kWindowClass[] = L"Pelligran";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// A stop from the console's handler, which runs on a thread of its own,
// wakes the game's wait through this event.
std::atomic<int> stop_signal{0};
HANDLE stop_event = nullptr;

void stop_with(int signal) {
    int none = 0;
    stop_signal.compare_exchange_strong(none, signal);
    if (stop_event) SetEvent(stop_event);
}

// The shell's status of a process ended by the signal, as on Linux.
void throw_if_stopped() {
    if (stop_signal != 0) throw RunEnded{128 + stop_signal};
}

BOOL WINAPI console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        stop_with(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        stop_with(SIGTERM);
        // Windows ends the process when this returns: the game gets the
        // time it needs to end the run with its status.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

// Asks Windows for the screen's own pixels, so that the picture is scaled
// by whole numbers and not blurred by Windows' own stretch. Windows 10's
// per-monitor awareness where there is one, else the system's.
void be_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto set_context =
        user ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))
             : nullptr;
    const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
    if (!set_context || !set_context(per_monitor_v2)) SetProcessDPIAware();
}

// The key table's flags of the modifiers and locks held as the message was sent.
unsigned held_modifiers() {
    constexpr struct {
        int key;
        unsigned pc;
    } kHeld[] = {{VK_LSHIFT, kLeftShift}, {VK_RSHIFT, kRightShift}, {VK_LCONTROL, kLeftCtrl},
                 {VK_RCONTROL, kRightCtrl}, {VK_LMENU, kLeftAlt},     {VK_RMENU, kRightAlt}};
    unsigned held = 0;
    for (const auto& key : kHeld) {
        if ((GetKeyState(key.key) & 0x8000) != 0) held |= key.pc;
    }
    if ((GetKeyState(VK_NUMLOCK) & 1) != 0) held |= kNumLock;
    if ((GetKeyState(VK_CAPITAL) & 1) != 0) held |= kCapsLock;
    return pc_modifiers_of_held(held);
}

class Win32Device final : public Device {
public:
    Win32Device() {
        header_.header.biSize = sizeof(BITMAPINFOHEADER);
        header_.header.biWidth = bgi::kScreenWidth;
        header_.header.biHeight = -bgi::kScreenHeight;  // rows from the top, as the frame holds them
        header_.header.biPlanes = 1;
        header_.header.biBitCount = 8;
        header_.header.biCompression = BI_RGB;
        header_.header.biClrUsed = static_cast<DWORD>(bgi::kPalette.size());
        for (std::size_t i = 0; i < bgi::kPalette.size(); ++i) {
            const std::uint32_t rgb = bgi::kPalette[i];
            header_.colours[i] = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
        }
    }

    ~Win32Device() override {
        hint_title_.reset();  // no answer posted to the window once it goes
        if (window_) DestroyWindow(window_);
    }
    Win32Device(const Win32Device&) = delete;
    Win32Device& operator=(const Win32Device&) = delete;

    bool create_window(const WindowOptions& options, std::string& why) {
        print_screen_ = options.print_screen;
        be_dpi_aware();
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.style = CS_HREDRAW | CS_VREDRAW;
        type.lpfnWndProc = &Win32Device::window_procedure;
        type.hInstance = instance;
        type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        type.lpszClassName = kWindowClass;
        RegisterClassExW(&type);

        // The largest whole multiple of the screen whose window fits the work area.
        RECT work{0, 0, bgi::kScreenWidth, bgi::kScreenHeight};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
        const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
        const int work_w = work.right - work.left, work_h = work.bottom - work.top;
        const int fitting =
            std::max(1, std::min((work_w - frame_w) / bgi::kScreenWidth, (work_h - frame_h) / bgi::kScreenHeight));
        const int scale = options.scale > 0 ? options.scale : fitting;
        const int w = bgi::kScreenWidth * scale + frame_w, h = bgi::kScreenHeight * scale + frame_h;
        window_ = CreateWindowExW(0, kWindowClass, formats::utf16_of(kWindowTitle).c_str(), kWindowStyle,
                                  work.left + std::max(0, (work_w - w) / 2), work.top + std::max(0, (work_h - h) / 2), w,
                                  h, nullptr, nullptr, instance, this);
        if (!window_) {
            why = "cannot open a window (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        // An answer found on the worker's thread ends the wait with a message.
        const HWND window = window_;
        if (options.hints) hint_title_.emplace(options.hints, [window] { PostMessageW(window, WM_NULL, 0, 0); });
        if (options.full_screen) toggle_full_screen();
        ShowWindow(window_, SW_SHOW);
        opened_ms_ = clock_.now_ms();
        return true;
    }

    std::int64_t now_ms() override { return static_cast<std::int64_t>(elapsed_ms()); }

    void present(const bgi::Frame& frame) override {
        throw_if_stopped();
        pacing_.offer(frame);
    }

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        return wait_for_key(deadline_ms, looking_for_key, kNever);
    }

    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override {
        return wait_for_key(deadline_ms, true, static_cast<double>(next_poll_ms));
    }

    void tone(int hz) override { speaker_.set(hz, clock_.now_ms()); }

private:
    double elapsed_ms() const { return clock_.now_ms() - opened_ms_; }

    // When a wait until `deadline` ends: a click's keys wait for the
    // program's next poll.
    double ends(double deadline, double next_poll) const {
        return keys_.wait_for_a_poll() ? std::min(deadline, next_poll) : deadline;
    }

    std::optional<std::uint16_t> wait_for_key(std::int64_t deadline_ms, bool looking_for_key, double next_poll) {
        if (looking_for_key && pacing_.holding()) show();
        keys_.wait_begins(deadline_ms, looking_for_key);
        const double deadline = deadline_ms == kForever ? kNever : static_cast<double>(deadline_ms);
        for (;;) {
            throw_if_stopped();
            follow_hint();
            take_messages();
            if (const auto key = keys_.next()) return key;
            const double now = elapsed_ms();
            if (now >= pacing_.due_ms(deadline)) show();
            speaker_.close_if_due(clock_.now_ms());
            if (now >= pointer_hides_ms()) hide_pointer();
            // Past the end this has only looked for messages already there.
            if (now >= ends(deadline, next_poll)) return std::nullopt;
            const double wake = std::min({ends(deadline, next_poll), pacing_.due_ms(deadline),
                                          speaker_.close_due_ms() - opened_ms_, pointer_hides_ms()});
            clock_.sleep_until(wake + opened_ms_, stop_event);
        }
    }

    // Every message waiting, each handled; what ends the run is thrown here,
    // never from the window procedure, which Windows' own code calls.
    void take_messages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            throw_if_stopped();
            if (closed_) throw RunEnded{0};
        }
    }

    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
        }
        auto* device = reinterpret_cast<Win32Device*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!device) return DefWindowProcW(window, message, w, l);
        return device->handle(window, message, w, l);
    }

    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
        case WM_CLOSE:
            closed_ = true;
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (w) stop_with(SIGTERM);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the bars are painted with the picture
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            whole_window_ = true;
            show();
            return 0;
        }
        case WM_SIZE:
            whole_window_ = true;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window, as a window manager's key does on Linux.
            if (w == VK_F4 && (held_modifiers() & (kLeftAlt | kRightAlt)) != 0) break;
            take_key_down(l);
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Windows sends Print Screen only as it is let go; F10 and Alt
            // going up would open the window's menu.
            if (w == VK_SNAPSHOT) take_print_screen();
            return 0;
        case WM_CHAR:
            // A character that came without its key down, as an input method sends it.
            add(pc_key(usb::NONE, held_modifiers(), formats::utf8_of(std::wstring(1, static_cast<wchar_t>(w))).c_str()));
            return 0;
        case WM_SYSCHAR:
        case WM_SYSDEADCHAR:
            return 0;  // no beep for an Alt+letter that no menu takes
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_MOUSEMOVE:
            pointer_moved();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            pointer_moved();
            if (message == WM_LBUTTONDOWN) {
                title_back();
                SetCapture(window);  // the release comes even outside the window
                keys_.pointer().press(screen_point(l));
            } else {
                ReleaseCapture();
                keys_.pointer().release(screen_point(l));
            }
            return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            pointer_moved();
            title_back();
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT && !pointer_shown_) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        default:
            break;
        }
        return DefWindowProcW(window, message, w, l);
    }

    void take_key_down(LPARAM l) {
        const unsigned scan_code = static_cast<unsigned>(l >> 16) & 0xFF;
        const bool extended = ((l >> 24) & 1) != 0;
        const bool repeat = ((l >> 30) & 1) != 0;
        const int usage = usage_of_scan_code(scan_code, extended);
        const std::string text = typed_text();
        if (usage == usb::NONE) return;
        const unsigned modifiers = held_modifiers();
        if (usage == usb::F1) {
            // The game gets nothing.
            if (!repeat && hint_title_) set_title(hint_title_->ask(view::game_view));
            return;
        }
        title_back();
        if (is_window_key(usage, modifiers)) {
            if (!repeat) toggle_full_screen();
            return;
        }
        add(pc_key(usage, modifiers, text.c_str()));
    }

    // The characters TranslateMessage made of the key message just taken,
    // which it puts first in the queue: taken with the key, they are one press.
    std::string typed_text() {
        std::wstring typed;
        MSG next;
        while (PeekMessageW(&next, window_, 0, 0, PM_NOREMOVE) &&
               (next.message == WM_CHAR || next.message == WM_SYSCHAR || next.message == WM_DEADCHAR ||
                next.message == WM_SYSDEADCHAR)) {
            PeekMessageW(&next, window_, next.message, next.message, PM_REMOVE);
            // A dead key types nothing yet: its accent comes with the next key.
            if (next.message == WM_CHAR || next.message == WM_SYSCHAR) typed += static_cast<wchar_t>(next.wParam);
        }
        return formats::utf8_of(typed);
    }

    void take_print_screen() {
        title_back();
        // The picture is the window's, brought up to what the game has drawn.
        if (pacing_.holding()) show();
        if (print_screen_) print_screen_(pacing_.shown());
    }

    // At each turn of a wait: the hint's answer once it has come, or the
    // title back once the board asked about has changed.
    void follow_hint() {
        if (!hint_title_) return;
        if (const auto title = hint_title_->follow(view::game_view)) set_title(*title);
    }

    void set_title(const std::string& title) { SetWindowTextW(window_, formats::utf16_of(title).c_str()); }

    // The title as it was before F1 put an answer there.
    void title_back() {
        if (!hint_title_) return;
        if (const auto title = hint_title_->key_or_click()) set_title(*title);
    }

    void add(std::optional<std::uint16_t> key) {
        if (key) keys_.typed(*key);
    }

    WindowArea window_letterbox() const {
        RECT client{};
        GetClientRect(window_, &client);
        return letterbox(static_cast<int>(client.right), static_cast<int>(client.bottom));
    }

    ScreenPoint screen_point(LPARAM l) const {
        return devices::screen_point(window_letterbox(), {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
    }

    // The frame to the window, letterboxed in black, each pixel a whole
    // block of the window's at a whole scale.
    void show() {
        const bgi::ChangedArea rows = pacing_.begin_show(elapsed_ms());
        if (rows.empty() && !whole_window_) return;
        const HDC dc = GetDC(window_);
        RECT client{};
        GetClientRect(window_, &client);
        const WindowArea place = letterbox(static_cast<int>(client.right), static_cast<int>(client.bottom));
        if (whole_window_) {
            const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            const RECT bars[] = {{0, 0, place.left, client.bottom},
                                 {place.left + place.width, 0, client.right, client.bottom},
                                 {0, 0, client.right, place.top},
                                 {0, place.top + place.height, client.right, client.bottom}};
            for (const RECT& bar : bars) FillRect(dc, &bar, black);
            whole_window_ = false;
        }
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, place.left, place.top, place.width, place.height, 0, 0,
                      bgi::kScreenWidth, bgi::kScreenHeight, pacing_.shown().data(),
                      reinterpret_cast<const BITMAPINFO*>(&header_), DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(window_, dc);
        pacing_.end_show(elapsed_ms());
    }

    void pointer_moved() {
        pointer_moved_ms_ = elapsed_ms();
        if (pointer_shown_) return;
        pointer_shown_ = true;
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    }

    double pointer_hides_ms() const { return pointer_shown_ ? pointer_moved_ms_ + kPointerHidesAfterMs : kNever; }

    void hide_pointer() {
        pointer_shown_ = false;
        POINT at;
        RECT client;
        GetCursorPos(&at);
        ScreenToClient(window_, &at);
        GetClientRect(window_, &client);
        if (PtInRect(&client, at) && GetForegroundWindow() == window_) SetCursor(nullptr);
    }

    // Full screen is a window without a frame over the whole monitor; the
    // window's place is kept for the way back.
    void toggle_full_screen() {
        if (!full_screen_) {
            placement_.length = sizeof placement_;
            GetWindowPlacement(window_, &placement_);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
            SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
            const RECT& all = monitor.rcMonitor;
            SetWindowPos(window_, HWND_TOP, all.left, all.top, all.right - all.left, all.bottom - all.top,
                         SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        } else {
            SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
            SetWindowPlacement(window_, &placement_);
            SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        full_screen_ = !full_screen_;
        whole_window_ = true;
    }

    struct PalettedHeader {
        BITMAPINFOHEADER header;
        std::array<RGBQUAD, 16> colours;
    };

    Win32Clock clock_;
    HWND window_ = nullptr;
    PalettedHeader header_{};
    FramePacing pacing_;
    Speaker speaker_{waveout_audio()};
    std::function<void(const bgi::Frame&)> print_screen_;
    std::optional<HintTitle> hint_title_;  // with the program's hints
    InputKeys keys_;
    double pointer_moved_ms_ = 0;
    bool pointer_shown_ = true;
    bool closed_ = false;
    bool full_screen_ = false;
    WINDOWPLACEMENT placement_{};
    double opened_ms_ = 0;
    bool whole_window_ = true;  // new, resized or exposed: bars and all rows to draw
};

// The console the program was started from, if any, takes the standard
// streams that lead nowhere.
void attach_to_starting_console() {
    const auto leads_nowhere = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool output_nowhere = leads_nowhere(STD_OUTPUT_HANDLE), error_nowhere = leads_nowhere(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // A stream that cannot be reopened stays as it was, leading nowhere.
    if (output_nowhere) static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    if (error_nowhere) static_cast<void>(std::freopen("CONOUT$", "w", stderr));
}

}  // namespace

std::shared_ptr<Device> open_win32_device(const WindowOptions& options, std::string& why) {
    throw_if_stopped();
    auto device = std::make_shared<Win32Device>();
    if (!device->create_window(options, why)) return nullptr;
    throw_if_stopped();
    return device;
}

void catch_stop_signals() {
    attach_to_starting_console();
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(console_event, TRUE);
}

std::string pictures_folder() {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = formats::utf8_of(path);
    CoTaskMemFree(path);
    return folder;
}

std::string program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t end = path.find_last_of(L"\\/");
    return end == std::wstring::npos ? std::string() : formats::utf8_of(path.substr(0, end + 1));
}

}  // namespace devices
