/*
 * Keeps the time signatures of a project and converts between tick positions and bar, beat and
 * tick. The signatures live as events in the track's data node, numbered by bar; the conversions
 * don't walk those events but search the map the node publishes, whose entries hold start tick and
 * bar in ascending order. Code here that fills the node directly therefore has to call publishMap
 * afterwards, while edits by position run as commands. The stored forms keep 32-bit tick positions
 * instead of bars, so reading turns each position back into a bar with the bar length of the
 * signature before it.
 */
#include "sequencer/model/time/signature/msignaturetrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/msignaturecommands.h"
#include "sequencer/model/time/signature/msignatureedithandler.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <strings.h>
#include <vector>

CMOBJECT_REGISTER(MSignatureTrackEvent, MTrackEvent, 2)

namespace {

using SignatureEntry = MSignatureTrackNode::Entry;
using Map = MSignatureTrackNode::Map;

// Gives a track whose node holds no signature yet. Both load and restoreAttributes end in
// insertAll, which puts a 4/4 at bar 0 into a node that is still empty. The cast goes through
// FObject because the track also derives from TSignatureTrack.
FUnknown* newEmptyTrack() {
    return static_cast<FObject*>(new MSignatureTrackEvent);
}

// Hands out the TSignatureTrack part of the object, not its FObject part, so the result must be
// used as that interface. The track starts with a default signature so that conversions have a map
// entry to work from.
FUnknown* newTrackInterface() {
    return static_cast<TSignatureTrack*>(MSignatureTrackEvent::createWithDefault());
}

const TUID kTrackClassId = TSignatureTrack::classId;
const TUID kSecondTrackClassId = MSignatureTrackEvent::secondClassId;
MetaClass signatureTrackByMapName("TSignatureTrack", &newEmptyTrack, nullptr, nullptr, 1);
MetaClass signatureTrackById(nullptr, &newTrackInterface, &kTrackClassId, nullptr, 0);
MetaClass signatureTrackBySecondId(nullptr, &newTrackInterface, &kSecondTrackClassId, nullptr, 0);

FTranslatedString kSignatureName = {WideLiteralCache::instance()->wideString("Signature"), nullptr};
FTranslatedString kModifySignature = {WideLiteralCache::instance()->wideString("Modify Signature"), nullptr};
FTranslatedString kAddSignature = {WideLiteralCache::instance()->wideString("Add Signature"), nullptr};

// Used as an exclusive bound: a double of this size no longer fits an int64. getBarPosition also
// returns it as its failure value.
constexpr double kLargestPosition = 9.2233720368547758e18; // 2^63
// In ticks. Absorbs the rounding error of positions that were computed in floating point.
constexpr double kPositionTolerance = 0.0000001;

int64 beatLength(const SignatureEntry& s) {
    return TSimpleSignatureTrack::beatLengthOf(s.numerator, s.denominator);
}

int64 barLength(const SignatureEntry& s) {
    return TSimpleSignatureTrack::barLengthOf(s.numerator, s.denominator);
}

bool fits32(int64 value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The signature in force at tick p >= 0: the last one that starts at or before it.
size_t signatureAt(const std::vector<SignatureEntry>& entries, int64 p) {
    // Finds the first entry that starts after p and steps back one. With starts 0 and 7680, p =
    // 7679 gives index 0 and p = 7680 gives index 1. An empty list also gives 0, so callers check
    // for entries first.
    auto after = std::upper_bound(entries.begin(), entries.end(), p,
                                  [](int64 value, const SignatureEntry& e) { return value < e.start; });
    return after == entries.begin() ? 0 : size_t(after - entries.begin()) - 1;
}

// Stored entries of an additional attribute list: what the archive may write.
bool isStoredSignatureEntry(const FAttributeValue* entry) {
    // Used by save both to count the entries and to choose those it writes; the two must agree, or
    // the count in the stream would not match what follows it.
    return !entry->hasMark(FAttributeValue::kNotStored) && !entry->hasMark(FAttributeValue::kPointer);
}

// The signature read from an archive before its bar is known.
struct StoredSignature {
    int32 position = 0;
    // In stream order: numerator, denominator, three sub-numerators, flags. An archive that holds
    // just the first two leaves the other four at 0.
    int16 numbers[6] = {4, 4, 0, 0, 0, 0};
};

// Bars of signatures that carry positions: the first at bar 0, each further one whole bars of the
// previous signature after it (truncating), the int64 range kept.
int64 barFromPosition(int64 previousBar, int64 previousPosition, int64 previousBarLength, int64 position) {
    // The 128-bit difference cannot overflow even for positions at opposite ends of the int64
    // range. Example: previous signature at bar 4, tick 7680, bars of 1920 ticks; position 11600
    // is 3920 ticks later, 2 whole bars, so bar 6. The bar length must not be 0.
    const __int128 bars = (__int128(position) - previousPosition) / previousBarLength;
    const __int128 bar = previousBar + bars;
    if (bar > INT64_MAX) return INT64_MAX;
    if (bar < INT64_MIN) return INT64_MIN;
    return int64(bar);
}

// The walk over signatures read in order that gives each its bar: the bar, the position and the
// bar length of the one passed last (a bar of 1920 ticks before the first).
struct SignatureBarWalk {
    int64 bar = 0;
    int64 position = 0;
    int64 barLength = 1920;

    // The bar of a signature stored at the position, counted from the one passed last.
    int64 barAt(int64 at) const { return barFromPosition(bar, position, barLength, at); }
    // The signature just given its bar becomes the one passed last.
    void pass(int64 passedBar, int64 passedPosition, int64 passedBarLength) {
        // Call this only after barAt has been asked for the same signature; once passed, its own
        // bar length governs the distance to the next one.
        bar = passedBar;
        position = passedPosition;
        barLength = passedBarLength;
    }
};

// Empties the node before what was read replaces its signatures.
void removeAllSignatures(MSignatureTrackNode& node) {
    MListAccessor writer(&node, MAccessor::kUnlocked);
    writer.removeAll();
}

// Inserts the signatures read in ascending order of bar (stable), so each one goes in at the
// list's end, and keeps the track's shape whatever the file said: a signature before the origin
// or on a bar already taken (by one read earlier) is dropped, the lowest one left is the one at
// bar 0, and only it carries the mark of bar 0. Each inserted one hands its reference to the
// node, a dropped or refused one is released.
void insertAll(MSignatureTrackNode& node, std::vector<MTimeSignatureEvent*>& events) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const MTimeSignatureEvent* a, const MTimeSignatureEvent* b) { return a->getBar() < b->getBar(); });
    MListAccessor writer(&node, MAccessor::kUnlocked);
    // The last signature that really went in. One that the list refused does not become the
    // reference, so it cannot cause a later one on the same bar to be dropped.
    const MTimeSignatureEvent* previous = nullptr;
    for (MTimeSignatureEvent* event : events) {
        // Example: bars -2, 1, 5, 5 end as 0 and 5. The -2 is dropped, the 1 is the lowest left
        // and moves to 0, and the second 5 finds its bar taken.
        if (event->getBar() < 0 || (previous && event->getBar() == previous->getBar())) {
            event->release();
            continue;
        }
        if (!previous) event->setBar(0);
        event->setFlag(MTimeSignatureEvent::kBarZero, event->getBar() == 0);
        if (!writer.insert(event)) {
            event->release();
            continue;
        }
        previous = event;
    }
    // By now each pointer belongs to the node or has been released, so the caller must not touch
    // them again.
    events.clear();
    // Never empty: a 4/4 at bar 0 when nothing was kept.
    if (node.getEvents().count() == 0) {
        auto* fourFour = new MTimeSignatureEvent;
        if (!writer.insert(fourFour)) fourFour->release();
    }
}

} // namespace

