// Drops from other clients (the XDND protocol) onto our top-level windows, told to a drop
// target in the shape of OLE's IDropTarget: enter, over, leave, drop, each answering the
// DROPEFFECT it would take.
//
// The target is registered per top-level window and is not owned by the seam; it must be
// revoked before it goes (destroying the window revokes it too). The XDND messages are
// answered as they are read, inside any get or peek of the queue. UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

namespace plat {

enum : uint32 { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };
// Key state bit of the Alt key in drop notifications (as OLE's MK_ALT).
enum : uint32 { MK_ALT = 0x0020 };

// What a drag offers: its forms ("text/uri-list", "UTF8_STRING", ...) and the data of one.
class DropOffer {
public:
    virtual const std::vector<std::string>& targets() const = 0;
    bool offers(const std::string& target) const;
    // Asks the drag source for the data and waits for it (at most timeoutMs); false when it
    // refused, did not answer or sent more than 64 MiB.
    virtual bool getData(const std::string& target, std::vector<uint8>& out,
                         uint32 timeoutMs = 2000) const = 0;

protected:
    ~DropOffer() = default;
};

class DropTarget {
public:
    // keyState: MK_* bits of the buttons and modifiers; point: screen coordinates; allowed:
    // the DROPEFFECT bits the source permits. Each answers the effect it would take.
    virtual uint32 dragEnter(HWnd hwnd, const DropOffer& offer, uint32 keyState, Point point,
                             uint32 allowed) = 0;
    virtual uint32 dragOver(HWnd hwnd, uint32 keyState, Point point, uint32 allowed) = 0;
    virtual void dragLeave(HWnd hwnd) = 0;
    virtual uint32 drop(HWnd hwnd, const DropOffer& offer, uint32 keyState, Point point, uint32 allowed) = 0;

protected:
    ~DropTarget() = default;
};

// RegisterDragDrop: false for a window that is not a top-level window of ours or that has a
// target already.
bool registerDragDrop(HWnd hwnd, DropTarget* target);
bool revokeDragDrop(HWnd hwnd);

} // namespace plat
