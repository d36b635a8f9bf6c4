// Recording and playing back keys.
#include "devices/recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "formats/files.h"
#include "formats/key_script.h"

namespace devices {

RecordingDevice::RecordingDevice(std::shared_ptr<Device> inner, int out, bool replaces_file,
                                 std::function<void(int error)> failed)
    : inner_(std::move(inner)), out_(out), failed_(std::move(failed)), replaces_file_(replaces_file) {}

void RecordingDevice::write(const std::string& lines) {
    if (broken_) return;
    errno = 0;
    struct stat st;
    const bool regular = fstat(out_, &st) == 0 && S_ISREG(st.st_mode);
    if (!started_) {
        started_ = true;
        if (replaces_file_ && regular && ftruncate(out_, 0) != 0) broken_ = true;
    }
    // Where the whole lines written so far end: a full disk may take a line
    // in part, and a recording that ends in half a line would not play.
    const off_t whole_lines = regular ? lseek(out_, 0, SEEK_CUR) : -1;
    if (!broken_ && formats::write_all(out_, lines.data(), lines.size())) return;
    const int error = errno != 0 ? errno : EIO;
    broken_ = true;
    if (whole_lines >= 0) static_cast<void>(ftruncate(out_, whole_lines));
    if (failed_) failed_(error);
}

std::optional<std::uint16_t> RecordingDevice::next_key(std::int64_t deadline_ms, bool looking_for_key) {
    if (!held_.empty()) return written(held(), deadline_ms);
    return written(inner_->next_key(deadline_ms, looking_for_key), deadline_ms);
}

std::optional<std::uint16_t> RecordingDevice::next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) {
    if (!held_.empty()) return written(held(), deadline_ms);
    return written(inner_->next_key_polling(deadline_ms, next_poll_ms), deadline_ms);
}

std::uint16_t RecordingDevice::held() {
    const std::uint16_t key = held_.front();
    held_.pop_front();
    return key;
}

std::optional<std::uint16_t> RecordingDevice::written(std::optional<std::uint16_t> key, std::int64_t deadline_ms) {
    // A wait of a polling loop may end at the program's next poll, before its deadline.
    if (!key) {
        if (deadline_ms != kForever) {
            waited_in_vain_ms_ = std::max(waited_in_vain_ms_, std::min(deadline_ms, inner_->now_ms()));
        }
        return key;
    }
    // A replay gives a key to the first wait whose deadline reaches the key's
    // time. Several waits may end in one millisecond, the lone kbhit of a
    // jump's flush and then the blink's wait that takes a key: such a key is
    // handed over only once that millisecond has passed, so that its time
    // tells the waits apart and is still the time the program took it.
    if (inner_->now_ms() <= waited_in_vain_ms_ && waited_in_vain_ms_ < deadline_ms) {
        while (inner_->now_ms() <= waited_in_vain_ms_) {
            if (const auto later = inner_->next_key(waited_in_vain_ms_ + 1, false)) held_.push_back(*later);
        }
    }
    // A window may hand over a key a little past the wait's deadline; the
    // program took it in that wait, so a replay must give it there too.
    last_ms_ = std::max(last_ms_, std::min(inner_->now_ms(), deadline_ms));
    const std::string line = "@" + std::to_string(last_ms_) + " " + formats::key_token(*key) + "\n";
    write(started_ ? line
                   : "# Keys recorded by pelligran --record, each at its time in ms since the start;\n"
                     "# pelligran-replay and pelligran --playback play them back.\n" +
                         line);
    return key;
}

PlaybackDevice::PlaybackDevice(std::shared_ptr<Device> inner,
                               const std::vector<formats::ScriptedKey>& script)
    : inner_(std::move(inner)), script_(script.begin(), script.end()) {}

std::int64_t PlaybackDevice::next_due_ms(bool looking_for_key) const {
    const formats::ScriptedKey& next = script_.front();
    if (next.at_ms != formats::kWhenAsked) return next.at_ms;
    return looking_for_key ? last_key_ms_ + kUntimedKeyGapMs : kForever;
}

std::optional<std::uint16_t> PlaybackDevice::next_key(std::int64_t deadline_ms, bool looking_for_key) {
    if (script_.empty()) return inner_->next_key(deadline_ms, looking_for_key);
    const std::int64_t due = next_due_ms(looking_for_key);
    // The inner device keeps the window alive until then; its keys are dropped.
    while (inner_->next_key(std::min(deadline_ms, due), looking_for_key)) {
    }
    if (due > deadline_ms) return std::nullopt;
    const std::uint16_t key = script_.front().key;
    script_.pop_front();
    last_key_ms_ = inner_->now_ms();
    return key;
}

// The script's keys keep their own times; once it is done, the inner
// device's keys come as they would without it.
std::optional<std::uint16_t> PlaybackDevice::next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) {
    if (script_.empty()) return inner_->next_key_polling(deadline_ms, next_poll_ms);
    return next_key(deadline_ms, true);
}

}  // namespace devices