MSignatureTrackEvent::MSignatureTrackEvent() {
    auto* node = new MSignatureTrackNode;
    MTrackEvent::setDataNode(node);
    // The track holds its own reference to the node from setDataNode; this gives up the one from
    // new.
    node->release();
    setTrackFlags(getTrackFlags() | kNoTrackNumber | kNotPlayable);
    setFlag(kNotSizable, true);
}

// addSignature publishes the map as well, so the new track can convert positions at once. The
// caller receives the reference from new.
MSignatureTrackEvent* MSignatureTrackEvent::createWithDefault() {
    auto* track = new MSignatureTrackEvent;
    auto* signature = new MTimeSignatureEvent;
    if (!track->addSignature(signature)) signature->release();
    return track;
}

MSignatureTrackEvent::MSignatureTrackEvent(const MSignatureTrackEvent& other)
    : MTrackEvent(other), TSignatureTrack() {}

// Two ids lead to the same interface. The reference is counted before the pointer is handed out,
// and the caller has to release it; other ids are left to the base class.
tresult MSignatureTrackEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == TSignatureTrack::iid || queried == secondIid) {
        addRef();
        *obj = static_cast<TSignatureTrack*>(this);
        return kResultOk;
    }
    return MTrackEvent::queryInterface(queried, obj);
}

