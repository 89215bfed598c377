/*
 * Keeps an ordered list of speakers, one per channel, and translates it to and from numbered
 * layouts, speaker bit masks, stored data and menus. A layout number picks a row of a constant
 * table; the way back recognises a layout from the speaker count and a few telltale speakers.
 * Speakers match by normalised type, and the sorted way of adding refuses a second match, while
 * the appending ways keep order and duplicates. Both readers fill the list directly and then apply
 * the edition's limits, which may replace what was read by a smaller layout.
 */
#include "sequencer/audio/streams/aspeakerarrangement.h"

#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mdevicetrackevent.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"

#include <algorithm>
#include <bit>
#include <vector>

CMOBJECT_REGISTER(ASpeakerArrangement, CmObject, 0)

namespace {

using S = ASpeakerProperty;
using A = ASpeakerArrangement;

// The longest row of kLayouts, 12.2, has 14 speakers; a longer row does not compile until this
// grows.
constexpr int32 kMaxLayoutSpeakers = 14;
// Up to this many speakers, equality searches the other list directly.
constexpr int32 kSearchedCount = 32;

// One named layout: its display name (translated), its speaker text and its speakers in the
// ascending order `addSpeaker` gives them.
struct Layout {
    // Null, like speakerText, only in row 29, whose count of 0 keeps findLayout from handing it
    // out.
    FTranslatedString* name;
    const char16* speakerText;
    // Entries of speakers past this count are zero-filled and must not be read as speakers.
    int32 count;
    int32 speakers[kMaxLayoutSpeakers];
};

// Entry i names layout type i, so the order must stay in step with kLayouts; entry 29 is empty to
// match the gap there.
FTranslatedString kLayoutNames[A::kLastType + 1] = {
    {u"Mono", nullptr},
    {u"Stereo", nullptr},
    {u"Stereo (Ls Rs)", nullptr},
    {u"Stereo (Lc Rc)", nullptr},
    {u"Stereo (Sl Sr)", nullptr},
    {u"Stereo (C Lfe)", nullptr},
    {u"LRC", nullptr},
    {u"LRS", nullptr},
    {u"LRC+Lfe", nullptr},
    {u"LRS+Lfe", nullptr},
    {u"LRCS", nullptr},
    {u"Quadro", nullptr},
    {u"LRCS+Lfe", nullptr},
    {u"Quadro+Lfe", nullptr},
    {u"5.0", nullptr},
    {u"5.1", nullptr},
    {u"6.0 Cine", nullptr},
    {u"6.0 Music", nullptr},
    {u"6.1 Cine", nullptr},
    {u"6.1 Music", nullptr},
    {u"7.0 Cine", nullptr},
    {u"7.0 Music", nullptr},
    {u"7.1 Cine", nullptr},
    {u"7.1 Music", nullptr},
    {u"8.0 Cine", nullptr},
    {u"8.0 Music", nullptr},
    {u"8.1 Cine", nullptr},
    {u"8.1 Music", nullptr},
    {u"10.2", nullptr},
    {nullptr, nullptr},
    {u"12.2", nullptr},
    {u"Cube", nullptr},
    {u"BFormat", nullptr},
};

FTranslatedString kMoreText = {u"More...", nullptr};
// Reported by applyEditionLimits only when a list of more than two speakers is cut down to stereo.
FTranslatedString kSurroundLimitationText = {
    u"This project file contains surround channels which are not supported by this program version. "
    u"All surround channels are switched to 'stereo'.",
    nullptr};

// Holds one integer list with a speaker type per entry, in list order, not a layout type.
constexpr const char8* kTypeKey = "Type";

// The row number is the layout type: setType, getTypeName and the literal numbers in the menu
// lists all rely on it, so a row inserted in the middle would change what those numbers mean. A
// new row also needs a branch in getType, or its arrangement is not recognised as that layout.
const Layout kLayouts[A::kLastType + 1] = {
    {&kLayoutNames[0], u"M", 1, {S::kMono}},
    {&kLayoutNames[1], u"L R", 2, {S::kLeft, S::kRight}},
    {&kLayoutNames[2], u"Ls Rs", 2, {S::kLeftSurround, S::kRightSurround}},
    {&kLayoutNames[3], u"Lc Rc", 2, {S::kLeftOfCenter, S::kRightOfCenter}},
    {&kLayoutNames[4], u"Sl Sr", 2, {S::kSideLeft, S::kSideRight}},
    {&kLayoutNames[5], u"C Lfe", 2, {S::kCenter, S::kLfe}},
    {&kLayoutNames[6], u"L R C", 3, {S::kLeft, S::kRight, S::kCenter}},
    {&kLayoutNames[7], u"L R S", 3, {S::kLeft, S::kRight, S::kCenterSurround}},
    {&kLayoutNames[8], u"L R C Lfe", 4, {S::kLeft, S::kRight, S::kCenter, S::kLfe}},
    {&kLayoutNames[9], u"L R Lfe S", 4, {S::kLeft, S::kRight, S::kLfe, S::kCenterSurround}},
    {&kLayoutNames[10], u"L R C S", 4, {S::kLeft, S::kRight, S::kCenter, S::kCenterSurround}},
    {&kLayoutNames[11], u"L R Ls Rs", 4, {S::kLeft, S::kRight, S::kLeftSurround, S::kRightSurround}},
    {&kLayoutNames[12], u"L R C Lfe S", 5, {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kCenterSurround}},
    {&kLayoutNames[13],
     u"L R Lfe Ls Rs",
     5,
     {S::kLeft, S::kRight, S::kLfe, S::kLeftSurround, S::kRightSurround}},
    {&kLayoutNames[14],
     u"L R C Ls Rs",
     5,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround}},
    {&kLayoutNames[15],
     u"L R C Lfe Ls Rs",
     6,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround}},
    {&kLayoutNames[16],
     u"L R C Ls Rs Cs",
     6,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround, S::kCenterSurround}},
    {&kLayoutNames[17],
     u"L R Ls Rs Sl Sr",
     6,
     {S::kLeft, S::kRight, S::kLeftSurround, S::kRightSurround, S::kSideLeft, S::kSideRight}},
    {&kLayoutNames[18],
     u"L R C Lfe Ls Rs Cs",
     7,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kCenterSurround}},
    {&kLayoutNames[19],
     u"L R Lfe Ls Rs Sl Sr",
     7,
     {S::kLeft, S::kRight, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kSideLeft, S::kSideRight}},
    {&kLayoutNames[20],
     u"L R C Ls Rs Lc Rc",
     7,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround, S::kLeftOfCenter,
      S::kRightOfCenter}},
    {&kLayoutNames[21],
     u"L R C Ls Rs Sl Sr",
     7,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround, S::kSideLeft, S::kSideRight}},
    {&kLayoutNames[22],
     u"L R C Lfe Ls Rs Lc Rc",
     8,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kLeftOfCenter,
      S::kRightOfCenter}},
    {&kLayoutNames[23],
     u"L R C Lfe Ls Rs Sl Sr",
     8,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kSideLeft,
      S::kSideRight}},
    {&kLayoutNames[24],
     u"L R C Ls Rs Lc Rc Cs",
     8,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround, S::kLeftOfCenter,
      S::kRightOfCenter, S::kCenterSurround}},
    {&kLayoutNames[25],
     u"L R C Ls Rs Cs Sl Sr",
     8,
     {S::kLeft, S::kRight, S::kCenter, S::kLeftSurround, S::kRightSurround, S::kCenterSurround, S::kSideLeft,
      S::kSideRight}},
    {&kLayoutNames[26],
     u"L R C Lfe Ls Rs Lc Rc Cs",
     9,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kLeftOfCenter,
      S::kRightOfCenter, S::kCenterSurround}},
    {&kLayoutNames[27],
     u"L R C Lfe Ls Rs Cs Sl Sr",
     9,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kCenterSurround,
      S::kSideLeft, S::kSideRight}},
    {&kLayoutNames[28],
     u"L R C Lfe Ls Rs Tfl Tfc Tfr Trl Trr Lfe2",
     12,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kTopFrontLeft,
      S::kTopFrontCenter, S::kTopFrontRight, S::kTopRearLeft, S::kTopRearRight, S::kLfe2}},
    {nullptr, nullptr, 0, {}},
    {&kLayoutNames[30],
     u"L R C Lfe Ls Rs Lc Rc Tfl Tfc Tfr Trl Trr Lfe2",
     14,
     {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kLeftSurround, S::kRightSurround, S::kLeftOfCenter,
      S::kRightOfCenter, S::kTopFrontLeft, S::kTopFrontCenter, S::kTopFrontRight, S::kTopRearLeft,
      S::kTopRearRight, S::kLfe2}},
    {&kLayoutNames[31],
     u"L R Ls Rs Tfl Tfr Trl Trr",
     8,
     {S::kLeft, S::kRight, S::kLeftSurround, S::kRightSurround, S::kTopFrontLeft, S::kTopFrontRight,
      S::kTopRearLeft, S::kTopRearRight}},
    {&kLayoutNames[32], u"W X Y Z", 4, {S::kAmbisonicW, S::kAmbisonicX, S::kAmbisonicY, S::kAmbisonicZ}},
};

