// What the layers below the window side ask of the running application: that it handle one of
// its messages (the device, driver and automation messages it answers), show a start-up text on
// its splash window, and tell its name (the audio client's name) and its version and build (for
// performance reports).
//
// The application object implements it (`UApplication`); `instance` answers the one that runs,
// or null while there is none (headless runs, before it is made and after it goes), so that the
// engine, the mixer and the model reach the application without linking the window side.
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FMessage;
class String;

class IApplicationSide {
public:
    static IApplicationSide* instance();

    // 1 handled, 0 not handled, -1 refused.
    virtual int32 handleMessage(FMessage* message) = 0;
    // The start-up message while a splash window is shown; nothing without one.
    virtual void setSplashText(const char16* text) = 0;
    virtual const String& getName() const = 0;
    virtual const String& getVersion() const = 0;
    virtual const String& getBuild() const = 0;

protected:
    ~IApplicationSide() = default;
};
