/*
 * Routes conversions from eternal to project time to whichever inner transformer is current, or
 * subtracts a stored offset when none applies. Writers take `lock`, prepare the inner transformer
 * and then swap the atomic `current`; readers open an `FReadSection`, load the pointer and finish
 * their call on it before the section closes. The swapped-out transformer goes to `FReclaimer`,
 * since a reader may still be inside it. `current` and `defaultTransformer` own separate
 * references, even when both point to the same object. The transport's lock comes before this
 * object's own lock where both are taken.
 */
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"

#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"

namespace {

// The shortest span split accepts, in seconds (in samples: one sample).
constexpr double kShortestSpan = 5e-6;

// `replaceCurrent` retires an ITimeTransformer pointer as void*, so the cast must go back to
// exactly that type; another base of the object could have a different address.
void releaseTransformer(void* object) {
    static_cast<ITimeTransformer*>(object)->release();
}

} // namespace

// The instance is created by the first call, so static initialisers elsewhere may use it before
// `madeAtStartUp` is set.
TEternalToProjectTransformer* TEternalToProjectTransformer::getGlobal() {
    // Never destroyed: audio and timer threads may still convert while the process exits.
    static TEternalToProjectTransformer* const instance = new TEternalToProjectTransformer;
    return instance;
}

namespace {

// Made while static data is initialised, before any thread of the program runs.
TEternalToProjectTransformer* const madeAtStartUp = TEternalToProjectTransformer::getGlobal();

} // namespace

TEternalToProjectTransformer::TEternalToProjectTransformer() = default;

TEternalToProjectTransformer::TEternalToProjectTransformer(const TEternalToProjectTransformer& other)
    : CmObject(), offsetSeconds(other.getOffset()) {
    // Holding the source's writers' lock keeps its inner transformer from being replaced and
    // released between the load and the addRef.
    other.lock.lockWrite();
    if (ITimeTransformer* inner = other.current.load(std::memory_order_acquire)) {
        inner->addRef();
        current.store(inner, std::memory_order_release);
    }
    if ((defaultTransformer = other.defaultTransformer)) defaultTransformer->addRef();
    other.lock.unlockWrite();
}

TEternalToProjectTransformer::~TEternalToProjectTransformer() {
    // Whoever destroys a transformer makes sure no reader can reach it any more.
    if (ITimeTransformer* inner = current.exchange(nullptr)) inner->release();
    if (defaultTransformer) defaultTransformer->release();
}

void TEternalToProjectTransformer::setTransformer(ITimeTransformer* inner) {
    TGTransport* transport = TGTransport::getTransport();
    // The transport's lock comes first. Taking the two in the opposite order elsewhere could leave
    // two threads waiting for each other.
    if (transport) transport->lock();
    lock.lockWrite();
    ITimeTransformer* next = inner ? inner : defaultTransformer;
    // Updated before readers can see it, so that no reader folds with the old range.
    if (next) next->update(true);
    replaceCurrent(next);
    takeOffsetFromTransport();
    lock.unlockWrite();
    if (transport) transport->unlock();
    // Dependents are told after both locks are released. Falling back to the default transformer
    // sends no message.
    if (inner) notifyChangedLater(1);
}

void TEternalToProjectTransformer::setDefaultTransformer(ITimeTransformer* inner) {
    lock.lockWrite();
    // The new reference is taken before the old one is dropped, so passing the present default
    // again cannot destroy it. Readers go through `current`, which has its own reference, so the
    // old default can be released at once.
    if (inner) inner->addRef();
    if (defaultTransformer) defaultTransformer->release();
    defaultTransformer = inner;
    lock.unlockWrite();
}

TCycleTransformer* TEternalToProjectTransformer::getCycleTransformer() const {
    CmObject* object = castToCmObject(getTransformer());
    // The type is tested first because static_cast itself checks nothing at run time.
    return object && object->isTypeOf("TCycleTransformer") ? static_cast<TCycleTransformer*>(object)
                                                           : nullptr;
}

void TEternalToProjectTransformer::update(bool flag) {
    // The transport's lock is not taken here, yet the cycle transformer's `update` expects it to
    // be held, so that is up to the caller.
    lock.lockWrite();
    if (ITimeTransformer* inner = current.load(std::memory_order_acquire))
        inner->update(flag);
    else
        takeOffsetFromTransport();
    lock.unlockWrite();
}

