/*
 * Carries out the project side of a take: it makes the clip for the recorded stream, puts events
 * on the track through undoable commands and answers questions about the transport in seconds.
 * openContext comes first, since it sets the context and the root that the clip, macro and lane
 * steps use. A take then runs from createClip and beginMacro through insertEvent to commitMacro or
 * dropMacro. One of these two has to precede closeContext, because an open macro can only be
 * released through root.
 */
#include "sequencer/model/audio/maudiotrackrecordhost.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mlanerecordhandler.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/ttransportdevice.h"

#include <algorithm>
#include <cmath>

namespace {

// Looked up anew on each call, so a changed owner event is followed; null without an owner event.
MDataNode* containerOf(MAudioTrack& track) {
    MAudioTrackEvent* owner = track.getOwnerEvent();
    return owner ? owner->getDataNode() : nullptr;
}

} // namespace

// Cleans up after a take that was neither committed nor dropped. The commands are released, not
// unexecuted, so nothing here takes their events off the track. The macro goes before the context
// and the clip.
MAudioTrackRecordHost::~MAudioTrackRecordHost() {
    for (auto& entry : insertions) entry.second->release();
    if (macro && root) root->releaseOpenMacro(macro);
    if (context) context->release();
    endLanes();
    releaseOverview();
    releaseClip();
}

void MAudioTrackRecordHost::releaseClip() {
    if (clip) clip->release();
    clip = nullptr;
}

void MAudioTrackRecordHost::releaseOverview() {
    if (overview) overview->release();
    overview = nullptr;
}

//------------------------------------------------------------------------------------------------
// the track

bool MAudioTrackRecordHost::canRecord() {
    // A track without an owner event has nothing that could forbid recording, so the answer is
    // true.
    MAudioTrackEvent* owner = track.getOwnerEvent();
    if (!owner) return true;
    return !owner->isPermanentLock() && !owner->isFrozen();
}

bool MAudioTrackRecordHost::openContext() {
    MAudioTrackEvent* owner = track.getOwnerEvent();
    MDataNode* node = containerOf(track);
    if (!owner || !node) return false;
    // An earlier context is replaced only after the checks above, so a failed call leaves it in
    // place. root is held without a release of its own: closeContext just clears it.
    if (context) context->release();
    context = new MContext(owner, node);
    root = owner->getRoot();
    return true;
}

void MAudioTrackRecordHost::closeContext() {
    if (context) context->release();
    context = nullptr;
    root = nullptr;
}

void MAudioTrackRecordHost::rangeChanged(double from, double to) {
    MAudioTrackEvent* owner = track.getOwnerEvent();
    MDataNode* node = containerOf(track);
    if (!owner || !node) return;
    // The span reaches the track with the next update pass: its play data and views follow there.
    if (from < to) owner->extendLoopRange(from, to);
    node->notifyChanged(1);
}

void MAudioTrackRecordHost::containerChanged() {
    if (MDataNode* node = containerOf(track)) node->notifyChanged(3);
}

bool MAudioTrackRecordHost::isChannelStopping() {
    ITrackChannelLink* link = track.getChannelLink();
    return link && link->isStopPending();
}

//------------------------------------------------------------------------------------------------
// the clip

bool MAudioTrackRecordHost::createClip(PAudioSegment* take) {
    // The overview was started from the old clip's audio, so both go before a new clip is made,
    // even when the call then fails.
    releaseOverview();
    releaseClip();
    if (!take || !take->getStream()) return false;
    clip = new PAudioClip(take->getStream());
    // Without audio the clip is useless to the recorder and is given up before the project or the
    // pool hears of it. Without a root the call still succeeds, but the clip then joins no pool.
    if (!clip->getAudio()) {
        releaseClip();
        return false;
    }
    clip->markRecorded();
    if (root) {
        clip->setRoot(root);
        // The pool lists its media flat: the clip goes to the top of its list.
        if (PPool* pool = root->getPool()) pool->addMedia(clip);
    }
    return true;
}

int64 MAudioTrackRecordHost::getClipFrames() {
    if (!clip || !clip->getAudio()) return 0;
    // The stream grows while recording, so the count is brought up to date before it is read.
    clip->getAudio()->updateFrameCount();
    return clip->getFrameCount();
}

