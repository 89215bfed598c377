// `HoverHandler`: one per window that holds hover pads, kept in the window's attribute list under
// "HoverHandler" (owned by the list). Every 100 ms it reads the mouse and tells the window's pads
// whether it is inside them; pads bound to the same value cooperate: while the mouse is inside
// one, the others do not switch the value off. It freezes the pads while a menu is open or a text
// field holds the input, and switches them all off when the application is deactivated, the window
// is minimized, is a render window, or is a document window that is not the front active one. The
// poll ends when the window is closed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/window/controller/ueventhandler.h"

#include <vector>

class UHoverPad;
class UPoint;
class UTimer;
class UWindow;

class HoverHandler : public CmObject {
public:
    FOBJECT_TYPE(HoverHandler, CmObject)

    static constexpr const char8* kAttributeKey = "HoverHandler";
    static constexpr int32 kPollMs = 100;
    static constexpr int32 kPollTimerId = 1;

    explicit HoverHandler(UWindow* window);
    HoverHandler(const HoverHandler&) = delete;
    HoverHandler& operator=(const HoverHandler&) = delete;
    ~HoverHandler() override;
    CmObject* clone() const override { return nullptr; }

    // The window's handler, made and stored when create is true and there is none; null without a
    // window.
    static HoverHandler* forWindow(UWindow* window, bool create = true);

    void addPad(UHoverPad* pad);
    void removePad(UHoverPad* pad);
    const std::vector<UHoverPad*>& getPads() const { return pads; }
    // "Timer" polls; 1. Other messages 0.
    int32 handleMessage(FMessage* message) override;
    // Reads the mouse of the window and the application controller and tells the pads.
    void poll();
    // The poll with the mouse given: p in window coordinates, pressed while a button is held.
    void pollAt(const UPoint& p, bool pressed);
    void resetAll();
    bool isPolling() const { return pollTimer != nullptr; }

private:
    // Whether the window takes part in hovering now; false after it reset the pads or when the
    // pads are to stay as they are (frozen reports true).
    bool takesPart(bool& frozen);
    // The steps after the mouse was read: the pads told, entries and leaves started.
    void trackAll(const UPoint& p, bool pressed);

    class WindowEvents : public UEventHandler {
    public:
        explicit WindowEvents(HoverHandler* owner) : owner(owner) {}
        bool onMouseDown(UWindow*, uint16) override { return false; }
        bool onMouseUp(UWindow*, uint16) override { return false; }
        bool onMouseMove(UWindow*) override { return false; }
        void onMouseLeave(UWindow*) override {}
        bool onMouseWheel(UWindow*, int32, int32, int32, int32) override { return false; }
        bool onKeyDown(const UKeyCode&) override { return false; }
        bool onKeyUp(const UKeyCode&) override { return false; }
        void onWindowMoved(UWindow*) override {}
        void onWindowResized(UWindow*) override {}
        // A close of the handler's window ends the poll.
        void onWindowOpened(UWindow* window, bool opened) override;
        // A deactivation switches every pad off.
        void onApplicationActivated(bool active) override;

    private:
        HoverHandler* owner;
    };

    UWindow* window; // not referenced
    UTimer* pollTimer = nullptr;
    FPoint lastPoint;
    std::vector<UHoverPad*> pads; // not referenced
    WindowEvents events{this};
};
