#include "sequencer/win/plat/dragdrop.h"

#include "sequencer/win/plat/x11loss.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>

namespace plat {

using namespace x11;

namespace {

constexpr long kXdndVersion = 5;
constexpr unsigned long kMaxTypes = 256;

struct XdndAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList;
    Atom actionCopy, actionMove, actionLink, actionAsk, actionPrivate;
};

// The drag in progress over one of our windows.
struct Drag {
    Window source = 0;
    long version = 0;
    HWnd target = 0;
    bool entered = false; // dragEnter was called
    uint32 effect = DROPEFFECT_NONE;
    uint32 allowed = DROPEFFECT_NONE;
    Atom requested = 0;
    Point point;
    Time time = CurrentTime;
    std::vector<std::string> types;
};

// A drag of ours in progress (doDragDrop).
struct SourceDrag {
    DragSource* source = nullptr; // while doDragDrop runs
    std::vector<Atom> targets;
};

struct DragState {
    Display* display = nullptr; // the connection the atoms belong to
    XdndAtoms atoms{};
    Drag drag;
    SourceDrag own;
};

DragState gDragState;

DragState& dragState() {
    DragState& instance = gDragState;
    State& s = state();
    if (instance.display != s.display) {
        instance = DragState{};
        instance.display = s.display;
        if (s.display) {
            XdndAtoms& a = instance.atoms;
            const AtomName entries[] = {
                {&a.aware, "XdndAware"},           {&a.enter, "XdndEnter"},
                {&a.position, "XdndPosition"},     {&a.status, "XdndStatus"},
                {&a.leave, "XdndLeave"},           {&a.drop, "XdndDrop"},
                {&a.finished, "XdndFinished"},     {&a.selection, "XdndSelection"},
                {&a.typeList, "XdndTypeList"},     {&a.actionCopy, "XdndActionCopy"},
                {&a.actionMove, "XdndActionMove"}, {&a.actionLink, "XdndActionLink"},
                {&a.actionAsk, "XdndActionAsk"},   {&a.actionPrivate, "XdndActionPrivate"},
            };
            internAtoms(entries, std::size(entries));
        }
    }
    return instance;
}

class XdndOffer final : public DropOffer {
public:
    explicit XdndOffer(const Drag& drag) : drag(drag) {}
    const std::vector<std::string>& targets() const override { return drag.types; }
    bool getData(const std::string& target, std::vector<uint8>& out, uint32 timeoutMs) const override {
        State& s = state();
        if (!s.display || target.empty()) return false;
        Atom type = 0;
        int format = 0;
        const Atom atom = XInternAtom(s.display, target.c_str(), False);
        return convertSelection(dragState().atoms.selection, atom, drag.time, type, format, out, timeoutMs) &&
               format == 8;
    }

private:
    const Drag& drag;
};

// The offer of the drag in progress, the same object for the whole drag: a target may keep it
// from its dragEnter to its drop or leave.
const XdndOffer& currentOffer() {
    static const XdndOffer offer(gDragState.drag);
    return offer;
}

uint32 effectsOf(Atom action) {
    const XdndAtoms& a = dragState().atoms;
    if (action == a.actionMove) return DROPEFFECT_MOVE | DROPEFFECT_COPY;
    if (action == a.actionLink) return DROPEFFECT_LINK | DROPEFFECT_COPY;
    if (action == a.actionAsk) return DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    return DROPEFFECT_COPY;
}

// The action to tell the source: the one it asked for when the target takes it, else the
// target's own choice.
Atom actionOf(uint32 effect, Atom requested) {
    const XdndAtoms& a = dragState().atoms;
    if ((requested == a.actionMove && (effect & DROPEFFECT_MOVE)) ||
        (requested == a.actionLink && (effect & DROPEFFECT_LINK)) ||
        (requested == a.actionCopy && (effect & DROPEFFECT_COPY)))
        return requested;
    if (effect & DROPEFFECT_COPY) return a.actionCopy;
    if (effect & DROPEFFECT_MOVE) return a.actionMove;
    if (effect & DROPEFFECT_LINK) return a.actionLink;
    return 0;
}

uint32 keyState() {
    State& s = state();
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(s.display, s.root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return static_cast<uint32>(mouseKeys(mask)) | ((mask & Mod1Mask) ? MK_ALT : 0u);
}

DropTarget* targetOf(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec && !rec->destroying ? rec->dropTarget : nullptr;
}

void sendToSource(Window source, Atom type, long l1, long l2, long l3, long l4, HWnd from) {
    State& s = state();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = source;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(from);
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(s.display, source, False, NoEventMask, &ev);
    XFlush(s.display);
}

void readTypeList(Drag& drag) {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s.display, drag.source, dragState().atoms.typeList, 0, kMaxTypes, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            std::string name = atomName(atoms[i]);
            if (!name.empty()) drag.types.push_back(std::move(name));
        }
    }
    if (data) XFree(data);
}

