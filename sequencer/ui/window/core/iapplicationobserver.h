// `IApplicationObserver`: the process-wide observer of what the user does through the application
// (commands carried out, actions performed, values edited), and the one published slot through
// which the senders reach it.
//
// The observer is implemented outside this program's core (the event service hands it to its
// clients); the senders call the published observer when one is set. The first observer published
// wins: a later one is refused until the first is withdrawn. The slot holds no reference, so the
// publisher withdraws its observer before it goes away. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IValuePlug;

class IApplicationObserver : public FUnknown {
public:
    // {68F665EE-F5F7-4CBA-B9B4-8E220FDB5B1C}
    static constexpr TUID iid = makeTUID(0x68F665EE, 0xF5F74CBA, 0xB9B48E22, 0x0FDB5B1C);

    // A command carried out directly by the command manager.
    virtual void onCommand(const char8* category, const char8* name, const char16* title) = 0;
    // An action performed through an action processor; details is the action's further text.
    virtual void onAction(const char8* category, const char8* name, const char16* title,
                          const char16* details) = 0;
    // A value the user edited, given by its plug interface (no reference added).
    virtual void onValueChanged(IValuePlug* value) = 0;
    // Kept for the slot order; nothing in this program sends it.
    virtual void onNotification(FUnknown* sender, int32 code) = 0;

protected:
    ~IApplicationObserver() = default;
};

// Publishes the observer; false (and nothing changes) when another one is already published or
// the observer is null.
bool publishApplicationObserver(IApplicationObserver* observer);
// Withdraws the observer when it is the published one; false otherwise.
bool withdrawApplicationObserver(IApplicationObserver* observer);
// The published observer, or null.
IApplicationObserver* getApplicationObserver();
