/*
 * Converts values between linear domains (seconds, samples, frames) and musical ones (ticks,
 * bars), and stores and restores the domains. A linear domain is a period, the seconds one unit
 * lasts; a musical one holds a counted reference on a tempo and a signature map. Conversions
 * between the two kinds meet in seconds, with the tempo map linking seconds to ticks and the
 * signature map linking ticks to bars. The three ways of reading a domain back check a linear
 * period before changing anything, and pass musical maps to adoptMaps, which falls back to seconds
 * unless both are there.
 */
#include "sequencer/model/time/conversion/ttimedomain.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/tlivemaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

#include <atomic>
#include <cmath>

const TTimeDomain gSecondsDomain;

namespace {

// Process-wide rates that getFramesPerSecond reads. setType turns the result into a period once,
// so a later change does not reach domains that are already set. Relaxed access is enough because
// no other data is published through these numbers.
std::atomic<int32> userFrameRate{60};
std::atomic<double> pullFactor{1.0};
std::atomic<double> filmPullFactor{1.0};

// Finite and above 0, with a finite number of units per second: a period so small that its rate
// overflows would turn every time converted into the domain into infinity.
bool isUsablePeriod(double period) {
    // 1e-310 is finite and above 0, but its reciprocal exceeds the largest double, so it is
    // refused.
    return std::isfinite(period) && period > 0.0 && std::isfinite(1.0 / period);
}

// A double as an int64, truncated toward zero and held within the int64 range (NaN gives 0).
int64 truncateToInt64(double value) {
    // NaN is the one value that differs from itself. It and the two limits are handled before the
    // cast, because casting a double outside the int64 range is undefined.
    if (!(value == value)) return 0;
    if (value >= 9.2233720368547748e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64>(value);
}

// The bar index that holds a tick position, or 0 when the map cannot tell.
double barOf(TSignatureTrack* signature, double ticks) {
    // A bar index is whole, so the position inside the bar is lost: converting ticks to bars and
    // back lands on the start of the bar.
    if (!signature) return 0.0;
    TBarInfo info;
    if (!signature->getBarInfo(ticks, info)) return 0.0;
    return double(info.bar);
}

double tempoTicksToSeconds(TTempoTrack* tempo, double ticks) {
    return tempo ? tempo->positionToTime(ticks) : 0.0;
}

double tempoSecondsToTicks(TTempoTrack* tempo, double seconds) {
    return tempo ? tempo->timeToPosition(seconds) : 0.0;
}

double barToTicks(TSignatureTrack* signature, int64 bar) {
    return signature ? signature->getBarPosition(bar, 0, 0.0) : 0.0;
}

// The map comes back with the reference queryInterface took, separate from the one the caller
// holds on object; the caller has to release both.
template <class Map> Map* queryMap(CmObject* object) {
    if (!object) return nullptr;
    Map* map = nullptr;
    if (object->queryInterface(Map::iid, reinterpret_cast<void**>(&map)) != kResultOk) return nullptr;
    return map;
}

template <class Map> Map* createMap(const TUID& classId) {
    ClassFactory* factory = ClassFactory::instance();
    if (!factory) return nullptr;
    FUnknown* made = factory->createInstance(classId);
    if (!made) return nullptr;
    Map* map = nullptr;
    if (made->queryInterface(Map::iid, reinterpret_cast<void**>(&map)) != kResultOk) map = nullptr;
    // Gives up the creation reference. The map lives on through the one from queryInterface; if
    // that query failed, this frees the object.
    made->release();
    return map;
}

// The map named key in own, else in outer, else a fresh one from the class registry; a named
// object that is not the map answers null. The answer carries a reference.
template <class Map>
Map* resolveMap(FAttributes* own, FAttributes& outer, const char8* key, const TUID& classId) {
    CmObject* object = own->getObject(key);
    if (!object) object = outer.getObject(key);
    if (!object) return createMap<Map>(classId);
    Map* map = queryMap<Map>(object);
    // Drops the reference from getObject; the map keeps its own from queryMap.
    object->release();
    return map;
}

} // namespace

TTimeDomain::TTimeDomain(TTempoTrack* tempo, TSignatureTrack* signature, int32 type) {
    setMusical(tempo, signature, type);
}

TTimeDomain::TTimeDomain(const TTimeDomain& other) : type(other.type), period(other.period) {
    if (other.isMusical()) {
        tempoTrack = other.tempoTrack;
        signatureTrack = other.signatureTrack;
        if (tempoTrack) tempoTrack->addRef();
        if (signatureTrack) signatureTrack->addRef();
    }
}

TTimeDomain& TTimeDomain::operator=(const TTimeDomain& other) {
    if (this == &other) return *this;
    if (other.isMusical()) {
        // References are taken before any is given up, so a map held by both stays alive.
        setMusical(other.tempoTrack, other.signatureTrack, other.type);
    } else {
        // Must come before the type changes hands: a linear domain holds no maps.
        releaseMaps();
        type = other.type;
        period = other.period;
    }
    return *this;
}

TTimeDomain::~TTimeDomain() {
    releaseMaps();
}

// Clears the members before releasing, so nothing that runs while a map is destroyed can reach it
// through this domain. The type is left alone, so a caller must set type and period afterwards or
// the domain stays musical without maps.
void TTimeDomain::releaseMaps() {
    TTempoTrack* tempo = tempoTrack;
    TSignatureTrack* signature = signatureTrack;
    tempoTrack = nullptr;
    signatureTrack = nullptr;
    if (tempo) tempo->release();
    if (signature) signature->release();
}

// Makes the domain linear. A musical type has no maps to work with here and becomes seconds. The
// rate counts for kSamples alone and must be above 0: 48000 gives a period of 1/48000 second.
// Frame types take their rate from getFramesPerSecond, where an unknown type gets 1 unit per
// second.
void TTimeDomain::setType(int32 newType, double rate) {
    releaseMaps();
    if (isMusicalType(newType) || newType == kSeconds) {
        type = kSeconds;
        period = 1.0;
    } else if (newType == kSamples) {
        type = kSamples;
        period = 1.0 / rate;
    } else {
        type = newType;
        period = 1.0 / getFramesPerSecond(newType);
    }
}

void TTimeDomain::setMusical(TTempoTrack* tempo, TSignatureTrack* signature, int32 newType) {
    // References are added before the old maps go, since a map passed in may be one this domain
    // already holds, perhaps as its last holder.
    if (tempo) tempo->addRef();
    if (signature) signature->addRef();
    releaseMaps();
    tempoTrack = tempo;
    signatureTrack = signature;
    // A linear type cannot be combined with maps and is replaced by ticks.
    type = isMusicalType(newType) ? newType : kMusicalTicks;
    period = 1.0;
}

bool TTimeDomain::isSameAs(const TTimeDomain& other) const {
    if (type != other.type) return false;
    // Signature maps are not compared: ticks do not depend on them, and convert answers bars to
    // bars with the number unchanged anyway. Linear periods must match exactly, so samples at
    // 44100 and at 48000 are different domains.
    return isMusical() ? tempoTrack == other.tempoTrack : period == other.period;
}

double TTimeDomain::convert(const TTimeDomain& from, const TTimeDomain& to, double x) {
    // Position 0 is the same point in all domains, so it needs no map and stays exactly 0.
    if (x == 0.0) return 0.0;
    if (from.isSameAs(to)) return x;
    if (from.type == kMusicalTicks) {
        // Different tempo maps: the position keeps its time in seconds, not its tick number.
        if (to.type == kMusicalTicks)
            return tempoSecondsToTicks(to.tempoTrack, tempoTicksToSeconds(from.tempoTrack, x));
        if (to.type == kMusicalBars) return barOf(from.signatureTrack, x);
        // With 480 ticks to a quarter and a steady 120 quarters a minute, 960 ticks are 1 second;
        // divided by a period of 1/48000 that is sample 48000.
        return tempoTicksToSeconds(from.tempoTrack, x) / to.period;
    }
    if (from.type == kMusicalBars) {
        // The fraction is cut off here, so bar 2.7 gives the start of bar 2.
        if (to.type == kMusicalTicks) return barToTicks(from.signatureTrack, truncateToInt64(x));
        if (to.type == kMusicalBars) return x;
        // On the way to linear time a bar is rounded to the nearest, halves away from zero: 2.5
        // becomes 3 and -2.5 becomes -3.
        const int64 bar = truncateToInt64(x < 0.0 ? x - 0.5 : x + 0.5);
        return tempoTicksToSeconds(from.tempoTrack, barToTicks(from.signatureTrack, bar)) / to.period;
    }
    // From a linear domain, seconds are the common step: 96000 samples at 1/48000 are 2 seconds,
    // which is frame 50 at 25 frames per second.
    const double seconds = x * from.period;
    if (to.type == kMusicalTicks) return tempoSecondsToTicks(to.tempoTrack, seconds);
    if (to.type == kMusicalBars) return barOf(to.signatureTrack, tempoSecondsToTicks(to.tempoTrack, seconds));
    return seconds / to.period;
}

// Frame types count the frame numbers in 24 hours of timecode, not the frames that pass in a real
// day, so a pulled rate shares the count of its whole rate: 23.976 has 24 * 86400 = 2073600 like
// 24.
double TTimeDomain::getUnitsPerDay() const {
    switch (type) {
    case kSeconds:
        return 86400.0;
    case kFrames24:
    case kFrames23976:
        return 2073600.0;
    case kFrames25:
    case kFrames24975:
        return 2160000.0;
    case kFrames2997:
    case kFrames30:
        return 2592000.0;
    case kFrames2997Drop:
    case kFrames30Drop:
        // Drop-frame skips two numbers in each minute except every tenth, 2 * 54 = 108 an hour, so
        // 2592000 - 24 * 108 = 2589408.
        return 2589408.0;
    case kFrames5994:
    case kFrames60:
        return 5184000.0;
    default:
        // The remaining types depend on a period, a setting or the maps, so their day is measured
        // by converting 86400 seconds.
        return convert(gSecondsDomain, *this, 86400.0);
    }
}

double TTimeDomain::getFramesPerSecond(int32 type) {
    switch (type) {
    case kFrames24:
        return 24.0;
    case kFrames25:
        return 25.0;
    case kFrames2997:
    // Drop and non-drop share a rate: dropping changes how frames are numbered, not how fast they
    // run.
    case kFrames2997Drop:
        return 30000.0 / 1001.0;
    case kFrames30:
    case kFrames30Drop:
        return 30.0;
    case kFeetFrames16mm:
        return 24.0 * getFilmPullFactor() * getPullFactor();
    case kFeetFrames35mm:
        return 24.0 * 4.0 * getFilmPullFactor() * getPullFactor();
    case kFramesUser:
        return double(getUserFrameRate());
    case kFrames23976:
        return 24000.0 / 1001.0;
    case kFrames24975:
        return 25000.0 / 1001.0;
    case kFrames5994:
        return 60000.0 / 1001.0;
    case kFrames60:
        return 60.0;
    default:
        return 1.0;
    }
}

bool TTimeDomain::isDropFrame(int32 type) {
    return type == kFrames2997Drop || type == kFrames30Drop;
}

// True for the types whose rate above is divided by 1001.
bool TTimeDomain::isPulledRate(int32 type) {
    return type == kFrames2997 || type == kFrames2997Drop || type == kFrames23976 || type == kFrames24975 ||
           type == kFrames5994;
}

int32 TTimeDomain::getUserFrameRate() {
    return userFrameRate.load(std::memory_order_relaxed);
}

void TTimeDomain::setUserFrameRate(int32 rate) {
    userFrameRate.store(rate, std::memory_order_relaxed);
}

double TTimeDomain::getPullFactor() {
    return pullFactor.load(std::memory_order_relaxed);
}

void TTimeDomain::setPullFactor(double factor) {
    pullFactor.store(factor, std::memory_order_relaxed);
}

double TTimeDomain::getFilmPullFactor() {
    return filmPullFactor.load(std::memory_order_relaxed);
}

void TTimeDomain::setFilmPullFactor(double factor) {
    filmPullFactor.store(factor, std::memory_order_relaxed);
}

bool TTimeDomain::save(CmArchive& archive) const {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(type)) return false;
    // A linear domain writes its period here, while saveLocal writes the rate; the two forms
    // cannot be read by each other's loader.
    if (!isMusical()) {
        stream->writeDouble(period);
        return archive.checkStream() == 0;
    }
    // A map that is no object of this program could not be read back: refuse rather than lose it.
    CmObject* tempo = tempoTrack ? castToCmObject(tempoTrack) : nullptr;
    CmObject* signature = signatureTrack ? castToCmObject(signatureTrack) : nullptr;
    if ((tempoTrack && !tempo) || (signatureTrack && !signature)) return false;
    if (!archive.writeObject(tempo)) return false;
    if (!archive.writeObject(signature)) return false;
    return archive.checkStream() == 0;
}

