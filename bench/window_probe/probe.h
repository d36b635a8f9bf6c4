// The probe itself: starts the game under an X server and times what its
// real window shows.
//
// It watches the root window for the game's window to be created and mapped
// (the map time comes from the server's MapNotify, read as it arrives), then
// follows every Damage event of that window and reads back the few pixels
// that tell the screens apart: the title, the title wipe, the playfield with
// its blinking cursor, the two closing wipes and the text screen. It presses
// the keys itself through XTest: one key at the title, Esc after the idle
// spell at the playfield, one key at the text screen.
//
// With a trace spell it follows the game's system calls with strace after
// the idle spell: how many a second, how many of them are waits (poll,
// ppoll, futex waits and the like), and how many waits slept for a
// millisecond or more, which is how often the game wakes. The CPU is
// measured before, without strace in the way.
//
// With refusals it first refuses that many jumps at the playfield (Enter on
// the marble under the cursor, then a key that is not an arrow) and records
// the beeps from a sound server's source with parec (recorder.h). A tone's
// first sample is placed on the probe's clock and compared with the XTest
// time of the key that was refused.
//
// With a hint board it measures F1 instead of the idle spell and the
// closing: the board is loaded by its name at the playfield, the marble of
// d1 picked and refused with F1 pressed as the beep starts, the cursor's
// return timed; then arrows while the search runs, each timed to the
// cursor at its hole, the window's title (_NET_WM_NAME, followed through
// PropertyNotify) timed from "Hint: thinking…" to the answer, F1 again on
// the same board, a jump to a board whose search runs long too, F1, and
// SIGTERM while it searches, timed to the game's exit.
//
// Each observation is printed as a line with its time in milliseconds since
// the game's exec; the figures follow as "result NAME VALUE" lines. Every
// wait has a time limit, and the game is killed if it is still there at the
// end.
#pragma once

#include "window_probe/options.h"

namespace window_probe {

// The exit status: 0 when every stage was seen, 1 when one was missed, 2
// for an X server problem, 3 when the overall time limit struck.
int run_probe(const Options& options);

}  // namespace window_probe
