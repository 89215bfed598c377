/*
 * Implements both sides of X selection transfer for CLIPBOARD and PRIMARY, with one hidden window
 * acting as owner and as requestor. Taking a selection stores the bytes in the shared State, and
 * request events are later answered from there, in one property or as an INCR transfer that
 * advances on property deletions. Reading goes through convertSelection, which asks the owner to
 * write to that window's transfer property and waits for the result. When State says we are the
 * owner, the read functions answer from State directly and no transfer takes place. Ownership
 * flags must change together with the stored data, since request handling relies on both.
 */
#include "sequencer/win/plat/selection.h"

#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace plat {

using namespace x11;

namespace {

// More than this is refused on reading: a peer must not make us hold unbounded memory.
constexpr size_t kMaxTransferBytes = 64u << 20;

// Interns the names on first use and keeps them in State. The clipboard atom doubles as the marker
// that the set is filled, so code that reads selectionAtoms directly, as matchTimestamp does,
// depends on an earlier call to this.
State::SelectionAtoms& atoms() {
    State& s = state();
    State::SelectionAtoms& a = s.selectionAtoms;
    if (a.clipboard) return a;
    const AtomName entries[] = {
        {&a.clipboard, "CLIPBOARD"},
        {&a.targets, "TARGETS"},
        {&a.timestamp, "TIMESTAMP"},
        {&a.incr, "INCR"},
        {&a.multiple, "MULTIPLE"},
        {&a.text, "TEXT"},
        {&a.utf8Mime, "text/plain;charset=utf-8"},
        {&a.transfer, "SEQ_TRANSFER"},
    };
    internAtoms(entries, std::size(entries));
    return a;
}

} // namespace

