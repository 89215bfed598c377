// `IPort`, the interface through which outside clients (plug-ins, the port registry's interface,
// setup views) reach a port without knowing its class.
//
// Every `PPort` answers it for its id; query, add-reference and release act on the port itself.
// Main thread only, like the port.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IStringResult;

class IPort : public FUnknown {
public:
    // {6A0C2E5F-DE73-40C3-86AA-5B881C425098}
    static constexpr TUID iid = makeTUID(0x6A0C2E5F, 0xDE7340C3, 0x86AA5B88, 0x1C425098);

    // Hands the narrow port ID to the receiver; false for a null receiver or when the port has
    // no ID.
    virtual bool getID(IStringResult* receiver) = 0;
    // Types and subtypes compare ignoring case; false when either name is missing.
    virtual bool isType(const char8* name) = 0;
    virtual bool isSubtype(const char8* name) = 0;
    // Output ports are the signal sources.
    virtual bool isSource() = 0;
    // The system name.
    virtual const char16* getName() = 0;
    // The owning node's name, null without an owning node.
    virtual const char8* getDeviceName() = 0;
    // The user name when there is one, else the system name.
    virtual const char16* getDisplayName() = 0;
    virtual bool setUserName(const char16* name) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isConnected() = 0;

protected:
    ~IPort() = default;
};