// A name that is null or empty counts as no name and gives way to the translated default.
const char16* MSignatureTrackEvent::getName() const {
    const char16* own = MTrackEvent::getName();
    if (own && own[0] != 0) return own;
    return FTranslatedString::get(kSignatureName);
}

// Refusing nodes of another type keeps the track's node one that getSignatureNode can return. Null
// is accepted; getSignatureNode then answers null and its callers have to cope with that.
bool MSignatureTrackEvent::setDataNode(MDataNode* node) {
    if (node && !node->isTypeOf("MSignatureTrackNode")) return false;
    return MTrackEvent::setDataNode(node);
}

// Bars can be turned into time only with a tempo track, which comes from the root, together with
// this track's own signatures. Without a root the node falls back to seconds. The domain is set on
// the node directly, because setTimeDomain below would ignore seconds.
void MSignatureTrackEvent::setRoot(MRoot* root) {
    if (MDataNode* node = getDataNode()) {
        if (root)
            node->setTimeDomain(TTimeDomain(root->getTempoTrack(), this, TTimeDomain::kMusicalBars));
        else
            node->setTimeDomain(gSecondsDomain);
    }
    MTrackEvent::setRoot(root);
}

// Any other domain is ignored without notice, so a caller cannot switch the track away from bars.
void MSignatureTrackEvent::setTimeDomain(const TTimeDomain& domain) {
    if (domain.type == TTimeDomain::kMusicalBars) MTrackEvent::setTimeDomain(domain);
}

MSignatureTrackNode* MSignatureTrackEvent::getSignatureNode() const {
    MDataNode* node = getDataNode();
    return node && node->isTypeOf("MSignatureTrackNode") ? static_cast<MSignatureTrackNode*>(node) : nullptr;
}

// On false the caller still owns the event and has to release it. The inner block ends the writer
// before the map is published, and the map is published even when the insertion was refused.
bool MSignatureTrackEvent::addSignature(MTimeSignatureEvent* event) {
    MSignatureTrackNode* node = getSignatureNode();
    if (!node || !event) return false;
    bool inserted = false;
    {
        MListAccessor writer(node, MAccessor::kUnlocked);
        inserted = writer.insert(event);
    }
    node->publishMap();
    return inserted;
}

// --- Conversions

