// The model's side of `ICommandTarget` and `IEditOptions`: `MZidCommandTarget` is the command
// target outside components create by class id, `MEditOptions` their edit options, and
// `ZidCommand` the command that carries an outside command through macros and the undo history.
//
// copyRange and paste go to the root's copy of its tracks into a transfer matrix and its import
// of one (`MRoot::copyTracksToTransfer`, `MRoot::importTracks`); copyRange answers kResultFailed
// when the root copies nothing. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/target/icommandtarget.h"

#include "sequencer/base/objects/finterfacepart.h"

class MEditContext;
class MEvent;
class MDataNode;
class MMacroCommand;
class MTrackEvent;
class MTransferMatrix;

class ZidCommand : public MCommand {
public:
    const char8* getClassName() const override { return "ZidCommand"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "ZidCommand") || (checkBases && MCommand::isTypeOf(name, true));
    }

    // Holds command (a reference added; null allowed).
    explicit ZidCommand(IOutsideCommand* command);
    // Holds the same outside command with a reference of its own.
    ZidCommand(const ZidCommand& other);
    ~ZidCommand() override;

    CmObject* clone() const override { return new ZidCommand(*this); }
    IOutsideCommand* getOutsideCommand() const { return command; }

    // True exactly when the outside command's execute answers 0; false without one.
    bool doIt() override;
    // Undo and redo of the outside command (its answer ignored): true; false without one.
    bool undoIt() override;
    bool redoIt() override;
    // The events among the objects the outside command names go to objects; nodes get nothing.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

private:
    IOutsideCommand* command = nullptr;
};

// The root operations of the transfer family the target calls.
struct MTargetTransferOperations {
    // A new transfer matrix of [start, end] (flags 0, mode 2) with one reference, or null.
    MTransferMatrix* (*copyRange)(MRoot* root, double start, double end) = nullptr;
    // Imports the matrix at position with the flags (mode 2), adding its commands to macro.
    bool (*importMatrix)(MRoot* root, MTransferMatrix* matrix, double position, uint32 flags,
                         MMacroCommand* macro) = nullptr;
};

class MZidCommandTarget : public MCommandTarget {
public:
    FOBJECT_TYPE(MZidCommandTarget, MCommandTarget)

    MZidCommandTarget();
    tresult queryInterface(const TUID& iid, void** obj) override;
    ICommandTarget* getCommandTargetInterface() { return &targetPart; }

    // The project everything handed in must belong to: the first one seen; null before.
    MRoot* getProject() const { return project; }

    tresult setModeOf(int32 mode);
    void commitTo(FUnknown* root, const char16* title);
    tresult insertEvent(FUnknown* context, FUnknown* event);
    tresult removeEvent(FUnknown* context, FUnknown* event);
    tresult moveEventToContext(FUnknown* source, FUnknown* target, FUnknown* event);
    tresult moveTrackTo(FUnknown* context, FUnknown* track, int32 index);
    tresult copyRangeOf(FUnknown* root, double start, double end, FUnknown** result);
    tresult pasteInto(FUnknown* root, FUnknown* transfer, double position, uint32 flags);
    tresult removeRangeOf(FUnknown* root, double position, double length);
    tresult removeTimeOf(FUnknown* root, double start, double end, bool closeGap);
    tresult submitOutsideCommand(FUnknown* command);

    // paste's flags as the root's import takes them: 0x1 → 0x1, 0x2 → 0x10, 0x4 → 0x80,
    // 0x8 → 0x100, 0x10 → 0x800, 0x20 → 0x1000; other bits dropped.
    static uint32 translatePasteFlags(uint32 flags);
    // Replaces the root's copy or import (a test's probe); a null entry restores the root's.
    static void setTransferOperations(const MTargetTransferOperations& operations);

private:
    class TargetPart : public FInterfacePart<ICommandTarget, MZidCommandTarget> {
    public:
        using FInterfacePart::FInterfacePart;
        tresult setMode(int32 mode) override { return owner->setModeOf(mode); }
        void commit(FUnknown* root, const char16* title) override { owner->commitTo(root, title); }
        tresult insert(FUnknown* context, FUnknown* event) override {
            return owner->insertEvent(context, event);
        }
        tresult remove(FUnknown* context, FUnknown* event) override {
            return owner->removeEvent(context, event);
        }
        tresult moveToContext(FUnknown* source, FUnknown* target, FUnknown* event) override {
            return owner->moveEventToContext(source, target, event);
        }
        tresult moveTrack(FUnknown* context, FUnknown* track, int32 index) override {
            return owner->moveTrackTo(context, track, index);
        }
        tresult copyRange(FUnknown* root, double start, double end, FUnknown** result) override {
            return owner->copyRangeOf(root, start, end, result);
        }
        tresult paste(FUnknown* root, FUnknown* transfer, double position, uint32 flags) override {
            return owner->pasteInto(root, transfer, position, flags);
        }
        tresult removeRange(FUnknown* root, double position, double length) override {
            return owner->removeRangeOf(root, position, length);
        }
        tresult removeTime(FUnknown* root, double start, double end, bool closeGap) override {
            return owner->removeTimeOf(root, start, end, closeGap);
        }
        tresult submitCommand(FUnknown* command) override { return owner->submitOutsideCommand(command); }
    };

    // The root, type-tested; it must be the target's project (which it becomes when there is none).
    MRoot* acceptRoot(FUnknown* root);
    // The edit context, type-tested, with a project root that is the target's.
    MEditContext* acceptContext(FUnknown* context);
    // The event, type-tested; it must not belong to another project.
    MEvent* acceptEvent(FUnknown* event);

    TargetPart targetPart{this};
    MRoot* project = nullptr;
};

class MEditOptions : public CmObject {
public:
    FOBJECT_TYPE(MEditOptions, CmObject)

    MEditOptions() = default;
    CmObject* clone() const override { return new MEditOptions; }
    tresult queryInterface(const TUID& iid, void** obj) override;
    IEditOptions* getEditOptionsInterface() { return &optionsPart; }

    tresult getOption(const char8* name, FTaggedValue* value);

private:
    class OptionsPart : public FInterfacePart<IEditOptions, MEditOptions> {
    public:
        using FInterfacePart::FInterfacePart;
        tresult getOption(const char8* name, FTaggedValue* value) override {
            return owner->getOption(name, value);
        }
    };
    OptionsPart optionsPart{this};
};
