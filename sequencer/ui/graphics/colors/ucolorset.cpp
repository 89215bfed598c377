/*
 * Keeps a set's colours and names in parallel vectors, with a second pair for the defaults, and
 * reports edits through one change path. Editing methods alter the vectors and then call changed,
 * which records a reason bit in flags and lets flushChanges notify, unless a batch holds the bits
 * back. New entries go in through addColor, where the default scheme may replace the colour;
 * storeDefaults and the stored default lists bypass it. The set's name is part of the key the
 * scheme is asked for, so both readers assign the name before they add entries.
 */
#include "sequencer/ui/graphics/colors/ucolorset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <string>
#include <vector>

CMOBJECT_REGISTER(UColorSet, CmObject, 0)

namespace {

// The reasons for a notification, 0x2, 0x4 and 0x8, together 0xE. kBatch and kFixedSize are left
// out because flushChanges clears these bits and must not end a batch or lose the fixed size
// state.
constexpr int16 kChangeBits = UColorSet::kColorChanged | UColorSet::kEntriesChanged | UColorSet::kNameChanged;
// The most entries a stored set may hold; a count above it is refused before anything is read.
constexpr uint32 kMaxStoredEntries = 65536;

// A stored colour without alpha byte is opaque: old sets kept only red, green and blue.
uint32 withAlpha(uint32 packed) {
    // Below 0x1000000 the top byte is zero: 0x00FF8000 becomes 0xFFFF8000, while 0x80FF8000 stays
    // as it is. A stored 0 therefore reads as opaque black, 0xFF000000.
    return packed < 0x1000000u ? packed | 0xFF000000u : packed;
}

// The untranslated key of a text when the text is a translation, else the text.
const char16* colorSetKeyOf(const String& text) {
    const char16* key = FTranslator::instance()->findKey(text.text16());
    return key ? key : text.text16();
}

// A function static, so the getters that return a reference have a string to refer to that
// outlives the call.
const String& outOfRangeText() {
    static const String text(u"Index out of range!");
    return text;
}

} // namespace

// The data behind a set. An entry is one index into two vectors, so colours and names must always
// have the same length, and likewise defaultColours and defaultNames. The two pairs may differ in
// length from each other.
struct UColorSet::Lists {
    std::vector<uint32> colours;
    std::vector<uint32> defaultColours;
    std::vector<String> names;
    std::vector<String> defaultNames;
    String name;

    // Checks the current entries only; the default lists need their own bounds check against
    // getDefaultCount.
    bool valid(int32 index) const { return index >= 0 && index < static_cast<int32>(colours.size()); }
};

UColorSet::UColorSet(const char16* name) : lists(new Lists) {
    if (name) lists->name = name;
    lists->colours.reserve(10);
    lists->names.reserve(10);
}

// Makes its own Lists, which the destructor relies on when it deletes the pointer. The flags come
// along whole, so a copy taken inside a batch is itself in a batch and stays silent until
// setBatch(false) is called on it.
UColorSet::UColorSet(const UColorSet& other)
    : CmObject(other), lists(new Lists(*other.lists)), flags(other.flags) {}

UColorSet::~UColorSet() {
    delete lists;
}

// The common end of the editing methods: the bit is recorded first, so that inside a batch it
// survives the early return of flushChanges.
void UColorSet::changed(int16 bit) {
    flags = static_cast<int16>(flags | bit);
    flushChanges();
}

void UColorSet::flushChanges() {
    if (flags & kBatch) return;
    if (!(flags & kChangeBits)) return;
    // Cleared before notifying, so a change made by a receiver during the notification records its
    // bit afresh instead of having it wiped afterwards.
    flags = static_cast<int16>(flags & ~kChangeBits);
    notifyChanged(1);
}

// Batches are a single flag, not a counter: after two calls with true, one call with false ends
// the batch. Methods that open a batch of their own must therefore remember whether one was
// already running.
void UColorSet::setBatch(bool on) {
    if (on) {
        flags = static_cast<int16>(flags | kBatch);
        return;
    }
    // Without this, switching off a batch that never ran would go on to flushChanges for nothing.
    if (!(flags & kBatch)) return;
    flags = static_cast<int16>(flags & ~kBatch);
    flushChanges();
}

const String& UColorSet::getName() const {
    return lists->name;
}

void UColorSet::setName(const char16* name) {
    lists->name = name ? name : u"";
    changed(kNameChanged);
}

int32 UColorSet::getCount() const {
    return static_cast<int32>(lists->colours.size());
}

