// Keeping the libraries under SDL off standard error. While SDL looks for a
// screen or a sound card, the libraries it tries write their complaints
// there (Wayland without XDG_RUNTIME_DIR, ALSA without a sound card, at
// length); none of it concerns the player.
#pragma once

namespace devices {

// Standard error goes to /dev/null while one lives. The descriptor is the
// whole process's: muted from another thread, it would also swallow what the
// game's thread writes meanwhile (Print Screen's line), and two muters on two
// threads could leave it on /dev/null for good. So only the game's thread
// makes one, around SDL's start, before the speaker's thread exists.
class StderrMuted {
public:
    StderrMuted();
    ~StderrMuted();
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;

private:
    int saved_;
};

// When SDL's audio has started on ALSA, ALSA's complaints (no card, no
// default device, a sound server's plugin that finds no server) go from now
// on to a handler that says nothing. The speaker's thread opens the audio device with this,
// leaving standard error alone; SDL's own messages are off from its start.
void quiet_alsa();

}  // namespace devices
