/*
 * Drives the record panel: a container of tagged values shows the state of the deck, the transport
 * and the name handler, and edits of those values are turned into actions on them. Edits arrive in
 * notify() and are sorted by tag in onValueEdited(). Changes of the recording state only set a
 * flag there, which the next idle message in handleMessage() works off through
 * updateRecordState(). The lock value ties these paths together: while it is on, recording cannot
 * be switched off here and the panel refuses to close. Commands from menus and keys come in
 * through interpret().
 */
#include "sequencer/app/live/rlrecordpanelcontroller.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxrecordfolders.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by every panel. While it is null, no marker controller is made.
RLRecordPanelController::MarkerControllerMaker markerMaker = nullptr;
// While it is null, the system clock supplies the time shown.
RLRecordPanelController::NowSource nowSource = nullptr;

// Command names are compared with their case, so "record" would not match "Record".
bool is(const ConstString& text, const char8* wanted) {
    return text.compare(ConstString(wanted), ConstString::kCaseSensitive) == 0;
}

bool sameText(const String& a, const String& b) {
    return a.length() == b.length() && a.compare(b) == 0;
}

UValue* allRecordEnableValue() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    // Null without a mixer or without the value, so each use has to test it.
    return mixer ? mixer->getValue(PLUXMixerDevice::kAllRecordEnableName) : nullptr;
}

// The folder as the user knows it: its native text.
String nativeText(const FNPath& path) {
    std::string native;
    String text;
    // A path with no native form shows as an empty text.
    if (FNFileSystem::toNativePath(&path, native)) text.fromUTF8(native.c_str());
    text.toWideString();
    return text;
}

// The value of a device by name: its named objects first, then its parameters.
FUnknown* deviceObject(PDeviceNode* device, const char8* name) {
    if (!device) return nullptr;
    if (FUnknown* object = device->getController()->getObject(name)) return object;
    return device->findValue(name);
}

} // namespace

void RLRecordPanelController::setMarkerControllerMaker(MarkerControllerMaker maker) {
    // A marker controller that a panel has already made is kept; a new maker counts only for those
    // still to be made.
    markerMaker = maker;
}

void RLRecordPanelController::setNowSource(NowSource source) {
    nowSource = source;
}

RLRecordPanelController::RLRecordPanelController(RLRecordNameHandler* handler) : nameHandler(handler) {
    if (nameHandler) nameHandler->addRef();
    // The values must exist before the update calls, which write into them. follow() comes last,
    // so no notice reaches a panel that is not yet filled.
    makeValues();
    updateDeviceValues();
    updateRecordState();
    updateDateTime();
    updateNameFields();
    follow();
}

RLRecordPanelController::RLRecordPanelController(const RLRecordPanelController& other)
    : FController(other), values(static_cast<UValueContainer*>(other.values->clone())),
      nameHandler(other.nameHandler), markerController(other.markerController),
      stateFlags(other.stateFlags & ~kPanelOpen) {
    // The name handler and the marker controller are shared with the other panel, so each gets a
    // reference that the destructor gives back. The values are cloned, and the copy starts with
    // its panel counted as closed.
    if (nameHandler) nameHandler->addRef();
    if (markerController) markerController->addRef();
    // The copied values report to the copy.
    for (int32 i = 0; i < values->countValues(); ++i)
        if (UValue* value = values->getValueAt(i)) value->setController(this, value->getTag(), false);
}

RLRecordPanelController::~RLRecordPanelController() {
    // The stored pointers are compared with the current instances before use, because the deck or
    // the transport may have ended before the panel; then nothing is left to unregister from.
    if (deck && deck == PluxDeck::instance()) deck->removeDependent(this);
    if (transport && transport == TGTransport::getTransport()) transport->removeDependent(this);
    if (followsHandler && nameHandler) nameHandler->removeDependent(this);
    if (listensToIdle)
        if (UController* controller = UController::instance()) controller->removeIdleListener(this);
    // updateRecordState() may have left arm-all disabled, and after the panel is gone nothing here
    // would enable it again.
    if (UValue* all = allRecordEnableValue()) all->plugSetEnabled(true);
    if (markerController) markerController->release();
    if (nameHandler) nameHandler->release();
    if (values) values->release();
}

