// Drag and drop with the XDND protocol, in the shape of OLE's.
//
// Drops onto our top-level windows, from other clients or from a drag of ours, are told to a
// drop target in the shape of OLE's IDropTarget: enter, over, leave, drop, each answering the
// DROPEFFECT it would take. The target is registered per top-level window and is not owned by
// the seam; it must be revoked before it goes (destroying the window revokes it too). The XDND
// messages are answered as they are read, inside any get or peek of the queue.
//
// Drags of ours run in `doDragDrop`, as OLE's DoDragDrop: it owns XdndSelection, grabs the
// pointer and the keyboard and runs until the button is released or Escape is pressed. Over our
// own windows it calls their drop targets directly, and their offer answers `localObject`, so a
// drag inside the process carries its own data object; other clients' windows get XDND (Enter,
// Position one at a time, each waiting for Status, then Drop or Leave, then up to 5 s for
// Finished) and read the data through the selection. No synthetic input is sent.
//
// UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

class FUnknown;

namespace plat {

enum : uint32 { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };
// Key state bit of the Alt key in drop notifications (as OLE's MK_ALT).
enum : uint32 { MK_ALT = 0x0020 };

// What a drag offers: its forms ("text/uri-list", "UTF8_STRING", ...) and the data of one. The
// offer a target is handed stays the same object, and valid, until the target's drop or leave.
class DropOffer {
public:
    virtual const std::vector<std::string>& targets() const = 0;
    bool offers(const std::string& target) const;
    // Asks the drag source for the data and waits for it (at most timeoutMs); false when it
    // refused, did not answer or sent more than 64 MiB.
    virtual bool getData(const std::string& target, std::vector<uint8>& out,
                         uint32 timeoutMs = 2000) const = 0;
    // The data object of a drag of this process (what the source handed to doDragDrop), not
    // counted; null for a drag of another client.
    virtual FUnknown* localObject() const { return nullptr; }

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

// What a drag of ours offers and what its loop asks, as OLE's data object and drop source.
class DragSource {
public:
    enum class Step { Continue, Drop, Cancel };

    // The offered forms, as X targets, best first.
    virtual const std::vector<std::string>& targets() const = 0;
    // The data of one form; false when it has none. At most 64 MiB is handed out.
    virtual bool getData(const std::string& target, std::vector<uint8>& out) const = 0;
    // What the offer of our own drop targets answers (DropOffer::localObject); not counted.
    virtual FUnknown* localObject() const = 0;
    // Asked after every input of the drag (QueryContinueDrag): keyState holds the MK_* bits of
    // the buttons and modifiers (MK_ALT for Alt) after the input.
    virtual Step queryContinue(bool escapePressed, uint32 keyState) = 0;

protected:
    ~DragSource() = default;
};

// DoDragDrop: runs a drag of source, offering the DROPEFFECT bits allowed. True when it was
// dropped on a target that took it, with effect the DROPEFFECT the target answered; false when it
// was cancelled, dropped where nothing took it, or could not start (headless, a drag already
// running, the pointer grabbed by another client), with effect DROPEFFECT_NONE.
// A source with no forms (objects of the program alone) still drags onto our own windows.
bool doDragDrop(DragSource& source, uint32 allowed, uint32& effect);
// True while doDragDrop runs.
bool isDragging();

// RegisterDragDrop: false for a window that is not a top-level window of ours or that has a
// target already.
bool registerDragDrop(HWnd hwnd, DropTarget* target);
bool revokeDragDrop(HWnd hwnd);

} // namespace plat
