// The fade commands and the volume-curve command of audio events, on the frame of
// `MAudioEditCommand` (maudioeditcommand.h): the length, curve and splice of either fade, the
// removal of a fade, and the event's volume curve.
//
// The length, curve, splice and volume-curve commands swap their value with the model's (see the
// frame); each is void when the model holds the value already (for curves: both null). Lengths
// are in the event's own time units; a length command on a missing fade creates it (and its undo
// takes that fade away again), and marks the crossfade partner on that edge changed as well. A curve command
// hands its curve to the fade of its edge (fitted to the ranges of the curve it replaces, `MFade::setCurve`),
// creating the fade when it is missing and a curve is to be set; the replaced curve stays alive in the
// command. A splice command on a missing fade changes nothing but still runs (the model reports 0.5). The
// curve commands and the volume-curve command need a node. These commands merge with a newer one
// of their class on the same event and node.
//
// The remove commands take the fade of their edge out of the event (void without one) and keep it
// until undo gives the same object back; they never merge. Their node is the one that holds the
// event. Main thread only.
#pragma once

#include "sequencer/model/audio/commands/maudioeditcommand.h"

class MFade;
class MInterpolator;

// The shared run of the two length commands. A run that finds no fade of its edge makes one (or
// gives back the one it made before); the next run takes that fade out of the event again and
// keeps it, so undo leaves the event without the fade it did not have. A new length rescales the
// fade's curve, and scaling there and back can move a point by a rounding step: each run keeps a
// copy of the curve as it found it, and the next run, when it brings the curve back to that
// length, gives the curve that copy's points and ranges, so undo and redo restore it exactly.
class MFadeLengthCommandBase : public MAudioEditCommand {
public:
    ~MFadeLengthCommandBase() override;
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    double getLength() const { return length; }
    // The fade this command made, while it is out of the event; else null.
    MFade* getHeldFade() const { return held; }

protected:
    MFadeLengthCommandBase(bool outEdge) : outEdge(outEdge) {}
    MFadeLengthCommandBase(MAudioEvent* event, MDataNode* node, double length, bool outEdge)
        : MAudioEditCommand(event, node), length(length), outEdge(outEdge) {}
    // Shares the held fade with a reference of its own.
    MFadeLengthCommandBase(const MFadeLengthCommandBase& other);

    double length = 0.0;
    // Owned while out of the event.
    MFade* held = nullptr;
    // Owned: the fade's curve as the last run found it, null when the fade had none.
    MInterpolator* shape = nullptr;
    // The fade of the edge is in the event because the last run put it there.
    bool madeFade = false;
    bool outEdge = false;
};

class MFadeInLengthCommand : public MFadeLengthCommandBase {
public:
    CMOBJECT_CLASS(MFadeInLengthCommand, MCommand)
    MFadeInLengthCommand() : MFadeLengthCommandBase(false) {}
    MFadeInLengthCommand(MAudioEvent* event, MDataNode* node, double length)
        : MFadeLengthCommandBase(event, node, length, false) {}
    MFadeInLengthCommand(const MFadeInLengthCommand&) = default;
    CmObject* clone() const override { return new MFadeInLengthCommand(*this); }
};

class MFadeOutLengthCommand : public MFadeLengthCommandBase {
public:
    CMOBJECT_CLASS(MFadeOutLengthCommand, MCommand)
    MFadeOutLengthCommand() : MFadeLengthCommandBase(true) {}
    MFadeOutLengthCommand(MAudioEvent* event, MDataNode* node, double length)
        : MFadeLengthCommandBase(event, node, length, true) {}
    MFadeOutLengthCommand(const MFadeOutLengthCommand&) = default;
    CmObject* clone() const override { return new MFadeOutLengthCommand(*this); }
};

// The shared run of the two fade curve commands. The curve (owned, or null) is adopted from the
// constructor's caller.
class MFadeCurveCommandBase : public MAudioEditCommand {
public:
    ~MFadeCurveCommandBase() override;
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    MInterpolator* getCurve() const { return curve; }

protected:
    MFadeCurveCommandBase(bool outEdge) : outEdge(outEdge) {}
    MFadeCurveCommandBase(MAudioEvent* event, MDataNode* node, MInterpolator* curve, bool outEdge)
        : MAudioEditCommand(event, node), curve(curve), outEdge(outEdge) {}
    // Shares the curve with a reference of its own.
    MFadeCurveCommandBase(const MFadeCurveCommandBase& other);

    MInterpolator* curve = nullptr;
    bool outEdge = false;
};

class MFadeInCurveCommand : public MFadeCurveCommandBase {
public:
    CMOBJECT_CLASS(MFadeInCurveCommand, MCommand)
    MFadeInCurveCommand() : MFadeCurveCommandBase(false) {}
    MFadeInCurveCommand(MAudioEvent* event, MDataNode* node, MInterpolator* curve)
        : MFadeCurveCommandBase(event, node, curve, false) {}
    MFadeInCurveCommand(const MFadeInCurveCommand&) = default;
    CmObject* clone() const override { return new MFadeInCurveCommand(*this); }
};

