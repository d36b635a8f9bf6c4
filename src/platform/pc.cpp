// The keyboard, tick clock, delay and speaker of the PC, over the device.
//
// Keys go through a BIOS-style buffer of 15 words; getch splits a key without
// a character into 0 and its scan code. Every wait hands the screen to the
// device first, so the window shows what the program has drawn.
#include "platform/pc.h"

#include <deque>

#include "platform/device.h"
#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/run.h"

namespace {

constexpr std::size_t kKeyBufferSize = 15;  // a PC's buffer is full at 15 keys

std::deque<std::uint16_t> key_buffer;
int pending_scan_code = -1;  // second code of a two-code key, for getch
std::uint64_t presented_generation = ~std::uint64_t{0};

platform::Device& device() {
    platform::Device* d = platform::current_device();
    if (!d) throw platform::RunEnded{0, "no keyboard before graphics start"};
    return *d;
}

void offer_screen(bool before_key_wait) {
    if (platform::screen_generation() == presented_generation) return;
    presented_generation = platform::screen_generation();
    device().present(platform::screen(), before_key_wait);
}

void take_key(std::uint16_t key) {
    if (key_buffer.size() < kKeyBufferSize) key_buffer.push_back(key);
}

// Lets time pass until `deadline_ms`, collecting the keys that arrive.
void wait_until(std::int64_t deadline_ms, bool looking_for_key) {
    offer_screen(looking_for_key);
    while (auto key = device().next_key(deadline_ms, looking_for_key)) {
        take_key(*key);
        if (looking_for_key) return;
    }
}

std::uint16_t read_key() {
    while (key_buffer.empty()) wait_until(platform::kForever, true);
    const std::uint16_t key = key_buffer.front();
    key_buffer.pop_front();
    return key;
}

// Nothing the program can see changes before the clock's next tick except
// a key, so a poll that finds none may wait that long.
std::int64_t next_tick_ms() {
    const long tick = pc::clock() + 1;
    return (static_cast<std::int64_t>(tick) * 10000 + 181) / 182;
}

}  // namespace

namespace platform {

void reset_keyboard() {
    key_buffer.clear();
    pending_scan_code = -1;
    presented_generation = ~std::uint64_t{0};
}

}  // namespace platform

namespace pc {

int getch() {
    if (pending_scan_code >= 0) {
        const int code = pending_scan_code;
        pending_scan_code = -1;
        return code;
    }
    const std::uint16_t key = read_key();
    if ((key & 0xFF) == 0) pending_scan_code = key >> 8;
    return key & 0xFF;
}

int kbhit() {
    if (pending_scan_code >= 0 || !key_buffer.empty()) return 1;
    wait_until(next_tick_ms(), true);
    return key_buffer.empty() ? 0 : 1;
}

int bioskey(int) { return read_key(); }

long clock() { return static_cast<long>(device().now_ms() * 182 / 10000); }

void delay(unsigned milliseconds) { wait_until(device().now_ms() + milliseconds, false); }

void sound(unsigned frequency_hz) { device().tone(static_cast<int>(frequency_hz)); }

void nosound() { device().tone(0); }

void exit(int status) { throw platform::RunEnded{status, "exit"}; }

}  // namespace pc