int32 UColorSet::getDefaultCount() const {
    return static_cast<int32>(lists->defaultColours.size());
}

// Inserts the entry, then looks for a skin colour under a key built from the set name, the
// position and the entry name. Outside a batch a skinned entry sends two notifications, one for
// the colour and one for the entries; inside a batch they become one.
void UColorSet::addColor(const char16* name, const UColor& colour, int32 index) {
    // Afterwards index lies within 0..count, which the insertions below need: 7 in a set of three
    // entries becomes 3, the end.
    if (index < 0 || index >= getCount()) index = getCount();
    // The lists grow geometrically: a fixed step of ten made filling a large set (a stored one
    // being read, say) quadratic in its size.
    const String entryName(name ? name : u"");
    lists->colours.insert(lists->colours.begin() + index, colour.getARGB());
    lists->names.insert(lists->names.begin() + index, entryName);

    // A third entry "Red" in a set "Events" gives "ColorSet.Events.2.Red". The index is the
    // position at insertion; entries pushed back by a later insertion are not looked up again.
    String key(u"ColorSet.");
    key.append(colorSetKeyOf(lists->name));
    key.append(u".");
    key.append(std::to_string(index).c_str());
    key.append(u".");
    key.append(colorSetKeyOf(entryName));
    // With no default scheme, or no colour under the key, the entry keeps the colour it was given.
    if (UScheme* scheme = UScheme::getDefaultScheme()) {
        UColor skinned(colour);
        if (scheme->findColor(key.text8(), skinned) && lists->valid(index)) {
            lists->colours[static_cast<size_t>(index)] = skinned.getARGB();
            changed(kColorChanged);
        }
    }
    changed(kEntriesChanged);
}

// Erases from both vectors to keep them parallel. An index out of range erases nothing, but the
// notification is still sent.
void UColorSet::removeAt(int32 index) {
    if (lists->valid(index)) {
        lists->colours.erase(lists->colours.begin() + index);
        lists->names.erase(lists->names.begin() + index);
    }
    changed(kEntriesChanged);
}

void UColorSet::removeAll() {
    // Remembered so that a caller's batch is left running; only a batch opened here is closed
    // here.
    const bool running = (flags & kBatch) != 0;
    setBatch(true);
    lists->colours.clear();
    lists->names.clear();
    // Set directly instead of through changed, as the batch is on at this point and the flush
    // comes with setBatch(false).
    flags = static_cast<int16>(flags | kEntriesChanged);
    if (!running) setBatch(false);
}

UColor UColorSet::getColor(int32 index) const {
    return lists->valid(index) ? UColor(lists->colours[static_cast<size_t>(index)]) : UColor(1);
}

// Stores the colour as given, without asking the skin, unlike addColor.
void UColorSet::setColor(int32 index, const UColor& colour) {
    if (!lists->valid(index)) return;
    lists->colours[static_cast<size_t>(index)] = colour.getARGB();
    changed(kColorChanged);
}

uint32 UColorSet::getPackedColor(int32 index) const {
    return lists->valid(index) ? lists->colours[static_cast<size_t>(index)] : 0;
}

const String& UColorSet::getColorName(int32 index) const {
    return lists->valid(index) ? lists->names[static_cast<size_t>(index)] : outOfRangeText();
}

void UColorSet::setColorName(int32 index, const char16* name) {
    if (lists->valid(index)) lists->names[static_cast<size_t>(index)] = name ? name : u"";
    changed(kColorChanged);
}

bool UColorSet::findIndex(const char16* name, int32& index) const {
    index = -1;
    if (!name) return false;
    // Runs to the end without stopping, so a later duplicate overwrites an earlier hit: "A", "B",
    // "A" gives 2 for "A".
    for (size_t i = 0; i < lists->names.size(); ++i)
        if (lists->names[i] == name) index = static_cast<int32>(i);
    return index >= 0;
}

UColor UColorSet::getColorByName(const char16* name) const {
    int32 index = -1;
    // The result can be ignored: a name not found leaves -1, which getColor answers with its
    // colour for an index out of range.
    findIndex(name, index);
    return getColor(index);
}

void UColorSet::setColorByName(const char16* name, const UColor& colour) {
    int32 index = -1;
    if (findIndex(name, index)) setColor(index, colour);
}

