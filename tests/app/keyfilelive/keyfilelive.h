// The command line of the key-command test program (keyfilelive.cpp), for the window cases that
// start it.
#pragma once

namespace keyfilelive {

// As the first argument: the command manager keeps macros, which the live start-up turns off.
constexpr const char* kMacrosSwitch = "--macros";

} // namespace keyfilelive
