/*
 * Keeps the offline processes of an audio clip as a list of counted command entries, and stores,
 * restores and clears that list. Commands come in through addCommand or through the binary and
 * attribute restore paths. Both restore paths finish with adoptRestored, which drops unusable
 * entries and gives the clip to the rest, and then with updatePositions, since positions are never
 * stored. addCommand and removeCommand leave the other positions alone, so updatePositions has to
 * follow them. The command at the end swaps two clips' history numbers and shares no state with
 * the list.
 */
#include "sequencer/model/audio/paudioedithistory.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <vector>

CMOBJECT_REGISTER(PAudioEditData, CmObject, 0)
CMOBJECT_REGISTER(PAudioEditHistory, CmObject, 0)
CMOBJECT_REGISTER(MClipHistoryNumSwitchCommand, MCommand, 0)

namespace {

PAudioCommand* castToAudioCommand(CmObject* object) {
    // The class test has to precede the static_cast. The reference count stays as it was, so the
    // caller still owns what it passed in.
    return object && object->isTypeOf("PAudioCommand") ? static_cast<PAudioCommand*>(object) : nullptr;
}

// Matches the very command an undo step holds.
class HeldCommandFilter : public FObjectFilter {
public:
    explicit HeldCommandFilter(const FObject* command) : command(command) {}
    bool matches(FObject* object) override { return object == command; }

private:
    // Not counted, so the command has to outlive the filter; clear holds a reference for that
    // time.
    const FObject* command;
};

} // namespace

// ---- PAudioEditData ----

PAudioEditData::PAudioEditData(PAudioCommand* command) : command(command) {
    if (command) {
        command->addRef();
        position = command->getStartFrame();
    }
}

PAudioEditData::PAudioEditData(const PAudioEditData& other)
    : CmObject(other), position(other.position), command(other.command) {
    // Both copies share one command and each destructor releases it, so the copy needs a reference
    // of its own.
    if (command) command->addRef();
}

PAudioEditData::~PAudioEditData() {
    if (command) command->release();
}

// The caller's reference passes to the entry, or is released here when the object has the wrong
// class. The former command goes either way, so a failed read leaves the entry without one. The
// position is not touched.
void PAudioEditData::takeCommand(CmObject* object) {
    PAudioCommand* typed = castToAudioCommand(object);
    if (!typed && object) object->release();
    if (command) command->release();
    command = typed;
}

bool PAudioEditData::isEqual(const CmObject* other) const {
    // Without the null test, an entry that has no command would equal a null object.
    return other == this || (command && other == command);
}

bool PAudioEditData::save(CmArchive& archive) {
    // The position is left out because the history recomputes it from the commands' start frames
    // after loading.
    if (!archive.writeObject(command)) return false;
    return archive.checkStream() == 0;
}

bool PAudioEditData::load(CmArchive& archive) {
    takeCommand(archive.readObject("PAudioCommand"));
    // A command record that could not be used was skipped by its length: the entry stays without
    // command (the history drops it) and the entries after it still read.
    const int32 status = archive.getStatus();
    // Only these two states are cleared; any other error stays set in the archive.
    if (status == CmArchive::kObjectError || status == CmArchive::kUnknownClass) archive.resetStatus();
    return archive.checkStream() == 0;
}

bool PAudioEditData::storeAttributes(FAttributes& attributes) {
    if (command) attributes.setObject(kCommandKey, command, false);
    return true;
}

bool PAudioEditData::restoreAttributes(FAttributes& attributes) {
    takeCommand(attributes.getObject(kCommandKey, "PAudioCommand"));
    return true;
}

// ---- PAudioEditHistory ----

PAudioEditHistory::PAudioEditHistory(PAudioClip* clip) : clip(clip) {
    entries.setOwnership(CmContainer::kOwning);
}

PAudioEditHistory::PAudioEditHistory(const PAudioEditHistory& other) : CmObject(other), clip(other.clip) {
    entries.setOwnership(CmContainer::kOwning);
    entries.copyFrom(other.entries);
}

PAudioEditHistory::~PAudioEditHistory() {
    entries.removeAll();
}

void PAudioEditHistory::setClip(PAudioClip* owner) {
    clip = owner;
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        if (PAudioCommand* command = static_cast<PAudioEditData*>(link->object)->getCommand())
            command->setClip(owner);
}