void RLRecordPanelController::makeValues() {
    // Each value is known by a tag, which onValueEdited() switches on, and by a name, which
    // findValue() and getObject() look up. A new value needs both, and a case there if editing it
    // should do something.
    values = new UValueContainer;
    values->addBoolValue(this, kTagClose, kNameClose);
    values->addBoolValue(this, kTagRecord, kNameRecord);
    values->addBoolValue(this, kTagEasyRecord, kNameEasyRecord);
    values->addBoolValue(this, kTagGotoEnd, kNameGotoEnd);
    values->addBoolValue(this, kTagRemainingTimeWarning, kNameRemainingTimeWarning);
    values->addStringValue(this, kTagRecordFolder, kNameRecordFolder);
    values->addBoolValue(this, kTagResetRecordFolder, kNameResetRecordFolder);
    // The range covers every non-negative int32, so the count of tracks is never clipped.
    values->addIntValue(0, 0x7FFFFFFF, this, kTagRecordingTracks, kNameRecordingTracks);
    values->addStringValue(this, kTagDateTime, kNameDateTime);
    values->addStringValue(this, kTagProduction, kNameProduction);
    values->addStringValue(this, kTagArtist, kNameArtist);
    values->addStringValue(this, kTagEngineer, kNameEngineer);
    values->addStringValue(this, kTagDirector, kNameDirector);
    values->addBoolValue(this, kTagProductionInFileName, kNameProductionInFileName);
    values->addBoolValue(this, kTagArtistInFileName, kNameArtistInFileName);
    values->addBoolValue(this, kTagArtistInSubFolder, kNameArtistInSubFolder);
    values->addBoolValue(this, kTagLock, kNameLock);
}

void RLRecordPanelController::follow() {
    // The pointer is kept as well as used, since the destructor needs it to tell whether the deck
    // it joined is still the current one.
    if ((deck = PluxDeck::instance())) deck->addDependent(this);
    if ((transport = TGTransport::getTransport())) transport->addDependent(this);
    if (UController* controller = UController::instance()) {
        controller->addIdleListener(this);
        listensToIdle = true;
    }
    if (nameHandler) {
        nameHandler->addDependent(this);
        followsHandler = true;
    }
}

bool RLRecordPanelController::isLocked() const {
    // The panel's own switch holds the lock state; setLocked() only passes it on to the devices.
    return values->getIntValue(kTagLock) != 0;
}

// ---- Lookups ----

UValue* RLRecordPanelController::findValue(const char8* name) {
    // The first match wins, in the order panel, deck, mixer, transport. A panel value therefore
    // hides a device value of the same name.
    if (UValue* own = values->findValue(name)) return own;
    if (PluxDeck* device = PluxDeck::instance())
        if (UValue* value = device->findValue(name)) return value;
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
        if (UValue* value = mixer->getValue(name)) return value;
    if (TransportDevice* device = TransportDevice::getInstance()) return device->findValue(name);
    return nullptr;
}

FUnknown* RLRecordPanelController::getObject(const char8* name) {
    if (!name) return nullptr;
    // The panel's own values come first here too, before the special names and the devices.
    if (UValue* own = values->findValue(name)) return own;
    // "projectTime" is an alias for the transport's "time" value; without a transport device the
    // answer is null and the search ends.
    if (std::strcmp(name, "projectTime") == 0) {
        TransportDevice* device = TransportDevice::getInstance();
        return device ? device->findValue("time") : nullptr;
    }
    // The search ends here for "marker" even when no controller can be made, so no device is asked
    // for that name.
    if (std::strcmp(name, "marker") == 0) return createSubController(name);
    if (FUnknown* object = deviceObject(PluxDeck::instance(), name)) return object;
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) {
        if (FUnknown* object = mixer->getObject(name)) return object;
        if (UValue* value = mixer->getValue(name)) return value;
    }
    if (FUnknown* object = deviceObject(TransportDevice::getInstance(), name)) return object;
    return FController::getObject(name);
}

FController* RLRecordPanelController::createSubController(const char8* name) {
    if (!name || std::strcmp(name, "marker") != 0) return nullptr;
    // Made at the first request, for the project active at that moment, and then reused. Without a
    // maker or an active project it stays null, and the next request tries again.
    if (!markerController && markerMaker) {
        MProject* manager = MProject::instance();
        if (MRoot* root = manager ? manager->getActiveProject() : nullptr)
            markerController = markerMaker(root);
    }
    // The panel keeps its reference to this controller until its destructor, so a caller must not
    // release what it gets here.
    return markerController;
}