// Null for a negative type, a type past the table and the empty row 29. Callers take null as no
// layout: setType leaves the list empty and getTypeName answers null.
const Layout* findLayout(int32 type) {
    if (type < 0 || type > A::kLastType || kLayouts[type].count == 0) return nullptr;
    return &kLayouts[type];
}

// The layout menus' lists; kSeparator stands for a separator item.
constexpr int32 kSeparator = -2;
// The numbers are rows of kLayouts: Mono, Stereo, LRCS, 5.0 and 5.1. Types must ascend within a
// list, because fillMenu stops at the first one above its maximum.
const int32 kMainChoices[] = {0, 1, kSeparator, 10, kSeparator, 14, 15};
// Holds only rows of at most six speakers, the limit applyEditionLimits enforces on lists that are
// read.
const int32 kMoreChoicesSixChannels[] = {6, 7, 8, 9, kSeparator, 11, 12, 13, kSeparator, 16, 17};
const int32 kMoreChoices[] = {6,          7,  8,  9,  kSeparator, 11,         12, 13, kSeparator,
                              16,         17, 18, 19, kSeparator, 20,         21, 22, 23,
                              kSeparator, 24, 25, 26, 27,         kSeparator, 28};
const int32 kStereoChoices[] = {0, 1};

// Adds the types of list between minType and maxType, both included; -1 means no limit on that
// side.
void fillMenu(UMenu& menu, const int32* list, int32 count, int32 minType, int32 maxType) {
    int32 i = 0;
    // Separators before the first accepted type are skipped as well, so the menu does not open
    // with one. In the main list a minType of 10 skips 0, 1 and the separator and starts at 10.
    if (minType != -1)
        while (i < count && (list[i] == kSeparator || list[i] < minType)) ++i;
    for (; i < count; ++i) {
        const int32 type = list[i];
        if (type == kSeparator) {
            menu.addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
            continue;
        }
        if (maxType != -1 && type > maxType) {
            // The separator in front of the refused type would be left hanging at the end. In the
            // main list a maxType of 10 adds 0, 1, separator, 10, separator; then 14 is refused
            // and the second separator goes.
            const int32 last = menu.countItems() - 1;
            if (last >= 0 && menu.getItem(last)->isSeparator()) menu.removeItemAt(last);
            return;
        }
        menu.addItem(A::getTypeName(type), type, nullptr);
    }
}