double TEternalToProjectTransformer::toProject(double eternal, const TTimeDomain& domain) const {
    // The section has to span both the pointer load and the call on it; otherwise the transformer
    // could be released while it is converting.
    FReadSection section;
    if (ITimeTransformer* inner = activeInner()) return inner->toProject(eternal, domain);
    return eternal - TTime(gSecondsDomain, getOffset()).convertTo(domain);
}

bool TEternalToProjectTransformer::split(double start, double end, const TTimeDomain& domain,
                                         TTimePieceList& pieces) const {
    const double shortest =
        domain.type == TTimeDomain::kSamples ? 1.0 : TTime(gSecondsDomain, kShortestSpan).convertTo(domain);
    // Written so that a NaN bound fails too.
    if (!(start < end) || !(end - start >= shortest)) return false;
    FReadSection section;
    if (ITimeTransformer* inner = activeInner()) return inner->split(start, end, domain, pieces);
    const double offset = TTime(gSecondsDomain, getOffset()).convertTo(domain);
    return pieces.add({start - offset, end - offset, offset, 0.0, 0});
}

int32 TEternalToProjectTransformer::getChangeCount() const {
    FReadSection section;
    ITimeTransformer* inner = getTransformer();
    return inner ? inner->getChangeCount() : -1;
}

// Compares for inequality, not for a larger value, because another inner transformer may bring a
// lower counter. The caller keeps last: starting from -1, an inner counter of 0 answers true once
// and then false until it moves.
bool TEternalToProjectTransformer::hasChanged(int32& last) const {
    const int32 count = getChangeCount();
    if (count == last) return false;
    last = count;
    return true;
}

// This and the forwarders below use `getTransformer`, not `activeInner`, so they reach the inner
// transformer in External mode too.
double TEternalToProjectTransformer::getTimeOffset(const TTimeDomain& domain) const {
    FReadSection section;
    ITimeTransformer* inner = getTransformer();
    return inner ? inner->getTimeOffset(domain) : 0.0;
}

double TEternalToProjectTransformer::getEndLimit(const TTimeDomain& domain) const {
    FReadSection section;
    ITimeTransformer* inner = getTransformer();
    return inner ? inner->getEndLimit(domain) : -1.0;
}

bool TEternalToProjectTransformer::isBusy() const {
    FReadSection section;
    ITimeTransformer* inner = getTransformer();
    return inner ? inner->isBusy() : false;
}

void TEternalToProjectTransformer::notifyLocate(const TTime& time) {
    FReadSection section;
    if (ITimeTransformer* inner = getTransformer()) inner->notifyLocate(time);
}

void TEternalToProjectTransformer::notifyStep() {
    FReadSection section;
    if (ITimeTransformer* inner = getTransformer()) inner->notifyStep();
}

void TEternalToProjectTransformer::notifyPosition(const TTime& time) {
    FReadSection section;
    if (ITimeTransformer* inner = getTransformer()) inner->notifyPosition(time);
}

void TEternalToProjectTransformer::notifyOther(int32 what, double value, void* data) {
    FReadSection section;
    if (ITimeTransformer* inner = getTransformer()) inner->notifyOther(what, value, data);
}

void TEternalToProjectTransformer::replaceCurrent(ITimeTransformer* inner) {
    // The reference is taken before the pointer becomes visible. Installing the current
    // transformer again is harmless: it gains one reference and has one retired.
    if (inner) inner->addRef();
    ITimeTransformer* old = current.exchange(inner, std::memory_order_seq_cst);
    if (old) FReclaimer::retire(old, &releaseTransformer);
}

// The caller must already be in a read section, as `toProject` and `split` are, because the
// pointer returned carries no reference.
ITimeTransformer* TEternalToProjectTransformer::activeInner() const {
    ITimeTransformer* inner = getTransformer();
    if (!inner) return nullptr;
    const TGTransport* transport = TGTransport::getTransport();
    if (transport && transport->getMode() == ITransport::External) return nullptr;
    return inner;
}

// An eternal time of 100 at position 40 gives an offset of 60. Without a transport the previous
// offset stays.
void TEternalToProjectTransformer::takeOffsetFromTransport() {
    if (const TGTransport* transport = TGTransport::getTransport())
        setOffset(transport->getEternalTime() - transport->getPositionSeconds());
}
