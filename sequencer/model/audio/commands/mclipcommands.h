// The clip attribute commands, on the frame of `MAudioEditCommand` (maudioeditcommand.h): one
// attribute of a pool clip each, its name, beats, transpose lock, loop points, root key, time
// signature or slice list. Each run swaps the clip's value with the stored one, so one run serves
// for do, undo and redo; the clip is the command's node (the affected nodes list gets the clip, the
// events list nothing).
//
// - `MAudioClipRenameCommand` renames the clip and its file through the clip's pool (with the
//   pool's messages); without a pool, or when the pool refuses, the run fails (the stored name is
//   the old one all the same). Never merges.
// - `PAudioBeatsCommand`, `PAudioSignatureCommand`: the clip holds neither (beats read 0/0, the
//   signature 4/4, their setters keep nothing), so these store what the clip reports.
// - `PAudioClipTransposeLockCommand`, `PAudioRootKeyCommand` run inside the clip's write access
//   (none: the run fails) and then mark the clip dirty (3) and tell its dependents (1); the root
//   key also flushes the clip, and is void when the key is in place already.
// - `PAudioLoopPointsCommand` sets the loop (in frames).
// The loop and root key commands remember where the value they replaced was not kept at all (no
// loop in the file, no "LoopLeft"/"LoopRight", no "MusicalRootKey"/"RootKey"); their next run
// takes the value away there again, so undo restores the clip and its file exactly.
// - `PAudioSliceCommand` sets the slice list (owned while it is out of the clip; null removes the
//   clip's list). Never merges.
// The others merge with a newer command of their class on the same clip. Registered by class name
// (parent `MCommand`, version 0): all but the transpose lock and root key commands, which are not
// made by name and answer `MCommand`'s meta class. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/commands/maudioeditcommand.h"

class PAudioSlices;

class MAudioClipRenameCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(MAudioClipRenameCommand, MCommand)

    MAudioClipRenameCommand() = default;
    // Copies the name.
    MAudioClipRenameCommand(PAudioClip* clip, const char16* name);
    MAudioClipRenameCommand(const MAudioClipRenameCommand&) = default;
    CmObject* clone() const override { return new MAudioClipRenameCommand(*this); }

    bool doIt() override;
    const String& getName() const { return name; }

private:
    String name;
};

class PAudioBeatsCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(PAudioBeatsCommand, MCommand)

    PAudioBeatsCommand() = default;
    PAudioBeatsCommand(PAudioClip* clip, int32 first, int32 second)
        : MAudioEditCommand(clip), first(first), second(second) {}
    PAudioBeatsCommand(const PAudioBeatsCommand&) = default;
    CmObject* clone() const override { return new PAudioBeatsCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    int32 getFirst() const { return first; }
    int32 getSecond() const { return second; }

private:
    int32 first = 0;
    int32 second = 0;
};

class PAudioClipTransposeLockCommand : public MAudioEditCommand {
public:
    // Not registered: the meta class is `MCommand`'s.
    FOBJECT_TYPE(PAudioClipTransposeLockCommand, MCommand)

    PAudioClipTransposeLockCommand(PAudioClip* clip, bool locked) : MAudioEditCommand(clip), locked(locked) {}
    PAudioClipTransposeLockCommand(const PAudioClipTransposeLockCommand&) = default;
    CmObject* clone() const override { return new PAudioClipTransposeLockCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    bool getLocked() const { return locked; }

private:
    bool locked = false;
};

class PAudioLoopPointsCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(PAudioLoopPointsCommand, MCommand)

    PAudioLoopPointsCommand() = default;
    PAudioLoopPointsCommand(PAudioClip* clip, int64 left, int64 right)
        : MAudioEditCommand(clip), left(left), right(right) {}
    PAudioLoopPointsCommand(const PAudioLoopPointsCommand&) = default;
    CmObject* clone() const override { return new PAudioLoopPointsCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    int64 getLeft() const { return left; }
    int64 getRight() const { return right; }

private:
    int64 left = 0;
    int64 right = 0;
    // What the values replace where the clip kept none (bits of mclipcommands.cpp): the next run
    // takes the loop away there instead of writing the values, so undo leaves no loop behind
    // where there was none.
    uint8 none = 0;
};

class PAudioRootKeyCommand : public MAudioEditCommand {
public:
    // Not registered: the meta class is `MCommand`'s.
    FOBJECT_TYPE(PAudioRootKeyCommand, MCommand)

    // key -1: none.
    PAudioRootKeyCommand(PAudioClip* clip, int16 key) : MAudioEditCommand(clip), key(key) {}
    PAudioRootKeyCommand(const PAudioRootKeyCommand&) = default;
    CmObject* clone() const override { return new PAudioRootKeyCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    int16 getKey() const { return key; }

private:
    int16 key = -1;
    // Where the key replaces none (bits of mclipcommands.cpp): the next run takes the key away
    // there instead of writing it, so undo leaves no key behind where there was none.
    uint8 none = 0;
};

class PAudioSignatureCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(PAudioSignatureCommand, MCommand)

    PAudioSignatureCommand() = default;
    PAudioSignatureCommand(PAudioClip* clip, int32 numerator, int32 denominator)
        : MAudioEditCommand(clip), numerator(numerator), denominator(denominator) {}
    PAudioSignatureCommand(const PAudioSignatureCommand&) = default;
    CmObject* clone() const override { return new PAudioSignatureCommand(*this); }

    bool doIt() override;
    bool merge(IActionTarget* other) override { return isSameKindOnSameTarget(other); }
    int32 getNumerator() const { return numerator; }
    int32 getDenominator() const { return denominator; }

private:
    int32 numerator = 0;
    int32 denominator = 0;
};

class PAudioSliceCommand : public MAudioEditCommand {
public:
    CMOBJECT_CLASS(PAudioSliceCommand, MCommand)

    PAudioSliceCommand() = default;
    // Adopts the caller's reference to slices (null: remove the clip's list).
    PAudioSliceCommand(PAudioClip* clip, PAudioSlices* slices) : MAudioEditCommand(clip), slices(slices) {}
    // Shares the list with a reference of its own.
    PAudioSliceCommand(const PAudioSliceCommand& other);
    ~PAudioSliceCommand() override;
    CmObject* clone() const override { return new PAudioSliceCommand(*this); }

    bool doIt() override;
    PAudioSlices* getSlices() const { return slices; }

private:
    PAudioSlices* slices = nullptr;
};
