/*
 * Carries out and reverses two marker edits: replacing the project's current marker track with a
 * newly inserted one, and changing one attribute value of one marker. activateInsertedMarkerTrack
 * looks through an action for the insertion of its track, runs the replacement at once and adds
 * the finished command to that action. The replacement may nest an insertion command of its own,
 * which undo reverses before it makes the old track current again. The attribute command fixes its
 * new value at construction but records the old value at each successful do; do and undo both
 * write through writeValue.
 */
#include "sequencer/model/markers/mmarkercommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gaction.h"

CMOBJECT_REGISTER(MActivateFromHiddenCommand, MCommand, 0)
CMOBJECT_REGISTER(MChangeAttributeCommand, MCommand, 0)

// ---- MActivateFromHiddenCommand

MActivateFromHiddenCommand::MActivateFromHiddenCommand(MRoot* root, MTrackEvent* previousTrack,
                                                       MTrackEvent* newTrack)
    : root(root), previousTrack(previousTrack), newTrack(newTrack) {
    if (previousTrack) previousTrack->addRef();
}

// Root and new track are copied as plain pointers, as in the other constructor, while the previous
// track is counted again because each copy's destructor releases it.
MActivateFromHiddenCommand::MActivateFromHiddenCommand(const MActivateFromHiddenCommand& other)
    : MCommand(other), root(other.root), previousTrack(other.previousTrack), newTrack(other.newTrack) {
    if (previousTrack) previousTrack->addRef();
    // The step is cloned rather than shared, since each command takes back and releases its own
    // step.
    if (other.insertStep) insertStep = static_cast<MInsertTrackCommand*>(other.insertStep->clone());
}

MActivateFromHiddenCommand::~MActivateFromHiddenCommand() {
    // The step first: while the track is outside the list it releases its own reference.
    if (insertStep) insertStep->release();
    if (previousTrack) previousTrack->release();
}

// Takes the nested insertion back if it is still in effect and forgets it. A step in any other
// state is released without being undone, because it has nothing in the list to take out.
void MActivateFromHiddenCommand::dropInsertStep() {
    if (!insertStep) return;
    if (insertStep->getState() == kActionDone) MCommand::unexecute(insertStep);
    insertStep->release();
    insertStep = nullptr;
}

bool MActivateFromHiddenCommand::doIt() {
    if (!root || !previousTrack || !newTrack) return false;
    // A step left from an earlier run stays as it is: its track is where that run put it.
    if (insertStep) {
        // Releasing without unexecuting leaves the track list alone; the code below then decides
        // afresh whether a step is needed.
        insertStep->release();
        insertStep = nullptr;
    }
    MDataNode* markers = previousTrack->getDataNode();
    MDataNode* trackList = root->getDataNode();
    // An empty hidden track gets no step: it just stops being current, and undo then has nothing
    // but the current track to restore.
    if (markers && markers->getEventCount() > 0 && trackList && trackList->isTypeOf("MTrackList")) {
        // The step's own reference, which it hands to the list when the track goes in.
        previousTrack->addRef();
        auto* step = new MInsertTrackCommand(previousTrack, trackList, -1);
        // A failed insertion does not fail the command. insertStep stays null, the new track still
        // becomes current, and a later undo skips the list.
        if (MCommand::execute(step))
            insertStep = step;
        else
            step->release();
    }
    root->setMarkerTrack(newTrack);
    return true;
}

bool MActivateFromHiddenCommand::undoIt() {
    if (!root || !previousTrack || !newTrack) return false;
    // The previous track leaves the list before it becomes current again, so undo ends with it
    // hidden, as it was before the do.
    dropInsertStep();
    root->setMarkerTrack(previousTrack);
    return true;
}

void MActivateFromHiddenCommand::getObjects(CmContainer*, CmContainer* objects) {
    if (objects && previousTrack) objects->add(previousTrack);
}

// Needs a track that already has a root and a message whose action attribute holds a GAction;
// otherwise it returns without any change.
void activateInsertedMarkerTrack(MTrackEvent* track, FMessage* message) {
    MRoot* root = track ? track->getRoot() : nullptr;
    CmObject* object = message ? message->getObject(GAction::kActionAttribute) : nullptr;
    if (!root || !object || !object->isTypeOf("GAction")) return;
    auto* action = static_cast<GAction*>(object);
    CmArray inserts(0, 4);
    // The array just borrows the commands, which belong to the action's targets; owning them here
    // would release them when the array goes out of scope.
    inserts.ownership = CmContainer::kNotOwning;
    const int32 targets = action->countTargets();
    for (int32 index = 0; index < targets; ++index)
        if (MCommand* command = castToMCommand(action->getTarget(index)))
            command->collectCommands("MInsertTrackCommand", &inserts);
    for (int32 index = 0; index < inserts.count(); ++index) {
        auto* insert = static_cast<MInsertTrackCommand*>(inserts.at(index));
        // An action may insert several tracks, so insertions of other tracks are passed over until
        // the one for this track turns up.
        if (insert->getTrack() != track) continue;
        MTrackEvent* hidden = root->getMarkerTrack();
        // A track without a parent node stands in no list, which is what hidden means here. A
        // current marker track that is visible in the list is left current.
        if (hidden && hidden != track && !hidden->getParentNode()) {
            auto* activate = new MActivateFromHiddenCommand(root, hidden, track);
            // The command is executed before it joins the action, because the insertion beside it
            // has already been performed; the action then holds a command that is already done and
            // can be undone with the rest. The release below drops the creating reference whether
            // or not the execution succeeded.
            if (MCommand::execute(activate)) action->addTarget(activate->getInterface(), true);
            activate->release();
        }
        return;
    }
}