double MAudioTrackRecordHost::getClipSampleRate() {
    // One second converted to the clip's domain gives the rate: a 48 kHz clip answers 48000.
    if (!clip) return 0.0;
    // Clip frames count at the clip's own rate.
    return TTimeDomain::convert(TTimeDomain(), clip->getClipDomain(), 1.0);
}

void MAudioTrackRecordHost::refreshClip() {
    if (clip && clip->getAudio()) clip->getAudio()->updateFrameCount();
}

void MAudioTrackRecordHost::attachTake(PAudioSegment* take) {
    if (take && clip) take->setOwner(static_cast<FObject*>(clip));
}

void MAudioTrackRecordHost::setClipOrigin(double projectSeconds) {
    if (clip) clip->setOriginTime(projectSeconds);
}

void MAudioTrackRecordHost::addRegion(const char16* name, double startFrame, double frameCount,
                                      double origin) {
    if (!clip) return;
    auto* region = new MRegionMarker(name);
    region->setStart(startFrame);
    region->setLength(frameCount);
    region->setOrigin(origin);
    region->setFlags(region->getFlags() | MEvent::kFullEditLock);
    MAccessor* accessor = clip->newAccessor(MAccessor::kUnlocked);
    // A successful insert takes over the reference from new, hence the null. Without an accessor,
    // or when the insert is refused, the region is released here.
    if (accessor && accessor->insert(region)) region = nullptr;
    if (accessor) accessor->release();
    if (region) region->release();
}

void MAudioTrackRecordHost::discardClip(bool deleteFiles) {
    if (!clip) return;
    // Read before the deletion below, so that the clip can be unqueued even if it has left its
    // root by then. The host's own reference keeps the clip alive until releaseClip.
    MRoot* project = clip->getRoot();
    if (deleteFiles) {
        if (overview) overview->discard();
        releaseOverview();
        clip->setOverviewPath(nullptr);
        clip->deleteFiles(false);
        if (PPool* pool = clip->getPool()) {
            std::vector<PMediaDescriptor*> gone{clip};
            // kKeepFiles because deleteFiles has already dealt with them; the pool only has to let
            // go of the clip.
            pool->deleteMedia(clip, gone, PPool::kKeepFiles);
        }
    }
    // A clip that changed while recording (or just now, losing its files) waits for the update
    // pass: it must not be told after it left the project.
    if (project) project->unqueueNode(clip);
}

bool MAudioTrackRecordHost::buildsOverview() {
    // An overview from an earlier call ends here even when the preference is off and no new one is
    // started.
    releaseOverview();
    if (!AudioTrackPreferences::createImagesDuringRecord() || !clip || !clip->getAudio()) return false;
    FNPath* folder = clip->getImagesFolder(nullptr);
    if (!folder) return false;
    overview = clip->getAudio()->startLiveOverview(*folder);
    folder->release();
    return overview != nullptr;
}

PClipLiveOverview* MAudioTrackRecordHost::fetchOverview() {
    // The added reference belongs to the caller, who must release it; without an overview the
    // answer is null.
    if (overview) overview->addRef();
    return overview;
}

bool MAudioTrackRecordHost::takeOverviewProgress(double& from, double& to) {
    int64 first = 0;
    int64 end = 0;
    if (!overview || !clip || !overview->getNewRange(first, end)) return false;
    // The new range comes in frames and leaves in seconds from the clip's start: frames 0 to 22050
    // at 44100 Hz give 0.0 to 0.5. The test is written so that a rate of zero and a NaN both fail,
    // and from and to then stay untouched.
    const float rate = clip->getAudio() ? clip->getAudio()->getSampleRate() : 0.0f;
    if (!(rate > 0.0f)) return false;
    from = double(first) / rate;
    to = double(end) / rate;
    // The views of the clip redraw its grown overview.
    clip->updateState(PAudioClip::kUpdateOverview);
    return true;
}

void MAudioTrackRecordHost::finishOverview() {
    if (!overview || !clip) return;
    overview->finish();
    // The file stays with the clip, also when it lacks the end: it is then built again when
    // next shown.
    clip->setOverviewPath(overview->getPath());
    releaseOverview();
}

