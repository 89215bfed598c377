/*
 * Joins a node of events, such as regions and markers, to counted audio and to the events that
 * play it. New audio comes in through `takeAudio`; the callers then set the path and, where the
 * audio is new to the clip, let `readFileAttributes` fetch origin time, sync point and id from the
 * file. Small settings live in the additional attribute list, where a missing key stands for a
 * default, and some are mirrored in the file. Most edits end in `markChanged`, which sets dirty
 * flags and notifies. The stored forms depend on order: `load` must read exactly what `save`
 * wrote, with branches for older class versions.
 */
#include "sequencer/model/audio/paudioclip.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtypedreads.h"
#include "sequencer/ui/commands/gaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// `load` picks its branches by this version, so a change to what `save` writes needs a new version
// and a branch for the old layout.
CMOBJECT_REGISTER(PAudioClip, PMediaDescriptor, PAudioClip::kClassVersion)

namespace {

constexpr int32 kDefaultGrid = 2;
// The limit `copyRange` applies to a copied grid; `getQuantizationGrid` itself lets larger stored
// values through.
constexpr int32 kMaxGrid = 7;

// A null list counts as a missing key, so callers can pass the result of `findAdditional`
// unchecked.
bool getKey(const FAttributes* list, const char8* key, int64& out) {
    return list && list->getInt(key, out);
}

// The first file's integer attribute.
bool fileInt(IMediaAttributes* attributes, const char8* key, int64& out) {
    if (!attributes || !attributes->hasAttribute(key)) return false;
    FTaggedValue value;
    // A value of another kind is refused, and out is written only on success, so a caller's
    // default survives.
    if (attributes->getAttribute(key, value) != 0 || value.getKind() != FTaggedValue::kInteger) return false;
    out = value.value.intValue;
    return true;
}

} // namespace

// Accepts null and derived classes; the result is the same object without an added reference.
PAudioClip* castToAudioClip(FObject* object) {
    return object && object->isTypeOf("PAudioClip") ? static_cast<PAudioClip*>(object) : nullptr;
}

// Without a class name the filter lets every event through except null.
bool MEventClassFilter::accepts(MEvent* event) {
    return event && (!className || event->isTypeOf(className));
}

MAudioClipAccessor::MAudioClipAccessor(PAudioClip* clip, int32 mode)
    : MListAccessor(clip, mode), clip(clip) {}

// Built through the constructor instead of a member-wise copy, so just the clip, the mode and the
// filter are handed over.
CmObject* MAudioClipAccessor::clone() const {
    auto* copy = new MAudioClipAccessor(clip, getMode());
    copy->setFilter(filter);
    return copy;
}

// ---- construction ----

PAudioClip::PAudioClip() : editHistory(new PAudioEditHistory(this)) {
    setNodeFlags(kClipNodeFlag, true);
}

// `wrap` returns a reference that `takeAudio` adopts, so none is added here. When nothing can be
// wrapped, the clip stays without audio and path.
PAudioClip::PAudioClip(FObject* source) : PAudioClip() {
    takeAudio(PClipAudio::wrap(source));
    if (audio) {
        setPath(audio->getFilePath(0));
        // Both domains start at the file's own rate; the getters switch them to the project's rate
        // once the clip has a root.
        clipDomain.setType(TTimeDomain::kSamples, audio->getSampleRate());
        nodeDomain.setType(TTimeDomain::kSamples, audio->getSampleRate());
        readFileAttributes();
    }
}

PAudioClip::PAudioClip(PClipAudio* wrapped) : PAudioClip() {
    // The caller keeps its own reference, and `takeAudio` adopts one, so the clip needs an extra
    // one.
    if (wrapped) wrapped->addRef();
    takeAudio(wrapped);
    if (audio) {
        setPath(audio->getFilePath(0));
        clipDomain.setType(TTimeDomain::kSamples, audio->getSampleRate());
        nodeDomain.setType(TTimeDomain::kSamples, audio->getSampleRate());
        readFileAttributes();
    }
}

// The copy gets its own clone of the audio and a fresh history tied to itself, since the commands
// of the other history point at the other clip. The overview path is not carried over.
PAudioClip::PAudioClip(const PAudioClip& other)
    : PMediaDescriptor(other), clipDomain(other.clipDomain), nodeDomain(other.nodeDomain),
      editHistory(new PAudioEditHistory(this)) {
    setNodeFlags(kClipNodeFlag, true);
    if (other.audio) takeAudio(static_cast<PClipAudio*>(other.audio->clone()));
}

PAudioClip::~PAudioClip() {
    // The history's commands point back at the clip: they forget it before it goes.
    editHistory->setClip(nullptr);
    editHistory->release();
    takeAudio(nullptr);
    if (overviewPath) overviewPath->release();
}