bool TTimeDomain::load(CmArchive& archive) {
    return loadChecked(archive) == kLoaded;
}

// Tells a refusal, which leaves this domain as it was, from a fallback, which has replaced it with
// seconds.
TTimeDomain::LoadResult TTimeDomain::loadChecked(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 newType = 0;
    if (!stream || !stream->readInt32(newType) || archive.checkStream() != 0) return kRefused;
    if (!isMusicalType(newType)) {
        double newPeriod = 0.0;
        if (!stream->readDouble(newPeriod) || archive.checkStream() != 0) return kRefused;
        if (!isUsablePeriod(newPeriod)) return kRefused;
        releaseMaps();
        type = newType;
        period = newPeriod;
        return kLoaded;
    }
    // Both objects are read before the stream is checked, in the order save wrote them, so a
    // failure has one place where whatever did arrive is released.
    CmObject* tempoObject = archive.readObject(nullptr);
    CmObject* signatureObject = archive.readObject(nullptr);
    const bool streamFailed = archive.checkStream() != 0;
    TTempoTrack* tempo = queryMap<TTempoTrack>(tempoObject);
    TSignatureTrack* signature = queryMap<TSignatureTrack>(signatureObject);
    if (tempoObject) tempoObject->release();
    if (signatureObject) signatureObject->release();
    if (streamFailed) {
        if (tempo) tempo->release();
        if (signature) signature->release();
        return kRefused;
    }
    return adoptMaps(tempo, signature, newType);
}

