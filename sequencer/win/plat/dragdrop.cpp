#include "sequencer/win/plat/dragdrop.h"

#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>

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

struct DragState {
    Display* display = nullptr; // the connection the atoms belong to
    XdndAtoms atoms{};
    Drag drag;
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
            XdndOffer offer(drag);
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
        XdndOffer offer(drag);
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
