// The track operations of the live product's default set-up: one mono audio track per mono input
// bus, made for a new project, added on request, and restored as one undoable step; and the track
// class "audio" they make tracks through.
#include "sequencer/app/live/rlaudioporthandler.h"

#include "sequencer/app/live/rlaudioporthandlerscopes.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/controller/ucontroller.h"

namespace {

// The message and button texts are narrow literals, while alert and perform are given text16(), so
// the string is widened here once.
String wideTrackText(const char8* text) {
    String result(text);
    result.toWideString();
    return result;
}

// The count is the one argument for the format, so a text handed in must hold a single integer
// placeholder.
void notifyCount(const char8* format, int32 count) {
    String text;
    text.printf(format, count);
    RLAudioPortHandler::getUI().showNotification(text, RLAudioPortHandler::kCountNotificationMs);
}

// The track list a track sits in, or null.
MDataNode* trackListOf(MAudioTrackEvent* track) {
    // A parent of another type than MTrackList gives null too. adjustTrackCount then queues no
    // removal for that track.
    MDataNode* parent = track ? track->getParentNode() : nullptr;
    return parent && parent->isTypeOf("MTrackList") ? parent : nullptr;
}

// A track without a data node counts as empty. The answer decides whether adjustTrackCount must
// ask the user before tracks go.
bool holdsEvents(MAudioTrackEvent* track) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    return node && node->getEventCount() > 0;
}

// A new audio track of the project on the multitrack device's audio channels.
FUnknown* createAudioTrack(FObject* target, FComponentDescription*) {
    // The target arrives as a plain FObject; this type test is what makes the static_cast to MRoot
    // below valid.
    if (!target || !target->isTypeOf("MRoot")) return nullptr;
    MAudioTrackEvent* track =
        MAudioTrackEvent::create(static_cast<MRoot*>(target),
                                 PDeviceConnection(PluxDeck::kDeviceName, PluxDeck::kAudioChannel), u"Audio");
    return track ? static_cast<FObject*>(track) : nullptr;
}

// The root's track-list notifications are off for a scope and come back as they were.
class TrackListQuiet {
public:
    // The former state is read before updates are switched off, so scopes can nest: an inner one
    // reads false and puts false back, and the outer one restores true.
    explicit TrackListQuiet(MRoot& root) : root(root), wasEnabled(root.areUpdatesEnabled()) {
        root.setUpdatesEnabled(false);
    }
    ~TrackListQuiet() { root.setUpdatesEnabled(wasEnabled); }
    // A copy would restore the state a second time, at the end of its own life.
    TrackListQuiet(const TrackListQuiet&) = delete;
    TrackListQuiet& operator=(const TrackListQuiet&) = delete;

private:
    MRoot& root;
    const bool wasEnabled;
};

// The UI controller's idle step is held for a scope.
class IdleHold {
public:
    IdleHold() : controller(UController::instance()) {
        // The answer of suspendIdle is kept as the former state and handed back at the end, so a
        // hold already in force outlasts this scope. Without a UI controller both ends do nothing.
        if (controller) wasSuspended = controller->suspendIdle(true);
    }
    ~IdleHold() {
        if (controller) controller->suspendIdle(wasSuspended);
    }
    IdleHold(const IdleHold&) = delete;
    IdleHold& operator=(const IdleHold&) = delete;

private:
    UController* controller;
    bool wasSuspended = false;
};

bool registerTrackClasses() {
    RLAudioPortHandler::registerAudioTrackClass();
    return true;
}
const OneTimeProcedure trackClassProcedure(true, &registerTrackClasses, "RLTrackClasses", 50);

} // namespace

bool RLAudioPortHandler::registerAudioTrackClass() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    // A class that is already registered is kept and counts as success, so the call can be
    // repeated.
    if (registry.findComponent(kTrackClassCategory, String(kAudioTrackClass))) return true;
    return registry.registerCompiledIn(kTrackClassCategory, kAudioTrackClass, 0x7FFFFFFF, &createAudioTrack);
}

// The vector holds bare pointers without references, in the order in which the collector delivers
// the tracks; adjustTrackCount relies on that order when it takes surplus tracks from the end. A
// null project gives an empty vector.
std::vector<MAudioTrackEvent*> RLAudioPortHandler::collectAudioTracks(MRoot* project) {
    std::vector<MAudioTrackEvent*> tracks;
    MDataNode* node = project ? project->getDataNode() : nullptr;
    if (!node) return tracks;
    CmArray found(0, 64);
    // The array only borrows the tracks: as an owner it would let go of them when it ends with
    // this function.
    found.ownership = CmContainer::kNotOwning;
    MTrackCollector collector(found, 0, nullptr);
    collectTracks(collector, node);
    for (int32 i = 0; i < found.count(); ++i) {
        CmObject* entry = found.at(i);
        if (entry && entry->isTypeOf("MAudioTrackEvent"))
            tracks.push_back(static_cast<MAudioTrackEvent*>(entry));
    }
    return tracks;
}