// Creates the window on first use. PropertyChangeMask is essential: serverTime and the INCR loop
// in convertSelection both wait for PropertyNotify events on it. Override-redirect keeps the
// window manager from managing it.
Window x11::transferWindow() {
    State& s = state();
    if (!s.transferWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        attributes.override_redirect = True;
        s.transferWindow = XCreateWindow(s.display, s.root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                         CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
    }
    return s.transferWindow;
}

namespace {

// UTF8_STRING is not counted as an alias here, so callers test for it separately or find it by its
// own name.
bool isTextAlias(Atom target) {
    const State::SelectionAtoms& a = atoms();
    return target == a.utf8Mime || target == XA_STRING || target == a.text;
}

// The offered item that answers target: its own name, or for the text aliases the
// UTF8_STRING item.
const ClipboardItem* offeredItem(Atom target) {
    State& s = state();
    const std::string name = atomName(target);
    for (const ClipboardItem& item : s.clipboard) {
        // An exact name wins, so an item offered explicitly under an alias name takes precedence
        // over the UTF8_STRING fallback below.
        if (item.target == name) return &item;
    }
    if (!isTextAlias(target)) return nullptr;
    for (const ClipboardItem& item : s.clipboard) {
        if (item.target == "UTF8_STRING") return &item;
    }
    return nullptr;
}

// STRING is Latin-1: characters beyond it become '?'.
std::vector<uint8> latin1FromUtf8(const std::vector<uint8>& in) {
    std::vector<uint8> out;
    for (size_t i = 0; i < in.size();) {
        const uint8 c = in[i];
        // The lead byte gives the sequence length; a stray continuation byte counts as length 1
        // and becomes '?'. Only two-byte sequences with lead bits up to 3 fit Latin-1: C3 A9 gives
        // (3 << 6) | 0x29 = E9, while the three bytes E2 82 AC give a single '?'.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (length == 2 && i + 1 < in.size() && (c & 0x1F) <= 3)
            out.push_back(static_cast<uint8>(((c & 0x1F) << 6) | (in[i + 1] & 0x3F)));
        else
            out.push_back(length == 1 && c < 0x80 ? c : '?');
        // The step is capped at what is left, so a sequence cut off at the end of the input cannot
        // move the index past it.
        i += std::min(length, in.size() - i);
    }
    return out;
}

// Builds the answer to TARGETS. It must agree with offeredItem: the aliases are listed only beside
// a UTF8_STRING item, because that item is what answers them.
std::vector<Atom> offeredTargets() {
    State& s = state();
    const State::SelectionAtoms& a = atoms();
    std::vector<Atom> list{a.targets, a.timestamp};
    for (const ClipboardItem& item : s.clipboard) {
        list.push_back(XInternAtom(s.display, item.target.c_str(), False));
        if (item.target == "UTF8_STRING") {
            list.push_back(a.utf8Mime);
            list.push_back(XA_STRING);
            list.push_back(a.text);
        }
    }
    return list;
}

// The largest property one request can carry, less room for the request's own fields.
size_t maxPropertyBytes() {
    Display* d = state().display;
    // Both sizes are in four-byte units, and the extended one is 0 when the server lacks big
    // requests. With 65535 units, for example, the limit is 65535 * 4 - 1024 = 261116 bytes.
    long units = XExtendedMaxRequestSize(d);
    if (units <= 0) units = XMaxRequestSize(d);
    return static_cast<size_t>(units) * 4 - 1024;
}

// A transfer too large for one property, sent in pieces (ICCCM's INCR): each piece goes when
// the requestor has deleted the last one; an empty piece ends it.
struct IncrTransfer {
    Window requestor;
    Atom property;
    Atom type;
    // A copy of the data, so a transfer under way finishes with its original content even if the
    // clipboard changes or is lost meanwhile.
    std::vector<uint8> bytes;
    size_t sent = 0;
    bool done = false; // the empty piece is out
    int64 lastActivity = 0;
};
// A requestor that stops reading for this long loses its transfer.
constexpr int64 kIncrIdleMs = 10000;
std::vector<IncrTransfer> gIncrTransfers;

// Runs only when another large transfer is about to start, so an abandoned entry keeps its bytes
// until then or until closeSelections.
void dropIdleTransfers() {
    const int64 now = nowMs();
    gIncrTransfers.erase(
        std::remove_if(gIncrTransfers.begin(), gIncrTransfers.end(),
                       [now](const IncrTransfer& t) { return now - t.lastActivity > kIncrIdleMs; }),
        gIncrTransfers.end());
}

// The context points to the window whose property serverTime touches.
bool matchTimestamp(const XEvent& ev, void* context) {
    return ev.type == PropertyNotify && ev.xproperty.window == *static_cast<Window*>(context) &&
           ev.xproperty.atom == state().selectionAtoms.transfer;
}

// A server time stamp for taking ownership: ICCCM asks owners not to use CurrentTime.
Time serverTime() {
    State& s = state();
    Window window = transferWindow();
    const unsigned char nothing = 0;
    // Appending zero bytes leaves the property's content alone but still makes the server send a
    // PropertyNotify carrying its current time. If that event does not come within a second,
    // CurrentTime is the fallback.
    XChangeProperty(s.display, window, atoms().transfer, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent ev;
    return waitForXEvent(matchTimestamp, &window, ev, 1000) ? ev.xproperty.time : CurrentTime;
}

struct NotifyMatch {
    Window window;
    Atom selection;
};

// Checking the selection as well as the window keeps an answer about PRIMARY from being taken for
// one about CLIPBOARD, since both use the same window.
bool matchNotify(const XEvent& ev, void* context) {
    const auto* m = static_cast<NotifyMatch*>(context);
    return ev.type == SelectionNotify && ev.xselection.requestor == m->window &&
           ev.xselection.selection == m->selection;
}

struct PropertyMatch {
    Window window;
    Atom property;
};

// Our own deletion of the property also raises a PropertyNotify, with state PropertyDelete;
// accepting it would mean reading a chunk that has not been written yet.
bool matchNewValue(const XEvent& ev, void* context) {
    const auto* m = static_cast<PropertyMatch*>(context);
    return ev.type == PropertyNotify && ev.xproperty.window == m->window &&
           ev.xproperty.atom == m->property && ev.xproperty.state == PropertyNewValue;
}

// Reads and deletes a property; format-32 items come as longs, as Xlib hands them out.
bool takeProperty(Window window, Atom property, Atom& type, int& format, std::vector<uint8>& out) {
    Display* d = state().display;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in four-byte units, whatever the property's format.
    const long maxUnits = static_cast<long>(kMaxTransferBytes / 4);
    if (XGetWindowProperty(d, window, property, 0, maxUnits, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
        if (data) XFree(data);
        return false;
    }
    // Xlib stores format-32 items as longs, so three atoms take 24 bytes where long has eight.
    // Callers must step through the result by sizeof(long).
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    const bool fits = after == 0;
    if (data && fits) out.assign(data, data + count * unit);
    if (data) XFree(data);
    // The delete flag of XGetWindowProperty takes effect only when nothing remains unread, so an
    // oversized property has to be removed explicitly.
    if (!fits) XDeleteProperty(d, window, property);
    return fits;
}

} // namespace

// Asks the owner of a selection for target and waits for the data, also when it comes in
// INCR chunks.
bool x11::convertSelection(Atom selection, Atom target, Time time, Atom& type, int& format,
                           std::vector<uint8>& out, uint32 timeoutMs) {
    State& s = state();
    const State::SelectionAtoms& a = atoms();
    const Window window = transferWindow();
    // Without an owner there is nobody to ask, so the call fails at once and does not spend the
    // timeout.
    if (XGetSelectionOwner(s.display, selection) == 0) return false;
    // Clears what an earlier, abandoned transfer may have left, so it cannot be mistaken for this
    // answer.
    XDeleteProperty(s.display, window, a.transfer);
    XConvertSelection(s.display, selection, target, a.transfer, window, time);
    NotifyMatch notify{window, selection};
    XEvent ev;
    // A notify whose property is 0 is the owner's refusal.
    if (!waitForXEvent(matchNotify, &notify, ev, timeoutMs) || ev.xselection.property == 0) return false;
    out.clear();
    if (!takeProperty(window, a.transfer, type, format, out)) return false;
    if (type != a.incr) return true;
    // INCR: each chunk arrives as a new value of the property once we deleted the last one
    // (takeProperty did); an empty chunk ends the transfer.
    out.clear();
    PropertyMatch chunkMatch{window, a.transfer};
    for (;;) {
        // The timeout applies to each chunk and not to the whole transfer, so a slow but steady
        // owner may take much longer than timeoutMs in total.
        if (!waitForXEvent(matchNewValue, &chunkMatch, ev, timeoutMs)) return false;
        std::vector<uint8> chunk;
        if (!takeProperty(window, a.transfer, type, format, chunk)) return false;
        if (chunk.empty()) return true;
        // takeProperty limits a single chunk; this limits their sum. Failing here or on a timeout
        // leaves the chunks gathered so far in out, so callers must not use it after false.
        if (out.size() + chunk.size() > kMaxTransferBytes) return false;
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
}

namespace {

bool convert(Atom target, Atom& type, int& format, std::vector<uint8>& out, uint32 timeoutMs) {
    return convertSelection(atoms().clipboard, target, CurrentTime, type, format, out, timeoutMs);
}

// The time we took a selection, as the answer to TIMESTAMP.
void putTimestamp(Window requestor, Atom property, Time taken) {
    // Format 32 requires an array of long on the client side even though only 32 bits of each
    // travel to the server.
    const long time = static_cast<long>(taken);
    XChangeProperty(state().display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
}

// PRIMARY holds text alone: TARGETS, TIMESTAMP, UTF8_STRING and its aliases.
void answerPrimary(const XSelectionRequestEvent& r, Atom property, XSelectionEvent& n) {
    State& s = state();
    const State::SelectionAtoms& a = atoms();
    // The reply's property stays 0, meaning refused, unless a branch has written the data and sets
    // it.
    if (r.target == a.targets) {
        const Atom list[] = {a.targets, a.timestamp, s.atoms.utf8String, a.utf8Mime, XA_STRING, a.text};
        x11::putAtomList(r.requestor, property, list, std::size(list));
        n.property = property;
    } else if (r.target == a.timestamp) {
        putTimestamp(r.requestor, property, s.primaryTime);
        n.property = property;
    } else if (r.target == s.atoms.utf8String || isTextAlias(r.target)) {
        const std::vector<uint8> bytes = r.target == XA_STRING ? latin1FromUtf8(s.primary) : s.primary;
        // TEXT is a request for whatever text encoding the owner prefers, not a data type, so the
        // reply names the real type, UTF8_STRING.
        const Atom type = r.target == a.text ? s.atoms.utf8String : r.target;
        if (x11::sendSelectionBytes(r.requestor, property, type, bytes)) n.property = property;
    }
}

} // namespace

namespace x11 {

// True means the property is written or an INCR transfer has begun; the caller must then still
// send the SelectionNotify. Empty data is a valid one-property answer.
bool sendSelectionBytes(Window requestor, Atom property, Atom type, const std::vector<uint8>& bytes) {
    State& s = state();
    if (bytes.size() > kMaxTransferBytes) return false;
    if (bytes.size() <= maxPropertyBytes()) {
        XChangeProperty(s.display, requestor, property, type, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
        return true;
    }
    dropIdleTransfers();
    // The requestor's property changes tell us when to send the next piece.
    XSelectInput(s.display, requestor, PropertyChangeMask);
    // The INCR property carries the total size as a hint for the reader. No data goes out yet: the
    // reader's deletion of this property triggers the first piece.
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(s.display, requestor, property, atoms().incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    gIncrTransfers.push_back({requestor, property, type, bytes, 0, false, nowMs()});
    return true;
}

// Moves a transfer on by one step for each deletion and returns false for events that belong to
// none. With a limit of 261116, 600000 bytes go out as 261116, 261116, 77768 and 0 bytes; the
// fifth deletion, that of the empty piece, removes the entry.
bool handleIncrProperty(const XPropertyEvent& ev) {
    if (ev.state != PropertyDelete) return false;
    for (size_t i = 0; i < gIncrTransfers.size(); ++i) {
        IncrTransfer& t = gIncrTransfers[i];
        if (t.requestor != ev.window || t.property != ev.atom) continue;
        State& s = state();
        if (t.done) {
            gIncrTransfers.erase(gIncrTransfers.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        const size_t piece = std::min(maxPropertyBytes(), t.bytes.size() - t.sent);
        XChangeProperty(s.display, t.requestor, t.property, t.type, 8, PropModeReplace,
                        t.bytes.data() + t.sent, static_cast<int>(piece));
        t.sent += piece;
        // Set only once the empty piece is written, so the entry lives on until the reader has
        // consumed that as well.
        t.done = piece == 0;
        t.lastActivity = nowMs();
        XFlush(s.display);
        return true;
    }
    return false;
}

// Prepares a refusal: the caller turns it into a success by setting the reply's property after
// writing the data to the property returned here.
XEvent selectionReplyTo(const XSelectionRequestEvent& r, Atom& property) {
    XEvent reply{};
    XSelectionEvent& n = reply.xselection;
    n.type = SelectionNotify;
    n.display = r.display;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = 0;
    // Older clients may leave the property unset; ICCCM then has the owner use the target's atom
    // as the property name.
    property = r.property ? r.property : r.target;
    return reply;
}

void putAtomList(Window requestor, Atom property, const Atom* list, size_t count) {
    XChangeProperty(state().display, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), static_cast<int>(count));
}

void sendSelectionReply(XEvent& reply) {
    State& s = state();
    XSendEvent(s.display, reply.xselection.requestor, False, NoEventMask, &reply);
    XFlush(s.display);
}

void handleSelectionRequest(const XSelectionRequestEvent& r) {
    // Drag and drop gets the first look, and a request it handles is not answered a second time
    // here.
    if (answerDragSelection(r)) return;
    State& s = state();
    const State::SelectionAtoms& a = atoms();
    Atom property = 0;
    XEvent reply = selectionReplyTo(r, property);
    XSelectionEvent& n = reply.xselection;
    // A request dated before we took the selection is for the previous owner.
    const bool current = r.time == CurrentTime || static_cast<int32>(r.time - s.clipboardTime) >= 0;
    // The signed 32-bit difference survives the wrap of server time: a request at 5 against
    // ownership taken at 0xFFFFFFF0 gives 21 and counts as current, while 100 against 200 gives
    // -100 and is refused.
    const bool primaryCurrent = r.time == CurrentTime || static_cast<int32>(r.time - s.primaryTime) >= 0;
    if (r.selection == XA_PRIMARY && r.owner == s.transferWindow && s.ownsPrimary && primaryCurrent) {
        answerPrimary(r, property, n);
    } else if (r.selection == a.clipboard && r.owner == s.transferWindow && s.ownsClipboard && current &&
               r.target != a.multiple) {
        if (r.target == a.targets) {
            const std::vector<Atom> list = offeredTargets();
            putAtomList(r.requestor, property, list.data(), list.size());
            n.property = property;
        } else if (r.target == a.timestamp) {
            putTimestamp(r.requestor, property, s.clipboardTime);
            n.property = property;
        } else if (const ClipboardItem* item = offeredItem(r.target)) {
            const std::vector<uint8> latin =
                r.target == XA_STRING ? latin1FromUtf8(item->bytes) : std::vector<uint8>{};
            // Binds to the converted copy or to the stored bytes without duplicating the latter;
            // latin is a named variable so that it outlives the reference.
            const std::vector<uint8>& bytes = r.target == XA_STRING ? latin : item->bytes;
            // Larger data goes in pieces (INCR).
            const Atom type = r.target == a.text ? state().atoms.utf8String : r.target;
            if (sendSelectionBytes(r.requestor, property, type, bytes)) n.property = property;
        }
    }
    // Refusals are sent too, since a requestor left without an answer would wait out its own
    // timeout.
    sendSelectionReply(reply);
}

// Another client has taken the selection. Losing PRIMARY just drops the text; losing the clipboard
// also tells the window that offered it.
void handleSelectionClear(const XSelectionClearEvent& clear) {
    State& s = state();
    if (clear.selection == XA_PRIMARY && clear.window == s.transferWindow) {
        s.ownsPrimary = false;
        s.primary.clear();
        return;
    }
    if (clear.selection != atoms().clipboard || clear.window != s.transferWindow || !s.ownsClipboard) return;
    s.ownsClipboard = false;
    s.clipboard.clear();
    const HWnd owner = s.clipboardOwner;
    s.clipboardOwner = 0;
    // Sent last, with the state already cleared, so whatever the handler does with the clipboard
    // is not overwritten afterwards.
    send(owner, WM_DESTROYCLIPBOARD, 0, 0);
}

void closeSelections() {
    gIncrTransfers.clear();
    State& s = state();
    if (s.transferWindow) XDestroyWindow(s.display, s.transferWindow);
    // Zero makes transferWindow create a fresh window on its next use.
    s.transferWindow = 0;
    s.ownsClipboard = false;
    s.clipboard.clear();
    s.ownsPrimary = false;
    s.primary.clear();
}

} // namespace x11

bool setClipboard(HWnd owner, const std::vector<ClipboardItem>& items) {
    State& s = state();
    if (!s.display) return false;
    const State::SelectionAtoms& a = atoms();
    // Must be read before the fields below are replaced.
    const HWnd previousOwner = s.ownsClipboard ? s.clipboardOwner : 0;
    const Time time = serverTime();
    XSetSelectionOwner(s.display, a.clipboard, transferWindow(), time);
    // XSetSelectionOwner reports no result, and the server ignores it when the time is out of
    // date, so ownership is confirmed by asking. On failure the stored offer is left as it was.
    if (XGetSelectionOwner(s.display, a.clipboard) != s.transferWindow) return false;
    s.ownsClipboard = true;
    s.clipboardTime = time;
    s.clipboard = items;
    s.clipboardOwner = owner;
    // Replacing our own offer keeps the same X window as owner, so the server sends no
    // SelectionClear and the earlier window must be told here. An owner that renews its own offer
    // hears nothing.
    if (previousOwner && previousOwner != owner) send(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
    return true;
}

void clearClipboard() {
    State& s = state();
    if (!s.display || !s.ownsClipboard) return;
    // Passing the time of our own acquisition makes the server ignore the request if another
    // client has taken the clipboard since, so its content is not dropped.
    XSetSelectionOwner(s.display, atoms().clipboard, 0, s.clipboardTime);
    XFlush(s.display);
    // With the flag down, the SelectionClear that our own release causes is ignored by
    // handleSelectionClear, so no WM_DESTROYCLIPBOARD results from it.
    s.ownsClipboard = false;
    s.clipboard.clear();
    s.clipboardOwner = 0;
}

bool ownsClipboard() {
    return state().ownsClipboard;
}

std::vector<std::string> clipboardTargets(uint32 timeoutMs) {
    State& s = state();
    std::vector<std::string> names;
    if (!s.display) return names;
    if (s.ownsClipboard) {
        for (Atom atom : offeredTargets()) names.push_back(atomName(atom));
        return names;
    }
    Atom type = 0;
    int format = 0;
    std::vector<uint8> bytes;
    if (!convert(atoms().targets, type, format, bytes, timeoutMs) || format != 32) return names;
    // Each atom occupies a whole long, as takeProperty delivers it; an incomplete trailing item is
    // ignored.
    const size_t count = bytes.size() / sizeof(long);
    for (size_t i = 0; i < count; ++i) {
        long value = 0;
        std::copy_n(bytes.data() + i * sizeof(long), sizeof(long), reinterpret_cast<uint8*>(&value));
        const std::string name = atomName(static_cast<Atom>(value));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool clipboardStamp(uint64& stamp, uint32 timeoutMs) {
    State& s = state();
    stamp = 0;
    if (!s.display) return false;
    const Window owner = XGetSelectionOwner(s.display, atoms().clipboard);
    if (!owner) return false;
    Atom type = 0;
    int format = 0;
    std::vector<uint8> bytes;
    long time = 0;
    if (s.ownsClipboard) {
        time = static_cast<long>(s.clipboardTime);
    } else if (convert(atoms().timestamp, type, format, bytes, timeoutMs) && format == 32 &&
               bytes.size() >= sizeof(long)) {
        std::copy_n(bytes.data(), sizeof(long), reinterpret_cast<uint8*>(&time));
    }
    // The owner window fills the upper half and the time the lower: owner 0x1400001 at time 0x5000
    // gives 0x0140000100005000. Without a time the stamp stays 0 and the call still succeeds, so
    // callers must treat 0 as unknown, not as unchanged.
    if (time) stamp = (static_cast<uint64>(owner) << 32) | static_cast<uint32>(time);
    return true;
}

bool getClipboard(const std::string& target, std::vector<uint8>& out, uint32 timeoutMs) {
    State& s = state();
    if (!s.display || target.empty()) return false;
    const Atom atom = XInternAtom(s.display, target.c_str(), False);
    if (s.ownsClipboard) {
        const ClipboardItem* item = offeredItem(atom);
        if (!item) return false;
        // Converts as handleSelectionRequest does, so we read the same bytes from our own offer as
        // another client would.
        out = atom == XA_STRING ? latin1FromUtf8(item->bytes) : item->bytes;
        return true;
    }
    Atom type = 0;
    int format = 0;
    // Only byte data is accepted; a reply in 16- or 32-bit items counts as a failure although out
    // has been filled.
    return convert(atom, type, format, out, timeoutMs) && format == 8;
}

// Works as setClipboard does, but no window is recorded as owner, so none is notified when the
// text is replaced or lost.
bool setPrimarySelection(const std::vector<uint8>& utf8) {
    State& s = state();
    if (!s.display) return false;
    const Time time = serverTime();
    XSetSelectionOwner(s.display, XA_PRIMARY, transferWindow(), time);
    if (XGetSelectionOwner(s.display, XA_PRIMARY) != s.transferWindow) return false;
    s.ownsPrimary = true;
    s.primaryTime = time;
    s.primary = utf8;
    return true;
}

bool ownsPrimarySelection() {
    return state().ownsPrimary;
}

bool getPrimarySelection(std::vector<uint8>& out, uint32 timeoutMs) {
    State& s = state();
    if (!s.display) return false;
    if (s.ownsPrimary) {
        out = s.primary;
        return true;
    }
    Atom type = 0;
    int format = 0;
    if (convertSelection(XA_PRIMARY, s.atoms.utf8String, CurrentTime, type, format, out, timeoutMs) &&
        format == 8)
        return true;
    // The first attempt may have left partial or non-byte data behind. The second asks owners that
    // know only the MIME name, so a silent owner can cost up to two timeouts.
    out.clear();
    return convertSelection(XA_PRIMARY, atoms().utf8Mime, CurrentTime, type, format, out, timeoutMs) &&
           format == 8;
}

} // namespace plat