void endDrag(bool leave) {
    Drag& drag = dragState().drag;
    const HWnd hwnd = drag.target;
    const bool entered = drag.entered;
    drag = Drag{};
    if (leave && entered) {
        if (DropTarget* target = targetOf(hwnd)) target->dragLeave(hwnd);
    }
}

} // namespace

bool DropOffer::offers(const std::string& target) const {
    const std::vector<std::string>& list = targets();
    return std::find(list.begin(), list.end(), target) != list.end();
}

bool x11::handleXdnd(const XClientMessageEvent& ev) {
    State& s = state();
    if (!s.display || ev.format != 32) return false;
    DragState& d = dragState();
    const XdndAtoms& a = d.atoms;
    const Atom type = ev.message_type;
    if (type != a.enter && type != a.position && type != a.leave && type != a.drop) return false;
    const HWnd hwnd = static_cast<HWnd>(ev.window);
    Drag& drag = d.drag;
    const Window source = static_cast<Window>(ev.data.l[0]);

    if (type == a.enter) {
        if (drag.source) endDrag(true); // a source that vanished without a leave
        if (!targetOf(hwnd)) return true;
        drag.source = source;
        drag.version = std::min<long>((ev.data.l[1] >> 24) & 0xFF, kXdndVersion);
        drag.target = hwnd;
        if (ev.data.l[1] & 1) {
            readTypeList(drag);
        } else {
            for (int i = 2; i < 5; ++i) {
                std::string name = atomName(static_cast<Atom>(ev.data.l[i]));
                if (!name.empty()) drag.types.push_back(std::move(name));
            }
        }
        return true;
    }
    // Messages of a drag we do not follow (another source, another window) are ignored.
    if (!drag.source || source != drag.source || hwnd != drag.target) return true;

    if (type == a.position) {
        DropTarget* target = targetOf(hwnd);
        const long where = ev.data.l[2];
        drag.point = {static_cast<int16>((where >> 16) & 0xFFFF), static_cast<int16>(where & 0xFFFF)};
        if (drag.version >= 1) drag.time = static_cast<Time>(ev.data.l[3]);
        drag.requested = drag.version >= 2 ? static_cast<Atom>(ev.data.l[4]) : a.actionCopy;
        drag.allowed = effectsOf(drag.requested);
        uint32 effect = DROPEFFECT_NONE;
        if (target) {
            const uint32 keys = keyState();
            const XdndOffer& offer = currentOffer();
            if (!drag.entered) {
                drag.entered = true;
                effect = target->dragEnter(hwnd, offer, keys, drag.point, drag.allowed);
            } else {
                effect = target->dragOver(hwnd, keys, drag.point, drag.allowed);
            }
        }
        // The target may have revoked itself or destroyed its window meanwhile.
        if (dragState().drag.source != source) return true;
        drag.effect = effect & drag.allowed;
        const Atom action = actionOf(drag.effect, drag.requested);
        // Accepted, and positions wanted all the time (no rectangle to stay quiet in).
        sendToSource(source, a.status, (drag.effect ? 1 : 0) | 2, 0, 0, static_cast<long>(action), hwnd);
        return true;
    }
    if (type == a.leave) {
        endDrag(true);
        return true;
    }
    // XdndDrop.
    if (drag.version >= 1) drag.time = static_cast<Time>(ev.data.l[2]);
    uint32 effect = DROPEFFECT_NONE;
    DropTarget* target = targetOf(hwnd);
    if (target && drag.entered && drag.effect) {
        const XdndOffer& offer = currentOffer();
        effect = target->drop(hwnd, offer, keyState(), drag.point, drag.allowed) & drag.allowed;
    } else if (target && drag.entered) {
        target->dragLeave(hwnd);
    }
    const Atom requested = drag.requested;
    const long version = drag.version;
    drag = Drag{};
    if (version >= 2)
        sendToSource(source, a.finished, effect ? 1 : 0, static_cast<long>(actionOf(effect, requested)), 0, 0,
                     hwnd);
    else
        sendToSource(source, a.finished, 0, 0, 0, 0, hwnd);
    return true;
}

