// The call recorder of the drawing stand-ins: when on, every stand-in call (GDI- and GDI+-shaped)
// appends one line of text, its name and its arguments, so that tests can check the calls a back
// end makes. Off by default; costs one test of a flag when off. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace win32::core {

void setCallRecording(bool on);
bool callRecording();
// Appends a line while recording is on.
void recordCall(std::string line);
// The lines since the last clear.
const std::vector<std::string>& recordedCalls();
void clearRecordedCalls();

} // namespace win32::core