// Adopts the caller's reference without adding one; null leaves the clip without audio. Releasing
// the old audio first also works when the same object is passed, because the reference being
// handed in keeps it alive.
void PAudioClip::takeAudio(PClipAudio* newAudio) {
    if (audio) audio->release();
    audio = newAudio;
}

tresult PAudioClip::queryInterface(const TUID& iid, void** obj) {
    // The pointer handed out is the `FObject` base and carries one reference; a receiver must
    // convert from `FObject*`, since the address of another base may differ.
    if (iid == clipIid) {
        addRef();
        *obj = static_cast<FObject*>(this);
        return kResultOk;
    }
    return PMediaDescriptor::queryInterface(iid, obj);
}

bool PAudioClip::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!PMediaDescriptor::isEqual(other) || !other->isTypeOf("PAudioClip")) return false;
    const PClipAudio* theirs = static_cast<const PAudioClip*>(other)->audio;
    // Two clips without audio are equal here; if just one of them has audio, they differ.
    if (!audio || !theirs) return audio == theirs;
    return audio->isEqual(theirs);
}

// ---- node operations ----

void PAudioClip::markChanged(uint32 updates) {
    // The flags are set before the notification goes out, so a listener that reacts to it can
    // already find them.
    setDirty(updates);
    notifyChanged(1);
}

// The caller owns the accessor and must release it, as `removeOwnEvents` does.
MAccessor* PAudioClip::newAccessor(int32 mode) {
    return new MAudioClipAccessor(this, mode);
}

// Remembers which event changed for as long as it is a single one. Changes to A, A and then B
// leave A, A and finally "several", a state that lasts until `clearDirty`.
void PAudioClip::eventChanged(MEvent* event, bool contentChanged) {
    PMediaDescriptor::eventChanged(event, contentChanged);
    setDirty(kUpdateEventChanged);
    if (!event) return;
    // The node also reports an event it just let go (its holding node is already cleared): that
    // one is forgotten, never kept as a pointer that outlives it.
    if (event->getParentNode() != this && !isPlayingEvent(event)) {
        if (dirtyEvent == event) dirtyEvent = nullptr;
        return;
    }
    if (severalDirtyEvents || dirtyEvent == event) return;
    if (!dirtyEvent) {
        dirtyEvent = event;
        return;
    }
    // With a second event the single pointer no longer tells the truth, so it is cleared and the
    // flag takes over.
    dirtyEvent = nullptr;
    severalDirtyEvents = true;
}

bool PAudioClip::isPlayingEvent(const MEvent* event) const {
    for (int32 i = 0, n = countPlayingEvents(); i < n; ++i)
        if (getPlayingEvent(i) == event) return true;
    return false;
}

// The project's rate comes first, then the file's, then the one the clip domain already has.
double PAudioClip::rateForDomain() const {
    if (MRoot* root = getRoot()) return root->getSampleRate();
    if (audio && audio->getSampleRate() > 0.0f) return audio->getSampleRate();
    // The period is the length of one frame in seconds, so 1/48000 gives 48000. `getClipDomain`
    // compares with the same quotient and thus leaves its domain alone in this case.
    return (1.0 / clipDomain.period);
}

// Brings the domain up to date on demand: a changed project rate is noticed at the next call, even
// though the method is const. A musical domain does not depend on the sample rate and is returned
// untouched.
const TTimeDomain& PAudioClip::getTimeDomain() const {
    if (nodeDomain.isMusical()) return nodeDomain;
    const double rate = rateForDomain();
    if (nodeDomain.type != TTimeDomain::kSamples || (1.0 / nodeDomain.period) != rate)
        nodeDomain.setType(TTimeDomain::kSamples, rate);
    return nodeDomain;
}

TTimeDomain& PAudioClip::getTimeDomain() {
    // Goes through the const version for its refresh, then gives out the same member for writing.
    static_cast<const PAudioClip*>(this)->getTimeDomain();
    return nodeDomain;
}

// Unlike the node domain, this one is kept in samples even when the node is musical.
const TTimeDomain& PAudioClip::getClipDomain() const {
    const double rate = rateForDomain();
    if ((1.0 / clipDomain.period) != rate) clipDomain.setType(TTimeDomain::kSamples, rate);
    return clipDomain;
}

void PAudioClip::setRoot(MRoot* root) {
    if (root == getRoot() || !acceptsRoot(root)) return;
    // The mark does not outlive a change of project; it goes before the base takes the new root.
    if (FAttributes* list = findAdditional()) list->remove(kMusicalCheckKey);
    PMediaDescriptor::setRoot(root);
    // Sent after the base has handled the new root, because the playing events adjust to the
    // project they now belong to.
    if (hasNodeFlag(kAdjustDomainFlag)) {
        FMessage message("AdjustTimeDomain");
        sendToPlayingEvents(message);
    }
}

void PAudioClip::setPool(PPool* newPool) {
    PMediaDescriptor::setPool(newPool);
}