bool MSignatureTrackEvent::getBarInfo(double position, TBarInfo& out) {
    if (std::isnan(position)) return false;
    const bool negative = position < 0;
    const double m = std::fabs(position);
    // Whole ticks and the fraction that goes into the tick field. Forwards, positions a hair
    // below a whole tick count as that tick; backwards the same holds towards 0, so the fraction
    // is measured from the whole tick before the position, not after it.
    const double whole = negative ? std::ceil(m - kPositionTolerance) : std::floor(m + kPositionTolerance);
    // Forwards, 99.99999995 becomes tick 100 with a fraction of -0.00000005, so the fraction can
    // be slightly negative. Backwards, -100.25 becomes 101 ticks before the origin plus a fraction
    // of 0.75.
    const double fraction = negative ? whole - m : m - whole;
    // Written as a negated comparison so that infinity is refused too; converting a double of 2^63
    // or more to int64 would be undefined.
    if (!(whole < kLargestPosition)) return false;
    int64 p = int64(whole);
    if (p == 2147483647) p = 2147483646;
    // Within the tolerance of 0 the position is tick 0 of the first bar, not of the bar before it.
    const bool backwards = negative && p > 0;

    MSignatureTrackNode* node = getSignatureNode();
    if (!node) return false;
    // Opened before the map is fetched and kept until the method returns, because entries and s
    // point into the map.
    FReadSection section;
    const Map* map = node->getMap();
    if (!map || map->entries.empty()) return false;
    const std::vector<SignatureEntry>& entries = map->entries;

    const SignatureEntry* s = nullptr;
    int64 offset = 0;
    // Filled locally and copied at the end, so a failure leaves the caller's out untouched.
    TBarInfo info;
    if (backwards) {
        // Before the origin the bars of the first signature continue backwards. Example with bars
        // of 1920 and beats of 480 ticks: p = 100 gives offset 1820, bar -1 from -1920 to 0, beat
        // 3, tick 380. With p = 1920 the remainder is 0, so the position is the very start of bar
        // -1.
        s = &entries.front();
        const int64 barLen = barLength(*s);
        const int64 r = p % barLen;
        offset = r == 0 ? 0 : barLen - r;
        // Checks by subtraction, since p + offset itself could overflow in the next line.
        if (p > INT64_MAX - offset) return false;
        info.barStart = -(p + offset);
        info.barEnd = std::min<int64>(info.barStart + barLen, 0);
        info.bar = -(p / barLen) - (offset != 0 ? 1 : 0);
        // No signature starts before the origin, so the span reported here is empty.
        info.signatureStart = 0;
        info.signatureEnd = 0;
    } else {
        const size_t index = signatureAt(entries, p);
        s = &entries[index];
        const int64 barLen = barLength(*s);
        // The last signature has no successor and runs to the end of the int64 range.
        const int64 signatureEnd = index + 1 < entries.size() ? entries[index + 1].start : INT64_MAX;
        // Example: a signature at bar 4, tick 7680, with bars of 1440 and beats of 480 ticks.
        // Position 10000 lies 2320 ticks after it: one whole bar and 880 ticks, so bar 5 from 9120
        // to 10560, beat 1, tick 400.
        const int64 sinceStart = p - s->start;
        offset = sinceStart % barLen;
        int64 bar = 0;
        if (__builtin_add_overflow(s->bar, sinceStart / barLen, &bar)) return false;
        info.barStart = p - offset;
        int64 barEnd = 0;
        if (__builtin_add_overflow(info.barStart, barLen, &barEnd)) barEnd = INT64_MAX;
        info.barEnd = std::min(barEnd, signatureEnd);
        info.bar = bar;
        info.signatureStart = s->start;
        info.signatureEnd = signatureEnd;
    }
    const int64 beatLen = beatLength(*s);
    // The beat counts from 0. The offset runs from the start of the bar in both branches, so beats
    // and ticks count forwards before the origin as well.
    info.beat = int32(offset / beatLen);
    info.tick = double(offset % beatLen) + fraction;
    info.numerator = s->numerator;
    info.denominator = s->denominator;
    out = info;
    return true;
}

// The reverse of getBarInfo: with a signature at bar 4, tick 7680, bars of 1440 and beats of 480
// ticks, bar 5, beat 1, tick 400 gives 7680 + 1440 + 480 + 400 = 10000. Beat and ticks are not
// limited to the bar, so larger values run on into later bars at the same signature's lengths.
double MSignatureTrackEvent::getBarPosition(int64 bar, int32 beat, double ticks) {
    MSignatureTrackNode* node = getSignatureNode();
    if (!node) return kLargestPosition;
    FReadSection section;
    const Map* map = node->getMap();
    if (!map || map->entries.empty()) return kLargestPosition;
    const std::vector<SignatureEntry>& entries = map->entries;
    // The last signature whose bar is at or before the bar asked; the first for earlier bars.
    auto after = std::upper_bound(entries.begin(), entries.end(), bar,
                                  [](int64 value, const SignatureEntry& e) { return value < e.bar; });
    const SignatureEntry& s = after == entries.begin() ? entries.front() : *(after - 1);
    // The difference of two int64 bars may not fit an int64, so it is taken in 128 bits. It is
    // negative for bars before the first signature.
    const double bars = double(__int128(bar) - s.bar);
    return double(s.start) + bars * double(barLength(s)) + double(beat) * double(beatLength(s)) + ticks;
}