// While a stored list of unknown length is read, the array doubles its room instead of growing
// ten entries at a time, which would copy a long list once for every ten speakers.
class GrowingByDoubling {
public:
    // The array's own step is saved before -1 replaces it, and the destructor puts it back on
    // whichever path the reader returns.
    explicit GrowingByDoubling(CmArray& array) : array(array), step(array.getDelta()) { array.setDelta(-1); }
    ~GrowingByDoubling() { array.setDelta(step); }
    // A copy would restore the step when it goes, while the original still counts on doubling.
    GrowingByDoubling(const GrowingByDoubling&) = delete;
    GrowingByDoubling& operator=(const GrowingByDoubling&) = delete;

private:
    CmArray& array;
    int32 step;
};

bool isSurroundOff() {
    return EditionStore::isEditionValueOff(EditionKey::kSurround);
}

} // namespace

// Ownership is set before setType adds the first speaker, so that the array releases its speakers
// when they are removed.
ASpeakerArrangement::ASpeakerArrangement(int32 type) : speakers(new CmArray(0, 10)) {
    speakers->setOwnership(CmContainer::kOwning);
    setType(type);
}

// Makes new speaker objects from the types, so the two arrangements share none. Plain adding keeps
// the order and any duplicates of other, which sorted insertion would lose.
ASpeakerArrangement::ASpeakerArrangement(const ASpeakerArrangement& other)
    : CmObject(other), speakers(new CmArray(other.getSpeakerCount(), 10)) {
    speakers->setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.getSpeakerCount(); ++i)
        speakers->add(new ASpeakerProperty(other.getSpeakerAt(i)->getType()));
}

ASpeakerArrangement::~ASpeakerArrangement() {
    speakers->release();
}

// Sends no notification; callers refill the list and announce the result themselves.
void ASpeakerArrangement::removeAllSpeakers() {
    speakers->removeAll();
}

// Equality ignores order, so assigning the same speakers in another order keeps the present order.
// The notification goes out even when the list stays as it was.
void ASpeakerArrangement::assign(const ASpeakerArrangement& other) {
    if (&other != this && !(*this == other)) {
        removeAllSpeakers();
        // Room for all at once, as the copy constructor makes it.
        if (other.getSpeakerCount() > 0) speakers->resize(other.getSpeakerCount());
        for (int32 i = 0; i < other.getSpeakerCount(); ++i)
            speakers->add(new ASpeakerProperty(other.getSpeakerAt(i)->getType()));
    }
    notifyChanged(kChanged);
}

// Order does not count: the numbers of speakers must agree, and each speaker here must have a
// match by normalised type in other.
bool ASpeakerArrangement::operator==(const ASpeakerArrangement& other) const {
    const int32 count = getSpeakerCount();
    if (count != other.getSpeakerCount()) return false;
    // The direct search costs at most 32 x 32 = 1024 comparisons and needs no memory.
    if (count <= kSearchedCount) {
        for (int32 i = 0; i < count; ++i)
            if (!other.hasSpeaker(getSpeakerAt(i)->getType())) return false;
        return true;
    }
    // Wide arrangements look their speakers up in other's sorted types: searching other's list
    // for each speaker would take seconds for the widest file's 32767 channels.
    std::vector<int32> theirs(static_cast<size_t>(count));
    // The types are normalised before sorting, because the binary search looks up normalised
    // values and needs them in that order. For 32767 channels a lookup then takes about 15 steps.
    for (int32 i = 0; i < count; ++i) theirs[size_t(i)] = S::normalizeType(other.getSpeakerTypeAt(i));
    std::sort(theirs.begin(), theirs.end());
    for (int32 i = 0; i < count; ++i)
        if (!std::binary_search(theirs.begin(), theirs.end(), S::normalizeType(getSpeakerTypeAt(i))))
            return false;
    return true;
}