// Writes into the audio as well. `readFileAttributes` calls the base method directly to avoid
// exactly that.
void PAudioClip::setOriginTime(double seconds) {
    if (audio) audio->setOriginTime(seconds);
    PMediaDescriptor::setOriginTime(seconds);
}

bool PAudioClip::isOnline() {
    return PMediaDescriptor::isOnline();
}

void PAudioClip::clearDirty() {
    PMediaDescriptor::clearDirty();
    // Both ends of the range go together with the dirty event, so the next change starts from
    // nothing. `findAdditional` avoids creating a list just to remove keys from it.
    if (FAttributes* list = findAdditional()) {
        list->remove(kDirtyLeftKey);
        list->remove(kDirtyRightKey);
    }
    dirtyEvent = nullptr;
    severalDirtyEvents = false;
}

// ---- files and audio ----

FNPath* PAudioClip::getFile(int32 index) const {
    // The first path is the descriptor's own, so it can be asked for even without audio; the audio
    // answers for further files.
    if (index == 0) return PMediaDescriptor::getPath(0);
    return audio ? audio->getFilePath(index) : nullptr;
}

int32 PAudioClip::countFiles() const {
    // Without audio the count is 1, matching index 0 of `getFile`, which the descriptor still
    // answers.
    return audio ? audio->countFiles() : 1;
}

bool PAudioClip::fileExists(int32 index) const {
    return audio && audio->fileExists(index);
}

bool PAudioClip::deleteFiles(bool toTrash) {
    // When the deletion fails the path stays, so the clip still points at its files. Without audio
    // just the path is cleared.
    if (audio && !audio->deleteFiles(toTrash)) return false;
    setPath(nullptr);
    return true;
}

void PAudioClip::setOverviewPath(FNPath* path) {
    // The new path is referenced before the old one is released, so setting the same object again
    // does not destroy it.
    if (path) path->addRef();
    if (overviewPath) overviewPath->release();
    overviewPath = path;
}

// Tries the given folder, then the pool's record folder, then the project's working directory, and
// creates the images folder there when it is missing. The caller owns the returned path; null
// means that no base was found or the folder could not be created.
FNPath* PAudioClip::getImagesFolder(const FNPath* folder) const {
    FNFileSystem* files = FNFileSystem::instance();
    if (!files) return nullptr;
    const FNPath* base = folder;
    if (!base && getPool()) {
        FNPath* record = getPool()->getRecordFolder();
        // A record folder that neither exists nor can be created is passed over, and the working
        // directory gets its turn.
        if (record && (files->exists(record) || files->createFolder(record))) base = record;
    }
    if (!base && getRoot()) base = getRoot()->getWorkingDirectory();
    if (!base) return nullptr;
    auto* images = new FNPath(kImagesFolderName, *base, FPath::kFolder);
    if (!files->exists(images) && !files->createFolder(images)) {
        images->release();
        return nullptr;
    }
    return images;
}

bool PAudioClip::isBeingWritten() const {
    return audio && audio->isBeingWritten();
}

bool PAudioClip::isComplete() const {
    // A clip without audio counts as complete, since nothing is being recorded into it.
    return !audio || !audio->isRecording();
}

int64 PAudioClip::getFrameCount() const {
    return audio ? audio->getFrameCount() : 0;
}

float PAudioClip::getSampleRate() const {
    return audio ? audio->getSampleRate() : 0.0f;
}

int32 PAudioClip::getChannelCount() const {
    return audio ? audio->getChannelCount() : 0;
}

void PAudioClip::flush() {
    if (audio) audio->flush();
}

IMediaAttributes* PAudioClip::getFileAttributes() const {
    return audio ? audio->getFileAttributes() : nullptr;
}

bool PAudioClip::isFileEditable() const {
    // No audio or no files means there is nothing being written that an edit could disturb.
    if (!audio || audio->countFiles() == 0) return true;
    return !audio->isBeingWritten();
}

bool PAudioClip::setFilePath(const FNPath& path, int32 index) {
    // Further files concern just the audio; the descriptor's path and the attributes come from the
    // first file and stay as they are.
    if (index > 0 && audio) {
        if (!audio->setFilePath(index, path)) return false;
        markChanged(kUpdateState);
        return true;
    }
    if (!audio) {
        // The audio is made from the first file's path, so a clip without audio can't take a path
        // for another index.
        if (index != 0) return false;
        takeAudio(PClipAudio::wrap(const_cast<FNPath*>(&path)));
        setPath(&path);
        if (audio) readFileAttributes();
        markChanged(kUpdatePath);
        return true;
    }
    FNPath* current = getPath();
    // An equal path is stored again but causes no reading and no change notice.
    if (current && current->isEqual(&path)) {
        setPath(&path);
        return true;
    }
    String oldText, newText;
    // The old text must be fetched before `setPath` replaces the path it comes from.
    if (current) current->getFullPath(oldText);
    path.getFullPath(newText);
    audio->setFilePath(0, path);
    setPath(&path);
    const bool otherFile = !(oldText == newText);
    // The same file again is read anew only when no project restored the clip and the file is
    // missing.
    if (otherFile || (!(getStateFlags() & kArchived) && !audio->fileExists(0))) readFileAttributes();
    markChanged(kUpdatePath);
    return true;
}