// Takes over the caller's reference on each map. setMusical adds its own, so the passed ones are
// released in either outcome, including a single map that came without its partner. Callers must
// not release them again.
TTimeDomain::LoadResult TTimeDomain::adoptMaps(TTempoTrack* tempo, TSignatureTrack* signature,
                                               int32 newType) {
    LoadResult result = kLoaded;
    if (tempo && signature) {
        setMusical(tempo, signature, newType);
    } else {
        // Never left musical without both maps: it would convert through null.
        setType(kSeconds, 1.0);
        result = kFellBackToSeconds;
    }
    if (tempo) tempo->release();
    if (signature) signature->release();
    return result;
}

bool TTimeDomain::saveLocal(CmArchive& archive) const {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(type)) return false;
    if (isMusical()) {
        // Keys stand in for the map objects, so loadLocal finds the same maps again instead of
        // building copies; a key that finds none leads to seconds.
        stream->writeUInt64(TLiveMaps::keyOf(tempoTrack));
        stream->writeUInt64(TLiveMaps::keyOf(signatureTrack));
    } else {
        stream->writeDouble(1.0 / period);
    }
    return archive.checkStream() == 0;
}

TTimeDomain::LoadResult TTimeDomain::loadLocal(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 newType = 0;
    if (!stream || !stream->readInt32(newType) || archive.checkStream() != 0) return kRefused;
    if (!isMusicalType(newType)) {
        double rate = 0.0;
        // The check fits a rate as well as a period: finite, above 0 and with a finite reciprocal.
        if (!stream->readDouble(rate) || archive.checkStream() != 0 || !isUsablePeriod(rate)) return kRefused;
        // A rate so small that its period overflows is no rate either.
        const TTimeDomain loaded(newType, rate);
        if (!isUsablePeriod(loaded.period)) return kRefused;
        *this = loaded;
        return kLoaded;
    }
    uint64 tempoKey = 0, signatureKey = 0;
    if (!stream->readUInt64(tempoKey) || !stream->readUInt64(signatureKey) || archive.checkStream() != 0)
        return kRefused;
    TTempoTrack* tempo = TLiveMaps::findTempoTrack(tempoKey);
    TSignatureTrack* signature = TLiveMaps::findSignatureTrack(signatureKey);
    return adoptMaps(tempo, signature, newType);
}