// Asks the sources in turn and takes the first positive width: the connected channel's input bus,
// the requested channels, the stored speaker arrangement, then 2. A track from addAudioTracks that
// has no channel and no requested count yet still gives 1, through its stored mono arrangement. 0
// means there is no audio track at all.
int32 RLAudioPortHandler::channelCountOf(MAudioTrackEvent* track) {
    MAudioTrack* audio = track ? track->getAudioTrack() : nullptr;
    if (!audio) return 0;
    PDeviceNode* connected = audio->getConnectedObject();
    if (connected && connected->isTypeOf("PLUXChannel")) {
        PLUXBusValue* input = static_cast<PLUXChannel*>(connected)->getInputBusValue();
        if (const int32 width = input ? input->getChannelWidth() : 0; width > 0) return width;
    }
    if (audio->getRequestedChannels() > 0) return audio->getRequestedChannels();
    FObject* setup = audio->getConnection().getObject();
    if (setup && setup->isTypeOf("FAttributes")) {
        CmObject* stored = static_cast<FAttributes*>(setup)->getObject("speakerArr");
        int32 count = 0;
        if (stored && stored->isTypeOf("ASpeakerArrangement"))
            count = static_cast<ASpeakerArrangement*>(stored)->getSpeakerCount();
        // The object from getObject is released here, so its speaker count has to be read before.
        if (stored) stored->release();
        if (count > 0) return count;
    }
    // A track without a setup is set up in stereo by its channel.
    return 2;
}

int32 RLAudioPortHandler::countMonoAudioTracks(MRoot* project) const {
    int32 mono = 0;
    for (MAudioTrackEvent* track : collectAudioTracks(project))
        if (channelCountOf(track) == 1) ++mono;
    return mono;
}

// Compares numbers only, and only mono tracks count: 8 mono busses match a project of 8 mono and 2
// stereo tracks.
bool RLAudioPortHandler::tracksMatchBusses(MRoot* project) const {
    return static_cast<int32>(collectMonoInputBusses().size()) == countMonoAudioTracks(project);
}

// Makes up to count mono tracks and returns how many were made. With a macro the insertions are
// only queued and happen when the caller performs it; without one each is executed at once.
// firstNumber counts from zero, and a negative one continues after the mixer's audio channels. The
// progress display is begun here but left open for the caller to end.
int32 RLAudioPortHandler::addAudioTracks(MRoot* project, int32 count, int32 firstNumber, MMacroCommand* macro,
                                         bool withProgress) {
    MDataNode* parent = project ? project->getDataNode() : nullptr;
    if (!parent || count <= 0) return 0;
    if (firstNumber < 0) {
        PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
        firstNumber = mixer ? mixer->countAudioChannels() : 0;
    }
    IRLPortHandlerUI& ui = getUI();
    if (withProgress) ui.beginProgress(wideTrackText(kCreatingTracksText), count);
    FComponentRegistry& registry = FComponentRegistry::instance();
    int32 made = 0;
    for (int32 i = 0; i < count; ++i) {
        FUnknown* created = registry.createInstance(project, kTrackClassCategory, String(kAudioTrackClass));
        CmObject* object = created ? castToCmObject(created) : nullptr;
        if (!object || !object->isTypeOf("MAudioTrackEvent")) {
            // A track that is not made is skipped; its number is not given to the next one.
            if (created) created->release();
            continue;
        }
        auto* track = static_cast<MAudioTrackEvent*>(object);
        // The mono arrangement goes into a copy of the connection record, which is then written
        // back, before the track is inserted. channelCountOf reads the same "speakerArr" entry.
        if (MTrack* connection = track->getTrack()) {
            PDeviceConnection record(connection->getConnection());
            auto* setup = new FAttributes;
            setup->setObject("speakerArr", new ASpeakerArrangement(ASpeakerArrangement::kMono), true);
            record.setObject(setup);
            setup->release();
            connection->setConnection(record);
        }
        // The command takes over the track's reference.
        auto* insert = new MInsertTrackCommand(track, parent, -1);
        String name;
        // The number shown counts from one: with firstNumber 8 the first track, i = 0, gets 9.
        name.printf(kTrackNameFormat, firstNumber + i + 1);
        name.toWideString();
        track->setName(name.text16());
        // The name already carries its own number, so the command's unique naming is switched off.
        insert->setFlag(MInsertTrackCommand::UniqueTrackName, false);
        if (macro) {
            // The macro takes over the command's reference; in the other branch it is dropped here
            // after the execution.
            macro->add(insert);
        } else {
            MCommand::execute(insert);
            insert->release();
        }
        ++made;
        // Progress follows the loop index and not the number made, so it still reaches the total
        // when an earlier track was skipped.
        if (withProgress) ui.setProgress(i + 1);
    }
    return made;
}

