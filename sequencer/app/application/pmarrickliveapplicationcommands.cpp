// The live application's command handling: the commands of the live table that the application
// itself carries out, the Language and about items of its menus and the posted "OnDropIn".
// Commands it does not handle go to the family's handling (and from there to the next command
// target).

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/app/mixdown/pmixdownexport.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackeventpreferences.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <vector>

namespace {

// Some of these texts serve twice: the "Add Audio Tracks" title names both the number dialog and
// the undo step, and the show and hide marker titles are both menu item titles and step names.
// Changing one changes both places.
TRANSLATED(kAddTracksTitle, "Add Audio Tracks");
TRANSLATED(kAddTracksLabel, "Number of Audio Tracks");
TRANSLATED(kShowMarkerTitle, "Show Marker Track");
TRANSLATED(kHideMarkerTitle, "Hide Marker Track");
TRANSLATED(kGlobalOnText, "Global Editing Enabled");
TRANSLATED(kGlobalOffText, "Global Editing Disabled");
TRANSLATED(kFilesTrashedText, "%d files trashed");
TRANSLATED(kAllFilesUsedText, "All audio files are used");
TRANSLATED(kNotTrashedText, "These files could not be moved to the trash and stay in the project folder:");

// Null covers both a missing project manager and a manager without an active project, so callers
// test one pointer. They never release the result.
MRoot* activeProject() {
    MProject* manager = MProject::instance();
    return manager ? manager->getActiveProject() : nullptr;
}

// The menu item an "Interpret" / "CanInterpret" came from, or null.
UMenuItem* menuItemOf(const GAction& action) {
    // The attribute holds a general object, so its type name is checked before the cast. An action
    // that carries no menu item gives null, which setChecked accepts.
    CmObject* object = action.getObject(GAction::kMenuItemAttribute);
    return object && object->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(object) : nullptr;
}

// Takes null so that the result of menuItemOf can be passed on without a test.
void setChecked(UMenuItem* item, bool on) {
    if (item) item->setChecked(on);
}

// The first view of the tree (the view itself first, then its subviews, depth first) whose
// handler answers 1 to the message.
bool sendDepthFirst(UView* view, FMessage& message) {
    // The null test also ends the search when there is no main window, because
    // sendToMainWindowViews passes the result of findMainWindow straight in.
    if (!view) return false;
    // Only an answer of exactly 1 stops the search. A view that answers 0 or -1 counts as not
    // having taken the message, and its subviews are asked next.
    if (view->handleMessage(&message) == 1) return true;
    for (int32 i = 0; i < view->countSubViews(); ++i)
        if (sendDepthFirst(view->getSubViewAt(i), message)) return true;
    return false;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Messages

int32 PMarrickLiveApplication::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Asking and carrying out share one path, and this flag becomes the execute argument. The menu
    // state and the command's behaviour therefore come from the same tests.
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        // Any answer but 0 is final. A -1 also returns here, so the base is not asked about a
        // command that is known but unavailable, such as Undo during a recording; a 0 goes on to
        // the base.
        if (auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute)))
            if (int32 answer = interpretLiveCommand(*action, *message, interpret)) return answer;
        return PSequencerApplication::handleMessage(message);
    }
    const bool select = message->isMessage(UMenuItem::kSelectMessage);
    if ((select || message->isMessage(UMenuItem::kCanSelectMessage)) &&
        message->hasAttribute(UMenuItem::kTagAttribute)) {
        const int64 tag = message->getInt(UMenuItem::kTagAttribute);
        // The position within the tag range is the language's index: tag 2470 gives 2470 - 2468 =
        // 2. An index beyond the language table changes nothing when selected, but the message
        // still counts as handled.
        if (tag >= kLanguageFirstTag && tag <= kLanguageLastTag) {
            const int32 index = static_cast<int32>(tag - kLanguageFirstTag);
            FLocale* locale = FLocale::instance();
            if (select) {
                // Only the languages of the table can be chosen.
                if (index < FLocale::kLanguageCount) locale->setLanguageIndex(index);
            } else {
                // The availability question is also the moment to refresh the menu: the item whose
                // index is the current language gets the check mark, and the others lose theirs.
                CmObject* item = message->getObject(UMenuItem::kItemAttribute);
                if (item && item->isTypeOf("UMenuItem"))
                    setChecked(static_cast<UMenuItem*>(item), locale->getLanguageIndex() == index);
            }
            return 1;
        }
        // Tested for both messages, so the about item is available at all times, while only a
        // selection opens the box.
        if (tag == kAboutTag) {
            if (select) openAboutBox();
            return 1;
        }
    }
    if (message->isMessage(kDropInMessage)) {
        handleDropIn();
        return 1;
    }
    return PSequencerApplication::handleMessage(message);
}

