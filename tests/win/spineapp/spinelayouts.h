// The window layouts of the spine test program (with SPINE_LAYOUT_FILE set): two window
// factories, one for the program's main window and one for its tool windows, and the layout
// kept in that file as the root "WindowLayouts" of a root archive, captured as the main window
// closes and restored around the main window at the next start. What happens is reported as
// lines on standard output:
//   "layout restored <0|1>"             a layout file was there and was applied (1) or not (0)
//   "tool <title> <x> <y> <w> <h> <m>"  each tool window after the start (m: 1 when minimised)
//   "layout saved <states>"             the layout written as the main window closed
// Environment: SPINE_LAYOUT_FILE=<path>; SPINE_MINIMIZE=<title> minimises that tool window when
// no layout was restored, SPINE_FRONT=<title> brings that one to the front then;
// SPINE_FIRST_STATE_EMPTY=1 saves a state that opens no window first.
#pragma once

#include <functional>
#include <string>

class UWindow;

namespace spinelayouts {

using Report = std::function<void(const std::string&)>;

// After the main window opened: restores the layout file's arrangement, or opens the two tool
// windows "Spine Tool A" and "Spine Tool B" when there is none.
void start(UWindow* mainWindow, const Report& report);
// As the main window closes: captures the windows into the layout file.
void save(const Report& report);

} // namespace spinelayouts