void x11::closeDragDrop() {
    gDragState = DragState{};
}

namespace {

// More than this is not handed to a peer: the same bound as every transfer of the seam.
constexpr size_t kMaxSourceBytes = 64u << 20;
// How long a drop on another client waits for its XdndFinished.
constexpr uint32 kFinishedTimeoutMs = 5000;
// How long a Position waits for its Status before the next one is sent anyway.
constexpr int64 kStatusTimeoutMs = 1000;
// The loop looks at the pointer at least this often, so that a release read by a nested loop
// (auto-scrolling dispatches events) is not missed.
constexpr uint32 kPollMs = 20;
// How long a drag waits for another client to let go of the pointer.
constexpr int64 kGrabWaitMs = 500;
// Our own windows are found among at most this many levels of the window tree.
constexpr int kMaxDepth = 8;

// The offer of a drag of ours to our own drop targets: the source's forms, read directly.
class LocalOffer final : public DropOffer {
public:
    explicit LocalOffer(DragSource& source) : source(source) {}
    const std::vector<std::string>& targets() const override { return source.targets(); }
    bool getData(const std::string& target, std::vector<uint8>& out, uint32) const override {
        return source.getData(target, out) && out.size() <= kMaxSourceBytes;
    }
    FUnknown* localObject() const override { return source.localObject(); }

private:
    DragSource& source;
};

// The window under the drag: one of ours with a drop target (local), a client's window that
// speaks XDND (foreign, with its version), or none.
struct Over {
    Window window = 0;
    bool local = false;
    long version = 0;
    bool operator==(const Over& other) const { return window == other.window && local == other.local; }
};

long xdndVersionOf(Window window) {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(s.display, window, dragState().atoms.aware, 0, 1, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        version = static_cast<long>(*reinterpret_cast<const Atom*>(data));
    if (data) XFree(data);
    return version;
}

// Windows of ours that take no input (the drag feedback, overlays) lie above the windows the
// drag is over and are looked through.
bool looksThrough(Window window) {
    const WindowRecord* rec = record(static_cast<HWnd>(window));
    return rec && (rec->role == Role::DragFeedback || rec->role == Role::Overlay);
}

Over windowUnder(Point at) {
    State& s = state();
    Over over;
    Window rootBack = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(s.display, s.root, &rootBack, &parent, &children, &count)) return over;
    Window top = 0;
    // Top-most first: XQueryTree lists the children bottom to top.
    for (unsigned int i = count; i-- > 0 && !top;) {
        const Window child = children[i];
        if (child == s.transferWindow || looksThrough(child)) continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(s.display, child, &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class != InputOutput)
            continue;
        if (at.x >= attributes.x && at.y >= attributes.y &&
            at.x < attributes.x + attributes.width + 2 * attributes.border_width &&
            at.y < attributes.y + attributes.height + 2 * attributes.border_width)
            top = child;
    }
    if (children) XFree(children);
    // Down from the top-level (or its window manager frame) to the window that speaks XDND.
    Window window = top;
    for (int depth = 0; window && depth < kMaxDepth; ++depth) {
        if (const long version = xdndVersionOf(window)) {
            const WindowRecord* rec = record(static_cast<HWnd>(window));
            over.window = window;
            over.local = rec && !rec->destroying && rec->dropTarget;
            over.version = std::min(version, kXdndVersion);
            if (!over.local && rec) over = Over{}; // ours, but not taking drops
            return over;
        }
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(s.display, s.root, window, at.x, at.y, &x, &y, &child)) break;
        window = child;
    }
    return over;
}

