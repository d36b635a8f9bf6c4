// The keyboard, tick clock, delay and speaker of the PC, over the device.
//
// Keys go through a BIOS-style buffer of 15 words; getch splits a key without
// a character into 0 and its scan code. Every wait hands the screen to the
// device first, so the window shows what the program has drawn.
#include "pc/pc.h"

#include <deque>

#include "bgi/frame.h"
#include "devices/device.h"
#include "pc/machine.h"
#include "pc/run.h"

namespace {

constexpr std::size_t kKeyBufferSize = 15;  // a PC's buffer is full at 15 keys

std::deque<std::uint16_t> key_buffer;
int pending_scan_code = -1;  // second code of a two-code key, for getch

devices::Device& device() {
    devices::Device* d = pc::current_device();
    if (!d) throw devices::RunEnded{0};  // no keyboard before graphics start
    return *d;
}

void take_key(std::uint16_t key) {
    if (key_buffer.size() < kKeyBufferSize) key_buffer.push_back(key);
}

// Lets time pass until `deadline_ms`, collecting the keys that arrive.
void wait_until(std::int64_t deadline_ms, bool looking_for_key) {
    device().present(bgi::screen());
    while (auto key = device().next_key(deadline_ms, looking_for_key)) {
        take_key(*key);
        if (looking_for_key) return;
    }
}

std::uint16_t read_key() {
    while (key_buffer.empty()) wait_until(devices::kForever, true);
    const std::uint16_t key = key_buffer.front();
    key_buffer.pop_front();
    return key;
}

long current_tick() { return static_cast<long>(device().now_ms() * 182 / 10000); }

std::int64_t start_of_tick_ms(long tick) { return (static_cast<std::int64_t>(tick) * 10000 + 181) / 182; }

// A poll that sees what the same poll saw before, in the same tick and with
// nothing drawn since, is part of a busy-wait loop. Nothing the program can
// see changes before the next tick except a key, so such a poll waits for one
// or the other instead of spinning; a key ends the wait at once. When the
// loop has said which tick it waits for, the poll sleeps until that one.
struct PollSeen {
    long tick = -1;
    std::uint64_t generation = 0;
    int times = 0;  // how often in a row
};
PollSeen last_clock_read, last_empty_kbhit;

// The tick the busy wait said it waits for, and the screen it said so over.
struct WaitHint {
    long tick = -1;
    std::uint64_t generation = 0;
};
WaitHint hint;

bool key_waiting() { return pending_scan_code >= 0 || !key_buffer.empty(); }

// How often the poll has seen this before.
int repeats(const PollSeen& last) {
    return last.tick == current_tick() && last.generation == bgi::screen_generation() ? last.times : 0;
}

void remember(PollSeen& poll) {
    const int times = repeats(poll) + 1;
    poll = {current_tick(), bgi::screen_generation(), times};
}

// Until the next tick or a key; until the tick the busy wait said it waits
// for, while it holds, in one sleep that ends early only where the device
// hands keys over at the program's polls.
void wait_for_tick_or_key() {
    const long next = current_tick() + 1;
    if (hint.tick <= next || hint.generation != bgi::screen_generation()) {
        wait_until(start_of_tick_ms(next), true);
        return;
    }
    device().present(bgi::screen());
    if (auto key = device().next_key_polling(start_of_tick_ms(hint.tick), start_of_tick_ms(next))) take_key(*key);
}

}  // namespace

namespace pc {

void reset_keyboard() {
    key_buffer.clear();
    pending_scan_code = -1;
    last_clock_read = {};
    last_empty_kbhit = {};
    hint = {};
}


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
    if (key_waiting()) return 1;
    wait_until(device().now_ms(), true);
    // A lone test, or the loop's own after a timed wait, sees a key as a PC
    // would; only the third empty answer in a row waits.
    if (!key_waiting() && repeats(last_empty_kbhit) >= 2) wait_for_tick_or_key();
    if (key_waiting()) return 1;
    remember(last_empty_kbhit);
    return 0;
}

int bioskey(int) { return read_key(); }

long clock() {
    if (!key_waiting() && repeats(last_clock_read) >= 1) wait_for_tick_or_key();
    remember(last_clock_read);
    return last_clock_read.tick;
}

void waiting_for_tick(long tick) { hint = {tick, bgi::screen_generation()}; }

void delay(unsigned milliseconds) { wait_until(device().now_ms() + milliseconds, false); }

void sound(unsigned frequency_hz) { device().tone(static_cast<int>(frequency_hz)); }

void nosound() { device().tone(0); }

int store_file(const char* name) { return device().store_file(name) ? 1 : 0; }

void exit(int status) { throw devices::RunEnded{status}; }

}  // namespace pc
