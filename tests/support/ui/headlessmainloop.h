// A main loop for headless tests: installed as `IMainLoop::instance` for its lifetime (the one it
// replaced comes back after), it keeps the idle listeners in registration order and tells them
// "Idle" at each `idle` step. Nothing else of a UI loop: no input, no posted notifications (they
// are kept for the test to read), and a plain lock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <string>
#include <vector>

class HeadlessMainLoop final : public IMainLoop {
public:
    HeadlessMainLoop() : replaced(IMainLoop::instance()) { setInstance(this); }
    ~HeadlessMainLoop() { setInstance(replaced); }
    HeadlessMainLoop(const HeadlessMainLoop&) = delete;
    HeadlessMainLoop& operator=(const HeadlessMainLoop&) = delete;

    void addIdleListener(CmObject* listener) override {
        if (listener && !isListening(listener)) listeners.push_back(listener);
    }
    void removeIdleListener(CmObject* listener) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    bool isListening(const CmObject* listener) const {
        return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
    }
    int32 getModifiers() const override { return modifiers; }
    void setModifiers(int32 bits) override { modifiers = bits; }
    // Tells a copy of the listener list "Idle" (a listener may remove itself meanwhile).
    bool idle(bool) override {
        if (suspended) return false;
        const std::vector<CmObject*> now = listeners;
        FMessage message(kIdleMessage);
        for (CmObject* listener : now)
            if (isListening(listener)) listener->handleMessage(&message);
        return true;
    }
    bool suspendIdle(bool state) override {
        const bool before = suspended;
        suspended = state;
        return before;
    }
    bool blockMouseInput(bool state) override {
        const bool before = mouseBlocked;
        mouseBlocked = state;
        return before;
    }
    void flushPendingEvents() override {}
    bool waitKeyReleased(const UKeyCode&) override { return true; }
    ILock& getLock() override { return lock; }
    bool isLockHeldByCaller() const override { return false; }
    void postNotification(const char16*) override { notifications++; }
    void postPopupMessage(const char16* text, int32 durationMs) override {
        notifications++;
        popupTexts.push_back(text ? std::u16string(text) : std::u16string());
        lastPopupMs = durationMs;
    }

    int32 notifications = 0;
    // The popup messages' texts in order, and the last one's duration.
    std::vector<std::u16string> popupTexts;
    int32 lastPopupMs = 0;
    bool mouseBlocked = false;

private:
    IMainLoop* replaced;
    FLock lock{"HeadlessMainLoop"};
    std::vector<CmObject*> listeners;
    int32 modifiers = 0;
    bool suspended = false;
};
