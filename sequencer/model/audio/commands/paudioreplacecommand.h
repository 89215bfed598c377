// `PAudioCommand` and `PAudioReplaceCommand`: the undoable replacement of a frame range of a
// clip's audio by new audio (an offline process, or any other replacement of a range).
//
// The command edits only the clip's segment list (`PClipAudio`'s range edits): a do takes the
// range out, keeps it as a small cluster of references to the same files (the undo data) and
// puts framesInserted frames of the new audio in its place; an undo takes the new audio out and
// puts the kept range back (or, when its files are gone, the same range of the clip's first
// file). After each run the clip hears which frames moved or were replaced, widens its dirty
// range, and its edit history (paudioedithistory.h) gains or loses the command.
//
// Safety. A stored command is outside input: "Undo" and "Inserted" must be of the layer's
// cluster and stream classes, a start or frame count below 0 makes every run void (nothing
// changes, no history gains an entry), and the range's end is computed in 64 bits. A do whose
// new audio the clip refuses puts the removed range back and fails, so nothing changes. A
// command restored with a clip holds a reference to it until the clip's history adopts it
// (`setClip`); from then on, and for a command built by the constructor, the clip is a plain
// pointer.
//
// Stored forms. Binary: "PAudioCommand" (class version 1) writes the clip and the undo data as
// archived objects, int32 start, frames and length change, and (read from version 1 on) int16
// flags; "PAudioReplaceCommand" (class version 1) then writes the new audio, int32 frames
// inserted and the name as an archived string (version 0 wrote the two frame counts the other
// way round). Attributes: "Clip", "Undo", "Start Frame", "Frames", "Inserted Frames" (the length
// change), "Flags", "Inserted", "Frames inserted", "Name". Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/commands/mcommand.h"

class FNPathMapper;
class PAudioClip;

class PAudioCommand : public MCommand {
public:
    CMOBJECT_CLASS(PAudioCommand, MCommand)

    static constexpr int16 kClassVersion = 1;

    static constexpr const char8* kClipKey = "Clip";
    static constexpr const char8* kUndoKey = "Undo";
    static constexpr const char8* kStartFrameKey = "Start Frame";
    static constexpr const char8* kFramesKey = "Frames";
    static constexpr const char8* kLengthChangeKey = "Inserted Frames";
    static constexpr const char8* kFlagsKey = "Flags";

    // Bits of the command's own flags word (beside `MCommand`'s).
    enum AudioFlags : uint16 {
        // The length change moves no positions (edit history, clip consistency).
        kKeepPositions = 0x1,
        // Every run succeeds without changing anything.
        kSwitchedOff = 0x2,
    };

    PAudioCommand() = default;
    PAudioCommand(PAudioClip* clip, int32 startFrame, int32 frames);
    // Shares the undo data (a reference of its own); the clip stays a plain pointer.
    PAudioCommand(const PAudioCommand& other);
    PAudioCommand& operator=(const PAudioCommand&) = delete;
    ~PAudioCommand() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The clip as the changed node; no events.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // Replace commands never merge.
    bool merge(IActionTarget* other) override;

    // The relocation of missing files of the undo data (the layer's relocation of the stored
    // cluster); false without undo data.
    virtual bool relocate(FNPathMapper* mapper, bool force);

    PAudioClip* getClip() const { return clip; }
    // The clip becomes a plain pointer (a reference a restore held is given back).
    void setClip(PAudioClip* newClip);
    int32 getStartFrame() const { return startFrame; }
    int32 getFrames() const { return frames; }
    int32 getLengthChange() const { return lengthChange; }
    uint16 getAudioFlags() const { return audioFlags; }
    void setAudioFlags(uint16 value) { audioFlags = value; }
    // The kept range, null before a run that took one. No reference.
    CmObject* getUndoData() const { return undoData; }

protected:
    // The slot takes over the reference (null empties it).
    void setUndoData(CmObject* data);
    // The clip read back from a stored form: kept with a reference until setClip.
    void takeRestoredClip(CmObject* object);

    PAudioClip* clip = nullptr;
    CmObject* undoData = nullptr;
    int32 startFrame = 0;
    int32 frames = 0;
    int32 lengthChange = 0;
    uint16 audioFlags = 0;

private:
    // A restore's reference to clip is still held.
    bool holdsClip = false;
};

class PAudioReplaceCommand : public PAudioCommand {
public:
    CMOBJECT_CLASS(PAudioReplaceCommand, PAudioCommand)

    static constexpr int16 kClassVersion = 1;

    static constexpr const char8* kInsertedKey = "Inserted";
    static constexpr const char8* kFramesInsertedKey = "Frames inserted";
    static constexpr const char8* kNameKey = "Name";

    PAudioReplaceCommand() = default;
    // Adopts the caller's reference to inserted (the new audio, null for a pure deletion).
    PAudioReplaceCommand(PAudioClip* clip, int32 startFrame, int32 frames, int32 framesInserted,
                         CmObject* inserted);
    PAudioReplaceCommand(const PAudioReplaceCommand& other);
    ~PAudioReplaceCommand() override;

    CmObject* clone() const override { return new PAudioReplaceCommand(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override { return doIt(); }
    // The undo data's relocation, then the new audio's; true when either took a new path.
    bool relocate(FNPathMapper* mapper, bool force) override;

    int32 getFramesInserted() const { return framesInserted; }
    CmObject* getInserted() const { return inserted; }
    const String& getName() const { return name; }
    void setName(const String& text) { name = text; }

private:
    // A start or count below 0 (a forged record): nothing can be run.
    bool isMalformed() const;
    // The end of every run; doing tells whether it was a do or redo.
    void finish(bool doing);

    CmObject* inserted = nullptr;
    int32 framesInserted = 0;
    String name;
};