bool TTimeDomain::storeAttributes(FAttributes& attributes, const char8* name) const {
    auto* set = new FAttributes;
    set->setInt("Type", type);
    // The type is stored even when the maps are left out; restoreAttributes then looks for them in
    // the surrounding attributes.
    if (!isMusical()) {
        set->setFloat("Period", period);
    } else if ((storeFilterMask & kStoreNoTimeMaps) == 0) {
        // While the model duplicates objects (bit 0 of its store-filter mask) the maps stay out.
        // The set holds its own reference on each map, so it may outlive this domain.
        if (CmObject* tempo = tempoTrack ? castToCmObject(tempoTrack) : nullptr) {
            tempo->addRef();
            set->setObject("Tempo Track", tempo, true);
        }
        if (CmObject* signature = signatureTrack ? castToCmObject(signatureTrack) : nullptr) {
            signature->addRef();
            set->setObject("Signature Track", signature, true);
        }
    }
    return attributes.setObject(name, set, true);
}

bool TTimeDomain::restoreAttributes(FAttributes& attributes, const char8* name) {
    FAttributes* set = attributes.getAttributes(name);
    int64 storedType = 0;
    if (!set || !set->getInt("Type", storedType)) return false;
    // A type that no int32 holds names no domain: refused, the domain stays as it was.
    if (storedType < INT32_MIN || storedType > INT32_MAX) return false;
    const int32 newType = int32(storedType);
    if (!isMusicalType(newType)) {
        // A missing "Period" keeps the current one; one that is present but unusable refuses
        // before anything changes.
        double newPeriod = period;
        if (set->contains("Period") && (!set->getFloat("Period", newPeriod) || !isUsablePeriod(newPeriod)))
            return false;
        releaseMaps();
        type = newType;
        period = newPeriod;
        return true;
    }
    TTempoTrack* tempo = resolveMap<TTempoTrack>(set, attributes, "Tempo Track", TTempoTrack::iid);
    TSignatureTrack* signature =
        resolveMap<TSignatureTrack>(set, attributes, "Signature Track", TSignatureTrack::classId);
    // A fallback to seconds answers false although the domain has changed.
    return adoptMaps(tempo, signature, newType) == kLoaded;
}
