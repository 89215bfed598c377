// The call recorder of the drawing stand-ins: when on, every stand-in call (GDI- and GDI+-shaped)
// appends one line of text, its name and its arguments, so that tests can check the calls a back
// end makes. Off by default; callers test callRecording() before building a line, so that the
// cost when off is one test of a flag. UI thread only.
//
// A line is the call's name and its arguments in brackets, separated by commas without spaces:
// integers in decimal, floating-point values in their shortest form that reads back exactly
// (callArg), handles as their kind and table slot ("dc3", "bitmap7", "font2"; 0 for null), text
// in double quotes. For example "GetSystemMetrics(21)", "SelectObject(dc3,bitmap7)".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace win32::core {

void setCallRecording(bool on);
bool callRecording();
// Appends a line while recording is on.
void recordCall(std::string line);
// Appends the line of a call: name(arg,arg,...).
void recordCall(const char* name, std::initializer_list<std::string> args);
// The lines since the last clear.
const std::vector<std::string>& recordedCalls();
void clearRecordedCalls();

// The shortest decimal form of a value that reads back exactly ("0.5", "10", "-3.25").
std::string callArg(double value);

} // namespace win32::core