// Commands are matched by category first and then by name. A name that a category's branch does
// not know gives 0, which lets the base try it. Where a command can be unavailable, that is tested
// before execute is looked at, so a question never changes the project and the actions need not
// repeat the test.
int32 PMarrickLiveApplication::interpretLiveCommand(GAction& action, FMessage& message, bool execute) {
    // Named locals keep the strings alive, since category and name point at text obtained from
    // them and are compared until the end of the method.
    const String categoryText(action.getCategory());
    const String nameText(action.getName());
    const char8* category = categoryText.text8();
    const char8* name = nameText.text8();
    MRoot* project = activeProject();
    // Read once, so that all tests within one call agree even if a recording starts or stops
    // meanwhile.
    const bool recording = RLAudioPortHandler::isRecording();

    // The main controller's commands: skipped without one, available either way.
    auto withMain = [execute, this](void (*act)(RLMainController&)) {
        if (!execute) return 1;
        // getMainController hands over a reference. It is given back only after the action, so the
        // controller cannot go away while the action runs.
        if (RLMainController* main = getMainController()) {
            act(*main);
            main->release();
        }
        return 1;
    };

    if (isSameText(category, GCommand::kFileCategory)) {
        if (isSameText(name, kCommandExportAudioMixdown)) {
            // The export renders offline, which would stop a running take.
            if (!project || recording) return -1;
            if (execute) runMixdownExport();
            return 1;
        }
        return 0;
    }
    if (isSameText(category, GCommand::kEditCategory)) {
        const bool undo = isSameText(name, GCommand::kUndoName);
        if (undo || isSameText(name, GCommand::kRedoName)) {
            // A project's edits are kept in its own history (MCommand::chooseProcessor); without
            // a project the application's history answers. A take in progress is never edited
            // back: undoing added tracks would take recording tracks away.
            GActionProcessorBase* history = project && project->getActionProcessor()
                                                ? project->getActionProcessor()
                                                : getActionProcessor();
            // The two refusals differ: without a history, or with a busy one, the 0 passes the
            // command on to the base, while a recording answers -1 and ends it here.
            if (!history || history->isBusy()) return 0;
            if (recording) return -1;
            // The question is answered by whether there is a step to take back or repeat; an empty
            // history gives 0 and so reaches the base. Carrying out does not look for a step
            // first.
            if (!execute) return (undo ? history->getUndoAction() : history->getRedoAction()) ? 1 : 0;
            if (undo)
                history->undo();
            else
                history->redo();
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kRecordEnableAllTracks)) {
            if (execute) toggleAllRecordEnable();
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kGlobalEditing)) {
            // The question also updates the item's check mark. Carrying out leaves the mark alone,
            // so it follows at the next question.
            if (execute)
                toggleGlobalEditing();
            else
                setChecked(menuItemOf(action), getGlobalEditMode());
            return 1;
        }
        return 0;
    }
    if (isSameText(category, TransportDevice::kCommandCategory)) {
        if (isSameText(name, PLiveCommandTable::kLocateEnd)) {
            // locateToEnd makes its own tests and does nothing without a project or transport or
            // during a recording. Its result is dropped, so the command counts as handled either
            // way.
            if (execute) locateToEnd();
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kLockRecord)) {
            if (!project) return -1;
            // A question must stop here, because the steps below open a window.
            if (!execute) return 1;
            // The panel opens (an open one stays open), then its controller takes the command.
            // The panel controller is the toggler's: a window's controller is the controller's
            // interface part, which is no CmObject.
            if (RLMainController* main = getMainController()) {
                // toggleRecordPanel would close a panel that is already open, so it is called only
                // when no open window is found. The toggler is read again afterwards, because the
                // first read may have given null.
                RLRecordPanelToggler* toggler = main->getRecordPanelToggler();
                if (!toggler || !toggler->getWindow() || !toggler->getWindow()->isWindowOpen())
                    main->toggleRecordPanel();
                toggler = main->getRecordPanelToggler();
                // The panel gets the very message that arrived here, with its action still
                // attached. Its answer is not used, so the command counts as handled even when no
                // panel came up.
                if (RLRecordPanelController* panel = toggler ? toggler->getPanel() : nullptr)
                    panel->handleMessage(&message);
                main->release();
            }
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kUseMtc)) {
            if (!execute) return 1;
            // Flips the enable value: any non-zero value becomes 0, and 0 becomes 1. Without the
            // controller or the value nothing happens, and the command still counts as handled.
            if (RLMtcController* mtc = getMtcController())
                if (UValue* enable = mtc->getValues()->findValueByTag(RLMtcController::kEnableTag))
                    enable->setValueWith(enable->getValue() ? 0 : 1, true);
            return 1;
        }
        return 0;
    }
    if (isSameText(category, GCommand::kProjectCategory)) {
        if (isSameText(name, PLiveCommandTable::kSettings)) {
            // The views receive the original message. Whether one of them took it is not passed
            // on.
            if (execute) sendToMainWindowViews(message);
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kRecordPanel)) {
            if (!project) return -1;
            // Without a record name handler the panel is not toggled, though the command still
            // answers 1. withMain tests execute again, which is already true here.
            if (execute && getRecordNameHandler())
                withMain([](RLMainController& main) { main.toggleRecordPanel(); });
            return 1;
        }
        // The commands passed to withMain from here to the meter bridge need no project and stay
        // available during a recording.
        if (isSameText(name, PLiveCommandTable::kSelectRecordFolder))
            return withMain([](RLMainController& main) { main.recordPanelAction(); });
        if (isSameText(name, PLiveCommandTable::kToggleTrackMeterView))
            return withMain([](RLMainController& main) { main.switchTrackMeterView(); });
        if (isSameText(name, PLiveCommandTable::kShowNextPage))
            return withMain([](RLMainController& main) { main.cycleMeterPage(); });
        if (isSameText(name, PLiveCommandTable::kResetMeters))
            return withMain([](RLMainController& main) { main.meterViewAction(); });
        if (isSameText(name, PLiveCommandTable::kShowHideMeterBridge))
            return withMain([](RLMainController& main) { main.toggleMeterBridge(); });
        if (isSameText(name, PLiveCommandTable::kDeleteUnusedAudioFiles)) {
            if (!project || !project->getPool() || recording) return -1;
            if (execute) deleteUnusedAudioFiles();
            return 1;
        }
        if (isSameText(name, kCommandAddAudioTracks)) {
            if (!project || recording) return -1;
            if (execute) addAudioTracksToProject();
            return 1;
        }
        if (isSameText(name, PLiveCommandTable::kShowMarkerTrack)) {
            // The item's title follows the marker track, also without a project.
            if (!execute)
                if (UMenuItem* item = menuItemOf(action))
                    item->setTitle(String(FTranslatedString::get(
                        isMarkerTrackShown(project) ? kHideMarkerTitle : kShowMarkerTitle)));
            if (!project) return -1;
            if (execute) toggleMarkerTrack();
            return 1;
        }
        if (isSameText(name, kCommandRestoreDefaultSetup)) {
            if (!project || recording) return -1;
            if (execute) RLAudioPortHandler::instance(true)->adjustTrackCount(project);
            return 1;
        }
        return 0;
    }
    return 0;
}