// ---- MChangeAttributeCommand

MChangeAttributeCommand::MChangeAttributeCommand(MMarkerEvent* marker, const char8* idString,
                                                 const FTaggedValue& value,
                                                 PMarkerAttributeSettings* settings)
    : marker(marker), idString(idString), settings(settings) {
    if (marker) marker->addRef();
    if (settings) {
        settings->addRef();
        if (const char16* title = settings->getName(idString)) name.assign(title);
        type = settings->getType(idString);
    }
    // Emptiness is kept apart from the typed fields, since an empty text, 0 or false would
    // otherwise look the same as having no value.
    newValueEmpty = value.getKind() == FTaggedValue::kEmpty;
    String stored;
    noValueAtStart = !marker || !marker->getUserAttributeText(idString, stored);
    // The attribute's type, not the kind of the value passed in, picks the field that is filled.
    // For example, the integer 3 becomes the text "3" for a text attribute and true for a yes/no
    // attribute. An unknown type fills none of them.
    switch (type) {
    case MMarkerEvent::kTextType:
        if (value.getKind() == FTaggedValue::kInteger)
            text.printInt64(value.value.intValue);
        else if (value.getKind() == FTaggedValue::kFloat)
            text.printFloat(value.value.floatValue);
        else if (value.getKind() == FTaggedValue::kString8 || value.getKind() == FTaggedValue::kString16)
            text.assign(ConstString(value));
        break;
    case MMarkerEvent::kNumberType:
        number = value.getKind() == FTaggedValue::kFloat ? value.value.floatValue : 0.0;
        break;
    case MMarkerEvent::kCheckBoxType:
        yesNo = value.getKind() == FTaggedValue::kInteger && value.value.intValue != 0;
        break;
    default:
        break;
    }
}

// The state recorded by the last do is copied too, so a copy of a done command can restore the
// same previous value.
MChangeAttributeCommand::MChangeAttributeCommand(const MChangeAttributeCommand& other)
    : MCommand(other), marker(other.marker), idString(other.idString), name(other.name), type(other.type),
      newValueEmpty(other.newValueEmpty), noValueAtStart(other.noValueAtStart), text(other.text),
      number(other.number), yesNo(other.yesNo), settings(other.settings),
      previousAbsent(other.previousAbsent), previousText(other.previousText) {
    if (marker) marker->addRef();
    if (settings) settings->addRef();
}

MChangeAttributeCommand::~MChangeAttributeCommand() {
    if (marker) marker->release();
    if (settings) settings->release();
}

bool MChangeAttributeCommand::newValueText(String& out) const {
    switch (type) {
    case MMarkerEvent::kTextType:
        out.assign(text);
        return true;
    case MMarkerEvent::kNumberType:
        out.printFloat(number);
        return true;
    case MMarkerEvent::kCheckBoxType:
        out.assign(yesNo ? "1" : "0");
        return true;
    default:
        return false;
    }
}

bool MChangeAttributeCommand::writeValue(bool present, const String& value) {
    // The node that holds the marker hears of the change, so that its lists show the new value.
    MDataNode* node = marker->getParentNode();
    MAccessor* accessor = node ? node->newAccessor(MDataNode::kWrite) : nullptr;
    // When the node refuses write access, this returns before the notification and the write, so
    // the marker is unchanged. A marker that stands in no node is written without an accessor.
    if (node && !accessor) return false;
    if (node) node->eventChanged(marker, false);
    bool written = true;
    if (present)
        written = marker->setUserAttribute(idString.text8(), FTaggedValue(value.text16()));
    else
        marker->removeUserAttribute(idString.text8());
    // The accessor is held across both the notification and the write, and released on the success
    // and failure paths alike.
    if (accessor) accessor->release();
    return written;
}

bool MChangeAttributeCommand::doIt() {
    if (!marker || idString.isEmpty()) return false;
    String value;
    // The type matters just for a value that has to be written. An empty new value skips the
    // conversion and goes on to the removal.
    if (!newValueEmpty && !newValueText(value)) return false;
    String before;
    const bool hadValue = marker->getUserAttributeText(idString.text8(), before);
    if (!writeValue(!newValueEmpty, value)) return false;
    // The undo state is replaced after the write has succeeded, so a failed do leaves the earlier
    // record intact. It is read before the write, as the old text could not be recovered
    // afterwards.
    previousAbsent = !hadValue;
    previousText.assign(hadValue ? before : String());
    return true;
}

bool MChangeAttributeCommand::undoIt() {
    if (!marker || idString.isEmpty()) return false;
    // The old text goes back as it was stored, without passing through the attribute's type. If
    // the marker had no value, the attribute is removed instead of being set to an empty text.
    return writeValue(!previousAbsent, previousText);
}

void MChangeAttributeCommand::getObjects(CmContainer*, CmContainer* objects) {
    if (objects && marker) objects->add(marker);
}