// ---- State ----

void RLRecordPanelController::updateDeviceValues() {
    PluxDeck* device = PluxDeck::instance();
    // Without a deck the figure is the unknown one, and the warning below stays off in any case
    // because it also asks for a deck.
    const int32 minutes = device ? device->getRemainingRecordMinutes() : PluxDeck::kUnknownMinutes;
    // A stale or unknown figure (no free space read yet) never warns.
    const bool current = device && !device->hasFlag(PluxDeck::kEstimateStale);
    // The warning covers 0 up to and including kWarningMinutes, so a full disk with 0 minutes left
    // warns as well.
    values->setIntValue(kTagRemainingTimeWarning, current && minutes >= 0 && minutes <= kWarningMinutes);
    values->setIntValue(kTagRecordingTracks, device ? device->getActiveRecordings() : 0);
    FNPath* folder = device ? device->getRecordFolder() : nullptr;
    values->setStringValue(kTagRecordFolder, folder ? nativeText(*folder).text16() : u"");
}

void RLRecordPanelController::updateRecordState() {
    TGTransport* engine = TGTransport::getTransport();
    PluxDeck* device = PluxDeck::instance();
    const bool recording = engine && engine->isRecording();
    // Two conditions are kept apart: recording means that the transport records, active means that
    // the deck is also writing takes. The lock and the arm-all switch depend on the second.
    const bool active = recording && device && device->isRecordingInProgress();

    values->setIntValue(kTagRecord, recording ? 1 : 0);
    values->enableValue(kTagDateTime, !active);
    values->enableValue(kTagGotoEnd, !recording);
    values->enableValue(kTagEasyRecord, !recording);
    // The lock can be switched by hand only while the transport records; easyRecord() gets round
    // this by leaving a flag.
    values->enableValue(kTagLock, recording);

    // The notifying call is used so that the change runs through onValueEdited() into setLocked(),
    // which frees the devices as well. The lock is settled here before the arm-all switch below
    // reads it.
    if (isLocked() && !active) values->setValueNotify(kTagLock, 0);
    // Carries out the lock that easyRecord() asked for, once the transport really records. The
    // flag is cleared so that a later recording does not lock by itself.
    if (recording && (stateFlags & kLockWhenRecording)) {
        values->setValueNotify(kTagLock, 1);
        stateFlags &= ~kLockWhenRecording;
    }
    // Arm-all cannot switch the tracks off while every one records, nor anything while locked.
    if (UValue* all = allRecordEnableValue())
        all->plugSetEnabled(!isLocked() && !(active && all->getValue() == 1));
}

void RLRecordPanelController::updateDateTime() {
    // The replaceable source lets the shown time be fixed from outside.
    const std::time_t now = nowSource ? nowSource() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900, so month 0 and year 100 become 1 and
    // 2000.
    CmDate date(uint32(local.tm_mday), uint32(local.tm_mon + 1), uint32(local.tm_year + 1900));
    String text;
    date.print(text, CmDate::kShortDate);
    char clock[32];
    // Each part has two digits, so 9:05:03 in the morning is shown as "09:05:03" and the text
    // keeps its width as the clock runs.
    std::snprintf(clock, sizeof(clock), "  /  %02u:%02u:%02u", unsigned(local.tm_hour),
                  unsigned(local.tm_min), unsigned(local.tm_sec));
    text.append(String(clock));
    text.toWideString();
    values->setStringValue(kTagDateTime, text.text16());
}

void RLRecordPanelController::updateNameFields() {
    RLRecordData* data = nameHandler ? nameHandler->getData() : nullptr;
    // Without a handler or its data the fields keep what they show.
    if (!data) return;
    // Values are filled from the data, never the other way, so this may run after any change of
    // the handler.
    values->setStringValue(kTagProduction, data->getProduction().text16());
    values->setStringValue(kTagArtist, data->getArtist().text16());
    values->setStringValue(kTagEngineer, data->getEngineer().text16());
    values->setStringValue(kTagDirector, data->getDirector().text16());
    values->setIntValue(kTagProductionInFileName, data->hasFlag(RLRecordData::kProductionForFile));
    values->setIntValue(kTagArtistInFileName, data->hasFlag(RLRecordData::kArtistForFile));
    values->setIntValue(kTagArtistInSubFolder, data->hasFlag(RLRecordData::kArtistForFolder));
}