//------------------------------------------------------------------------------------------------
// events and the macro

void MAudioTrackRecordHost::beginMacro() {
    // A macro still open is released first, so that each getOpenMacro has its releaseOpenMacro.
    // Without a root there is no macro; insertEvent still executes its commands, but nothing
    // collects them.
    if (macro && root) root->releaseOpenMacro(macro);
    macro = root ? root->getOpenMacro(true) : nullptr;
}

void MAudioTrackRecordHost::commitMacro() {
    for (auto& entry : insertions) entry.second->release();
    insertions.clear();
    // The last release of the open macro closes it; the idle step makes it one "Record" entry.
    if (macro && root) root->releaseOpenMacro(macro);
    macro = nullptr;
}

void MAudioTrackRecordHost::dropMacro() {
    // The commands leave the macro, but unexecute is not called here. An event that is to vanish
    // has to go through removeEvent first, while insertions still holds its command.
    for (auto& entry : insertions) {
        if (macro) macro->removeCommand(entry.second);
        entry.second->release();
    }
    insertions.clear();
    // An empty macro goes without an entry.
    if (macro && root) root->releaseOpenMacro(macro);
    macro = nullptr;
}

// Lengths and offsets of events count in the clip's units, while the recorder works in seconds:
// 96000 units at 48 kHz are 2.0 seconds. Without a clip the number passes unchanged.
double MAudioTrackRecordHost::clipUnitsToSeconds(double units) const {
    return clip ? TTimeDomain::convert(clip->getClipDomain(), TTimeDomain(), units) : units;
}

double MAudioTrackRecordHost::secondsToClipUnits(double seconds) const {
    return clip ? TTimeDomain::convert(TTimeDomain(), clip->getClipDomain(), seconds) : seconds;
}

double MAudioTrackRecordHost::getEventStart(MEvent* event) {
    return context ? context->getEventStart(event) : event->getStart();
}

void MAudioTrackRecordHost::setEventStart(MEvent* event, double start) {
    // The counterpart of getEventStart: the context turns project seconds into the time its node
    // uses. Without a context the number is stored as it is.
    event->setStart(context ? context->secondsToLocal(start) : start);
}

double MAudioTrackRecordHost::getEventEnd(MEvent* event) {
    return getEventStart(event) + clipUnitsToSeconds(event->getLength());
}

void MAudioTrackRecordHost::setEventEnd(MEvent* event, double end) {
    // The end is stored as a length from the current start, so the start must be set first. With a
    // start of 3.0, an end of 5.0 gives 2.0 seconds, or 96000 units at 48 kHz; an end of 2.0 is
    // clamped to length 0.
    event->setLength(secondsToClipUnits(std::max(0.0, end - getEventStart(event))));
}

double MAudioTrackRecordHost::getEventOffset(MEvent* event) {
    return clipUnitsToSeconds(event->getOffset());
}

void MAudioTrackRecordHost::setEventOffset(MEvent* event, double offset) {
    event->setOffset(secondsToClipUnits(offset));
}

void MAudioTrackRecordHost::setEventName(MEvent* event, const char16* name) {
    if (MAudioEvent* audio = castToMAudioEvent(event))
        audio->setDescription(name);
    else
        event->setName(name);
}

MEvent* MAudioTrackRecordHost::createEvent() {
    if (!clip) return nullptr;
    return new MAudioEvent(clip);
}

void MAudioTrackRecordHost::insertEvent(MEvent* event) {
    MDataNode* node = containerOf(track);
    if (!node || !event) return;
    // This reference goes to the command; the caller keeps its own. The command is executed at
    // once, so the event is on the track while the recording still runs.
    event->addRef();
    auto* command = new MInsertCommand(event, node);
    if (!MCommand::execute(command)) {
        command->release();
        return;
    }
    // Two references from here on: one for the insertions map, the other for the macro. Without a
    // macro the second is given back at once.
    command->addRef();
    insertions[event] = command;
    if (macro)
        macro->add(command);
    else
        command->release();
}