// Stored values are unpacked to UColor for the comparison and the first match ends the search,
// whereas findIndex takes the last.
int32 UColorSet::indexOf(const UColor& colour) const {
    for (size_t i = 0; i < lists->colours.size(); ++i)
        if (UColor(lists->colours[i]) == colour) return static_cast<int32>(i);
    return -1;
}

uint32 UColorSet::getDefaultColor(int32 index) const {
    return index >= 0 && index < getDefaultCount() ? lists->defaultColours[static_cast<size_t>(index)] : 0;
}

const String& UColorSet::getDefaultColorName(int32 index) const {
    return index >= 0 && index < getDefaultCount() ? lists->defaultNames[static_cast<size_t>(index)]
                                                   : outOfRangeText();
}

void UColorSet::storeDefaults() {
    lists->defaultColours = lists->colours;
    lists->defaultNames = lists->names;
}

void UColorSet::resetToDefaults() {
    const bool running = (flags & kBatch) != 0;
    setBatch(true);
    // With equal counts the defaults are copied straight over and the skin is not asked; the
    // change is reported as one of colours only. With 16 defaults and 17 current entries, the set
    // is emptied and rebuilt through addColor instead, so skin colours may replace the defaults.
    if (getCount() == getDefaultCount()) {
        lists->colours = lists->defaultColours;
        lists->names = lists->defaultNames;
        flags = static_cast<int16>((flags | kColorChanged) & ~kEntriesChanged);
    } else {
        // Copies: addColor may not read the lists it fills.
        const std::vector<uint32> colours = lists->defaultColours;
        const std::vector<String> names = lists->defaultNames;
        // Its own batch handling sees the batch opened above and leaves it running, so emptying
        // and refilling still end in one notification.
        removeAll();
        for (size_t i = 0; i < colours.size(); ++i) addColor(names[i].text16(), UColor(colours[i]), -1);
        flags = static_cast<int16>(flags | kEntriesChanged);
    }
    if (!running) setBatch(false);
}

// Converts each colour to HLS, moves the two components and packs it again. A saturation of 250
// with a step of 10 gives 260, held at 255. The notification is inside the loop, so outside a
// batch it goes out once per colour, and an empty set sends none.
void UColorSet::adjustHLS(int64 saturationStep, int64 lightnessStep) {
    for (size_t i = 0; i < lists->colours.size(); ++i) {
        UColor colour(lists->colours[i]);
        int32 hue = 0, saturation = 0, lightness = 0;
        colour.getHLS(hue, saturation, lightness);
        // In 64 bits, so that a step near the int32 limits cannot wrap round.
        saturation = static_cast<int32>(std::clamp<int64>(int64(saturation) + saturationStep, 0, 255));
        lightness = static_cast<int32>(std::clamp<int64>(int64(lightness) + lightnessStep, 0, 255));
        colour.setHLS(hue, saturation, lightness);
        lists->colours[i] = colour.getARGB();
        changed(kColorChanged);
    }
}

void UColorSet::increaseSaturation(int32 n) {
    adjustHLS(n, 0);
}

void UColorSet::decreaseSaturation(int32 n) {
    // Widened before the sign is turned: the lowest int32 has no positive counterpart in 32 bits,
    // but becomes 2147483648 here.
    adjustHLS(-int64(n), 0);
}

void UColorSet::increaseLightness(int32 n) {
    adjustHLS(0, n);
}

void UColorSet::decreaseLightness(int32 n) {
    adjustHLS(0, -int64(n));
}

void UColorSet::setFixedSize(bool state) {
    flags = static_cast<int16>(state ? flags | kFixedSize : flags & ~kFixedSize);
}

bool UColorSet::storeAttributes(FAttributes& attributes) {
    attributes.setString("SetName", lists->name);
    const auto storeList = [&](const char8* listName, const std::vector<String>& names,
                               const std::vector<uint32>& colours) {
        for (size_t i = 0; i < colours.size(); ++i) {
            auto* entry = new FAttributes;
            entry->setString("Name", names[i]);
            // Widened from unsigned, so the number is never negative: 0xFFFF0000 is stored as
            // 4294901760.
            entry->setInt("Color", static_cast<int64>(colours[i]));
            // An entry the list does not accept is still owned here and has to be released; an
            // accepted one is left to the list.
            if (!attributes.addToSubList(listName, entry)) entry->release();
        }
    };
    storeList("Set", lists->names, lists->colours);
    storeList("DefSet", lists->defaultNames, lists->defaultColours);
    // Written only when set; a missing key is read back as not fixed.
    if (isFixedSize()) attributes.setInt("FixedSize", 1);
    return true;
}

