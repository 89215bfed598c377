// The size commands: undoable edits of where an event starts, how long it is, where its content
// begins inside it (the offset) and its extra length.
//
// `MSizeCommand` keeps the new values and a component mask in its flags word; executing it
// applies the selected components through a write accessor on the event's data node and keeps
// the values it replaced in the same fields, so undo and redo are the same exchange once more.
// The subclasses only compute the values in their constructors: `MLengthCommand` and
// `MOffsetCommand` set one component, `MSizeStartCommand` and `MSizeEndCommand` move one edge
// through a context, `MMoveStartCommand` and `MMoveEndCommand` move an edge and let the content
// follow it (start) or stay anchored at it (end).
//
// A command keeps plain pointers to its event and node: no reference, nothing released. It does
// not look at the event's lock bits; callers decide before they build one. Two size commands on
// the same event and node with the same mask merge in the undo history: the older one keeps the
// values from before the first edit. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/meventcommand.h"

#include <optional>

class MContext;
class MDataNode;
class MEvent;

class MSizeCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MSizeCommand, MCommand)

    // The component mask in the flags word.
    enum SizeFlags : uint16 {
        SizeStart = 0x2,
        SizeLength = 0x4,
        SizeOffset = 0x8,
        SizeExtra = 0x10,
        SizeMask = SizeStart | SizeLength | SizeOffset | SizeExtra,
    };

    // An empty command: no event, no node, zero values; it refuses to execute.
    MSizeCommand() = default;
    // Mask start, length and offset, plus the extra length when extraLength >= 0. With
    // reportStartShift an undo that moves the start tells the event the shift as its snap offset.
    MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset,
                 double extraLength = -1.0, bool reportStartShift = false);
    MSizeCommand(const MSizeCommand& other) = default;

    CmObject* clone() const override { return new MSizeCommand(*this); }

    // The exchange: applies the selected stored values and keeps the event's former ones. Void
    // when the selected components already hold the stored values; false for a negative length,
    // a selected value that is not finite, a node without a write accessor or an empty command.
    bool doIt() override;
    // True for a newer size command (any class whose type test names "MSizeCommand") on the same
    // event and node with the same mask; nothing changes, this command keeps its values.
    bool merge(IActionTarget* other) override;

    uint16 getMask() const { return flags & SizeMask; }
    // Replaces the mask bits; the other bits of the flags word stay.
    void setMask(uint16 mask) { flags = static_cast<uint16>((flags & ~SizeMask) | (mask & SizeMask)); }

    double getStartValue() const { return start; }
    double getLengthValue() const { return length; }
    double getOffsetValue() const { return offset; }
    double getExtraLengthValue() const { return extraLength; }
    void setStartValue(double value) { start = value; }
    void setLengthValue(double value) { length = value; }
    void setOffsetValue(double value) { offset = value; }
    void setExtraLengthValue(double value) { extraLength = value; }
    bool reportsStartShift() const { return reportStartShift; }

protected:
    // The context's node and the event's current start, length and offset; extra length -1, no
    // start-shift report, mask empty.
    MSizeCommand(MEvent* event, MContext* context);

    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    double extraLength = 0.0;
    bool reportStartShift = false;
};

// A new length only.
class MLengthCommand : public MSizeCommand {
public:
    CMOBJECT_CLASS(MLengthCommand, MSizeCommand)
    MLengthCommand() = default;
    MLengthCommand(MEvent* event, MDataNode* node, double newLength);
    MLengthCommand(const MLengthCommand& other) = default;
    CmObject* clone() const override { return new MLengthCommand(*this); }
};

// A new offset only: the content slides inside the event.
class MOffsetCommand : public MSizeCommand {
public:
    CMOBJECT_CLASS(MOffsetCommand, MSizeCommand)
    MOffsetCommand() = default;
    MOffsetCommand(MEvent* event, MDataNode* node, double newOffset);
    MOffsetCommand(const MOffsetCommand& other) = default;
    CmObject* clone() const override { return new MOffsetCommand(*this); }
};

// Moves the event's end to newEnd (local units of the context) by changing the length. With a
// reference start (project seconds) the length is measured from there instead of the event's
// start.
class MSizeEndCommand : public MSizeCommand {
public:
    CMOBJECT_CLASS(MSizeEndCommand, MSizeCommand)
    MSizeEndCommand() = default;
    MSizeEndCommand(MEvent* event, MContext* context, double newEnd,
                    std::optional<double> referenceStart = std::nullopt);
    MSizeEndCommand(const MSizeEndCommand& other) = default;
    CmObject* clone() const override { return new MSizeEndCommand(*this); }
};

// Moves the event's start to newStart (local units of the context) keeping the end and the
// content in place: start, length and offset change.
class MSizeStartCommand : public MSizeCommand {
public:
    CMOBJECT_CLASS(MSizeStartCommand, MSizeCommand)
    MSizeStartCommand() = default;
    MSizeStartCommand(MEvent* event, MContext* context, double newStart);
    MSizeStartCommand(const MSizeStartCommand& other) = default;
    CmObject* clone() const override { return new MSizeStartCommand(*this); }
};

// As `MSizeStartCommand` without the offset: the end stays, the content moves with the start.
class MMoveStartCommand : public MSizeStartCommand {
public:
    CMOBJECT_CLASS(MMoveStartCommand, MSizeStartCommand)
    MMoveStartCommand() = default;
    MMoveStartCommand(MEvent* event, MContext* context, double newStart);
    MMoveStartCommand(const MMoveStartCommand& other) = default;
    CmObject* clone() const override { return new MMoveStartCommand(*this); }
};

// Moves the event's end to newEnd keeping the content anchored at the end: length and offset
// change so that offset + length stays. Registered under `MSizeEndCommand`, but its type test
// names neither "MSizeEndCommand" nor "MSizeCommand", so it never merges into a size command and
// searches for those names do not find it.
class MMoveEndCommand : public MSizeEndCommand {
public:
    const char8* getClassName() const override { return "MMoveEndCommand"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "MMoveEndCommand") ||
               (checkBases && MCommand::isTypeOf(name, true));
    }
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    MMoveEndCommand() = default;
    MMoveEndCommand(MEvent* event, MContext* context, double newEnd);
    MMoveEndCommand(const MMoveEndCommand& other) = default;
    CmObject* clone() const override { return new MMoveEndCommand(*this); }
};

// The command behind any interface pointer (null allowed) when its type test names
// "MSizeCommand", else null; no reference is added.
MSizeCommand* castToMSizeCommand(FUnknown* unknown);