void PAudioClip::removeOwnEvents(uint32 updates) {
    // An empty clip returns here without a change notice.
    if (getEventCount() == 0) return;
    MAccessor* accessor = newAccessor(MAccessor::kUnlocked);
    accessor->removeAll();
    accessor->release();
    markChanged(updates);
}

void PAudioClip::readFileAttributes() {
    // The events go first, even when the checks after this find the file unreadable: they belonged
    // to the previous content.
    removeOwnEvents(kUpdateEvents);
    if (!audio || audio->isBeingWritten() || audio->getFrameCount() < 1) return;
    IMediaAttributes* attributes = audio->getFileAttributes();
    if (!attributes) return;
    // The file's origin time at the project's rate (none: 0).
    double origin = 0.0;
    // The time the file tells is the clip's; nothing is written back into the file.
    PMediaDescriptor::setOriginTime(audio->getOriginTime(origin) ? origin : 0.0);
    int64 value = 0;
    // A file without the attribute leaves the clip's sync point alone; one that has it with a kind
    // other than integer resets it to 0.
    if (attributes->hasAttribute(kFileSyncPointKey))
        setSyncPoint(fileInt(attributes, kFileSyncPointKey, value) ? value : 0);
    const char16* uid = audio->getFileUID(0);
    // A missing or empty id does not overwrite the one the clip has.
    if (uid && *uid) setAssetOID(uid);
}

// Swaps the audio under the clip. With keepTimes, own and playing events are rescaled when the
// sample rate differs; without it the clip's own events are dropped and the file is read anew.
// Passing the present audio or its source changes nothing and answers false.
bool PAudioClip::setCluster(FObject* source, bool keepTimes) {
    if (!source || source == audio || (audio && source == audio->getSource())) return false;
    PClipAudio* wrapped = PClipAudio::wrap(source);
    // Checked before anything is dropped, so a source that can't be wrapped leaves the clip as it
    // was.
    if (!wrapped) return false;
    // The processes of the history were applied to the audio that goes.
    dropEditHistory();
    double factor = 1.0;
    // The old rate is needed here, so the factor is computed before `takeAudio` releases the old
    // audio. From 44100 to 48000 it is about 1.088.
    if (keepTimes && audio && audio->getSampleRate() > 0.0f)
        factor = double(wrapped->getSampleRate()) / double(audio->getSampleRate());
    else
        removeOwnEvents(kUpdateEvents);
    takeAudio(wrapped);
    setPath(audio->getFilePath(0));
    if (!keepTimes) {
        readFileAttributes();
    } else if (factor != 1.0) {
        clipRateChanged(factor);
        markChanged(kUpdateRate);
    }
    markChanged(kUpdateCluster);
    return true;
}

// Converts positions counted in frames to a new rate, so that they keep their time: a start of
// 44100 at 44100 Hz becomes 48000 for a factor of 48000 / 44100, one second in both cases.
void PAudioClip::clipRateChanged(double factor) {
    dropEditHistory();
    // The project hears the factor first: its document keeps the change.
    if (MRoot* root = getRoot())
        if (ISampleRateProvider* provider = root->getSampleRateProvider()) provider->clipRateChanged(factor);
    FMessage message(MAudioEvent::kClipRateChangedMessage);
    message.setFloat(MAudioEvent::kFactorAttribute, factor);
    // The playing events get the factor by message and adjust themselves; the clip's own events
    // are scaled directly afterwards.
    sendToPlayingEvents(message);
    const int32 count = getEventCount();
    for (int32 i = 0; i < count; ++i) {
        MEvent* event = getEventAt(i);
        if (!event) continue;
        event->setStart(event->getStart() * factor);
        // A length of 0 or less is not scaled.
        if (event->getLength() > 0.0) event->setLength(event->getLength() * factor);
    }
    if (count > 0) markChanged(kUpdateEvents);
}

