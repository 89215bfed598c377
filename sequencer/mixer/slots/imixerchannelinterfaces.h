// The interfaces a mixer channel (`PMixerChannel`) answers beside the device node's, and the two
// that it asks of others:
//
// - `IChannelEditMode`: the mode a click on one of its controls means with the modifiers held;
// - `ISubControllerHost`: the kernel-command sub-controller the channel holds while one is open;
// - `IChannelSelectionMode`: the process-wide pending selection mode (the mixer device answers it
//   too);
// - `IChannelSlotAccess`: the channel's racks by name and the rack conditions skins ask;
// - `IChannelSlotRows` (asked of the channel's object "main"): how many rows of a rack the
//   channel's strip shows, by the rack's key ("inserts-pre", "sends-post", ...);
// - `IChannelSubControllerMaker`: makes the sub-controller for a context (the window side installs
//   it with `PMixerChannel::setSubControllerMaker`; without one nothing opens).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ASlotFolder;
class PMixerChannel;

class IChannelEditMode : public FUnknown {
public:
    // {7B3E2A61-0C4D-4E8F-9A15-2D6C8B0F4E13}
    static constexpr TUID iid = makeTUID(0x7B3E2A61, 0x0C4D4E8F, 0x9A152D6C, 0x8B0F4E13);
    virtual int32 getEditMode(int32 tag, int32 modifiers) = 0;

protected:
    ~IChannelEditMode() = default;
};

class ISubControllerHost : public FUnknown {
public:
    // {3F8D91C4-6B2A-4D57-8E03-A14C7F59B2D6}
    static constexpr TUID iid = makeTUID(0x3F8D91C4, 0x6B2A4D57, 0x8E03A14C, 0x7F59B2D6);
    // 0 when one was opened, 1 when one is open already or none could be made.
    virtual int32 openSubController(FUnknown* context) = 0;
    // 0 when one was closed, 1 when none was open.
    virtual int32 closeSubController() = 0;
    // What the open sub-controller controls, or null.
    virtual FUnknown* getSubControllerModel() = 0;

protected:
    ~ISubControllerHost() = default;
};

class IChannelSelectionMode : public FUnknown {
public:
    // {C52A7E0B-91F3-4B6D-A8C2-5E0D3F71A946}
    static constexpr TUID iid = makeTUID(0xC52A7E0B, 0x91F34B6D, 0xA8C25E0D, 0x3F71A946);
    virtual void setSelectionMode(int32 mode) = 0;
    virtual int32 getSelectionMode() = 0;
    virtual void resetSelectionMode() = 0;

protected:
    ~IChannelSelectionMode() = default;
};

class IChannelSlotAccess : public FUnknown {
public:
    // {9E1D4B73-2F6A-4C08-B5E9-70A3C6D81F25}
    static constexpr TUID iid = makeTUID(0x9E1D4B73, 0x2F6A4C08, 0xB5E970A3, 0xC6D81F25);
    virtual ASlotFolder* getSlotRack(const char8* name) = 0;
    virtual bool getSlotRackBool(ASlotFolder* rack, const char8* name) = 0;

protected:
    ~IChannelSlotAccess() = default;
};

class IChannelSlotRows : public FUnknown {
public:
    // {2C7F05D8-A39B-4E61-9D4A-B8E26F0C7351}
    static constexpr TUID iid = makeTUID(0x2C7F05D8, 0xA39B4E61, 0x9D4AB8E2, 0x6F0C7351);
    // The rows shown for a rack key: the rack's kind text in lower case and "-pre" or "-post".
    virtual int32 countShownRows(const char8* key) = 0;

protected:
    ~IChannelSlotRows() = default;
};

class IChannelSubControllerMaker {
public:
    // A new sub-controller (one reference for the caller) for the channel and context, or null.
    virtual CmObject* makeSubController(PMixerChannel* channel, FUnknown* context) = 0;
    // The object a sub-controller controls, or null.
    virtual FUnknown* getModel(CmObject* subController) = 0;

protected:
    ~IChannelSubControllerMaker() = default;
};