// ---- Actions ----

int32 RLRecordPanelController::locateEnd() {
    GCommandManager* manager = GCommandManager::instance();
    // The registered command is preferred. Only when none is found does a temporary one with the
    // same category and name do the job.
    if (GCommand* command =
            manager->findCommand(TransportDevice::kCommandCategory, PLiveCommandTable::kLocateEnd))
        return command->perform(0);
    GCommand command(TransportDevice::kCommandCategory, PLiveCommandTable::kLocateEnd);
    return command.perform(0);
}

void RLRecordPanelController::easyRecord() {
    // The order matters: the tracks are armed and the position moved to the end before recording
    // starts, so that the take includes all tracks and begins behind the existing material.
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->setAllRecordEnable(true);
    locateEnd();
    // A toggle starts the recording only from the off state, which is why both callers test
    // kTagRecord for 0 first.
    values->toggleValue(kTagRecord);
    // The lock cannot be set yet, as recording may not have begun; updateRecordState() sets it
    // when it sees the transport recording.
    stateFlags |= kLockWhenRecording;
}

// The same state goes to the deck, the mixer, the transport device and the transport engine, each
// skipped when it does not exist. A new place that must obey the lock belongs here, as both
// locking and unlocking pass through.
void RLRecordPanelController::setLocked(bool locked) {
    if (PluxDeck* device = PluxDeck::instance())
        if (UValue* value = device->findValue(PluxDeck::kRecordLockedName)) value->setValue(locked ? 1 : 0);
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->setRecordLock(locked);
    // The transport's record lock: its stop and punch-out are refused and its record controls
    // are disabled while it is on.
    if (TransportDevice* device = TransportDevice::getInstance())
        if (UValue* value = device->getParameterValue(TransportDevice::kTagRecordLock))
            value->setValue(locked ? 1 : 0);
    if (TGTransport* engine = TGTransport::getTransport()) engine->lockControls(locked);
}

void RLRecordPanelController::onRecordEdited(bool on) {
    // Only switching off is refused; switching on passes even while locked.
    if (!on && isLocked()) {
        // A locked recording goes on: the switch shows it again.
        updateRecordState();
        return;
    }
    TransportDevice* device = TransportDevice::getInstance();
    if (!device) return;
    device->setRecord(on);
    if (on) return;
    // Ends the recording when the device's switch did not (it records from the left locator).
    TGTransport* engine = TGTransport::getTransport();
    // Asked only when the transport still records and the device's switch is still on after
    // setRecord(false); otherwise the recording has ended already.
    if (engine && engine->isRecording() && device->isRecord()) engine->requestRecordOff();
}

void RLRecordPanelController::chooseRecordFolder() {
    PluxDeck* device = PluxDeck::instance();
    FNPath* current = device ? device->getRecordFolder() : nullptr;
    if (!current || !nameHandler) return;
    // A copy is made because goToParent() changes the path it is called on, and current belongs to
    // the deck.
    FNPath start(*current);
    start.setKind(FPath::kFolder);
    // The dialog opens one level up because "Audio" is appended to the choice below. From
    // "/Song/Audio" it starts at "/Song", and confirming that leads back to "/Song/Audio" and not
    // to an "Audio" inside "Audio".
    start.goToParent();
    FNPath* chosen = FShellActions::selectFolder(kSelectFolderTitle, &start);
    // No path means that no folder was chosen, and the record folder stays as it is.
    if (!chosen) return;
    chosen->setKind(FPath::kFolder);

    // The user picked this folder, which is the confirmation a folder outside the project
    // needs: it is checked against itself, so only resolving it (links, "." and "..") remains.
    FNPath resolved(FPath::kFolder);
    const ProjectRecordFolder check = checkProjectRecordFolder(*chosen, *chosen, &resolved);
    // Released right after its last use, so that the early returns below have nothing to give
    // back.
    chosen->release();
    if (check != ProjectRecordFolder::kUse) return;

    // Takes go into an "Audio" folder inside the choice: picking "/Takes" records into
    // "/Takes/Audio".
    FNPath audio(PPool::kAudioFolderName, resolved, FPath::kFolder);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->folderExists(&audio) && !files->createFolder(&audio)) return;
    // An "Audio" that is a link out of the chosen folder is not the folder the user allowed.
    if (!isFolderInside(audio, resolved)) return;
    nameHandler->addRecordFolder(audio);
    // Adding the folder only changes the data; this call passes it to the pool and the deck.
    nameHandler->applyRecordFolder();
}

