// The undoable commands that change one setting of one audio event: its volume
// (`MAudioVolumeCommand`), description (`MAEDescriptionCommand`), clip (`MAudioClipReplaceCommand`),
// snap point (`MSnapPointCommand`), pitch and stretch factors (`PAudioPitchCommand`,
// `PAudioStretchCommand`) and start (`PAudioQuantizeCommand`, which keeps the sync position and
// the priority and is not registered: it cannot be made by name). Each stands on the audio edit
// command frame (maudioeditcommand.h): it swaps its value with the event's, so one run serves do,
// undo and redo. Two post commands adjust the events of the edit just made (those the running
// edit noted, `MEditContext::collectEditedEvents`): `PSetSyncPointPostCommand` puts their snap
// points, `PPrioritizeRecentReplacesCommand` stacks them in order; both end void, so they leave no
// undo step of their own.
//
// `MAudioClipReplaceCommand` holds the clip that is out of use (after a do the event's old clip,
// after an undo the new one) with a reference. With kTakesPoolPlace the new clip takes the old
// clip's place in the pool: the first run and redo put it into the folder that holds the old clip,
// undo takes it out of the pool again (through the pool, so that the pool no longer lists it). When the
// command goes while the new clip is out of use and that clip's files were made for it (a recording or given
// audio, never restored from a project), the files go to the freedesktop trash, but only those that no other
// clip of the pool, no clip of a command in any undo history and no range such a replace command keeps
// or puts in names, and only those that lie inside the project folder (both paths resolved): a copy of
// a take shares the take's files, which must never go with the copy. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/commands/maudioeditcommand.h"

class FNPath;
class MContext;
class PAudioClip;
class PPool;

class MAudioVolumeCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MAudioVolumeCommand, MCommand)
    MAudioVolumeCommand() = default;
    MAudioVolumeCommand(MAudioEvent* event, MDataNode* node, float volume)
        : MAudioEditCommand(event, node), volume(volume) {}
    MAudioVolumeCommand(const MAudioVolumeCommand&) = default;
    CmObject* clone() const override { return new MAudioVolumeCommand(*this); }
    // Never void, and needs no write access.
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    float getVolume() const { return volume; }

private:
    float volume = 1.0f;
};

class MAEDescriptionCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MAEDescriptionCommand, MCommand)
    MAEDescriptionCommand() = default;
    MAEDescriptionCommand(MAudioEvent* event, MDataNode* node, const char16* text)
        : MAudioEditCommand(event, node), description(text ? text : u"") {}
    MAEDescriptionCommand(const MAEDescriptionCommand&) = default;
    CmObject* clone() const override { return new MAEDescriptionCommand(*this); }
    bool doIt() override;

private:
    String description;
};

class MSnapPointCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MSnapPointCommand, MCommand)
    MSnapPointCommand() = default;
    MSnapPointCommand(MAudioEvent* event, MDataNode* node, double snapPoint)
        : MAudioEditCommand(event, node), snapPoint(snapPoint) {}
    MSnapPointCommand(const MSnapPointCommand&) = default;
    CmObject* clone() const override { return new MSnapPointCommand(*this); }
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }

private:
    double snapPoint = 0.0;
};

// The shared run of the pitch and stretch factor commands.
class PAudioFactorCommandBase : public MAudioEditCommand {
public:
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    double getFactor() const { return factor; }

protected:
    PAudioFactorCommandBase(bool stretch) : stretch(stretch) {}
    PAudioFactorCommandBase(MAudioEvent* event, MDataNode* node, double factor, bool stretch)
        : MAudioEditCommand(event, node), factor(factor), stretch(stretch) {}
    PAudioFactorCommandBase(const PAudioFactorCommandBase&) = default;

    double factor = 1.0;
    bool stretch = false;
};

class PAudioPitchCommand : public PAudioFactorCommandBase {
public:
    CMOBJECT_CLASS(PAudioPitchCommand, MCommand)
    PAudioPitchCommand() : PAudioFactorCommandBase(false) {}
    PAudioPitchCommand(MAudioEvent* event, MDataNode* node, double factor)
        : PAudioFactorCommandBase(event, node, factor, false) {}
    PAudioPitchCommand(const PAudioPitchCommand&) = default;
    CmObject* clone() const override { return new PAudioPitchCommand(*this); }
};