int32 ASpeakerArrangement::getSpeakerCount() const {
    return speakers->count();
}

// The pointer is borrowed from the array. Code that removes the speaker and still needs it must
// add a reference first, as moveSpeaker and sortSpeakers do.
ASpeakerProperty* ASpeakerArrangement::getSpeakerAt(int32 index) const {
    return static_cast<ASpeakerProperty*>(speakers->at(index));
}

// Turns a missing speaker into kUndefined, so callers need no null test of their own.
int32 ASpeakerArrangement::getSpeakerTypeAt(int32 index) const {
    const ASpeakerProperty* speaker = getSpeakerAt(index);
    return speaker ? speaker->getType() : ASpeakerProperty::kUndefined;
}

// Both sides are normalised, so different codes for the same speaker match. With duplicates the
// first one is found; -1 means none.
int32 ASpeakerArrangement::indexOfSpeaker(int32 type) const {
    const int32 wanted = ASpeakerProperty::normalizeType(type);
    for (int32 i = 0; i < getSpeakerCount(); ++i)
        if (ASpeakerProperty::normalizeType(getSpeakerAt(i)->getType()) == wanted) return i;
    return -1;
}

// Leaves the list alone when a matching speaker is present, and leaves notifying to the caller, so
// that several insertions can share one notification. Lfe inserted into L R C Ls Rs lands fourth,
// as in the 5.1 row.
void ASpeakerArrangement::insertSorted(int32 type) {
    if (!hasSpeaker(type)) speakers->insertSorted(new ASpeakerProperty(type));
}

// Notifies even when the speaker was already there and nothing was added.
void ASpeakerArrangement::addSpeaker(int32 type) {
    insertSorted(type);
    notifyChanged(kChanged);
}

// Neither sorts nor looks for a match, so it can create duplicates; renumberDuplicateSpeakers
// resolves them.
void ASpeakerArrangement::appendSpeaker(int32 type) {
    speakers->add(new ASpeakerProperty(type));
    notifyChanged(kChanged);
}

// An index equal to the count appends. For an index out of range the new speaker is released here,
// since no array took it over, and the list stays as it was.
void ASpeakerArrangement::insertSpeakerAt(int32 index, int32 type) {
    auto* speaker = new ASpeakerProperty(type);
    if (index >= 0 && index <= getSpeakerCount())
        speakers->insertAt(index, speaker);
    else
        speaker->release();
    notifyChanged(kChanged);
}

// Removes the first match only and, unlike removeSpeakerAt, sends no notification.
void ASpeakerArrangement::removeSpeaker(int32 type) {
    const int32 index = indexOfSpeaker(type);
    if (index >= 0) speakers->removeAtIndex(index);
}

void ASpeakerArrangement::removeSpeakerAt(int32 index) {
    speakers->removeAtIndex(index);
    notifyChanged(kChanged);
}

// newIndex is the speaker's place in the finished list, because it is inserted after the removal:
// moving L to 2 in L R C Lfe leaves R C Lfe and then gives R C L Lfe. The greatest valid index is
// therefore the count minus one.
void ASpeakerArrangement::moveSpeaker(int32 type, int32 newIndex) {
    const int32 index = indexOfSpeaker(type);
    if (index < 0 || newIndex == index || newIndex < 0 || newIndex >= getSpeakerCount()) return;
    ASpeakerProperty* speaker = getSpeakerAt(index);
    speaker->addRef(); // the removal releases the array's reference; this one goes back in
    speakers->removeAtIndex(index);
    speakers->insertAt(newIndex, speaker);
    notifyChanged(kChanged);
}

void ASpeakerArrangement::sortSpeakers() {
    const int32 count = getSpeakerCount();
    // Nothing can change order here, so no notification is sent either.
    if (count <= 1) return;
    // A stable sort: Mono, Left and speaker 1 compare equal and keep their order.
    std::vector<ASpeakerProperty*> order;
    order.reserve(size_t(count));
    for (int32 i = 0; i < count; ++i) {
        order.push_back(getSpeakerAt(i));
        // Keeps the speaker alive when removeAllSpeakers below drops the array's reference. Adding
        // it again hands this reference to the array, so none is released here.
        order.back()->addRef();
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const ASpeakerProperty* a, const ASpeakerProperty* b) { return a->compare(b) < 0; });
    removeAllSpeakers();
    for (ASpeakerProperty* speaker : order) speakers->add(speaker);
    notifyChanged(kChanged);
}

void ASpeakerArrangement::clear() {
    removeAllSpeakers();
    notifyChanged(kChanged);
}

// A type without a layout leaves the list empty and sends nothing. Otherwise addSpeaker notifies
// for each speaker, so 5.1 sends six notifications and listeners see the list while it grows.
void ASpeakerArrangement::setType(int32 type) {
    removeAllSpeakers();
    const Layout* layout = findLayout(type);
    if (!layout) return;
    for (int32 i = 0; i < layout->count; ++i) addSpeaker(layout->speakers[i]);
}