// ---- Messages ----

int32 RLRecordPanelController::interpret(FMessage* message) {
    // Returns 1 when the command was dealt with here and 0 to let others have it. Messages without
    // an action object are left to others.
    CmObject* object = message->getObject(GAction::kActionAttribute);
    if (!object || !object->isTypeOf("GAction")) return 0;
    auto* action = static_cast<GAction*>(object);
    const ConstString category = action->getCategory();
    const ConstString name = action->getName();
    if (is(category, TransportDevice::kCommandCategory)) {
        // With its panel closed the user sees none of what these commands do here: they go on
        // to the others (the application opens the panel for "Lock Record"). A locked recording
        // keeps its panel open, and its commands stay here all the same.
        if (!(stateFlags & kPanelOpen) && !isLocked()) return 0;
        if (is(name, TransportDevice::kCommandRecord)) {
            // A locked recording swallows the command: nothing is toggled, yet 1 is returned so
            // that no one else acts on it.
            if (!isLocked()) values->toggleValue(kTagRecord);
            return 1;
        }
        if (is(name, TransportDevice::kCommandInsertMarker)) {
            // The marker controller handles the marker when there is one, and its result is passed
            // on; otherwise the transport device gets the same message.
            if (FController* marker = createSubController("marker")) return marker->handleMessage(message);
            TransportDevice* device = TransportDevice::getInstance();
            return device ? device->handleMessage(message) : 0;
        }
        if (is(name, PLiveCommandTable::kLockRecord)) {
            // One command has two meanings: with recording off it starts an easy record that locks
            // itself, with recording on it switches the lock, provided the lock can be used at
            // that moment.
            if (values->getIntValue(kTagRecord) == 0)
                easyRecord();
            else if (values->isValueEnabled(kTagLock))
                values->toggleValue(kTagLock);
            return 1;
        }
        return 0;
    }
    if (is(category, GCommand::kEditCategory) && is(name, PLiveCommandTable::kRecordEnableAllTracks)) {
        UValue* all = allRecordEnableValue();
        // A disabled arm-all switch is respected, but the command still counts as handled. This
        // branch does not ask whether the panel is open.
        if (all && all->plugIsEnabled())
            if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->toggleAllRecordEnable();
        return 1;
    }
    return 0;
}

int32 RLRecordPanelController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UController::kIdleMessage)) {
        TGTransport* engine = TGTransport::getTransport();
        PluxDeck* device = PluxDeck::instance();
        const bool active = engine && engine->isRecording() && device && device->isRecordingInProgress();
        // A lock outlives no recording: when every channel stopped (a full disk, a lost device)
        // without a record-state notice, the next idle step still releases it.
        if ((stateFlags & kRefreshRecordState) || (isLocked() && !active)) {
            // The flag is cleared before the refresh, so a notice arriving during it is kept for
            // the next idle step.
            stateFlags &= ~kRefreshRecordState;
            updateRecordState();
        }
        // The count of recording tracks follows the channels as they start and stop writing,
        // which the device reports with no message of its own.
        values->setIntValue(kTagRecordingTracks, device ? device->getActiveRecordings() : 0);
        // The shown time stands still while a recording runs.
        if (!active) updateDateTime();
        return 1;
    }
    if (message->isMessage(GAction::kInterpretMessage)) return interpret(message);
    // While locked, -1 refuses the close; 0 raises no objection.
    if (message->isMessage(WindowMessage::kCloseRequest)) return isLocked() ? -1 : 0;
    if (message->isMessage(WindowMessage::kBeforeOpen)) {
        // interpret() reads this flag to decide whether transport commands are taken here. The 0
        // returned leaves the message open to others.
        stateFlags |= kPanelOpen;
        return 0;
    }
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        stateFlags &= ~kPanelOpen;
        return 0;
    }
    return 0;
}