// Works on the whole bar that contains the position: a signature already starting at that bar is
// changed, otherwise a new one is inserted there. It does nothing on a locked track or when the
// position cannot be converted.
void MSignatureTrackEvent::setSignatureAt(int64 position, int16 numerator, int16 denominator) {
    if (isLocked()) return;
    MSignatureTrackNode* node = getSignatureNode();
    TBarInfo info;
    // Bars before the origin follow the first signature: a signature there would come before the
    // one at bar 0.
    if (!node || !getBarInfo(double(position), info) || info.bar < 0) return;
    // While the root is being built (or read) the change is no undo step.
    MRoot* root = getRoot();
    // From here a null root stands for "no undo": it also selects the unlocked accessor and
    // execute instead of perform.
    if (root && (root->getFlags() & MEvent::kFullEditLock)) root = nullptr;

    MTimeSignatureEvent* found = nullptr;
    {
        MListAccessor reader(node, root ? MAccessor::kRead : MAccessor::kUnlocked);
        while (MEvent* event = reader.next()) {
            auto* signature = static_cast<MTimeSignatureEvent*>(event);
            // Compares bars, not ticks, so any position within the bar finds its signature. One
            // that began in an earlier bar is no match, even though it is still in force here.
            if (signature->getBar() == info.bar) {
                found = signature;
                break;
            }
        }
    }
    MCommand* command;
    FTranslatedString* title;
    if (found) {
        command = new MTimeSignatureCommand(found, node, numerator, denominator);
        title = &kModifySignature;
    } else {
        // The insert command keeps its ownership of the new event in both cases, so that an
        // insertion that fails releases it.
        command = new MInsertCommand(new MTimeSignatureEvent(info.bar, numerator, denominator), node);
        title = &kAddSignature;
    }
    if (root)
        MCommand::perform(command, FTranslatedString::get(*title), root);
    else
        MCommand::execute(command);
    // Gives up the reference from new, after the command has run on either path.
    command->release();
}

MEventHandler* MSignatureTrackEvent::getHandler() const {
    return MSignatureEditHandler::instance();
}

// Mode 0 rounds to the nearest bar line, mode 2 rounds up when the offset into the bar exceeds the
// threshold, and any other mode rounds down. With bars of 1920 ticks in mode 0, 2900 goes to 3840,
// while 2880, exactly half way, goes to 1920. Without a node or map the position comes back
// unchanged.
int64 MSignatureTrackEvent::snapToBar(int64 position, int32 mode, int32 threshold) {
    if (position < 0) return 0;
    MSignatureTrackNode* node = getSignatureNode();
    if (!node) return position;
    FReadSection section;
    const Map* map = node->getMap();
    if (!map || map->entries.empty()) return position;
    const std::vector<SignatureEntry>& entries = map->entries;
    auto atOrAfter = std::lower_bound(entries.begin(), entries.end(), position,
                                      [](const SignatureEntry& e, int64 value) { return e.start < value; });
    // The start of a signature is a bar line already. Past this test the entry before the one
    // found is the signature in force.
    if (atOrAfter != entries.end() && atOrAfter->start == position) return position;
    const SignatureEntry& s = atOrAfter == entries.begin() ? entries.front() : *(atOrAfter - 1);
    const int64 barLen = barLength(s);
    const int64 offset = (position - s.start) % barLen;
    const int64 down = position - offset;
    bool up = false;
    if (mode == 0)
        up = offset > barLen / 2;
    else if (mode == 2)
        up = offset > threshold;
    if (!up) return down;
    int64 next = 0;
    // When the next bar line would overflow, the lower one is the answer.
    return __builtin_add_overflow(down, barLen, &next) ? down : next;
}

