// Runs the program on a device, from graphics start to its last key.
#pragma once

#include "devices/device.h"

namespace pc {

// Resets the machine, runs `program` (opening graphics through `opener`) and
// returns the exit status: 0 for a normal end, the status given to pc::exit,
// or the status of a RunEnded thrown by the device.
int run(const devices::DeviceOpener& opener, void (*program)());

// Ends the line that the program's last text on standard output left open,
// so that a shell's prompt starts on a line of its own.
void end_standard_output_line();

// The device opened by initgraph, or null before graphics start.
devices::Device* current_device();

}  // namespace pc