// Makes a new clip that the caller owns. A negative length stands for the total frame count. Given
// a source, the copy plays that instead of a cut of the audio, and start and length then just
// decide whether the copy counts as whole.
PAudioClip* PAudioClip::copyRange(int64 start, int64 length, FObject* source) const {
    const int64 total = getFrameCount();
    if (length < 0) length = total;
    // The copy constructor suffices here, but it leaves root and pool to be set afterwards.
    if (start == 0 && length == total && !source) {
        auto* copy = new PAudioClip(*this);
        copy->setRoot(getRoot());
        copy->setPool(getPool());
        return copy;
    }
    PClipAudio* range =
        source ? PClipAudio::wrap(source) : (audio ? audio->copyRange(start, length) : nullptr);
    if (!range) return nullptr;
    auto* copy = new PAudioClip;
    copy->takeAudio(range);
    copy->setPath(range->getFilePath(0));
    copy->setRoot(getRoot());
    copy->setPool(getPool());
    copy->nodeDomain = nodeDomain;
    copy->clipDomain = clipDomain;
    if (start == 0 && length == total) {
        copy->setOriginTime(getOriginTime());
        // The whole audio keeps its regions, markers and hit points: the copy holds copies.
        MAccessor* accessor = copy->newAccessor(MAccessor::kUnlocked);
        for (CmIDLink* link = const_cast<PAudioClip*>(this)->getEvents().getHead(); link;
             link = link->getNext()) {
            CmObject* made = link->clone();
            MEvent* event = castToMEvent(made);
            // An event that was inserted now belongs to the copy; a clone that is no event or was
            // refused has to be released here.
            if ((!event || !accessor->insert(event)) && made) made->release();
        }
        accessor->release();
    }
    // The grid is brought into 0..7: a stored 9 becomes 7 in the copy.
    copy->setQuantization(std::clamp(getQuantizationGrid(), 0, kMaxGrid), getQuantizationSwing());
    if (source) copy->setStateFlag(kNewFile, true);
    return copy;
}

bool PAudioClip::framesShifted(int64 position, int64 count) {
    // Uses the first file's state at the time of the call; a caller that needs another value
    // passes it to the overload.
    return framesShifted(position, count, audio && audio->isFirstFileWhole());
}

bool PAudioClip::framesShifted(int64 position, int64 count, bool wasFirstFileWhole) {
    if (count == 0) return false;
    markChanged(kUpdateShift);
    // The overview is updated in place when both its path and the audio are there. The last
    // argument tells a shift (true) from a replacement of equal length (false, in
    // `framesReplaced`).
    if (overviewPath && audio)
        audio->updateOverviewRegion(*overviewPath, wasFirstFileWhole, position, count, true);
    return true;
}

bool PAudioClip::framesReplaced(int64 position, int64 count) {
    if (count == 0) return false;
    markChanged(kUpdateReplace);
    if (overviewPath && audio)
        audio->updateOverviewRegion(*overviewPath, audio->isFirstFileWhole(), position, count, false);
    return true;
}

int32 PAudioClip::getHistoryCount() const {
    return editHistory->countEntries();
}

void PAudioClip::dropEditHistory() {
    editHistory->clear();
}

// ---- clip keys ----

int64 PAudioClip::getSyncPoint() const {
    int64 value = 0;
    return getKey(findAdditional(), kSyncPointKey, value) ? value : 0;
}

void PAudioClip::setSyncPoint(int64 frames) {
    // 0 is stored as no entry, since `getSyncPoint` reads a missing key as 0.
    if (frames == 0) {
        if (FAttributes* list = findAdditional()) list->remove(kSyncPointKey);
        return;
    }
    getAdditional().setInt(kSyncPointKey, frames);
}

bool PAudioClip::writeSyncPointToFile() {
    IMediaAttributes* attributes = getFileAttributes();
    if (!attributes) return false;
    const int64 sync = getSyncPoint();
    // For 0 or less the attribute is removed; `readFileAttributes` then finds none and leaves a
    // clip's sync point unchanged.
    if (sync > 0) {
        attributes->setAttribute(kFileSyncPointKey, FTaggedValue(sync), 0);
    } else {
        attributes->removeAttribute(kFileSyncPointKey);
    }
    return true;
}

void PAudioClip::getLoopPoints(int64& left, int64& right) const {
    // A file that reads answers with its own loop; 0..0 there is none (the whole clip).
    if (audio && audio->getFileLoop(left, right)) {
        // The end must be replaced, or the whole clip would come back as an empty loop.
        if (left == 0 && right == 0) right = getFrameCount();
        return;
    }
    const FAttributes* list = findAdditional();
    // Each end falls back by itself: with just a left of 100 stored, the loop runs from 100 to the
    // frame count.
    if (!getKey(list, kLoopLeftKey, left)) left = 0;
    if (!getKey(list, kLoopRightKey, right)) right = getFrameCount();
}

void PAudioClip::setLoopPoints(int64 left, int64 right) {
    // When the file takes the loop, the list is not written; `getLoopPoints` asks the file first
    // as well, so older entries there stay hidden.
    if (audio && audio->setFileLoop(left, right)) return;
    FAttributes& list = getAdditional();
    list.setInt(kLoopLeftKey, left);
    list.setInt(kLoopRightKey, right);
}

int32 PAudioClip::getRootKey() const {
    // A clip without audio answers neutral values.
    if (!audio) return -1;
    int64 value = 0;
    // The file's key wins over the one in the list; -1 means none is known.
    if (fileInt(getFileAttributes(), IMediaAttributes::kMusicalRootKey, value)) return int32(value);
    if (getKey(findAdditional(), kRootKeyKey, value)) return int32(value);
    return -1;
}