bool MSignatureTrackEvent::hasPendingChanges() {
    MDataNode* node = getDataNode();
    return node && node->getUpdateFlags() != 0;
}

// Compares numerator and denominator, not bar lengths, so 3/4 followed by 6/8 is not constant;
// sub-numerators play no part. A track without node or map counts as constant.
bool MSignatureTrackEvent::isConstant() {
    MSignatureTrackNode* node = getSignatureNode();
    if (!node) return true;
    FReadSection section;
    const MSignatureTrackNode::Map* map = node->getMap();
    if (!map) return true;
    for (const MSignatureTrackNode::Entry& entry : map->entries)
        if (entry.numerator != map->entries.front().numerator ||
            entry.denominator != map->entries.front().denominator)
            return false;
    return true;
}

// A failed conversion gives 0 as well, which a caller cannot tell from the first bar. The position
// passes through a double, which is exact for whole ticks up to 2^53.
int64 MSignatureTrackEvent::barAt(int64 position) {
    TBarInfo info;
    return getBarInfo(double(position), info) ? info.bar : 0;
}

// Values that don't fit 32 bits make the call fail and leave out untouched, except the end of the
// signature, which is capped: the last signature ends at INT64_MAX and could otherwise never be
// reported.
bool MSignatureTrackEvent::getBarInfo32(double position, TBarInfo32& out) {
    TBarInfo info;
    if (!getBarInfo(position, info)) return false;
    if (!fits32(info.barStart) || !fits32(info.bar) || !fits32(info.signatureStart)) return false;
    // Bar -1 ends at 0 and passes; earlier bars end below 0 and are refused.
    if (info.barEnd < 0 || info.barEnd > INT32_MAX) return false;
    out.barStart = int32(info.barStart);
    out.barEnd = int32(info.barEnd);
    out.bar = int32(info.bar);
    out.beat = info.beat;
    out.tick = info.tick;
    out.signatureStart = int32(info.signatureStart);
    out.signatureEnd = info.signatureEnd > INT32_MAX ? INT32_MAX : int32(info.signatureEnd);
    out.numerator = info.numerator;
    out.denominator = info.denominator;
    return true;
}

double MSignatureTrackEvent::getBarPosition32(int32 bar, int32 beat, double ticks) {
    return getBarPosition(bar, beat, ticks);
}

void MSignatureTrackEvent::setSignatureAt32(int32 position, int16 numerator, int16 denominator) {
    setSignatureAt(position, numerator, denominator);
}

// The result stays 64 bits wide because rounding up near the 32-bit limit can go beyond it.
int64 MSignatureTrackEvent::snapToBar32(int32 position, int32 mode, int32 threshold) {
    return snapToBar(position, mode, threshold);
}

// --- Attribute form

bool MSignatureTrackEvent::storeAttributes(FAttributes& attributes) {
    if (MSignatureTrackNode* node = getSignatureNode()) {
        MListAccessor reader(node, MAccessor::kRead);
        // Positions in 32-bit arithmetic, as the binary form keeps them.
        uint32 position = 0;
        const MTimeSignatureEvent* previous = nullptr;
        while (MEvent* event = reader.next()) {
            if (!event->isTypeOf("MTimeSignatureEvent")) continue;
            auto* signature = static_cast<MTimeSignatureEvent*>(event);
            // Unsigned arithmetic makes an overflow wrap instead of being undefined. A signature
            // at bar 4 after a first one with bars of 1920 ticks gets position 7680;
            // restoreAttributes divides that back into 4 bars.
            if (previous)
                position += uint32(uint64(signature->getBar()) - uint64(previous->getBar())) *
                            uint32(previous->getBarLength());
            attributes.addToObjectList("SignatureEvent", signature, false);
            signature->setTemporaryPosition(int32(position));
            previous = signature;
            if (saveFilterFlags & kSaveFirstEventOnly) break;
        }
    }
    attributes.storeAdditionalAttributes(getAttributeListMember());
    return true;
}