PAudioEditData* PAudioEditHistory::getEntry(int32 index) const {
    // The cast is unchecked and relies on addCommand and restoreAttributes appending nothing but
    // PAudioEditData.
    return static_cast<PAudioEditData*>(entries.at(index));
}

int64 PAudioEditHistory::getPosition(const PAudioCommand* command) const {
    for (const CmLink* link = entries.getHead(); link; link = link->next) {
        auto* entry = static_cast<PAudioEditData*>(link->object);
        if (entry->getCommand() == command) return entry->getPosition();
    }
    return -1;
}

void PAudioEditHistory::markClip() {
    if (clip) clip->setDirty(kUpdateHistory);
}

void PAudioEditHistory::addCommand(PAudioCommand* command) {
    if (!command) return;
    // Comes before the duplicate test, so the clip is marked even when the command is already
    // held.
    markClip();
    // getPosition alone would miss an entry that a shortening moved below zero: position 10 with a
    // length change of -20 becomes -10.
    if (getPosition(command) >= 0 || entries.find(command)) return;
    entries.append(new PAudioEditData(command));
}

bool PAudioEditHistory::removeCommand(PAudioCommand* command) {
    for (const CmLink* link = entries.getHead(); link; link = link->next) {
        auto* entry = static_cast<PAudioEditData*>(link->object);
        if (entry->getCommand() != command) continue;
        // Removing the entry drops its reference to the command. The return that follows keeps the
        // loop from reading the link of a removed entry.
        entries.removeObject(entry);
        markClip();
        return true;
    }
    return false;
}

void PAudioEditHistory::updatePositions() {
    if (entries.isEmpty()) return;
    std::vector<PAudioEditData*> list;
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        list.push_back(static_cast<PAudioEditData*>(link->object));
    // Every position restarts from its command's start frame, so repeated calls do not add the
    // same shifts twice.
    for (PAudioEditData* entry : list)
        if (PAudioCommand* command = entry->getCommand()) entry->setPosition(command->getStartFrame());
    // Replays the length changes from oldest to newest. Example: A starts at 1000, then B at 200
    // adds 50 frames, so A moves to 1050; then C at 500 removes 100, so A moves to 950 while B
    // stays at 200. An entry is shifted only by later ones, so its position is still its own start
    // frame when its turn comes.
    for (size_t later = 0; later < list.size(); ++later) {
        PAudioCommand* command = list[later]->getCommand();
        if (!command || command->getLengthChange() == 0 ||
            (command->getAudioFlags() & PAudioCommand::kKeepPositions))
            continue;
        const int64 delta = command->getLengthChange();
        // The comparison is strict: an earlier process at exactly the later one's position does
        // not move.
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (list[later]->getPosition() < list[earlier]->getPosition())
                list[earlier]->setPosition(list[earlier]->getPosition() + delta);
    }
}

void PAudioEditHistory::clear() {
    if (entries.isEmpty() || !clip) return;
    GActionProcessorBase* processor = MCommand::chooseProcessor(clip->getRoot());
    // The entries go first: an undo step that goes away may release the last other hold on its
    // command.
    std::vector<PAudioCommand*> commands;
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        if (PAudioCommand* command = static_cast<PAudioEditData*>(link->object)->getCommand()) {
            // Removing the entries and the undo steps can drop all other references, and the
            // filter still compares against this pointer, so one is held until the loop below is
            // done with it.
            command->addRef();
            commands.push_back(command);
        }
    entries.removeAll();
    for (PAudioCommand* command : commands) {
        if (processor) {
            HeldCommandFilter filter(command);
            processor->removeActions(&filter);
        }
        command->release();
    }
    markClip();
    clip->notifyChanged(1);
}

void PAudioEditHistory::offerToCommands(const CmContainer& mappers, bool force) {
    for (const CmLink* link = entries.getHead(); link; link = link->next) {
        PAudioCommand* command = static_cast<PAudioEditData*>(link->object)->getCommand();
        if (!command) continue;
        for (int32 i = 0, n = mappers.count(); i < n; ++i) {
            CmObject* mapper = mappers.at(i);
            if (!mapper || !mapper->isTypeOf("FNPathMapper")) continue;
            // Ends only the search through the maps; the next command starts again with the first
            // map.
            if (command->relocate(static_cast<FNPathMapper*>(mapper), force)) break;
        }
    }
}