void PAudioClip::setRootKey(int32 key) {
    if (IMediaAttributes* attributes = getFileAttributes()) {
        attributes->setAttribute(IMediaAttributes::kMusicalRootKey, FTaggedValue(int64(key)), 0);
    }
    // Stored in the clip too, so the key is still known when the file has no attributes to hold
    // it.
    getAdditional().setInt(kRootKeyKey, key);
}

bool PAudioClip::isTransposeLocked() const {
    const FAttributes* list = findAdditional();
    // The presence of the key is what counts, not its value, so switching off means removing it.
    return list && list->contains(kTransposeLockKey);
}

void PAudioClip::setTransposeLock(bool on) {
    if (on)
        getAdditional().setInt(kTransposeLockKey, 1);
    else if (FAttributes* list = findAdditional())
        list->remove(kTransposeLockKey);
}

bool PAudioClip::needsMusicalModeCheck() const {
    const FAttributes* list = findAdditional();
    return list && list->contains(kMusicalCheckKey);
}

void PAudioClip::setMusicalModeCheck(bool on) {
    if (on)
        getAdditional().setInt(kMusicalCheckKey, 1);
    else if (FAttributes* list = findAdditional())
        list->remove(kMusicalCheckKey);
}

int32 PAudioClip::getQuantizationGrid() const {
    int64 value = 0;
    // Limited before the cast, as the stored value has 64 bits: 5000000000 comes back as
    // 1073741824 and not as a truncated number.
    return getKey(findAdditional(), kGridKey, value) ? int32(std::clamp<int64>(value, 0, 1 << 30))
                                                     : kDefaultGrid;
}

double PAudioClip::getQuantizationSwing() const {
    double value = 0.0;
    const FAttributes* list = findAdditional();
    return list && list->getFloat(kSwingKey, value) ? value : 0.0;
}

void PAudioClip::setQuantization(int32 grid, double swing) {
    if (grid == 0) {
        if (FAttributes* list = findAdditional()) list->remove(kGridKey);
    } else {
        getAdditional().setInt(kGridKey, grid);
    }
    // A swing of 0 needs no entry, because `getQuantizationSwing` answers 0 without one.
    if (swing == 0.0) {
        if (FAttributes* list = findAdditional()) list->remove(kSwingKey);
    } else {
        getAdditional().setFloat(kSwingKey, swing);
    }
}

// The result is borrowed from the attribute list: it must not be released, and it stays valid just
// while the list holds it. Null means that neither clip nor file has slices.
PAudioSlices* PAudioClip::getSlices() const {
    if (FAttributes* list = findAdditional()) {
        if (CmObject* object = list->getObject(kSlicesKey, "PAudioSlices")) {
            // The list holds the object itself from now on (a restored entry may have held only
            // its stored form), so the caller can borrow it.
            list->setObject(kSlicesKey, object, true);
            return static_cast<PAudioSlices*>(object);
        }
    }
    // The clip keeps none: the first file's list, kept from now on.
    PAudioSlices* fromFile = audio ? audio->readFileSlices() : nullptr;
    if (!fromFile) return nullptr;
    const_cast<PAudioClip*>(this)->getAdditional().setObject(kSlicesKey, fromFile, true);
    return fromFile;
}

// Takes over the caller's reference. The old list is removed first, so slices borrowed from
// `getSlices` need a reference of their own before they are passed in. Null or an empty list just
// clears what clip and file had.
void PAudioClip::setSlices(PAudioSlices* slices) {
    if (FAttributes* list = findAdditional()) list->remove(kSlicesKey);
    if (IMediaAttributes* file = getFileAttributes()) file->removeAttribute(PAudioSlices::kSliceListKey);
    if (!slices) return;
    if (slices->slices.empty()) {
        slices->release();
        return;
    }
    getAdditional().setObject(kSlicesKey, slices, true);
    // The attribute list holds the slices by now, so they are still alive for this call.
    if (audio) audio->writeFileSlices(*slices);
    markChanged(kUpdateSlices);
}

void PAudioClip::addDirtyRange(int64 left, int64 right) {
    FAttributes& list = getAdditional();
    int64 value = 0;
    if (!list.getInt(kDirtyLeftKey, value) || left < value) list.setInt(kDirtyLeftKey, left);
    if (!list.getInt(kDirtyRightKey, value) || right > value) list.setInt(kDirtyRightKey, right);
}

bool PAudioClip::getDirtyRange(int64& left, int64& right) const {
    const FAttributes* list = findAdditional();
    // Both ends are needed for an answer of true; on false, left may already have been written.
    return getKey(list, kDirtyLeftKey, left) && getKey(list, kDirtyRightKey, right);
}

MEvent* PAudioClip::getDirtyEvent() const {
    // Null stands for no changed event as well as for several.
    return severalDirtyEvents ? nullptr : dirtyEvent;
}