// Chooses by count first and then by the speakers that tell layouts of that size apart. It does
// not compare whole layouts: a single speaker answers kMono whatever its type, and twelve speakers
// always answer k102. Code that needs the exact speakers must look at the list.
int32 ASpeakerArrangement::getType() const {
    const auto has = [this](int32 type) { return hasSpeaker(type); };
    switch (getSpeakerCount()) {
    case 1:
        return kMono;
    case 2:
        // One speaker of each pair decides; the other is not looked at.
        if (has(S::kLeft)) return kStereo;
        if (has(S::kLeftSurround)) return kStereoSurround;
        if (has(S::kLeftOfCenter)) return kStereoCenter;
        if (has(S::kSideLeft)) return kStereoSide;
        if (has(S::kLfe)) return kStereoCenterLfe;
        return kNoType;
    case 3:
        if (has(S::kLeft) && has(S::kCenter)) return kLRC;
        if (has(S::kLeft) && has(S::kCenterSurround)) return kLRS;
        return kNoType;
    case 4:
        // Lfe is tested first, because LRC+Lfe also has a Center and would otherwise be taken for
        // LRCS.
        if (has(S::kLfe)) return has(S::kCenter) ? kLRCLfe : kLRSLfe;
        if (has(S::kAmbisonicW)) return kBFormat;
        return has(S::kCenter) ? kLRCS : kQuadro;
    case 5:
        if (has(S::kLfe)) return has(S::kCenter) ? kLRCSLfe : kQuadroLfe;
        return has(S::kCenter) && has(S::kLeftSurround) ? k50 : kNoType;
    case 6:
        // 5.1 and 6.0 Cine both have a Center, and only Lfe separates them; 6.0 Music is the
        // six-speaker layout with side speakers and no Center.
        if (has(S::kCenter)) return has(S::kLfe) ? k51 : k60Cine;
        return has(S::kSideLeft) ? k60Music : kNoType;
    case 7:
        // 6.1 and 7.0 both have seven speakers, so Lfe decides between them before the side
        // speakers separate Music from Cine.
        if (has(S::kLfe)) {
            if (has(S::kSideLeft)) return k61Music;
            return has(S::kCenter) ? k61Cine : kNoType;
        }
        if (has(S::kCenter)) return has(S::kSideLeft) ? k70Music : k70Cine;
        return kNoType;
    case 8:
        // 7.1 and 8.0 share a count of eight and a Center. Cube has no Center and is known by its
        // top front left speaker.
        if (has(S::kCenter)) {
            if (has(S::kLfe)) return has(S::kSideLeft) ? k71Music : k71Cine;
            return has(S::kSideLeft) ? k80Music : k80Cine;
        }
        return has(S::kTopFrontLeft) ? kCube : kNoType;
    case 9:
        return has(S::kSideLeft) ? k81Music : k81Cine;
    case 12:
        return k102;
    case 14:
        return k122;
    default:
        return kNoType;
    }
}

// Null when getType recognises no layout, so callers must be ready for that.
const char16* ASpeakerArrangement::getName() const {
    return getTypeName(getType(), false);
}

const char16* ASpeakerArrangement::getTypeName(int32 type, bool speakerText) {
    const Layout* layout = findLayout(type);
    if (!layout) return nullptr;
    // The empty row has a null name, which is never dereferenced because findLayout has already
    // refused that row.
    return speakerText ? layout->speakerText : FTranslatedString::get(*layout->name);
}

// A count of 0 or less leaves the list empty. The numbered speakers made here have no position, so
// getChannelMask answers 0 for such an arrangement.
void ASpeakerArrangement::setChannelCount(int32 count) {
    removeAllSpeakers();
    notifyChanged(kChanged);
    // Speakers -1 ... -count, each the next speaker type after those before it. Counted
    // directly and into room made once: asking getNextSpeakerType for every speaker walks the
    // list each time, and growing ten entries at a time copies it once for every ten speakers;
    // for the widest file (32767 channels) either takes seconds.
    if (count > 0) speakers->resize(count);
    for (int32 k = 1; k <= count; ++k) speakers->add(new ASpeakerProperty(-k));
    notifyChanged(kChanged);
}

ASpeakerArrangement ASpeakerArrangement::ofChannels(int32 count) {
    ASpeakerArrangement arrangement;
    arrangement.setChannelCount(count);
    return arrangement;
}

// Asks the speaker with the greatest normalised type for its successor, so list order does not
// matter. Undefined speakers are passed over; a list that is empty or holds nothing else starts at
// kMono.
int32 ASpeakerArrangement::getNextSpeakerType() const {
    const ASpeakerProperty* greatest = nullptr;
    int32 greatestType = 0;
    for (int32 i = 0; i < getSpeakerCount(); ++i) {
        const ASpeakerProperty* speaker = getSpeakerAt(i);
        if (speaker->getType() == S::kUndefined) continue;
        const int32 normalized = ASpeakerProperty::normalizeType(speaker->getType());
        // The null test admits the first speaker whatever its value, so the starting 0 in
        // greatestType is never compared.
        if (!greatest || normalized > greatestType) {
            greatest = speaker;
            greatestType = normalized;
        }
    }
    return greatest ? greatest->getNextType() : S::kMono;
}

