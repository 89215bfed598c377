// The window finder of the seam: brings a process's window to the front through the window
// manager. Top-level windows are found in the window manager's list of managed windows
// (_NET_CLIENT_LIST) by the process id each client names (_NET_WM_PID); the first one is
// activated with a _NET_ACTIVE_WINDOW request, which also restores a minimised window.
//
// Every call opens a connection of its own (over XCB, whose errors are replies), so any thread
// may ask while the UI thread uses the seam's connection. The seam installs the finder as the
// process-wide one (iprocesswindows.h) when it opens a display, and removes it when it closes
// the display; headless no finder is installed, so no window is ever found.
#pragma once

#include "sequencer/foundation/modules/iprocesswindows.h"

#include <string>
#include <vector>

struct xcb_get_property_reply_t;

namespace plat {

class ProcessWindows final : public IProcessWindows {
public:
    // The X display by name, as the server's clients name it (":1", "host:0.0"); empty is none.
    explicit ProcessWindows(std::string displayName);
    // False without a display, without a window manager that lists its clients, for a process
    // id of 0 or less, or when no listed window names the process.
    bool showWindows(int32 processId) override;
    const std::string& getDisplayName() const { return displayName; }

private:
    std::string displayName;
};

// Makes the finder for the named display the process-wide one; null or empty removes it. The
// seam calls it from opening and closing its display. A call that is asking at that moment
// still finishes on the display it began with.
void installProcessWindows(const char* displayName);

namespace detail {
// The values of a 32-bit property reply of the given type, at most maxValues of them; none for
// a null reply, another type or another format. The count the server names is trusted only as
// far as the reply's own length reaches.
std::vector<uint32> propertyValues32(const xcb_get_property_reply_t* reply, uint32 type, uint32 maxValues);
} // namespace detail

} // namespace plat