class PAudioStretchCommand : public PAudioFactorCommandBase {
public:
    CMOBJECT_CLASS(PAudioStretchCommand, MCommand)
    PAudioStretchCommand() : PAudioFactorCommandBase(true) {}
    PAudioStretchCommand(MAudioEvent* event, MDataNode* node, double factor)
        : PAudioFactorCommandBase(event, node, factor, true) {}
    PAudioStretchCommand(const PAudioStretchCommand&) = default;
    CmObject* clone() const override { return new PAudioStretchCommand(*this); }
};

class PAudioQuantizeCommand : public MAudioEditCommand {
public:
    // Its name in the type test; the meta class stays `MCommand`'s.
    FOBJECT_TYPE(PAudioQuantizeCommand, MCommand)
    PAudioQuantizeCommand() = default;
    PAudioQuantizeCommand(MAudioEvent* event, MDataNode* node, double start)
        : MAudioEditCommand(event, node), start(start) {}
    PAudioQuantizeCommand(const PAudioQuantizeCommand&) = default;
    CmObject* clone() const override { return new PAudioQuantizeCommand(*this); }
    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }

private:
    double start = 0.0;
};

class PSetSyncPointPostCommand : public MCommand {
public:
    CMOBJECT_CLASS(PSetSyncPointPostCommand, MCommand)
    PSetSyncPointPostCommand() = default;
    // Takes a reference to context.
    PSetSyncPointPostCommand(double offset, MContext* context);
    PSetSyncPointPostCommand(const PSetSyncPointPostCommand& other);
    ~PSetSyncPointPostCommand() override;
    CmObject* clone() const override { return new PSetSyncPointPostCommand(*this); }
    // Each edited event's snap point: the clip position that plays offset seconds after its start.
    bool doIt() override;
    bool undoIt() override { return true; }
    void getObjects(CmContainer*, CmContainer*) override {}

private:
    double offset = 0.0;
    MContext* context = nullptr;
};

class PPrioritizeRecentReplacesCommand : public MCommand {
public:
    CMOBJECT_CLASS(PPrioritizeRecentReplacesCommand, MCommand)
    PPrioritizeRecentReplacesCommand() = default;
    CmObject* clone() const override { return new PPrioritizeRecentReplacesCommand; }
    // The edited events get rising priorities from the first one's on, in the order noted.
    bool doIt() override;
    bool undoIt() override { return true; }
    void getObjects(CmContainer*, CmContainer*) override {}
};

class MAudioClipReplaceCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MAudioClipReplaceCommand, MCommand)

    // Bits of the flags word.
    enum ClipFlags : uint16 {
        // The new clip takes the old clip's place in the pool (set by the builder).
        kTakesPoolPlace = 0x80,
        // The event keeps its offset and length.
        kKeepOffsetAndLength = 0x100,
    };

    MAudioClipReplaceCommand() = default;
    // Takes a reference to clip; the offset and length are the event's. With keepPlace, in a
    // project, they become what keeps the event's start and, as far as the new clip allows, its
    // end and its offset in project time.
    MAudioClipReplaceCommand(MAudioEvent* event, MDataNode* node, PAudioClip* clip, bool keepPlace = false);
    MAudioClipReplaceCommand(const MAudioClipReplaceCommand& other);
    ~MAudioClipReplaceCommand() override;

    CmObject* clone() const override { return new MAudioClipReplaceCommand(*this); }
    bool doIt() override;
    // The node, the clip out of use and the event's clip; the event.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    PAudioClip* getStoredClip() const { return clip; }
    double getStoredOffset() const { return offset; }
    double getStoredLength() const { return length; }

private:
    // Sends the stored clip's own files to the trash where nothing else names them and they lie
    // in the project folder.
    void trashUnsharedFiles();

    PAudioClip* clip = nullptr;
    // The pool the clips were swapped in (a reference): the clips of the pool and its folder
    // decide which files may go.
    PPool* pool = nullptr;
    double offset = 0.0;
    double length = 0.0;
};