// ---- events that play the clip ----

void PAudioClip::attachEvent(MEvent* event) {
    addUser(event);
}

void PAudioClip::detachEvent(MEvent* event) {
    if (!event) return;
    // The pointer holds no reference, so it must be forgotten before the event leaves and may be
    // destroyed.
    if (dirtyEvent == event) dirtyEvent = nullptr;
    removeUser(event);
}

int32 PAudioClip::countPlayingEvents() const {
    return getUsers().count();
}

MEvent* PAudioClip::getPlayingEvent(int32 index) const {
    // The cast relies on the users being `MEvent` objects, as `attachEvent` adds them.
    return static_cast<MEvent*>(getUsers().at(index));
}

void PAudioClip::sendToPlayingEvents(FMessage& message) {
    // The events may leave the clip while they handle the message: walk a snapshot.
    std::vector<MEvent*> events;
    for (int32 i = 0, n = countPlayingEvents(); i < n; ++i) events.push_back(getPlayingEvent(i));
    for (MEvent* event : events) {
        // Keeps the event alive until its handler has returned, even if it detaches itself in
        // there.
        event->addRef();
        event->handleMessage(&message);
        event->release();
    }
}

// ---- messages ----

int32 PAudioClip::handleMessage(FMessage* message) {
    if (message && message->isMessage(kPostRecordMessage)) {
        // The finished file keeps the rate it was recorded at, also in a project of another
        // (pulled) rate: a header declaring the project's rate would make every other reader play
        // the take at the wrong speed. The device renews a prepared file whenever its recording
        // rate changes, so the file's rate is the device's.
        setStateFlag(kOnlineChecked, false);
        // The final length is fetched before the notice, so that listeners don't work with the
        // count from during the recording.
        if (audio) audio->updateFrameCount();
        markChanged(kUpdateOverview);
        return 1;
    }
    if (message && message->isMessage(MTrackEvent::kTestConstraints)) {
        CmObject* action = message->getObject(GAction::kActionAttribute);
        // A constraints message without a usable action is left to the base.
        if (action && action->isTypeOf("GAction")) {
            testConstraints(static_cast<GAction*>(action));
            return 1;
        }
    }
    return PMediaDescriptor::handleMessage(message);
}

// ---- stored forms ----

bool PAudioClip::anyUniqueId() const {
    if (!audio) return false;
    for (int32 i = 0, n = audio->countFiles(); i < n; ++i) {
        const char16* uid = audio->getFileUID(i);
        if (uid && *uid) return true;
    }
    return false;
}

void PAudioClip::applyLegacySyncPoint() {
    // Exactly one event, whose class is `MMarkerEvent` itself, is read as a sync point. Its start
    // is rounded to a frame: 100.6 becomes 101.
    if (getEventCount() != 1) return;
    MEvent* event = getEventAt(0);
    if (event && classNameIs(event->getClassName(), "MMarkerEvent"))
        setSyncPoint(int64(std::llround(event->getStart())));
}

bool PAudioClip::save(CmArchive& archive) {
    // The ids travel inside the additional attributes: they are put there for the base to write
    // and taken out again afterwards, so the list doesn't keep a second copy that could grow
    // stale.
    if (anyUniqueId()) {
        auto* ids = new FAttributes;
        for (int32 i = 0, n = audio->countFiles(); i < n; ++i) {
            const char16* uid = audio->getFileUID(i);
            // A file without an id still gets an entry, because `load` assigns ids by position. If
            // just the third file has one, the list holds two empty texts before it.
            ids->addToStringList(kUidKey, uid ? uid : u"", true);
        }
        getAdditional().setObject(kUniqueIdsKey, ids, true);
    }
    const bool saved = PMediaDescriptor::save(archive);
    // Done before the result is checked, so a failed save leaves no temporary entry behind.
    if (FAttributes* list = findAdditional()) list->remove(kUniqueIdsKey);
    if (!saved) return false;
    // Source, history and overview path follow in this order, and `load` reads them in the same
    // one. A clip without audio writes a null object to keep the sequence.
    if (!archive.writeObject(audio ? castToCmObject(audio->getSource()) : nullptr)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!editHistory->save(archive)) return false;
    if (!archive.writeObject(overviewPath)) return false;
    return archive.checkStream() == 0;
}

bool PAudioClip::isEarlierLayoutRecord(CmArchive& archive) const {
    if (PMediaDescriptor::isEarlierLayoutRecord(archive)) return true;
    // The restore mode alone is not enough: the record's class version must also be no later than
    // the last one with that layout.
    return (CopyModeFlags::restoreMode & CopyModeFlags::kEarlierLinuxLayout) &&
           archive.getClassVersion("PAudioClip") <= kLastEarlierLayoutVersion;
}