//------------------------------------------------------------------------------------------------
// The commands' actions

int32 PMarrickLiveApplication::addAudioTracksToProject() {
    MRoot* project = activeProject();
    if (!project) return 0;
    // The seam answers 0 for a cancelled dialog, so nothing is built and no undo step appears.
    const int32 count = askAudioTrackCount();
    if (count <= 0) return 0;
    auto* macro = new MMacroCommand;
    // The port handler collects the insertions in the macro. The last argument is true only from
    // two tracks on: a count of 1 gives false, a count of 2 gives true.
    const int32 added =
        RLAudioPortHandler::instance(true)->addAudioTracks(project, count, -1, macro, count > 1);
    // The new tracks wait for their automatic colours, which they take as they join the project.
    MTrackEventColorController::applyAutoColorToInsertedTracks(macro);
    // The test keeps an empty step out of the history when no track could be added. The number
    // returned is the port handler's, whatever perform answers.
    if (!macro->isEmpty()) MCommand::perform(macro, FTranslatedString::get(kAddTracksTitle), project);
    macro->release();
    return added;
}

// Sorts the unused media into two lists, one whose files go to the trash and one that only leaves
// the pool, and deletes each in its own call. Both lists are complete before the first deletion,
// so they rest on the same state of the pool.
int32 PMarrickLiveApplication::deleteUnusedAudioFiles() {
    MRoot* project = activeProject();
    PPool* pool = project ? project->getPool() : nullptr;
    if (!pool) return 0;
    std::vector<PPool::MediaUse> uses;
    pool->collectMediaUse(uses);
    // Only files inside the project folder are erased; a medium elsewhere only leaves the pool,
    // whatever its flags say, so no file outside the project is ever thrown away.
    std::vector<PMediaDescriptor*> erase;
    std::vector<PMediaDescriptor*> remove;
    for (const PPool::MediaUse& use : uses) {
        // A medium is unused when no event refers to it; entries without a medium are skipped.
        if (!use.medium || use.eventCount != 0) continue;
        (pool->isInsidePoolFolder(*use.medium) ? erase : remove).push_back(use.medium);
    }
    if (erase.empty() && remove.empty()) {
        showCommandNotification(String(FTranslatedString::get(kAllFilesUsedText)), kNotificationMs);
        return 0;
    }
    // Only the first deletion fills the report. Two files trashed plus three outside media removed
    // therefore return 2, and outside media alone leave without any notification.
    PPool::RemoveReport report;
    if (!erase.empty()) {
        // Media whose files could not be moved stay in the pool, so the count shows whether
        // anything really left. With 5 media and two failed files it is still 5, and no save is
        // requested.
        const int32 mediaBefore = pool->countMedia();
        pool->deleteMedia(project, erase, PPool::kDeleteFiles, &report);
        // The count is of the files that are in the trash now, not of the media.
        if (report.filesTrashed > 0) {
            String text;
            text.printf(FTranslatedString::get(kFilesTrashedText), report.filesTrashed);
            showCommandNotification(text, kNotificationMs);
        }
        if (!report.failedNames.empty()) reportUntrashedFiles(report.failedNames);
        // This is the flag a finished recording sets. Raising it here lets the housekeeping timer
        // save the changed pool at a later tick, once nothing is busy.
        if (pool->countMedia() != mediaBefore) setSaveAfterRecording(true);
    }
    // No report is passed because this call moves no files, and a save is requested only when the
    // pool says it removed something.
    if (!remove.empty() && pool->deleteMedia(project, remove, PPool::kKeepFiles)) setSaveAfterRecording(true);
    return report.filesTrashed;
}

