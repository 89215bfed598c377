#include "sequencer/win/plat/processwindows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {

// More managed windows than any desktop has; the list is read no further.
constexpr uint32 kMaxClients = 4096;
// _NET_ACTIVE_WINDOW's source indication: a pager, i.e. on the user's behalf. The user asked to
// start the program again, so the window manager's focus-stealing rules must not refuse it.
constexpr uint32 kSourcePager = 2;

struct Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    explicit Connection(const std::string& name) {
        int screenNumber = 0;
        connection = xcb_connect(name.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
            if (i == screenNumber) {
                root = screens.data->root;
                break;
            }
        }
    }
    ~Connection() {
        // A failed connect still hands out an object that must be given back.
        if (connection) xcb_disconnect(connection);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool usable() const { return connection && !xcb_connection_has_error(connection) && root != 0; }

    // None when the atom does not exist: then no client has ever used it.
    xcb_atom_t existingAtom(xcb_intern_atom_cookie_t cookie) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }
    xcb_intern_atom_cookie_t askAtom(const char* name) {
        return xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
    }

    std::vector<xcb_window_t> clients(xcb_atom_t clientList) {
        std::vector<xcb_window_t> out;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, kMaxClients),
            nullptr);
        out = detail::propertyValues32(reply, XCB_ATOM_WINDOW, kMaxClients);
        std::free(reply);
        return out;
    }

    // The first client that names the process, asked of all of them in one round trip; 0 for
    // none. A window that went away in between answers with an error and is passed over.
    xcb_window_t firstOfProcess(const std::vector<xcb_window_t>& windows, xcb_atom_t pidAtom, uint32 pid) {
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t window : windows)
            cookies.push_back(xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        xcb_window_t found = 0;
        for (size_t i = 0; i < cookies.size(); ++i) {
            xcb_generic_error_t* error = nullptr;
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookies[i], &error);
            // Every reply is collected, also after a match, so none is left waiting.
            if (!found) {
                const std::vector<uint32> value = detail::propertyValues32(reply, XCB_ATOM_CARDINAL, 1);
                if (!value.empty() && value[0] == pid) found = windows[i];
            }
            std::free(reply);
            std::free(error);
        }
        return found;
    }

    bool activate(xcb_window_t window, xcb_atom_t activeAtom) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeAtom;
        event.data.data32[0] = kSourcePager;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = 0; // no window of ours is active
        const xcb_void_cookie_t cookie = xcb_send_event_checked(
            connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        // Waits for the server to take the request, so that it is sent before the connection closes.
        xcb_generic_error_t* error = xcb_request_check(connection, cookie);
        const bool sent = error == nullptr;
        std::free(error);
        return sent;
    }
};

// The installed finder: the display the seam has open, read afresh by every call.
class InstalledFinder final : public IProcessWindows {
public:
    void setDisplayName(std::string name) {
        std::lock_guard<std::mutex> guard(lock);
        displayName = std::move(name);
    }
    bool showWindows(int32 processId) override {
        std::string name;
        {
            std::lock_guard<std::mutex> guard(lock);
            name = displayName;
        }
        return ProcessWindows(std::move(name)).showWindows(processId);
    }

private:
    std::mutex lock;
    std::string displayName;
};

// Never destroyed: a thread may still be asking it while the process exits.
InstalledFinder& installedFinder() {
    static InstalledFinder* finder = new InstalledFinder;
    return *finder;
}

} // namespace

ProcessWindows::ProcessWindows(std::string name) : displayName(std::move(name)) {}

bool ProcessWindows::showWindows(int32 processId) {
    if (processId <= 0 || displayName.empty()) return false;
    Connection x(displayName);
    if (!x.usable()) return false;
    const xcb_intern_atom_cookie_t clientListCookie = x.askAtom("_NET_CLIENT_LIST");
    const xcb_intern_atom_cookie_t pidCookie = x.askAtom("_NET_WM_PID");
    const xcb_intern_atom_cookie_t activeCookie = x.askAtom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t clientList = x.existingAtom(clientListCookie);
    const xcb_atom_t pidAtom = x.existingAtom(pidCookie);
    const xcb_atom_t activeAtom = x.existingAtom(activeCookie);
    if (clientList == XCB_ATOM_NONE || pidAtom == XCB_ATOM_NONE || activeAtom == XCB_ATOM_NONE) return false;
    const xcb_window_t window =
        x.firstOfProcess(x.clients(clientList), pidAtom, static_cast<uint32>(processId));
    return window != 0 && x.activate(window, activeAtom);
}

namespace detail {

std::vector<uint32> propertyValues32(const xcb_get_property_reply_t* reply, uint32 type, uint32 maxValues) {
    std::vector<uint32> out;
    if (!reply || reply->type != type || reply->format != 32) return out;
    // The connection holds the reply's header and `length` words after it; the count the server
    // names is not multiplied out (xcb's byte length overflows for counts of 2^29 and more).
    const uint32 count = std::min({reply->value_len, reply->length, maxValues});
    const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(reply));
    out.resize(count);
    if (count > 0) std::memcpy(out.data(), bytes, count * sizeof(uint32));
    return out;
}

} // namespace detail

void installProcessWindows(const char* displayName) {
    if (!displayName || !*displayName) {
        setProcessWindows(nullptr);
        installedFinder().setDisplayName({});
        return;
    }
    installedFinder().setDisplayName(displayName);
    setProcessWindows(&installedFinder());
}

} // namespace plat
