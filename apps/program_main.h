// The entry point every program shares: it calls the program's own
// program_main with the arguments after the program's name, in UTF-8 on
// every system, Windows handing them over in UTF-16 through wmain.
#pragma once

#include <string>
#include <vector>

int program_main(const std::vector<std::string>& arguments);