void PAudioEditHistory::adoptRestored() {
    PAudioEditData* first = entries.isEmpty() ? nullptr : getEntry(0);
    if (first && !first->getCommand()) {
        entries.removeAll();
        return;
    }
    // Broken entries are collected first and removed afterwards, because removing them during the
    // walk would invalidate the link being followed.
    std::vector<CmObject*> broken;
    for (const CmLink* link = entries.getHead(); link; link = link->next) {
        CmObject* object = link->object;
        if (!object->isTypeOf("PAudioEditData") || !static_cast<PAudioEditData*>(object)->getCommand())
            broken.push_back(object);
    }
    for (CmObject* object : broken) entries.removeObject(object);
    setClip(clip);
}

bool PAudioEditHistory::save(CmArchive& archive) {
    return entries.save(archive);
}

bool PAudioEditHistory::load(CmArchive& archive) {
    entries.removeAll();
    const bool loaded = entries.load(archive);
    // Whatever the record said, the history owns its entries: a list read as not owning kept
    // the reference of each entry aside, which becomes the entry's own.
    if (entries.getOwnership() == CmContainer::kNotOwning)
        for (const CmLink* link = entries.getHead(); link; link = link->next)
            entries.forgetReadReference(link->object);
    entries.setOwnership(CmContainer::kOwning);
    if (!loaded) {
        entries.removeAll();
        return false;
    }
    // Entries without command have to be gone before positions are computed, and the remaining
    // commands get their clip here.
    adoptRestored();
    updatePositions();
    return true;
}

bool PAudioEditHistory::storeAttributes(FAttributes& attributes) {
    // Stores the commands themselves, not the entries, in list order; that order matters because
    // updatePositions depends on which process came later.
    for (const CmLink* link = entries.getHead(); link; link = link->next)
        if (PAudioCommand* command = static_cast<PAudioEditData*>(link->object)->getCommand())
            attributes.addToObjectList(kEditHistoryKey, command, false);
    return true;
}

bool PAudioEditHistory::restoreAttributes(FAttributes& attributes) {
    entries.removeAll();
    attributes.rewindList(kEditHistoryKey);
    for (int32 i = 0, n = attributes.getListCount(kEditHistoryKey); i < n; ++i) {
        CmObject* object = attributes.getNextFromObjectList(kEditHistoryKey, "PAudioCommand");
        PAudioCommand* command = castToAudioCommand(object);
        // The first object that is not a usable command ends the reading; the entries appended
        // before it are kept.
        if (!command) {
            if (object) object->release();
            break;
        }
        entries.append(new PAudioEditData(command));
        // The new entry took its own reference, so the one received from the list is given back.
        command->release();
    }
    adoptRestored();
    updatePositions();
    return true;
}

// ---- MClipHistoryNumSwitchCommand ----

bool MClipHistoryNumSwitchCommand::doIt() {
    // The exchange is its own inverse, which is why undoIt can call doIt: numbers 3 and 5 become 5
    // and 3, and a second run restores 3 and 5. With a clip missing, nothing changes and the
    // command still succeeds.
    if (!first || !second) return true;
    const int32 number = first->getHistoryNumber();
    first->setHistoryNumber(second->getHistoryNumber());
    second->setHistoryNumber(number);
    // Runs after both numbers are set, so an observer reading the clips on the first notification
    // finds the finished exchange.
    for (PAudioClip* clip : {first, second}) {
        clip->setDirty(PAudioClip::kUpdateState);
        clip->notifyChanged(1);
    }
    return true;
}

void MClipHistoryNumSwitchCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    for (PAudioClip* clip : {first, second}) {
        // Unlike doIt, this handles each clip separately, so one missing clip does not hide the
        // other. Either container may be null as well.
        if (!clip) continue;
        if (nodes) nodes->add(clip);
        if (objects)
            for (int32 i = 0, n = clip->countPlayingEvents(); i < n; ++i)
                if (MEvent* event = clip->getPlayingEvent(i)) objects->add(event);
    }
}