bool MSignatureTrackEvent::restoreAttributes(FAttributes& attributes) {
    MSignatureTrackNode* node = getSignatureNode();
    if (!node) return false;
    removeAllSignatures(*node);
    std::vector<MTimeSignatureEvent*> events;
    SignatureBarWalk walk;
    attributes.rewindList("SignatureEvent");
    while (CmObject* object = attributes.getNextFromObjectList("SignatureEvent")) {
        // An object of another type ends the reading; the signatures collected before it are kept.
        if (!object->isTypeOf("MTimeSignatureEvent")) {
            object->release();
            break;
        }
        auto* event = static_cast<MTimeSignatureEvent*>(object);
        // An event named twice in the list is taken once.
        if (event->getList() || std::find(events.begin(), events.end(), event) != events.end()) {
            event->release();
            continue;
        }
        int64 position = 0;
        // Cleared right after reading so that a later restore cannot mistake it for a fresh
        // position.
        const bool positioned = event->getTemporaryPosition(position);
        event->clearTemporaryPosition();
        // The first signature is the reference for the others. With a position it becomes bar 0;
        // without one it keeps its bar until insertAll has sorted the events and moves the lowest
        // to 0.
        if (events.empty()) {
            if (positioned) event->setBar(0);
            position = 0;
        } else if (positioned) {
            event->setBar(walk.barAt(position));
        } else {
            // An event without a position keeps its own bar, and its tick is worked out from that,
            // so that a following event with a position can still be measured against it.
            position =
                MSignatureTrackNode::nextStart(walk.position, walk.bar, walk.barLength, event->getBar());
        }
        if (events.empty()) event->setFlag(MTimeSignatureEvent::kBarZero, true);
        walk.pass(event->getBar(), position, event->getBarLength());
        events.push_back(event);
    }
    insertAll(*node, events);
    attributes.restoreAdditionalAttributes(getAttributeListMember());
    node->publishMap();
    return true;
}

// --- Binary form

bool MSignatureTrackEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    MSignatureTrackNode* node = getSignatureNode();
    if (!stream || !node) return false;
    // The signatures are collected first because their number goes into the stream ahead of them.
    MListAccessor reader(node, MAccessor::kRead);
    std::vector<const MTimeSignatureEvent*> signatures;
    while (MEvent* event = reader.next())
        if (event->isTypeOf("MTimeSignatureEvent"))
            signatures.push_back(static_cast<MTimeSignatureEvent*>(event));
    if (signatures.size() > size_t(INT32_MAX)) return false;
    const int32 announced = int32(signatures.size());
    if (!stream->writeInt32(announced)) return false;
    int32 written = 0;
    uint32 position = 0;
    const MTimeSignatureEvent* previous = nullptr;
    for (const MTimeSignatureEvent* signature : signatures) {
        if (previous)
            position += uint32(uint64(signature->getBar()) - uint64(previous->getBar())) *
                        uint32(previous->getBarLength());
        previous = signature;
        if (!stream->writeInt32(int32(position)) || !stream->writeInt16(signature->getNumerator()) ||
            !stream->writeInt16(signature->getDenominator()) ||
            !stream->writeInt16(signature->getSubNumerator(0)) ||
            !stream->writeInt16(signature->getSubNumerator(1)) ||
            !stream->writeInt16(signature->getSubNumerator(2)) ||
            !stream->writeInt16(signature->getSignatureFlags()))
            break;
        written++;
    }
    // A failed write left the loop early, so fewer were written than announced.
    if (written != announced) return false;

    CmOrderedArray* list = *getAttributeListMember();
    const int32 total = list ? list->count() : 0;
    int32 stored = 0;
    for (int32 i = 0; i < total; ++i)
        if (isStoredSignatureEntry(static_cast<FAttributeValue*>(list->at(i)))) ++stored;
    if (!stream->writeInt32(stored)) return false;
    for (int32 i = 0; i < total; ++i) {
        auto* entry = static_cast<FIntIDAttribute*>(list->at(i));
        if (isStoredSignatureEntry(entry) && !entry->save(archive)) return false;
    }
    return archive.checkStream() == 0;
}