bool PMarrickLiveApplication::isMarkerTrackShown(MRoot* root) {
    MTrackEvent* marker = root ? root->getMarkerTrack() : nullptr;
    // The marker track object can exist without being in the track list. Having a parent node is
    // what counts as shown, and toggleMarkerTrack decides by the same test.
    return marker && marker->getParentNode();
}

bool PMarrickLiveApplication::toggleMarkerTrack() {
    MRoot* project = activeProject();
    MTrackEvent* marker = project ? project->getMarkerTrack() : nullptr;
    if (!marker) return false;
    // The parent node answers two questions at once: that the track is shown, and from which list
    // it must be removed.
    if (MDataNode* list = marker->getParentNode()) {
        auto* command = new MRemoveTrackCommand(marker, list);
        const bool done = MCommand::perform(command, FTranslatedString::get(kHideMarkerTitle), project);
        // Gives back only the reference from new. The same pattern follows for the insertion
        // below.
        command->release();
        return done;
    }
    MDataNode* tracks = project->getDataNode();
    // Checked before an insertion is built, so a project whose data node is some other type is
    // left unchanged.
    if (!tracks || !tracks->isTypeOf("MTrackList")) return false;
    // The command holds the track while it is out of the list.
    marker->addRef();
    auto* command = new MInsertTrackCommand(marker, tracks, 0);
    const bool done = MCommand::perform(command, FTranslatedString::get(kShowMarkerTitle), project);
    command->release();
    return done;
}

