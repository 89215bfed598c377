// `FakeEventHandler`: a platform event handler for headless window-system tests. It answers the
// pointer and keyboard state a test scripts, counts flushes and dispatches, and can run a step on
// each flush or dispatch (the pointer moving or a button going up while the controller waits, or
// the frame's timer running the idle step). Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/win/events/iplatformeventhandler.h"

#include <functional>

class FakeEventHandler : public IPlatformEventHandler {
public:
    FakeEventHandler() : previous(platformEventHandler()) { setPlatformEventHandler(this); }
    ~FakeEventHandler() { setPlatformEventHandler(previous); }
    FakeEventHandler(const FakeEventHandler&) = delete;
    FakeEventHandler& operator=(const FakeEventHandler&) = delete;

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    bool initialize(int32) override { return true; }
    void terminate(bool) override {}
    void start(UApplication*) override {}
    void runLoop() override {}
    void stopLoop() override {}
    void flush() override {
        ++flushes;
        if (onFlush) onFlush();
    }
    void waitAndDispatch() override {
        ++dispatches;
        if (onDispatch) onDispatch();
    }
    bool isInputPending() override { return false; }
    bool waitKeyReleased(const UKeyCode&) override { return true; }
    bool isDoubleClick() override {
        ++doubleClickQuestions;
        return doubleClick;
    }
    int32 charFromScanCode(int32) override { return 0; }
    bool getMousePosition(UPoint& point) override {
        point = mouse;
        return true;
    }
    void setMousePosition(const UPoint& point) override { mouse = point; }
    int32 getMouseButtons() override { return buttons; }
    int32 getModifiers() override { return heldModifiers; }
    bool isEscapePressed() override { return escape; }
    bool enableScreenSaver(bool) override { return true; }
    void cancelMode() override {}
    void setModal(bool) override {}
    bool isMainThread() override { return true; }

    UPoint mouse;
    int32 buttons = 0;
    int32 heldModifiers = 0;
    bool doubleClick = false;
    // Escape held (tracking loops that Escape cancels).
    bool escape = false;
    int flushes = 0;
    int dispatches = 0;
    int doubleClickQuestions = 0;
    std::function<void()> onFlush;
    std::function<void()> onDispatch;

private:
    IPlatformEventHandler* previous = nullptr;
};