bool UColorSet::restoreAttributes(FAttributes& attributes) {
    String name;
    // A missing name keeps the current one. It must be settled before the entries are added,
    // because addColor builds the skin key from it.
    if (attributes.getString("SetName", name)) lists->name = name;
    removeAll();
    lists->defaultColours.clear();
    lists->defaultNames.clear();
    // Each entry that has both keys; the colour keeps its low 32 bits.
    const auto readList = [&](const char8* listName, auto&& take) {
        const int32 count = attributes.getListCount(listName);
        attributes.rewindList(listName);
        for (int32 i = 0; i < count; ++i) {
            FAttributes* entry = attributes.getNextFromSubList(listName);
            if (!entry) continue;
            String entryName;
            int64 packed = 0;
            // The cast keeps the low 32 bits, so a colour stored as the signed number -65536 still
            // reads as 0xFFFF0000. An entry lacking a key is skipped and those after it move up
            // one position.
            if (entry->getString("Name", entryName) && entry->getInt("Color", packed))
                take(entryName, withAlpha(static_cast<uint32>(packed)));
            entry->release();
        }
        attributes.rewindList(listName);
    };
    readList("Set", [&](const String& entryName, uint32 packed) {
        addColor(entryName.text16(), UColor(packed), -1);
    });
    // Defaults are pushed directly: they keep the stored colour and never ask the skin.
    readList("DefSet", [&](const String& entryName, uint32 packed) {
        lists->defaultNames.push_back(entryName);
        lists->defaultColours.push_back(packed);
    });
    int64 fixedSize = 0;
    setFixedSize(attributes.getInt("FixedSize", fixedSize) && fixedSize >= 1);
    return true;
}

bool UColorSet::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // A set the reader would refuse is not written as if it were safe.
    if (lists->colours.size() > kMaxStoredEntries || lists->defaultColours.size() > kMaxStoredEntries)
        return false;
    // The record is the name, the current list, the default list and the fixed size flag, each
    // list being a count followed by name and colour pairs. load reads in exactly this order, so
    // the two must change together.
    bool done = stream->writeStringRecord(lists->name);
    const auto writeList = [&](const std::vector<String>& names, const std::vector<uint32>& colours) {
        // Once done is false it stays false, so nothing more is written after the first failure.
        done = done && stream->writeUInt32(static_cast<uint32>(colours.size()));
        for (size_t i = 0; i < colours.size() && done; ++i)
            done = stream->writeStringRecord(names[i]) && stream->writeUInt32(colours[i]);
    };
    writeList(lists->names, lists->colours);
    writeList(lists->defaultNames, lists->defaultColours);
    done = done && stream->writeBool(isFixedSize());
    return done && archive.checkStream() == 0;
}

bool UColorSet::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Read in full before anything is kept, so that a cut or crafted record leaves the set as it
    // was. Entries are read one by one: a stored count is never allocated up front.
    String name;
    std::vector<String> names, defaultNames;
    std::vector<uint32> colours, defaultColours;
    const auto readList = [&](std::vector<String>& listNames, std::vector<uint32>& listColours) {
        uint32 count = 0;
        // A count of exactly 65536 is accepted, matching the limit in save.
        if (!stream->readUInt32(count) || count > kMaxStoredEntries) return false;
        for (uint32 i = 0; i < count; ++i) {
            String entryName;
            uint32 packed = 0;
            if (!stream->readStringRecord(entryName) || !stream->readUInt32(packed)) return false;
            listNames.push_back(entryName);
            listColours.push_back(withAlpha(packed));
        }
        return true;
    };
    bool fixedSize = false;
    // The short-circuit chain reads the parts in stored order and stops at the first failure. Only
    // locals have been filled by then.
    if (!stream->readStringRecord(name) || !readList(names, colours) ||
        !readList(defaultNames, defaultColours) || !stream->readBool(fixedSize) || archive.checkStream() != 0)
        return false;

    // From here on nothing can make the load fail. The name comes first because addColor uses it
    // in the skin key, so a current entry may take a skin colour instead of the stored one.
    lists->name = name;
    removeAll();
    for (size_t i = 0; i < colours.size(); ++i) addColor(names[i].text16(), UColor(colours[i]), -1);
    // Assigned as read, without the skin lookup the current entries go through.
    lists->defaultNames = defaultNames;
    lists->defaultColours = defaultColours;
    setFixedSize(fixedSize);
    return true;
}