bool MSignatureTrackEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    MSignatureTrackNode* node = getSignatureNode();
    if (!stream || !node) return false;
    int32 count = 0;
    const bool counted = stream->readInt32(count);
    bool failed = !counted;
    // An archive of version 0 holds just position, numerator and denominator for each signature.
    const bool extended = archive.getVersion() > 0;
    // The count is only a promise: signatures are read one by one as the stream gives them, and
    // the first one it cannot give ends the reading.
    std::vector<StoredSignature> stored;
    // A negative count reads nothing and is not treated as a failure here.
    for (int32 i = 0; !failed && i < count; i++) {
        StoredSignature signature;
        failed = !stream->readInt32(signature.position) || !stream->readInt16(signature.numbers[0]) ||
                 !stream->readInt16(signature.numbers[1]);
        for (int32 k = 2; k < 6 && extended && !failed; k++)
            failed = !stream->readInt16(signature.numbers[k]);
        // One that was cut off part way is not kept.
        if (!failed) stored.push_back(signature);
    }
    // The error is recorded, but the complete signatures read so far are still installed below
    // before the method returns false.
    if (failed) archive.setError(CmArchive::kStreamError, "MSignatureTrackEvent");

    // Without a count the track stays as it was; otherwise what was read replaces it.
    if (counted) removeAllSignatures(*node);
    std::vector<MTimeSignatureEvent*> events;
    SignatureBarWalk walk;
    for (const StoredSignature& signature : stored) {
        auto* event = new MTimeSignatureEvent;
        event->setNumbers(signature.numbers[0], signature.numbers[1]);
        for (int32 k = 0; k < 3; k++) event->setSubNumerator(k, signature.numbers[2 + k]);
        event->setSignatureFlags(signature.numbers[5]);
        // The first goes to bar 0 whatever its position, and the rest are measured from it. With
        // positions 480 and 8160 and bars of 1920 ticks, the second lies 7680 ticks later, at bar
        // 4.
        const int64 bar = events.empty() ? 0 : walk.barAt(signature.position);
        event->setBar(bar);
        // The bar length is correct only once setNumbers has run on the event.
        walk.pass(bar, signature.position, event->getBarLength());
        events.push_back(event);
    }
    // When no count could be read, the events are empty and the old signatures remain; insertAll
    // then adds a 4/4 only if the node has none.
    insertAll(*node, events);
    node->publishMap();
    // The attributes follow the signatures in the stream, so after a failed read their start is
    // unknown and they are not attempted.
    if (failed) return false;

    if (archive.getClassVersion("MSignatureTrackEvent") > 1 && !loadAdditionalAttributes(archive))
        return false;
    return archive.checkStream() == 0;
}

bool MSignatureTrackEvent::loadAdditionalAttributes(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "MSignatureTrackEvent");
        return false;
    }
    if (count < 0) {
        archive.setError(CmArchive::kNegativeLength, "MSignatureTrackEvent");
        return false;
    }
    // Leaves an existing list as it is and creates none.
    if (count == 0) return true;
    CmOrderedArray* list = getOrCreateAttributeList(getAttributeListMember());
    if (!list) return false;
    list->removeAll();
    // Entries are read one by one; the first that cannot be read ends the list.
    for (int32 i = 0; i < count; ++i) {
        auto* entry = new (std::nothrow) FIntIDAttribute();
        if (!entry) return false;
        // Until add succeeds the entry belongs to this method, which releases it on failure.
        // Entries added before that stay in the list.
        if (!entry->load(archive) || !list->add(entry)) {
            entry->release();
            // An error already recorded in the archive is more exact and is not overwritten.
            if (archive.getStatus() == 0) archive.setError(CmArchive::kStreamError, "MSignatureTrackEvent");
            return false;
        }
    }
    return true;
}

// Ignores case; a null kind matches nothing.
bool MSignatureTrackEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, MTimeSignatureEvent::kKindName) == 0;
}