// The first speaker of a type keeps it, and a later match gets a number beyond the greatest so
// far. Renumbering can spread: from -1, -1, -2 the second becomes -2, which the third then
// repeats, so it becomes -3. The order of the channels stays.
bool ASpeakerArrangement::renumberDuplicateSpeakers() {
    ASpeakerArrangement working;
    bool renumbered = false;
    for (int32 i = 0; i < getSpeakerCount(); ++i) {
        const int32 type = getSpeakerAt(i)->getType();
        if (working.hasSpeaker(type)) {
            const int32 next = working.getNextSpeakerType();
            // normalizeType keeps the lowest int32 in range, where a plain negation would not.
            working.speakers->add(
                new ASpeakerProperty(next == 0 ? 0 : -ASpeakerProperty::normalizeType(next)));
            renumbered = true;
        } else {
            working.speakers->add(new ASpeakerProperty(type));
        }
    }
    // Without duplicates the list and its speaker objects stay untouched and nobody is notified.
    if (!renumbered) return false;
    removeAllSpeakers();
    for (int32 i = 0; i < working.getSpeakerCount(); ++i)
        speakers->add(new ASpeakerProperty(working.getSpeakerAt(i)->getType()));
    notifyChanged(kChanged);
    return true;
}

// A mask of 0 gives an empty list. A mask whose only bit is one of the two lowest means Mono;
// other masks are matched bit by bit against the speaker table.
void ASpeakerArrangement::setPlugSpeakerMask(uint64 mask) {
    removeAllSpeakers();
    const int32 bitCount = std::popcount(mask);
    if (bitCount == 1 && (mask == 0x1 || mask == 0x2)) {
        addSpeaker(S::kMono);
    } else {
        uint64 rest = mask;
        for (int32 i = 0; i < ASpeakerProperty::kSpeakerInfoCount && rest != 0; ++i) {
            const SpeakerInfo* info = ASpeakerProperty::getSpeakerInfoAt(i);
            if (info->plugSpeakerBit & rest) {
                addSpeaker(info->type);
                // A claimed bit is taken out, so a later table entry with the same bit adds no
                // second speaker. What is left after the loop is what no entry knows.
                rest &= ~info->plugSpeakerBit;
            }
        }
        if (rest != 0) {
            // A bit no speaker claims: the layout has no names, only a channel count.
            removeAllSpeakers();
            // Counts the bits of the whole mask, recognised ones included, to keep one speaker per
            // channel: six bits with one unknown give -1 to -6.
            for (int32 k = 1; k <= bitCount; ++k) addSpeaker(-k);
        }
    }
    notifyChanged(kChanged);
}

// Speakers that share a bit set it once, so the mask can have fewer bits than the list has
// speakers.
uint64 ASpeakerArrangement::getPlugSpeakerMask() const {
    uint64 mask = 0;
    for (int32 i = 0; i < getSpeakerCount(); ++i) mask |= getSpeakerAt(i)->getPlugSpeakerMask();
    return mask;
}

// Unlike setPlugSpeakerMask, bits no speaker claims are dropped, so the list can be shorter than
// the number of bits set. Sorted insertion without notifying keeps this to one notification at the
// end.
void ASpeakerArrangement::setFromChannelMask(uint32 mask) {
    removeAllSpeakers();
    if (mask == 0x1 || mask == 0x2) {
        insertSorted(S::kMono);
    } else {
        uint32 rest = mask;
        for (int32 i = 0; i < ASpeakerProperty::kSpeakerInfoCount && rest != 0; ++i) {
            const SpeakerInfo* info = ASpeakerProperty::getSpeakerInfoAt(i);
            if (info->channelMaskBit & rest) {
                insertSorted(info->type);
                rest &= ~info->channelMaskBit;
            }
        }
    }
    notifyChanged(kChanged);
}

uint32 ASpeakerArrangement::getChannelMask() const {
    // setFromChannelMask turns 0x1 back into Mono.
    if (getSpeakerCount() == 1 && getSpeakerAt(0)->getType() == S::kMono) return 0x1;
    uint32 mask = 0;
    for (int32 i = 0; i < getSpeakerCount(); ++i) {
        const int32 type = getSpeakerAt(i)->getType();
        // Numbered speakers have no position, so they set no bit: a mask naming positions they
        // do not have would read back as another layout (three numbered speakers as C Lfe Ls).
        if (type < 0) continue;
        // Mono among several speakers takes Left's position. A type without a table entry adds no
        // bit.
        if (const SpeakerInfo* info = ASpeakerProperty::getSpeakerInfo(type == S::kMono ? S::kLeft : type))
            mask |= info->channelMaskBit;
    }
    // Left, Right, Center and Lfe with one surround speaker: the surround is the centre one.
    if (mask == 0x1F || mask == 0x2F) mask = 0x10F;
    return mask;
}

// The order of the operands matters: L R C less L R gives C, while L R less L R C gives nothing.
void ASpeakerArrangement::getDifference(const ASpeakerArrangement& other, ASpeakerArrangement& result) const {
    combine(other, result, kDifference);
}