void MAudioTrackRecordHost::removeEvent(MEvent* event) {
    auto found = insertions.find(event);
    if (found == insertions.end()) return;
    MCommand* command = found->second;
    // Only events inserted since the last commitMacro or dropMacro are found, as both empty the
    // map. The map's reference keeps the command alive through unexecute and its removal from the
    // macro, and is released last.
    insertions.erase(found);
    MCommand::unexecute(command);
    if (macro) macro->removeCommand(command);
    command->release();
}

void MAudioTrackRecordHost::setEditLock(MEvent* event, bool locked) {
    // The recording's lock: the event is being recorded and cannot be edited meanwhile, nor can
    // the track that holds it.
    const uint32 bits = MEvent::kRecording;
    event->setFlags(locked ? (event->getFlags() | bits) : (event->getFlags() & ~bits));
    if (MAudioTrackEvent* owner = track.getOwnerEvent())
        owner->setFlags(locked ? (owner->getFlags() | bits) : (owner->getFlags() & ~bits));
}

int32 MAudioTrackRecordHost::nextPriority() {
    MDataNode* node = containerOf(track);
    return node ? node->nextMaxPriority() : 0;
}

void MAudioTrackRecordHost::setLane(MEvent* event, int32 newLane) {
    if (MAudioEvent* audio = castToMAudioEvent(event)) audio->setLane(newLane);
}

bool MAudioTrackRecordHost::beginLanes(double from, double to, int32& baseLane) {
    MDataNode* node = containerOf(track);
    // The previous handler goes even when the call then fails, after which nextLane answers 0.
    // baseLane is written only on success.
    endLanes();
    if (!context || !node) return false;
    lanes = new MLaneRecordHandler;
    // An infinite end means that the recording has no known end; the flag tells the handler
    // whether to counts.
    lanes->findRecordLane(context, from, std::isfinite(to), to);
    baseLane = lanes->getBaseLane();
    return true;
}

int32 MAudioTrackRecordHost::nextLane() {
    return lanes ? lanes->nextLane() : 0;
}

void MAudioTrackRecordHost::endLanes() {
    if (lanes) lanes->release();
    lanes = nullptr;
}

void MAudioTrackRecordHost::replaceUnder(double from, double to, const std::vector<MEvent*>& recorded) {
    // The open macro is passed along, so the call belongs between beginMacro and commitMacro;
    // afterwards macro is null.
    replaceTrackRange(context, containerOf(track), from, to, recorded, macro);
}

void MAudioTrackRecordHost::selectEvent(MEvent* event) {
    if (event) event->setSelected(true);
}

//------------------------------------------------------------------------------------------------
// the transport

bool MAudioTrackRecordHost::isCycleOn() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport && transport->isCycle();
}

double MAudioTrackRecordHost::getLeftLocator() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport ? transport->getLeftLocator() : 0.0;
}

double MAudioTrackRecordHost::getRightLocator() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport ? transport->getRightLocator() : 0.0;
}

int32 MAudioTrackRecordHost::getRecordMode() {
    TransportDevice* transport = TransportDevice::getInstance();
    // Without a transport the mode falls back to kKeepHistory, as the other queries fall back to
    // cycle off and position 0.
    return transport ? transport->getAudioRecordMode() : kKeepHistory;
}

double MAudioTrackRecordHost::getPosition() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport ? transport->getPosition() : 0.0;
}

double MAudioTrackRecordHost::getTransportTime() {
    return getPosition();
}

double MAudioTrackRecordHost::toProjectTime(double seconds) {
    if (!isCycleOn()) return seconds;
    const double left = getLeftLocator();
    const double right = getRightLocator();
    // Times up to the right locator pass unchanged, and so does everything when the cycle is empty
    // or reversed, which also keeps a zero divisor from fmod. With locators 4 and 8, a time of 11
    // becomes 4 + fmod(7, 4) = 7, 12 becomes 4, and exactly 8 stays 8.
    if (!(right > left) || seconds <= right) return seconds;
    return left + std::fmod(seconds - left, right - left);
}

double MAudioTrackRecordHost::getProjectTimeOffset() {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport ? transport->getProjectTimeOffset().convertTo(TTimeDomain()) : 0.0;
}
