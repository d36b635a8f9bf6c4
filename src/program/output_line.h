// Standard output through a stream that remembers its last byte, so that the
// program can leave the terminal on a fresh line at exit: the credits' last
// line ends without a newline, as the game prints it.
#pragma once

namespace program {

// Sends stdout through the remembering stream; call before anything is
// written to it.
void track_standard_output();

// Ends the line when what was last written to stdout did not.
void finish_output_line();

}  // namespace program
