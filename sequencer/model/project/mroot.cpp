#include "sequencer/model/project/mroot.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <cmath>

CMOBJECT_REGISTER(MRoot, MEvent, 5)

namespace {

// A second name that makes the same class; roots are still stored as "MRoot".
MetaClass rootSecondName("Root of Engine", &MRoot::newInstance, nullptr, &MEvent::metaClass, 5);

constexpr const char8* kTempoTrackKey = "Tempo Track";
constexpr const char8* kSignatureTrackKey = "Signature Track";

// Readers hold the lock for the whole store, so that no structural change runs meanwhile.
class ReadLockHold {
public:
    explicit ReadLockHold(MRoot& root) : root(root) { root.lockRead(); }
    ~ReadLockHold() { root.unlockRead(); }
    ReadLockHold(const ReadLockHold&) = delete;
    ReadLockHold& operator=(const ReadLockHold&) = delete;

private:
    MRoot& root;
};

// The object under key as a track event, with one reference, or null.
MTrackEvent* readTrack(FAttributes& attributes, const char8* key) {
    CmObject* object = attributes.getObject(key, "MTrackEvent");
    if (!object) return nullptr;
    if (object->isTypeOf("MTrackEvent")) return static_cast<MTrackEvent*>(object);
    object->release();
    return nullptr;
}

} // namespace

MRoot::MRoot() : updater(new MRootUpdater(this)), actionProcessor(new GActionProcessor) {
    setFlag(kFullEditLock, true);
    updater->addDependent(this);
}

MRoot::~MRoot() {
    // The history's commands point into the tree: they go while it is still whole.
    actionProcessor->release();
    actionProcessor = nullptr;
    setDataNode(nullptr);
    replaceTrack(tempoTrack, nullptr);
    replaceTrack(signatureTrack, nullptr);
    updater->removeDependent(this);
    updater->release();
    updater = nullptr;
}

CmObject* MRoot::clone() const {
    return nullptr;
}

bool MRoot::storeAttributes(FAttributes& attributes) {
    ReadLockHold hold(*this);
    MEvent::storeAttributes(attributes);
    for (auto [key, track] :
         {std::pair{kTempoTrackKey, tempoTrack}, std::pair{kSignatureTrackKey, signatureTrack}}) {
        if (!track) continue;
        track->addRef();
        attributes.setObject(key, track, true);
    }
    return true;
}

bool MRoot::restoreAttributes(FAttributes& attributes) {
    const bool restored = MEvent::restoreAttributes(attributes);
    // The construction bit is the root's state, never a stored value.
    setFlag(kFullEditLock, areUpdatesSuspended());
    if (!restored) return false;
    if (MTrackEvent* track = readTrack(attributes, kTempoTrackKey)) {
        if (track->getTempoMap()) setTempoTrack(track);
        track->release();
    }
    if (MTrackEvent* track = readTrack(attributes, kSignatureTrackKey)) {
        if (track->getSignatureMap()) setSignatureTrack(track);
        track->release();
    }
    return true;
}

bool MRoot::load(CmArchive& archive) {
    const bool loaded = MEvent::load(archive);
    setFlag(kFullEditLock, areUpdatesSuspended());
    return loaded;
}

bool MRoot::activate() {
    setUpdatesSuspended(false);
    return MEvent::activate();
}

void MRoot::setStart(double value) {
    start = value;
}

double MRoot::getStart() const {
    return start;
}

void MRoot::setLength(double value) {
    // A length read from a file may be anything: not a number and below 0 count as 0.
    if (!(value > 0.0)) value = 0.0;
    if (value > kMaxLength) value = kMaxLength;
    if (value == length) return;
    length = value;
    if (tempoTrack) tempoTrack->setLength(length);
    if (signatureTrack) signatureTrack->setLength(length);
}

double MRoot::getLength() const {
    return length;
}

double MRoot::getEnd() const {
    return start + length;
}

bool MRoot::setDataNode(MDataNode* node) {
    if (node == contentNode) return true;
    if (MDataNode* old = contentNode) {
        contentNode = nullptr;
        old->removeUser(this);
        old->setRoot(nullptr);
        old->release();
    }
    if (node) {
        node->addRef();
        contentNode = node;
        node->addUser(this);
        node->setRoot(this);
    }
    return true;
}

bool MRoot::queueNode(MDataNode* node) {
    return updater ? updater->queue(node) : false;
}

void MRoot::forgetNode(MDataNode* node) {
    if (updater) updater->forget(node);
}

bool MRoot::hasPendingUpdates() const {
    return updater && updater->hasQueuedNodes();
}

void MRoot::setTempoTrack(MTrackEvent* track) {
    replaceTrack(tempoTrack, track);
}

void MRoot::setSignatureTrack(MTrackEvent* track) {
    replaceTrack(signatureTrack, track);
}

TTempoTrack* MRoot::getTempoTrack() const {
    return tempoTrack ? tempoTrack->getTempoMap() : nullptr;
}

TSignatureTrack* MRoot::getSignatureTrack() const {
    return signatureTrack ? signatureTrack->getSignatureMap() : nullptr;
}

void MRoot::notify(CmObject* sender, int32 message) {
    if (sender && sender == updater) {
        updater->deliverChanges();
        return;
    }
    MEvent::notify(sender, message);
}

void MRoot::replaceTrack(MTrackEvent*& slot, MTrackEvent* track) {
    if (track == slot) return;
    MTrackEvent* old = slot;
    if (track) {
        track->addRef();
        slot = track;
        track->setRoot(this);
        track->setLength(length);
    } else {
        slot = nullptr;
    }
    if (old) {
        old->setRoot(nullptr);
        old->release();
    }
}
