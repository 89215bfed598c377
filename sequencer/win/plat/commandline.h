// The process command line in the form Windows hands it out: the program path in double
// quotes, a blank, and the document argument, both made absolute.
//
// Set once by the main function before anything reads it; then read-only.
#pragma once

#include <string>

namespace plat {

// Keeps argv[0] and argv[1]. Further arguments are dropped: the platform layer takes all
// text after the program path as one document path, so they would merge into it.
void setCommandLine(int argc, const char* const* argv);
// GetCommandLineW: "\"/path/to/program\" \"/path/to/document\"", or only the quoted
// program when there is no document.
const std::u16string& getCommandLine();
// UTF-8 from the system to UTF-16; broken sequences become U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

} // namespace plat