class MFadeOutCurveCommand : public MFadeCurveCommandBase {
public:
    CMOBJECT_CLASS(MFadeOutCurveCommand, MCommand)
    MFadeOutCurveCommand() : MFadeCurveCommandBase(true) {}
    MFadeOutCurveCommand(MAudioEvent* event, MDataNode* node, MInterpolator* curve)
        : MFadeCurveCommandBase(event, node, curve, true) {}
    MFadeOutCurveCommand(const MFadeOutCurveCommand&) = default;
    CmObject* clone() const override { return new MFadeOutCurveCommand(*this); }
};

// The shared run of the two splice commands (the splice fraction of `MFade`).
class MFadeSpliceCommandBase : public MAudioEditCommand {
public:
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    double getSplice() const { return splice; }

protected:
    MFadeSpliceCommandBase(bool outEdge) : outEdge(outEdge) {}
    MFadeSpliceCommandBase(MAudioEvent* event, MDataNode* node, double splice, bool outEdge)
        : MAudioEditCommand(event, node), splice(splice), outEdge(outEdge) {}
    MFadeSpliceCommandBase(const MFadeSpliceCommandBase&) = default;

    double splice = 0.0;
    bool outEdge = false;
};

class MFadeInSpliceCommand : public MFadeSpliceCommandBase {
public:
    CMOBJECT_CLASS(MFadeInSpliceCommand, MCommand)
    MFadeInSpliceCommand() : MFadeSpliceCommandBase(false) {}
    MFadeInSpliceCommand(MAudioEvent* event, MDataNode* node, double splice)
        : MFadeSpliceCommandBase(event, node, splice, false) {}
    MFadeInSpliceCommand(const MFadeInSpliceCommand&) = default;
    CmObject* clone() const override { return new MFadeInSpliceCommand(*this); }
};

class MFadeOutSpliceCommand : public MFadeSpliceCommandBase {
public:
    CMOBJECT_CLASS(MFadeOutSpliceCommand, MCommand)
    MFadeOutSpliceCommand() : MFadeSpliceCommandBase(true) {}
    MFadeOutSpliceCommand(MAudioEvent* event, MDataNode* node, double splice)
        : MFadeSpliceCommandBase(event, node, splice, true) {}
    MFadeOutSpliceCommand(const MFadeOutSpliceCommand&) = default;
    CmObject* clone() const override { return new MFadeOutSpliceCommand(*this); }
};

// The shared runs of the two remove commands: the removed fade is owned while it is out.
class MFadeRemoveCommandBase : public MAudioEditCommand {
public:
    ~MFadeRemoveCommandBase() override;
    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override { return doIt(); }
    // The fade while it is out of the event, else null.
    MFade* getRemovedFade() const { return removed; }

protected:
    MFadeRemoveCommandBase(bool outEdge) : outEdge(outEdge) {}
    // The node is the one that holds the event.
    MFadeRemoveCommandBase(MAudioEvent* event, bool outEdge);
    MFadeRemoveCommandBase(const MFadeRemoveCommandBase& other);

    MFade* removed = nullptr;
    bool outEdge = false;
};

class MFadeInRemoveCommand : public MFadeRemoveCommandBase {
public:
    CMOBJECT_CLASS(MFadeInRemoveCommand, MCommand)
    MFadeInRemoveCommand() : MFadeRemoveCommandBase(false) {}
    explicit MFadeInRemoveCommand(MAudioEvent* event) : MFadeRemoveCommandBase(event, false) {}
    MFadeInRemoveCommand(const MFadeInRemoveCommand&) = default;
    CmObject* clone() const override { return new MFadeInRemoveCommand(*this); }
};

class MFadeOutRemoveCommand : public MFadeRemoveCommandBase {
public:
    CMOBJECT_CLASS(MFadeOutRemoveCommand, MCommand)
    MFadeOutRemoveCommand() : MFadeRemoveCommandBase(true) {}
    explicit MFadeOutRemoveCommand(MAudioEvent* event) : MFadeRemoveCommandBase(event, true) {}
    MFadeOutRemoveCommand(const MFadeOutRemoveCommand&) = default;
    CmObject* clone() const override { return new MFadeOutRemoveCommand(*this); }
};

// The event's volume curve ("VlCv"); null removes it. The curve (owned, or null) is adopted.
class MVolumeCurveCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MVolumeCurveCommand, MCommand)
    MVolumeCurveCommand() = default;
    MVolumeCurveCommand(MAudioEvent* event, MDataNode* node, MInterpolator* curve)
        : MAudioEditCommand(event, node), curve(curve) {}
    MVolumeCurveCommand(const MVolumeCurveCommand& other);
    ~MVolumeCurveCommand() override;
    CmObject* clone() const override { return new MVolumeCurveCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    MInterpolator* getCurve() const { return curve; }

private:
    MInterpolator* curve = nullptr;
};
