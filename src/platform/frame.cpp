// The one screen of the machine.
#include "platform/frame.h"

namespace platform {

namespace {
Frame the_screen{};
std::uint64_t generation = 0;
}  // namespace

Frame& screen() { return the_screen; }

std::uint64_t screen_generation() { return generation; }

void mark_screen_changed() { ++generation; }

}  // namespace platform