void RLRecordPanelController::update(FUnknown* changed, int32 message) {
    // The handler has several bases, so the cast picks one of them to compare addresses with. Any
    // message from it refills the name fields.
    if (nameHandler && changed == static_cast<IDependent*>(nameHandler)) {
        updateNameFields();
        return;
    }
    FController::update(changed, message);
}

void RLRecordPanelController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (sender == static_cast<CmObject*>(PluxDeck::instance())) {
        switch (message) {
        case PluxDeck::kChangedRemainingTime:
        case PluxDeck::kChangedRecordFolder:
        case PluxDeck::kChangedSampleRate:
            updateDeviceValues();
            break;
        case PluxDeck::kChangedRecordEnable:
            // Only a flag is set, so several notices between two idle steps cost one refresh, and
            // the refresh does not run inside the sender's notice.
            stateFlags |= kRefreshRecordState;
            break;
        default:
            break;
        }
        return;
    }
    if (sender == static_cast<CmObject*>(TGTransport::getTransport())) {
        // The transport's other messages are dropped, since the panel shows nothing that depends
        // on them.
        if (message == 1) stateFlags |= kRefreshRecordState;
        return;
    }
    if (message != UValue::kChanged || !sender->isTypeOf("UValue")) {
        FController::notify(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    // Besides having this panel as controller, the value must be in the panel's container, so a
    // tag from elsewhere cannot set off an action.
    if (value->getController() == this && values->indexOfValue(value) >= 0) onValueEdited(value);
}

// The first switch handles actions and returns from each; what is left are the name fields, which
// need the handler and are sorted by the second switch.
void RLRecordPanelController::onValueEdited(UValue* value) {
    const bool on = value->getValue() != 0;
    switch (value->getTag()) {
    case kTagClose:
        if (on) {
            UDesktop* desktop = UDesktop::instance();
            UWindow* window = desktop ? desktop->findWindowByController(getController()) : nullptr;
            // The window may have been opened with either pointer as its controller, so the object
            // base is tried when the first search finds nothing.
            if (!window && desktop) window = desktop->findWindowByController(static_cast<FObject*>(this));
            if (window) UWindow::postClose(window);
        }
        return;
    case kTagRecord:
        onRecordEdited(on);
        return;
    case kTagRecordFolder:
        chooseRecordFolder();
        // The field shows the folder in force, whatever was typed.
        updateDeviceValues();
        return;
    case kTagResetRecordFolder:
        // Any edit of this value sets off the reset, whichever state it ends in.
        if (nameHandler) nameHandler->resetRecordFolderToProject();
        return;
    case kTagGotoEnd:
        if (on) locateEnd();
        // The switch works as a push button: it goes back to 0 so that the next press is again a
        // change to on.
        values->setIntValue(kTagGotoEnd, 0);
        return;
    case kTagEasyRecord:
        // During a recording the press does nothing, since the toggle in easyRecord() would stop
        // it.
        if (values->getIntValue(kTagRecord) == 0) easyRecord();
        values->setIntValue(kTagEasyRecord, 0);
        return;
    case kTagLock:
        setLocked(on);
        return;
    default:
        break;
    }
    if (!nameHandler || !nameHandler->getData()) return;
    String text;
    // The text is read by tag for all remaining fields, though only the four text fields use it;
    // the switches use on.
    values->getValueText(value->getTag(), text);
    text.toWideString();
    RLRecordData* data = nameHandler->getData();
    switch (value->getTag()) {
    case kTagProduction:
        // The text is compared first because the handler's own notices refill these fields, and an
        // unchanged text must not start another round.
        if (!sameText(text, data->getProduction())) nameHandler->setProduction(text);
        break;
    case kTagArtist:
        if (!sameText(text, data->getArtist())) nameHandler->setArtist(text);
        break;
    case kTagEngineer:
        nameHandler->setEngineer(text);
        break;
    case kTagDirector:
        nameHandler->setDirector(text);
        break;
    case kTagProductionInFileName:
        nameHandler->setProductionInFileName(on);
        break;
    case kTagArtistInFileName:
        nameHandler->setArtistInFileName(on);
        break;
    case kTagArtistInSubFolder:
        nameHandler->setArtistInSubFolder(on);
        break;
    default:
        break;
    }
}
