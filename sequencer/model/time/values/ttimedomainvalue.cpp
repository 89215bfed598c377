/*
 * Turns an index, a name or a type code into a `TTimeDomain` and signals a change when the result
 * differs from the stored one. Indices and names lead to setDomainType, which asks the transport
 * for what the type alone leaves open (maps, sample rate), and on to setDomain, which compares,
 * stores and signals. The frame-rate list is shared by the whole process and must be built before
 * an index can select from it. The format value selects among its three families instead and
 * brings its domain up to date whenever getDomain is called, so the interface part reads through
 * that virtual method.
 */
#include "sequencer/model/time/values/ttimedomainvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(TTimeDomainValue, UValue, 0)
// Known to the registry as a child of the value base, as stored data name it.
CMOBJECT_REGISTER(TTimeFormatValue, UValue, 0)

namespace {

// The type code is the index, so the rows must stay in the order of the codes, from 0 for bars and
// beats to 15 for 60 fps. The index is not checked here; getDomainName does that first. Being
// local, the table is built at the first call.
FTranslatedString& nameOf(int32 type) {
    static FTranslatedString names[] = {
        {WideLiteralCache::instance()->wideString("Bars+Beats"), nullptr},
        {WideLiteralCache::instance()->wideString("Seconds"), nullptr},
        {WideLiteralCache::instance()->wideString("24 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("25 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("29.97 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("30 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("29.97 dfps"), nullptr},
        {WideLiteralCache::instance()->wideString("30 dfps"), nullptr},
        {WideLiteralCache::instance()->wideString("Feet+Frames 16mm"), nullptr},
        {WideLiteralCache::instance()->wideString("Feet+Frames 35mm"), nullptr},
        {WideLiteralCache::instance()->wideString("Samples"), nullptr},
        {WideLiteralCache::instance()->wideString("%d fps (User)"), nullptr},
        {WideLiteralCache::instance()->wideString("23.98 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("24.98 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("59.94 fps"), nullptr},
        {WideLiteralCache::instance()->wideString("60 fps"), nullptr},
    };
    return names[type];
}

// Built during static initialisation, unlike the table in nameOf, so the literal cache has to work
// that early.
FTranslatedString kTimecodeName = {WideLiteralCache::instance()->wideString("Timecode"), nullptr};

// Room for the longer list, 7 + 1 + 4 = 12 types. buildFrameRateList copies without checking, so a
// type added to kHdtvRates needs a larger number here.
constexpr int32 kMaxFrameRates = 12;
constexpr int32 kStandardRates[] = {1, 2, 3, 4, 5, 6, 7, 10};
// Begins with the standard rates in the same order, so an index from 0 to 7 means the same type
// whichever list was built.
constexpr int32 kHdtvRates[] = {1, 2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 15};
int32 frameRates[kMaxFrameRates] = {};
int32 frameRateCount = 0;

// kFrames24 stands for the whole timecode family: getValue folds the timecode types onto it,
// setValue replaces it by the transport's rate type, and plugSetText relies on its position, 1.
constexpr int32 kFamilies[TTimeFormatValue::kFamilyCount] = {TTimeDomain::kSeconds, TTimeDomain::kFrames24,
                                                             TTimeDomain::kSamples};

// The frame types of the timecode family (the user rate is not one of them).
bool isDomainTimecodeType(int32 type) {
    // Two ranges, because the codes between them (8 to 11) are film, samples and the user rate.
    return (type >= TTimeDomain::kFrames24 && type <= TTimeDomain::kFrames30Drop) ||
           (type >= TTimeDomain::kFrames23976 && type <= TTimeDomain::kFrames60);
}

// The frame types that describe a frame rate, the user rate included.
bool isFrameType(int32 type) {
    return isDomainTimecodeType(type) || type == TTimeDomain::kFramesUser;
}

bool isFilmType(int32 type) {
    return type == TTimeDomain::kFeetFrames16mm || type == TTimeDomain::kFeetFrames35mm;
}

// Type and period; musical domains also on which maps they convert through, so that a value
// given the maps of another project takes them.
bool sameDomain(const TTimeDomain& a, const TTimeDomain& b) {
    // Maps are compared by address: a second tempo track with equal content makes another domain,
    // while an edit inside the same track does not.
    return a.type == b.type && a.period == b.period && a.tempoTrack == b.tempoTrack &&
           a.signatureTrack == b.signatureTrack;
}

bool textIs(const char16* text, const char16* name) {
    // An empty name matches nothing, so empty text cannot pick a type for which getDomainName
    // answers "".
    return text && name && name[0] && String(text).compare(ConstString(name)) == 0;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Names and the frame-rate list

const char16* TTimeDomainValue::getDomainName(int32 type) {
    if (type < 0 || type > TTimeDomain::kFrames60) return u"";
    if (type != TTimeDomain::kFramesUser) return FTranslatedString::get(nameOf(type));
    // One string serves every call and is rebuilt in place, so a returned pointer should not be
    // kept across a change of the user rate. The translated pattern must keep its %d for the rate.
    static String userName;
    static int32 userRate = -1;
    const int32 rate = TTimeDomain::getUserFrameRate();
    if (rate != userRate || userName.isEmpty()) {
        userName.printf(FTranslatedString::get(nameOf(type)), rate);
        userRate = rate;
    }
    return userName.text16();
}

const char16* TTimeDomainValue::getTimecodeName() {
    return FTranslatedString::get(kTimecodeName);
}

int32 TTimeDomainValue::getFrameRateCount() {
    return frameRateCount;
}

int32 TTimeDomainValue::getFrameRateAt(int32 index) {
    return index >= 0 && index < frameRateCount ? frameRates[index] : -1;
}

int32 TTimeDomainValue::findFrameRate(int32 type) {
    for (int32 index = 0; index < frameRateCount; index++)
        if (frameRates[index] == type) return index;
    return -1;
}

void TTimeDomainValue::buildFrameRateList() {
    buildFrameRateList(!EditionStore::isEditionValueOff(EditionKey::kHdtvFrameRates));
}

void TTimeDomainValue::buildFrameRateList(bool hdtv) {
    const int32* source = hdtv ? kHdtvRates : kStandardRates;
    frameRateCount = hdtv ? int32(std::size(kHdtvRates)) : int32(std::size(kStandardRates));
    // Going from 12 types back to 8 leaves the last four in the array, but the count hides them
    // from every reader.
    std::copy(source, source + frameRateCount, frameRates);
}

int32 TTimeFormatValue::getFamilyAt(int32 index) {
    // An index outside the table takes the nearest end: -1 gives Seconds, 9 gives Samples.
    return kFamilies[std::clamp(index, 0, kFamilyCount - 1)];
}

//------------------------------------------------------------------------------------------------
// TTimeDomainValue

TTimeDomainValue::TTimeDomainValue() {
    flags = 0x202;
}

TTimeDomainValue::TTimeDomainValue(const TTimeDomain& domain) : domain(domain) {
    flags = 0x202;
}

TTimeDomainValue::TTimeDomainValue(TTempoTrack* tempo, TSignatureTrack* signature)
    : domain(tempo, signature) {
    flags = 0x202;
}

TTimeDomainValue::TTimeDomainValue(int32 type, double rate) : domain(type, rate) {
    flags = 0x202;
}

// The interface part is not copied: its initialiser in the class runs for the copy too, so it
// points at the copy and not at the source.
TTimeDomainValue::TTimeDomainValue(const TTimeDomainValue& other) : UValue(other), domain(other.domain) {}

tresult TTimeDomainValue::queryInterface(const TUID& id, void** obj) {
    if (id == ITimeDomainInfo::iid) {
        // The part forwards its counting to the owner, so a reference held through the interface
        // keeps the whole value alive.
        addRef();
        *obj = static_cast<ITimeDomainInfo*>(&infoPart);
        return kResultOk;
    }
    return UValue::queryInterface(id, obj);
}

TTimeDomainValue* TTimeDomainValue::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("TTimeDomainValue", true) ? static_cast<TTimeDomainValue*>(object)
                                                                : nullptr;
}

const TTimeDomain& TTimeDomainValue::getDomain() {
    return domain;
}

void TTimeDomainValue::setDomainType(int32 type) {
    TTimeDomain made;
    TGTransport* transport = TGTransport::getTransport();
    // Without a transport the musical type ends in the last branch and is set by its type alone,
    // and samples fall back to 44100.
    if (type == TTimeDomain::kMusicalTicks && transport)
        made = transport->getMusicalDomain();
    else if (type == TTimeDomain::kSamples)
        made.setType(type, transport ? transport->getSampleRate() : 44100.0);
    else
        made.setType(type, 1.0);
    setDomain(made);
}

void TTimeDomainValue::setDomain(const TTimeDomain& newDomain) {
    if (sameDomain(newDomain, domain)) return;
    domain = newDomain;
    notifyChanged(kChanged);
}

void TTimeDomainValue::setDomainEdited(const TTimeDomain& newDomain) {
    setDomain(newDomain);
    // Reported even when setDomain found the same domain and signalled no change.
    valueEdited();
}

void TTimeDomainValue::setValue(int32 index) {
    // With an empty list the clamp would get an upper bound of -1 below its lower bound 0, which
    // is undefined. Otherwise index 20 in a list of 8 selects entry 7, Samples.
    if (frameRateCount == 0) return;
    setDomainType(frameRates[std::clamp(index, 0, frameRateCount - 1)]);
}

int32 TTimeDomainValue::getValue() const {
    // 0 means either Seconds or a type absent from the list, such as film. Where the difference
    // matters, findFrameRate answers -1 for the absent one.
    return std::max(findFrameRate(domain.type), 0);
}

int32 TTimeDomainValue::getMax() const {
    // -1, below getMin, until the list is built.
    return frameRateCount - 1;
}

// The text of another entry: the domain is shown at that entry and put back exactly as it was
// (maps included), nobody told.
void TTimeDomainValue::textForValue(int32 index, String& out) {
    // Only the call that switched notification off switches it on again, so a caller who had it
    // off already still has it off afterwards.
    const bool turnedOff = !hasFlag(kNotifyOff);
    if (turnedOff) enableNotification(false);
    const TTimeDomain saved(domain);
    // Virtual, as is toString, so a format value shows the family at this index and not a frame
    // rate.
    setValue(index);
    toString(out);
    // Assigned directly, since setDomain would signal a change once notification is on. This also
    // undoes any refresh that getDomain made meanwhile.
    domain = saved;
    if (turnedOff) enableNotification(true);
}

void TTimeDomainValue::textForNormalized(float normalized, String& out) {
    // Borrows and restores the domain as textForValue does; here setNormalized picks the entry.
    const bool turnedOff = !hasFlag(kNotifyOff);
    if (turnedOff) enableNotification(false);
    const TTimeDomain saved(domain);
    setNormalized(normalized);
    toString(out);
    domain = saved;
    if (turnedOff) enableNotification(true);
}

void TTimeDomainValue::toString(String& out) {
    if (textFromConverter(out)) return;
    out.assign(getDomainName(getDomain().type));
}

void TTimeDomainValue::setIndexEdited(int32 index) {
    plugSetValueEdited(index);
}

void TTimeDomainValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    // The last code tried lies past the name table; getDomainName answers "" for it, which textIs
    // rejects.
    for (int32 type = 0; type <= TTimeDomain::kMusicalBars; type++) {
        if (!textIs(text, getDomainName(type))) continue;
        setIndexEdited(std::max(findFrameRate(type), 0));
        return;
    }
}

int32 TTimeDomainValue::InfoPart::getDomainKind() {
    const int32 type = owner->getDomain().type;
    if (type == TTimeDomain::kSeconds) return kSecondsKind;
    if (isFrameType(type)) return kFramesKind;
    if (isFilmType(type)) return kFilmKind;
    if (type == TTimeDomain::kSamples) return kSamplesKind;
    // Whatever is left is musical, the bars type as well as ticks.
    return kMusicalKind;
}

FUnknown* TTimeDomainValue::InfoPart::getTempoTrack() {
    const TTimeDomain& domain = owner->getDomain();
    // A bars domain reports the musical kind and still gives null here, so a caller has to test
    // the pointer and not rely on the kind.
    return domain.type == TTimeDomain::kMusicalTicks ? domain.tempoTrack : nullptr;
}

FUnknown* TTimeDomainValue::InfoPart::getSignatureTrack() {
    const TTimeDomain& domain = owner->getDomain();
    return domain.type == TTimeDomain::kMusicalTicks ? domain.signatureTrack : nullptr;
}

int32 TTimeDomainValue::InfoPart::getFrameRateInfo(FrameRateInfo& info) {
    const int32 type = owner->getDomain().type;
    if (!isFrameType(type)) return kNotApplicable;
    info.rate = TTimeDomain::getFramesPerSecond(type);
    // A rate of 29.97 gives floor(30.47) = 30. If the type is both drop-frame and pulled, flags
    // become 2 | 1 = 3.
    info.nominalRate = int64(std::floor(info.rate + 0.5));
    info.flags = (TTimeDomain::isDropFrame(type) ? kDropFrame : 0) |
                 (TTimeDomain::isPulledRate(type) ? kPulledRate : 0);
    return kDone;
}

int32 TTimeDomainValue::InfoPart::getFilmGauge(int32& gauge) {
    const int32 type = owner->getDomain().type;
    if (!isFilmType(type)) return kNotApplicable;
    gauge = type == TTimeDomain::kFeetFrames16mm ? 0 : 1;
    return kDone;
}

//------------------------------------------------------------------------------------------------
// TTimeFormatValue

const TTimeDomain& TTimeFormatValue::getDomain() {
    // The stored domain may lag behind the transport until this runs, and dependents hear nothing
    // of the update. Seconds, musical types and the user rate come back as stored, as does
    // everything when there is no transport.
    TGTransport* transport = TGTransport::getTransport();
    if (!transport) return domain;
    const int32 type = domain.type;
    if (isDomainTimecodeType(type)) {
        const int32 rateType = transport->getFrameRateType();
        if (rateType != type) domain.setType(rateType, 1.0);
    } else if (isFilmType(type)) {
        if (domain.period != 1.0 / TTimeDomain::getFramesPerSecond(type)) domain.setType(type, 1.0);
    } else if (type == TTimeDomain::kSamples) {
        const double rate = transport->getSampleRate();
        // When the transport goes from 44100 to 48000, the stored period 1/44100 no longer equals
        // 1/48000 and the domain is set anew.
        if (domain.period != 1.0 / rate) domain.setType(type, rate);
    }
    return domain;
}

int32 TTimeFormatValue::getValue() const {
    // The cast is needed because getDomain may rewrite the stored domain, so even this const read
    // can update it. With the transport at 30 fps, type 5 is folded to kFrames24 and found at
    // index 1.
    int32 type = const_cast<TTimeFormatValue*>(this)->getDomain().type;
    if (isDomainTimecodeType(type)) type = TTimeDomain::kFrames24;
    for (int32 index = 0; index < kFamilyCount; index++)
        if (kFamilies[index] == type) return index;
    return 0;
}

void TTimeFormatValue::setValue(int32 index) {
    int32 type = getFamilyAt(index);
    if (type == TTimeDomain::kFrames24) {
        TGTransport* transport = TGTransport::getTransport();
        // The table's 24 fps is only a marker. The real rate comes from the transport, or is 25
        // fps without one.
        type = transport ? transport->getFrameRateType() : TTimeDomain::kFrames25;
    }
    setDomainType(type);
}

void TTimeFormatValue::toString(String& out) {
    if (textFromConverter(out)) return;
    const int32 type = getDomain().type;
    out.assign(isDomainTimecodeType(type) ? getTimecodeName() : getDomainName(type));
}

void TTimeFormatValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    for (int32 index = 0; index < kFamilyCount; index++) {
        // The timecode family answers to its family name alone, so "24 fps" selects nothing here.
        // The index passed on counts families, as this class's setValue expects.
        const char16* name = index == 1 ? getTimecodeName() : getDomainName(kFamilies[index]);
        if (!textIs(text, name)) continue;
        setIndexEdited(index);
        return;
    }
}