void ASpeakerArrangement::getIntersection(const ASpeakerArrangement& other,
                                          ASpeakerArrangement& result) const {
    combine(other, result, kIntersection);
}

void ASpeakerArrangement::getUnion(const ASpeakerArrangement& other, ASpeakerArrangement& result) const {
    combine(other, result, kUnion);
}

// The result is emptied and filled by sorted insertion, so it comes out in speaker order without
// duplicates, whatever the order of the inputs. unite and intersect are the variants that keep the
// order.
void ASpeakerArrangement::combine(const ASpeakerArrangement& other, ASpeakerArrangement& result,
                                  SetOperation operation) const {
    if (&result == this || &result == &other) {
        // Emptying the result would empty an input: work on copies.
        const ASpeakerArrangement self(*this), copy(other);
        // Goes one level deep only, since result is neither of the two copies.
        self.combine(copy, result, operation);
        return;
    }
    result.clear();
    for (int32 i = 0; i < getSpeakerCount(); ++i) {
        // The comparison below reads as "other has it" for an intersection and "other lacks it"
        // for a difference; a union takes the speaker either way.
        const int32 type = getSpeakerAt(i)->getType();
        if (operation == kUnion || other.hasSpeaker(type) == (operation == kIntersection))
            result.insertSorted(type);
        // Sent once per input speaker, whether or not it was added.
        result.notifyChanged(kChanged);
    }
    if (operation != kUnion) return;
    for (int32 i = 0; i < other.getSpeakerCount(); ++i) {
        result.insertSorted(other.getSpeakerAt(i)->getType());
        result.notifyChanged(kChanged);
    }
}

// Speakers read before a failure are kept: if the count says 6 and the third does not read, two
// remain and the answer is false. A negative count reads none.
bool ASpeakerArrangement::load(CmArchive& archive) {
    removeAllSpeakers();
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 count = 0;
    bool complete = stream->readInt32(count) && count >= 0;
    const GrowingByDoubling growing(*speakers);
    // The speakers are read one at a time and the first one that does not read ends the list:
    // a stored count never decides how much is allocated or read past the archive's end.
    for (int32 i = 0; complete && i < count; ++i) {
        // Mono is only a placeholder that the speaker's own load replaces.
        auto* speaker = new ASpeakerProperty(S::kMono);
        if (!speaker->load(archive)) {
            // The array has not taken this speaker over yet, so it is released here.
            speaker->release();
            complete = false;
            break;
        }
        speakers->add(speaker);
    }
    // Runs after a failed read too, so a partial list also respects the limits.
    applyEditionLimits();
    return complete && archive.checkStream() == 0;
}

// Writes the count and then the speakers in list order, which load relies on. Write errors are not
// checked one by one; the stream is asked once at the end.
bool ASpeakerArrangement::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(getSpeakerCount());
    for (int32 i = 0; i < getSpeakerCount(); ++i) getSpeakerAt(i)->save(archive);
    return archive.checkStream() == 0;
}

bool ASpeakerArrangement::storeAttributes(FAttributes& attributes) {
    // addToIntList appends, so without the removal storing 5.1 twice would leave twelve entries.
    // An empty arrangement leaves no list at all.
    attributes.remove(kTypeKey);
    for (int32 i = 0; i < getSpeakerCount(); ++i)
        attributes.addToIntList(kTypeKey, getSpeakerAt(i)->getType());
    return true;
}

// A missing list is valid and gives an empty arrangement. Order and duplicates are kept as stored.
bool ASpeakerArrangement::restoreAttributes(FAttributes& attributes) {
    removeAllSpeakers();
    bool valid = true;
    int64 value = 0;
    const GrowingByDoubling growing(*speakers);
    while (attributes.getNextFromIntList(kTypeKey, value)) {
        // A value outside the speaker codes ends the list; the rest is read to the end so that
        // the list's read position starts over for the next reader.
        if (!valid) continue;
        // The list holds 64-bit values; one that does not fit would become some other speaker when
        // narrowed. From 1, 5000000000, 2 only the 1 is kept and the answer is false.
        if (value < INT32_MIN || value > INT32_MAX) {
            valid = false;
            continue;
        }
        speakers->add(new ASpeakerProperty(static_cast<int32>(value)));
    }
    applyEditionLimits();
    return valid;
}

// Called by both readers once the list is filled. It works on the speaker count, so without
// surround a pair such as Ls Rs stays as it is.
void ASpeakerArrangement::applyEditionLimits() {
    if (isSurroundOff()) {
        if (getSpeakerCount() > 2) {
            setType(kStereo);
            LimitationReports::report(EditionKey::kSurround,
                                      ConstString(FTranslatedString::get(kSurroundLimitationText)));
        }
        // Leaves before the six-channel test, which has no meaning once two speakers are the
        // limit.
        return;
    }
    // This value works the other way round from kSurround: the limit holds while it is not off.
    // The replacement keeps the character of the original where it can: 7.1 becomes 5.1, 7.0
    // becomes 6.0 Cine for its Center, and Cube becomes 6.0 Music. No limitation is reported here.
    if (!EditionStore::isEditionValueOff(EditionKey::kSurroundSixChannelMax) && getSpeakerCount() > 6) {
        if (hasSpeaker(S::kLfe))
            setType(k51);
        else if (hasSpeaker(S::kCenter))
            setType(k60Cine);
        else
            setType(k60Music);
    }
}