// Reads the base part, the audio source, the history and the overview path, with extra fields in
// between for some versions. Each field must be consumed even when its value is dropped, or
// everything after it would be read from the wrong place.
bool PAudioClip::load(CmArchive& archive) {
    if (!PMediaDescriptor::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getClassVersion("PAudioClip");
    CmObject* source = archive.readObject(PClipAudio::getSourceClassName());
    if (archive.getStatus() != 0) {
        if (source) source->release();
        return false;
    }
    takeAudio(source ? PClipAudio::wrap(source) : nullptr);
    // The reference from `readObject` goes once `wrap` has made its own; the clip keeps the
    // wrapper.
    if (source) source->release();
    if (version == 0) {
        // Version 0 records carry one more path here, which is read just to get past it.
        if (CmObject* dropped = archive.readObject("FNPath")) dropped->release();
        if (archive.getStatus() != 0) return false;
    }
    if (version == kLastCountedHistoryVersion || isEarlierLayoutRecord(archive)) {
        // This program's earlier records kept only a count, always 0.
        int32 historyEntries = 0;
        if (!stream->readInt32(historyEntries)) {
            archive.setError(CmArchive::kStreamError, "PAudioClip");
            return false;
        }
        // Entries behind a count other than 0 could not be skipped, so the record is refused.
        if (historyEntries != 0) {
            archive.setError(CmArchive::kObjectError, "PAudioEditHistory");
            return false;
        }
    } else if (!editHistory->load(archive)) {
        // A history that fails without setting a status gets one here, so the archive reports the
        // error too.
        if (archive.getStatus() == 0) archive.setError(CmArchive::kObjectError, "PAudioEditHistory");
        return false;
    }
    if (version == 2) {
        float dropped = 0.0f;
        if (!stream->readFloat(dropped)) {
            archive.setError(CmArchive::kStreamError, "PAudioClip");
            return false;
        }
        CmObject* slices = archive.readObject("PAudioSlices");
        // The list adopts the reference, so there is no release here.
        if (slices) getAdditional().setObject(kSlicesKey, slices, true);
        if (archive.getStatus() != 0) return false;
    }
    // Ids are handed out after the audio has been made, since it is the audio that keeps them. A
    // list shorter than the file count ends the loop and leaves the remaining files as they are.
    if (FAttributes* list = findAdditional()) {
        if (FAttributes* ids = ModelReads::readTyped<FAttributes>(*list, kUniqueIdsKey, "FAttributes")) {
            ids->rewindList(kUidKey);
            const int32 files = audio ? audio->countFiles() : 0;
            for (int32 i = 0; i < files; ++i) {
                String uid;
                if (!ids->getNextFromStringList(kUidKey, uid)) break;
                audio->setFileUID(i, uid.text16());
            }
            ids->release();
        }
        list->remove(kUniqueIdsKey);
    }
    ModelReads::replaceCounted(overviewPath, ModelReads::readTyped<FNPath>(archive, "FNPath"));
    // Comes after the base part, which restores the events this looks at.
    applyLegacySyncPoint();
    return archive.checkStream() == 0 && archive.getStatus() == 0;
}

// The attribute form holds source, ids and overview path, but unlike `save` no edit history.
bool PAudioClip::storeAttributes(FAttributes& attributes) {
    if (!PMediaDescriptor::storeAttributes(attributes)) return false;
    if (audio) {
        if (auto* source = castToCmObject(audio->getSource()))
            attributes.setObject(kClusterKey, source, false);
    }
    if (anyUniqueId()) {
        for (int32 i = 0, n = audio->countFiles(); i < n; ++i) {
            const char16* uid = audio->getFileUID(i);
            attributes.addToStringList(kUidKey, uid ? uid : u"", true);
        }
    }
    // The clip keeps its reference: false tells the list not to adopt it, in contrast to the
    // objects created in `save`.
    if (overviewPath) attributes.setObject(kOverviewKey, overviewPath, false);
    return true;
}

bool PAudioClip::restoreAttributes(FAttributes& attributes) {
    if (!PMediaDescriptor::restoreAttributes(attributes)) return false;
    CmObject* source = attributes.getObject(kClusterKey, PClipAudio::getSourceClassName());
    PClipAudio* wrapped = source ? PClipAudio::wrap(source) : nullptr;
    if (source) source->release();
    // Unlike `load`, this form requires a source. On failure the clip keeps the audio it had.
    if (!wrapped) return false;
    takeAudio(wrapped);
    // The list is read from its start, one entry per file in file order, as `storeAttributes`
    // wrote it.
    attributes.rewindList(kUidKey);
    for (int32 i = 0, n = audio->countFiles(); i < n; ++i) {
        String uid;
        if (!attributes.getNextFromStringList(kUidKey, uid)) break;
        audio->setFileUID(i, uid.text16());
    }
    ModelReads::replaceCounted(overviewPath,
                               ModelReads::readTyped<FNPath>(attributes, kOverviewKey, "FNPath"));
    applyLegacySyncPoint();
    return true;
}
