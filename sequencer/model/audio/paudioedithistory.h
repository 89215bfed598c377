// `PAudioEditHistory`, the list of offline processes (`PAudioCommand`s) in effect on an audio
// clip, oldest first, each in a `PAudioEditData` entry with the frame position in the clip's
// current frames at which its processing now lies; and `MClipHistoryNumSwitchCommand`, the
// undoable exchange of two clips' history numbers.
//
// The clip makes and owns its history. The replace commands add themselves when they are done
// or redone and remove themselves when undone; after every change the history recomputes the
// positions: a later process that made the clip longer or shorter in front of an earlier one
// moves it.
//
// Stored forms. Binary: the entry list's own form (int16 ownership, int32 count, one archived
// `PAudioEditData` per entry, which writes its command). Attributes: the commands under the
// object list "Edit History". Stored data are outside input: only objects of class
// "PAudioCommand" (or derived) become commands, an entry whose command cannot be read is
// dropped, and every restored command is given the owning clip (whatever clip the record named),
// so a history never edits another clip. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/commands/mcommand.h"

class CmContainer;
class PAudioClip;
class PAudioCommand;

class PAudioEditData : public CmObject {
public:
    CMOBJECT_CLASS(PAudioEditData, CmObject)

    static constexpr const char8* kCommandKey = "Command";

    PAudioEditData() = default;
    // Holds a reference to command; the position is its start frame.
    explicit PAudioEditData(PAudioCommand* command);
    PAudioEditData(const PAudioEditData& other);
    PAudioEditData& operator=(const PAudioEditData&) = delete;
    ~PAudioEditData() override;

    CmObject* clone() const override { return new PAudioEditData(*this); }
    // True for the entry itself and for its own command.
    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    PAudioCommand* getCommand() const { return command; }
    int64 getPosition() const { return position; }
    void setPosition(int64 value) { position = value; }

private:
    void takeCommand(CmObject* object);

    int64 position = 0;
    PAudioCommand* command = nullptr;
};

class PAudioEditHistory : public CmObject {
public:
    CMOBJECT_CLASS(PAudioEditHistory, CmObject)

    static constexpr const char8* kEditHistoryKey = "Edit History";
    // The update flag the clip raises when its history changes.
    static constexpr uint32 kUpdateHistory = 0x8000;

    explicit PAudioEditHistory(PAudioClip* clip = nullptr);
    // The same clip, clones of the entries (the commands shared).
    PAudioEditHistory(const PAudioEditHistory& other);
    PAudioEditHistory& operator=(const PAudioEditHistory&) = delete;
    ~PAudioEditHistory() override;

    CmObject* clone() const override { return new PAudioEditHistory(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    PAudioClip* getClip() const { return clip; }
    // The restored commands take the clip too.
    void setClip(PAudioClip* owner);

    // Appends an entry for command (a command already held is not added twice).
    void addCommand(PAudioCommand* command);
    // Removes the first entry of that very command; false when none holds it.
    bool removeCommand(PAudioCommand* command);
    void updatePositions();
    // Empties the history and takes every action that holds one of its commands out of the undo
    // history of the clip's project (else of the application).
    void clear();
    // Offers the path maps of mappers (in order) to each command's relocation, up to the first
    // with which the command took a new path.
    void offerToCommands(const CmContainer& mappers, bool force);

    int32 countEntries() const { return entries.count(); }
    PAudioEditData* getEntry(int32 index) const;
    // The position of the command's entry, -1 without one.
    int64 getPosition(const PAudioCommand* command) const;

private:
    void markClip();
    // Drops entries without command (and all when the first has none); gives the commands
    // the clip.
    void adoptRestored();

    CmLinkedList entries;
    PAudioClip* clip = nullptr;
};

class MClipHistoryNumSwitchCommand : public MCommand {
public:
    CMOBJECT_CLASS(MClipHistoryNumSwitchCommand, MCommand)

    MClipHistoryNumSwitchCommand() = default;
    MClipHistoryNumSwitchCommand(PAudioClip* first, PAudioClip* second) : first(first), second(second) {}

    CmObject* clone() const override { return new MClipHistoryNumSwitchCommand(first, second); }
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    // Both clips as nodes; the events that play them as objects.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

private:
    PAudioClip* first = nullptr;
    PAudioClip* second = nullptr;
};