// With a source the menu lists the smaller layouts contained in it, and minType and maxType are
// not consulted. Without one it offers what the edition allows within those limits.
bool ASpeakerArrangement::buildMenu(UMenu& menu, const ASpeakerArrangement* source, int32 minType,
                                    int32 maxType) {
    if (source) {
        for (int32 type = kMono; type <= k102; ++type) {
            const ASpeakerArrangement layout(type);
            ASpeakerArrangement common;
            layout.getIntersection(*source, common);
            const int32 count = layout.getSpeakerCount();
            // An intersection as large as the layout means source has all its speakers. Single
            // speakers and layouts as large as source are left out: 5.1 offers Stereo, Quadro and
            // 5.0 among others, but neither Mono nor 5.1 itself.
            if (common.getSpeakerCount() == count && count > 1 && count < source->getSpeakerCount())
                menu.addItem(getTypeName(type), type, nullptr);
        }
        return true;
    }

    const int32* more = nullptr;
    int32 moreCount = 0;
    const int32* main = kMainChoices;
    int32 mainCount = int32(std::size(kMainChoices));
    // Without surround, more stays null and moreCount 0, so the submenu is left out altogether.
    if (isSurroundOff()) {
        main = kStereoChoices;
        mainCount = int32(std::size(kStereoChoices));
    } else if (!EditionStore::isEditionValueOff(EditionKey::kSurroundSixChannelMax)) {
        more = kMoreChoicesSixChannels;
        moreCount = int32(std::size(kMoreChoicesSixChannels));
    } else {
        more = kMoreChoices;
        moreCount = int32(std::size(kMoreChoices));
    }

    fillMenu(menu, main, mainCount, minType, maxType);
    if (moreCount > 0) {
        menu.addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
        const char16* title = FTranslatedString::get(kMoreText);
        auto* subMenu = new UMenu(title);
        // The submenu obeys the same limits as the main list.
        fillMenu(*subMenu, more, moreCount, minType, maxType);
        menu.addItem(subMenu);
    }
    return true;
}

namespace {

// The types of a list, in order.
std::vector<int32> speakerTypesIn(const ASpeakerArrangement& arrangement) {
    // Copies the types out, so the arrangement may be emptied afterwards while the list is still
    // in use.
    std::vector<int32> types;
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i)
        types.push_back(arrangement.getSpeakerTypeAt(i));
    return types;
}

// Matches as indexOfSpeaker does, but on a plain list of types that is still being built.
bool hasType(const std::vector<int32>& types, int32 type) {
    const int32 wanted = ASpeakerProperty::normalizeType(type);
    for (int32 each : types)
        if (ASpeakerProperty::normalizeType(each) == wanted) return true;
    return false;
}

} // namespace

// Takes the types as they come, without sorting or matching, and notifies once. types may be null
// when count is 0, as it can be for an empty vector.
void ASpeakerArrangement::replaceSpeakers(const int32* types, int32 count) {
    removeAllSpeakers();
    for (int32 i = 0; i < count; ++i) speakers->add(new ASpeakerProperty(types[i]));
    notifyChanged(kChanged);
}

// Keeps the order of this arrangement and appends what only other has: C L with L R gives C L R,
// where getUnion gives L R C. Result may be either input, because it changes only after both have
// been read.
void ASpeakerArrangement::unite(const ASpeakerArrangement& other, ASpeakerArrangement& result) const {
    std::vector<int32> united = speakerTypesIn(*this);
    for (int32 type : speakerTypesIn(other))
        if (!hasType(united, type)) united.push_back(type);
    result.replaceSpeakers(united.data(), static_cast<int32>(united.size()));
}

// Follows the order of this arrangement and takes a duplicate once: C L R with R C gives C R.
// Other is searched before result is touched, so they may be the same object.
void ASpeakerArrangement::intersect(const ASpeakerArrangement& other, ASpeakerArrangement& result) const {
    std::vector<int32> common;
    for (int32 type : speakerTypesIn(*this))
        if (other.hasSpeaker(type) && !hasType(common, type)) common.push_back(type);
    result.replaceSpeakers(common.data(), static_cast<int32>(common.size()));
}

// Device tracks of groups and effects not yet connected keep the channel count of the channel to
// be made as an arrangement of that many channels; the model makes them through this maker.
namespace {
// The constant exists for its initialiser, which runs during static initialisation and installs
// the maker. The model gets a plain FObject and so needs no knowledge of this class; whoever calls
// the maker receives the new object's reference.
const bool deviceTrackArrangements = [] {
    MDeviceTrackEvent::setArrangementMaker([](int32 count) -> FObject* {
        auto* arrangement = new ASpeakerArrangement;
        arrangement->setChannelCount(count);
        return arrangement;
    });
    return true;
}();
} // namespace
