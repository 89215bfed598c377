// The interfaces through which components outside the edit model change a project.
//
// `ICommandTarget` (answered under two ids, the interface in two versions) is the command target
// an outside component creates by class id: it sets the target's mode, inserts, removes and moves
// events and tracks, copies and pastes ranges, removes time, hands in commands of its own
// (`IOutsideCommand`, wrapped in a `ZidCommand`) and commits everything as one undoable step.
// `IEditOptions` answers named edit options. Every object handed in is type-tested and must
// belong to the target's project (the project of the first context or root it was given); any
// other gives kInvalidArgument and submits nothing. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FTaggedValue;

// A command of an outside component. Results: 0 success.
class IOutsideCommand : public FUnknown {
public:
    // {5E0C7F4B-2D8A-4C61-9B0E-6A3F1D27C845}
    static constexpr TUID iid = makeTUID(0x5E0C7F4B, 0x2D8A4C61, 0x9B0E6A3F, 0x1D27C845);

    virtual tresult execute() = 0;
    virtual tresult undo() = 0;
    virtual tresult redo() = 0;
    // Appends the objects the command changes to the object list (made through the class
    // registry, `createObjectList`).
    virtual tresult getObjects(FUnknown* objectList) = 0;

protected:
    ~IOutsideCommand() = default;
};

class ICommandTarget : public FUnknown {
public:
    // {B7D4E2A1-6C39-4F85-A0D2-93E1C84B5F17}
    static constexpr TUID iid = makeTUID(0xB7D4E2A1, 0x6C394F85, 0xA0D293E1, 0xC84B5F17);
    // {2F6A91C3-D84E-4B27-8E5F-0A7C3D96B214}
    static constexpr TUID kSecondIid = makeTUID(0x2F6A91C3, 0xD84E4B27, 0x8E5F0A7C, 0x3D96B214);

    // The class ids that make a target (mode 0, no macro) and the edit options.
    static constexpr TUID kClassId = makeTUID(0x7199C83A, 0x68C940BF, 0x9F142DCD, 0xFF1A1CB3);
    static constexpr TUID kSecondClassId = makeTUID(0x3F322518, 0x90F4462A, 0xB9E9535C, 0x454C265E);

    // Bits of paste's flags.
    enum PasteFlags : uint32 {
        kPasteFlag1 = 0x1,
        kPasteFlag2 = 0x2,
        kPasteFlag4 = 0x4,
        kPasteFlag8 = 0x8,
        kPasteFlag10 = 0x10,
        kPasteFlag20 = 0x20,
    };

    // 0 collect, 1 execute and collect, 2 execute and drop (see `MCommandTarget`).
    virtual tresult setMode(int32 mode) = 0;
    // Commits what was collected under title; root: the project (null allowed).
    virtual void commit(FUnknown* root, const char16* title) = 0;
    virtual tresult insert(FUnknown* context, FUnknown* event) = 0;
    virtual tresult remove(FUnknown* context, FUnknown* event) = 0;
    virtual tresult moveToContext(FUnknown* source, FUnknown* target, FUnknown* event) = 0;
    virtual tresult moveTrack(FUnknown* context, FUnknown* track, int32 index) = 0;
    // The material of [start, end] (seconds) as a new transfer matrix in result (one reference).
    virtual tresult copyRange(FUnknown* root, double start, double end, FUnknown** result) = 0;
    virtual tresult paste(FUnknown* root, FUnknown* transfer, double position, uint32 flags) = 0;
    // Removes what lies in [position, position + length], leaving the gap.
    virtual tresult removeRange(FUnknown* root, double position, double length) = 0;
    // Removes [start, end]; with closeGap later events move back by its length.
    virtual tresult removeTime(FUnknown* root, double start, double end, bool closeGap) = 0;
    // Wraps the command (a reference added) in a `ZidCommand` and submits it.
    virtual tresult submitCommand(FUnknown* command) = 0;

protected:
    ~ICommandTarget() = default;
};

class IEditOptions : public FUnknown {
public:
    // {C41E8B7D-5A92-4E03-B6F8-2D71A9E04C5B}
    static constexpr TUID iid = makeTUID(0xC41E8B7D, 0x5A924E03, 0xB6F82D71, 0xA9E04C5B);
    static constexpr TUID kClassId = makeTUID(0x7C718034, 0x44E643C7, 0x8BE782E5, 0xAC8F2F9E);

    static constexpr const char8* kAutomationFollowsEvents = "automation-follows-events";

    // The option's value in value (cleared first): 0; kInvalidArgument for an unknown name.
    virtual tresult getOption(const char8* name, FTaggedValue* value) = 0;

protected:
    ~IEditOptions() = default;
};