int32 RLAudioPortHandler::createDefaultTracks(MRoot* project) {
    if (!project || !project->getDataNode()) return 0;
    RLBusyCursorScope cursor;
    const int32 count = static_cast<int32>(collectMonoInputBusses().size());
    // This one flag governs both the begin in addAudioTracks and the end below, which keeps the
    // two paired.
    const bool withProgress = count >= kProgressFromTracks;
    int32 made = 0;
    {
        // The three scopes cover the insertions alone. They end in reverse order before the
        // resumes are applied and the busses assigned: first the idle step, then the rebuild
        // scope, last the track-list notifications.
        TrackListQuiet quiet(*project);
        RLRebuildScope rebuilding(PLUXMixerDevice::instance(), false);
        IdleHold idle;
        made = addAudioTracks(project, count, 0, nullptr, withProgress);
    }
    // Inserting the default tracks is no edit by the user, so the new project must not count as
    // changed because of it.
    if (GDocument* document = dynamic_cast<GDocument*>(project->getOwnerDocument()))
        document->clearModified();
    if (withProgress) getUI().setProgressText(wideTrackText(kUpdatingEngineText));
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
    if (withProgress) getUI().endProgress();
    // The new tracks' channels go onto their busses: track k on input and output bus k.
    if (made > 0) assignTrackBusses(false);
    return made;
}

// Queues all removals and insertions in one macro, asks if events would be lost, and only then
// performs it. With 8 busses, 9 mono tracks and 1 stereo track, the stereo track and the last mono
// track go and the message reports 2. Returns false when nothing was to be done, the user declined
// or the macro was not performed.
bool RLAudioPortHandler::adjustTrackCount(MRoot* project) {
    if (!project) return false;
    const int32 busses = static_cast<int32>(collectMonoInputBusses().size());
    std::vector<MAudioTrackEvent*> tracks = collectAudioTracks(project);
    auto* macro = new MMacroCommand;
    bool dataLoss = false;
    int32 removed = 0;

    // Tracks that are not mono go, from the last to the first. One that holds events is data the
    // user would lose: it asks as surplus mono tracks do.
    for (int32 i = static_cast<int32>(tracks.size()) - 1; i >= 0; --i) {
        // Going backwards keeps the index valid: an erase shifts only the entries behind it, which
        // have been visited already.
        MAudioTrackEvent* track = tracks[size_t(i)];
        if (channelCountOf(track) == 1) continue;
        tracks.erase(tracks.begin() + i);
        if (MDataNode* list = trackListOf(track)) {
            macro->add(new MRemoveTrackCommand(track, list));
            ++removed;
            if (holdsEvents(track)) dataLoss = true;
        }
    }
    const int32 mono = static_cast<int32>(tracks.size());
    const int32 difference = busses - mono;
    if (difference != 0) {
        RLBusyCursorScope cursor;
        if (difference < 0) {
            // The first tracks stay, one for each bus. With 8 busses and 10 mono tracks, indices 8
            // and 9 go.
            for (int32 k = busses; k < mono; ++k) {
                MAudioTrackEvent* track = tracks[size_t(k)];
                MDataNode* list = trackListOf(track);
                if (!list) continue;
                macro->add(new MRemoveTrackCommand(track, list));
                ++removed;
                if (holdsEvents(track)) dataLoss = true;
            }
        } else {
            // Numbering continues after the mono tracks that stay: with 6 of them and 8 busses the
            // new ones are numbered 7 and 8.
            addAudioTracks(project, difference, mono, macro, false);
        }
    }

    if (macro->isEmpty()) {
        macro->release();
        getUI().showNotification(wideTrackText(kMatchingText), kMatchingNotificationMs);
        return false;
    }
    if (dataLoss) {
        const String question = wideTrackText(kDataLossQuestion);
        const String remove = wideTrackText(kRemoveButton);
        const String cancel = wideTrackText(kCancelButton);
        // Answer 1 is the remove button; any other one cancels. Up to here the commands were only
        // queued, so releasing the macro leaves the project as it was.
        if (UAlertController::alert(question.text16(), UAlertController::kQuestion, remove.text16(),
                                    cancel.text16()) != 1) {
            macro->release();
            return false;
        }
    }
    // Tracks added to match the busses wait for their automatic colours, as added tracks do.
    MTrackEventColorController::applyAutoColorToInsertedTracks(macro);
    const String title = wideTrackText(kUndoTitle);
    const bool performed = MCommand::perform(macro, title.text16(), project);
    macro->release();
    if (!performed) return false;
    // The busses can be assigned only now, since the queued tracks joined the project when the
    // macro was performed.
    assignTrackBusses(false);
    // The message counts every track that went, the surplus stereo ones too: it tells what the
    // user lost from the project.
    if (difference < 1)
        notifyCount(kTracksRemovedText, removed);
    else
        notifyCount(kTracksAddedText, difference);
    return true;
}
