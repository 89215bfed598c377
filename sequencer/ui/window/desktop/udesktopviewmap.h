// The view map, a test seam of the desktop: with the environment variable SEQ_TEST_VIEWMAP set
// to a file path, the desktop writes each named view's class and screen rectangle to that file
// after an idle step that changed them, so that a test driving the program from outside can
// click at a view. One line per named, visible view of every registered window, windows in the
// desktop's order and views depth first:
//     <name> TAB <class> TAB <left> TAB <top> TAB <width> TAB <height> LF
// The file is replaced whole (written beside it, then renamed), so a reader never sees half of
// it. Without the variable nothing is done. Main thread only.
#pragma once

#include <string>

class UDesktop;

namespace UDesktopViewMap {

// The environment variable naming the file.
constexpr const char* kPathVariable = "SEQ_TEST_VIEWMAP";

// The map's text for the desktop's windows now.
std::string describe(const UDesktop& desktop);
// Writes the map to path when its text differs from the last one written there; true when the
// file holds the current map.
bool update(const UDesktop& desktop, const char* path);
// update with the path of SEQ_TEST_VIEWMAP; nothing without it. Called by the desktop's idle step.
void updateFromEnvironment(const UDesktop& desktop);

} // namespace UDesktopViewMap
