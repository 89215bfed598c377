// What the mixdown and backup tests of the program add to the new-user road (newuserroad.h): an
// entry of the main window's File menu chosen by its title, the program's texts read back from
// its diagnostic log, and the auto-save settings written into the program's defaults file with
// the program's own settings writer before it starts. Each helper answers false (with the reason
// in error where it takes one); none asserts.
#pragma once

#include "tests/app/x11/liveprogram.h"

#include <string>
#include <vector>

namespace livetest {

// Opens the "File" menu of the main window's menu bar ("MenuBar"; File is its first title, at
// its left end) and clicks the entry with that title (the popup's rows are views named by their
// titles).
bool runFileMenuItem(const LiveProgram& program, const std::string& item, std::string* error);

// The lines "<area>: <text>" of the program's log, in order, "\n" turned back into line breaks.
std::vector<std::string> logMessages(const LiveProgram& program, const std::string& area);
// Waits until a log message of the area contains part.
bool waitForLogMessage(const LiveProgram& program, const std::string& area, const std::string& part,
                       int timeoutMs = kStartTimeoutMs);

// Writes "Auto Save State", "Auto Save Interval" (ms) and "Auto Save Files" of the "GApplication"
// group into the program's defaults file. Call before start().
bool writeAutoSaveSettings(const LiveProgram& program, int state, int intervalMs, int files);

} // namespace livetest