bool PMarrickLiveApplication::locateToEnd() {
    MRoot* project = activeProject();
    TransportDevice* transport = TransportDevice::getInstance();
    if (!project || !transport || RLAudioPortHandler::isRecording()) return false;
    // Both start at zero, so if the search finds nothing and leaves them alone, the transport goes
    // to the start of the project. Only the end is used; the start is there because the call needs
    // it.
    double start = 0.0;
    double end = 0.0;
    PMixdownExport::findAudioExtent(*project, start, end);
    transport->locate(TTime(gSecondsDomain, end), 0);
    return true;
}

void PMarrickLiveApplication::toggleGlobalEditing() {
    // Decided once and used for all three steps, so the mode, the stored setting and the text
    // shown cannot disagree.
    const bool on = !getGlobalEditMode();
    setGlobalEditMode(on);
    // Without a settings pool the mode still changes, but only for this run, as the start reads it
    // back from the stored value.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setInt(TrackEventPreferences::kEditSection, kGlobalEditModeKey, on ? 1 : 0);
    showCommandNotification(String(FTranslatedString::get(on ? kGlobalOnText : kGlobalOffText)),
                            kNotificationMs);
}

void PMarrickLiveApplication::toggleAllRecordEnable() {
    // Without a mixer device nothing happens, and the command still answers 1.
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->toggleAllRecordEnable();
}

UWindow* PMarrickLiveApplication::findMainWindow() const {
    UDesktop* desktop = UDesktop::instance();
    RLMainController* main = getMainController();
    // The desktop can be missing while a controller was obtained, so its reference has to be given
    // back on this path too.
    if (!desktop || !main) {
        if (main) main->release();
        return nullptr;
    }
    // The window may be known by the controller's object part or by its interface part, so both
    // are tried. The object part comes first, and the second search runs only when the first finds
    // nothing.
    UWindow* window = desktop->findWindowByController(static_cast<FObject*>(main));
    if (!window) window = desktop->findWindowByController(main->getController());
    // The window is not tied to this reference, which is given back before returning. Callers get
    // a borrowed pointer and must not release it.
    main->release();
    return window;
}

bool PMarrickLiveApplication::sendToMainWindowViews(FMessage& message) {
    return sendDepthFirst(findMainWindow(), message);
}

//------------------------------------------------------------------------------------------------
// Windows of the commands

void PMarrickLiveApplication::reportUntrashedFiles(const std::vector<String>& names) {
    // The names, one a line; a long list ends after kMaxNamedFiles with "...".
    constexpr size_t kMaxNamedFiles = 10;
    String text(FTranslatedString::get(kNotTrashedText));
    // With 12 names, ten quoted lines are followed by the dots; with exactly ten there are no
    // dots.
    for (size_t index = 0; index < names.size() && index < kMaxNamedFiles; ++index) {
        text.append(u"\n\"");
        text.append(names[index]);
        text.append(u"\"");
    }
    if (names.size() > kMaxNamedFiles) text.append(u"\n...");
    // There is a single button, so the answer holds no choice and is ignored.
    askProjectQuestion(text, UAlertController::kWarning, u"OK");
}

void PMarrickLiveApplication::showCommandNotification(const String& text, int32 durationMs) {
    UPopupWindow::showNotification(text.text16(), durationMs);
}

int32 PMarrickLiveApplication::askAudioTrackCount() {
    // An override must answer 0 or less for a cancelled dialog, because the caller adds tracks for
    // any positive number.
    return askInt(FTranslatedString::get(kAddTracksTitle), FTranslatedString::get(kAddTracksLabel), 1, 1,
                  kMaxAddedTracks);
}

void PMarrickLiveApplication::runMixdownExport() {
    // The exporter finds the active project itself. That there is one, and that no take is
    // running, was tested by interpretLiveCommand before this call.
    PMixdownExport exporter;
    exporter.exportActiveProject();
}

void PMarrickLiveApplication::openAboutBox() {
    // False asks for the modal about box instead of the splash window.
    showAbout(false);
}