Atom actionFor(uint32 allowed, uint32 keys) {
    const XdndAtoms& a = dragState().atoms;
    // As OLE: Shift asks for a move where moving is allowed; otherwise a copy.
    if ((keys & MK_SHIFT) && !(keys & MK_CONTROL) && (allowed & DROPEFFECT_MOVE)) return a.actionMove;
    if (allowed & DROPEFFECT_COPY) return a.actionCopy;
    if (allowed & DROPEFFECT_MOVE) return a.actionMove;
    return a.actionLink;
}

uint32 effectOfAction(Atom action) {
    const XdndAtoms& a = dragState().atoms;
    if (action == a.actionCopy) return DROPEFFECT_COPY;
    if (action == a.actionMove) return DROPEFFECT_MOVE;
    if (action == a.actionLink) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

void sendToTarget(Window target, Atom type, long l1, long l2, long l3, long l4) {
    State& s = state();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(transferWindow());
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(s.display, target, False, NoEventMask, &ev);
    XFlush(s.display);
}

// One input the loop waits for: pointer and key events of the grab, and the XDND answers of
// the client the drag is over.
struct LoopMatch {
    Window root;
    Window own;
    Atom status, finished;
};

bool matchDragInput(const XEvent& ev, void* context) {
    const auto* m = static_cast<const LoopMatch*>(context);
    switch (ev.type) {
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
        return true;
    case ClientMessage:
        return ev.xclient.window == m->own &&
               (ev.xclient.message_type == m->status || ev.xclient.message_type == m->finished);
    default:
        return false;
    }
}

struct FinishedMatch {
    Window own;
    Window from;
    Atom finished;
};

bool matchFinished(const XEvent& ev, void* context) {
    const auto* m = static_cast<const FinishedMatch*>(context);
    return ev.type == ClientMessage && ev.xclient.window == m->own &&
           ev.xclient.message_type == m->finished && static_cast<Window>(ev.xclient.data.l[0]) == m->from;
}

// Where the drag stands and what it is over; drives the targets as the pointer moves.
class SourceLoop {
public:
    SourceLoop(DragSource& source, uint32 allowed) : source(source), offer(source), allowed(allowed) {}

    // The pointer is at point with keys: leaves what it was over when that changed, enters or
    // moves over what it is over now.
    void moveTo(Point point, uint32 keys, Time time) {
        at = point;
        this->keys = keys;
        const Over now = windowUnder(point);
        if (!(now == over)) {
            leave();
            over = now;
            if (over.window && !over.local) enterForeign(time);
        }
        if (!over.window) return;
        if (over.local) {
            moveLocal();
        } else {
            sendPosition(time);
        }
    }

    // An XdndStatus of the client the drag is over.
    void status(const XClientMessageEvent& ev) {
        if (over.local || static_cast<Window>(ev.data.l[0]) != over.window) return;
        waitingStatus = false;
        foreignAccepts = (ev.data.l[1] & 1) != 0;
        foreignAction = static_cast<Atom>(ev.data.l[4]);
        if (pendingPosition) sendPosition(lastTime);
    }

    // Leaves what the drag is over (Escape, or a release where nothing takes it).
    void leave() {
        if (over.window && over.local) {
            if (localEntered) {
                if (DropTarget* target = targetOf(static_cast<HWnd>(over.window)))
                    target->dragLeave(static_cast<HWnd>(over.window));
            }
        } else if (over.window) {
            sendToTarget(over.window, dragState().atoms.leave, 0, 0, 0, 0);
        }
        over = Over{};
        localEntered = false;
        localEffect = DROPEFFECT_NONE;
        waitingStatus = pendingPosition = foreignAccepts = false;
        foreignAction = 0;
    }

    // Drops where the drag is; answers the effect the target took.
    uint32 drop(Time time) {
        if (!over.window) return DROPEFFECT_NONE;
        if (over.local) {
            const HWnd hwnd = static_cast<HWnd>(over.window);
            DropTarget* target = targetOf(hwnd);
            uint32 effect = DROPEFFECT_NONE;
            if (target && localEntered && localEffect != DROPEFFECT_NONE)
                effect = target->drop(hwnd, offer, keys, at, allowed) & allowed;
            else if (target && localEntered)
                target->dragLeave(hwnd);
            over = Over{};
            localEntered = false;
            return effect;
        }
        // A client that has not answered the last position yet gets a chance to.
        if (waitingStatus) waitForStatus();
        if (!foreignAccepts) {
            leave();
            return DROPEFFECT_NONE;
        }
        const Window target = over.window;
        const long version = over.version;
        const DragState& d = dragState();
        sendToTarget(target, d.atoms.drop, 0, static_cast<long>(time), 0, 0);
        over = Over{};
        FinishedMatch match{transferWindow(), target, d.atoms.finished};
        XEvent ev;
        // The data requests of the target are answered while this waits (answerDragSelection).
        if (!waitForXEvent(matchFinished, &match, ev, kFinishedTimeoutMs)) return DROPEFFECT_NONE;
        if (version < 5) return effectOfAction(foreignAction) & allowed;
        if (!(ev.xclient.data.l[1] & 1)) return DROPEFFECT_NONE;
        return effectOfAction(static_cast<Atom>(ev.xclient.data.l[2])) & allowed;
    }

private:
    DropTarget* targetOf(HWnd hwnd) {
        WindowRecord* rec = record(hwnd);
        return rec && !rec->destroying ? rec->dropTarget : nullptr;
    }

    void moveLocal() {
        const HWnd hwnd = static_cast<HWnd>(over.window);
        DropTarget* target = targetOf(hwnd);
        if (!target) {
            over = Over{};
            return;
        }
        if (!localEntered) {
            localEntered = true;
            localEffect = target->dragEnter(hwnd, offer, keys, at, allowed) & allowed;
        } else {
            localEffect = target->dragOver(hwnd, keys, at, allowed) & allowed;
        }
    }

    void enterForeign(Time) {
        const DragState& d = dragState();
        const SourceDrag& own = d.own;
        const bool many = own.targets.size() > 3;
        auto form = [&own](size_t i) {
            return i < own.targets.size() ? static_cast<long>(own.targets[i]) : 0L;
        };
        sendToTarget(over.window, d.atoms.enter, (over.version << 24) | (many ? 1 : 0), many ? 0 : form(0),
                     many ? 0 : form(1), many ? 0 : form(2));
        waitingStatus = pendingPosition = foreignAccepts = false;
    }

    void sendPosition(Time time) {
        lastTime = time;
        if (waitingStatus && nowMs() - positionSentAt < kStatusTimeoutMs) {
            pendingPosition = true;
            return;
        }
        const long where = (static_cast<long>(at.x & 0xFFFF) << 16) | (at.y & 0xFFFF);
        sendToTarget(over.window, dragState().atoms.position, 0, where, static_cast<long>(time),
                     static_cast<long>(actionFor(allowed, keys)));
        waitingStatus = true;
        pendingPosition = false;
        positionSentAt = nowMs();
    }

    void waitForStatus() {
        const DragState& d = dragState();
        LoopMatch match{state().root, transferWindow(), d.atoms.status, d.atoms.status};
        XEvent ev;
        const int64 deadline = nowMs() + kStatusTimeoutMs;
        while (waitingStatus && nowMs() < deadline) {
            if (!waitForXEvent(matchDragInput, &match, ev, static_cast<uint32>(deadline - nowMs()))) return;
            if (ev.type == ClientMessage) status(ev.xclient);
        }
    }

    DragSource& source;
    LocalOffer offer;
    const uint32 allowed;
    Over over;
    Point at;
    uint32 keys = 0;
    bool localEntered = false;
    uint32 localEffect = DROPEFFECT_NONE;
    bool waitingStatus = false;
    bool pendingPosition = false;
    bool foreignAccepts = false;
    Atom foreignAction = 0;
    int64 positionSentAt = 0;
    Time lastTime = CurrentTime;
};

// Paints what our windows have to paint now: the drag loop holds the queue, as OLE's loop does,
// yet what the views under the mouse draw for the drag must show while it runs.
void paintPending() {
    State& s = state();
    std::vector<HWnd> pending;
    for (const auto& entry : s.windows) {
        const WindowRecord& rec = *entry.second;
        if (!rec.destroying && rec.update && !cairo_region_is_empty(rec.update)) pending.push_back(rec.hwnd);
    }
    for (HWnd hwnd : pending) updateWindow(hwnd);
}

struct PointerState {
    Point at;
    uint32 keys = 0;
};

PointerState queryPointer() {
    State& s = state();
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    PointerState p;
    if (XQueryPointer(s.display, s.root, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
        p.at = {static_cast<int16>(rx), static_cast<int16>(ry)};
        p.keys = static_cast<uint32>(mouseKeys(mask)) | ((mask & Mod1Mask) ? MK_ALT : 0u);
    }
    return p;
}

} // namespace

bool x11::answerDragSelection(const XSelectionRequestEvent& r) {
    State& s = state();
    DragState& d = dragState();
    if (!s.display || r.selection != d.atoms.selection) return false;
    Atom property = 0;
    XEvent reply = selectionReplyTo(r, property);
    XSelectionEvent& n = reply.xselection;
    if (d.own.source && r.owner == s.transferWindow) {
        if (r.target == s.selectionAtoms.targets) {
            std::vector<Atom> list{s.selectionAtoms.targets};
            list.insert(list.end(), d.own.targets.begin(), d.own.targets.end());
            putAtomList(r.requestor, property, list.data(), list.size());
            n.property = property;
        } else if (std::find(d.own.targets.begin(), d.own.targets.end(), r.target) != d.own.targets.end()) {
            std::vector<uint8> bytes;
            // Larger data goes in pieces (INCR).
            if (d.own.source->getData(atomName(r.target), bytes) &&
                sendSelectionBytes(r.requestor, property, r.target, bytes))
                n.property = property;
        }
    }
    sendSelectionReply(reply);
    return true;
}

bool isDragging() {
    return dragState().own.source != nullptr;
}

bool doDragDrop(DragSource& source, uint32 allowed, uint32& effect) {
    effect = DROPEFFECT_NONE;
    State& s = state();
    // A source with no form for other clients (objects of the program alone) still drags onto
    // our own windows; other clients are offered nothing and refuse it.
    if (!s.display || x11::isConnectionBroken() || isDragging()) return false;
    DragState& d = dragState();
    const Window own = transferWindow();
    // The selection (clipboard) atoms are made on first use of the selections.
    if (!s.selectionAtoms.targets) s.selectionAtoms.targets = XInternAtom(s.display, "TARGETS", False);
    std::vector<Atom> targets;
    for (const std::string& name : source.targets())
        if (!name.empty()) targets.push_back(XInternAtom(s.display, name.c_str(), False));
    const Time start = s.lastInputTime ? s.lastInputTime : CurrentTime;
    // Taken now: the last input may be older than the end of the previous drag, which gave the
    // selection up, and the server would ignore an ownership dated before that.
    XSetSelectionOwner(s.display, d.atoms.selection, own, CurrentTime);
    XChangeProperty(s.display, own, d.atoms.typeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
    const unsigned int pointerMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // A window manager that grabs presses to focus on click holds the pointer until it has
    // handed the press on: a moment later the grab is ours to take.
    int grabbed = GrabNotViewable;
    for (int64 giveUp = nowMs() + kGrabWaitMs;;) {
        grabbed = XGrabPointer(s.display, s.root, False, pointerMask, GrabModeAsync, GrabModeAsync, None,
                               None, CurrentTime);
        if ((grabbed != AlreadyGrabbed && grabbed != GrabFrozen) || nowMs() >= giveUp) break;
        ::poll(nullptr, 0, 10);
    }
    if (grabbed != GrabSuccess) {
        XSetSelectionOwner(s.display, d.atoms.selection, None, CurrentTime);
        return false;
    }
    XGrabKeyboard(s.display, s.root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    d.own.source = &source;
    d.own.targets = targets;

    SourceLoop loop(source, allowed);
    LoopMatch match{s.root, own, d.atoms.status, d.atoms.finished};
    PointerState pointer = queryPointer();
    Time time = start;
    loop.moveTo(pointer.at, pointer.keys, time);
    bool dropped = false;
    for (;;) {
        XEvent ev;
        bool escape = false;
        if (waitForXEvent(matchDragInput, &match, ev, kPollMs)) {
            switch (ev.type) {
            case ClientMessage:
                if (ev.xclient.message_type == d.atoms.status) loop.status(ev.xclient);
                continue;
            case KeyPress:
                escape = XLookupKeysym(&ev.xkey, 0) == XK_Escape;
                time = ev.xkey.time;
                break;
            case KeyRelease:
                time = ev.xkey.time;
                break;
            case MotionNotify:
                time = ev.xmotion.time;
                break;
            default:
                time = ev.xbutton.time;
                break;
            }
            s.lastInputTime = time;
        }
        if (!s.display || x11::isConnectionBroken()) break;
        const PointerState now = queryPointer();
        const DragSource::Step step = source.queryContinue(escape, now.keys);
        if (step == DragSource::Step::Cancel) {
            loop.leave();
            break;
        }
        if (step == DragSource::Step::Drop) {
            if (now.at != pointer.at) loop.moveTo(now.at, pointer.keys, time);
            effect = loop.drop(time);
            dropped = effect != DROPEFFECT_NONE;
            break;
        }
        if (now.at != pointer.at || now.keys != pointer.keys) loop.moveTo(now.at, now.keys, time);
        pointer = now;
        paintPending();
    }
    if (s.display) {
        XUngrabKeyboard(s.display, CurrentTime);
        XUngrabPointer(s.display, CurrentTime);
        XDeleteProperty(s.display, own, d.atoms.typeList);
        XSetSelectionOwner(s.display, d.atoms.selection, None, CurrentTime);
        XFlush(s.display);
    }
    d.own = SourceDrag{};
    return dropped;
}

bool registerDragDrop(HWnd hwnd, DropTarget* target) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!s.display || !rec || !target || !rec->topLevel() || rec->dropTarget) return false;
    rec->dropTarget = target;
    const Atom version = static_cast<Atom>(kXdndVersion);
    XChangeProperty(s.display, hwnd, dragState().atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    return true;
}

bool revokeDragDrop(HWnd hwnd) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->dropTarget) return false;
    rec->dropTarget = nullptr;
    if (dragState().drag.target == hwnd) dragState().drag = Drag{};
    if (s.display) XDeleteProperty(s.display, hwnd, dragState().atoms.aware);
    return true;
}

} // namespace plat
