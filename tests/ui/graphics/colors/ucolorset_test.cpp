/*
 * Checks a colour set through its public calls: adding under a skin, reading, searching,
 * notifying, resetting, shifting lightness, and storing as attributes or as a binary record. The
 * fixture puts one set with a counting dependent under a default scheme that holds two skin
 * colours. fill seeds entries and then zeroes the counter, so a test sees the notifications of its
 * own changes alone. Sets created inside a test are reference counted and released by hand. The
 * storage tests write with one object and read into another, then feed damaged or crafted input
 * and check what the reader keeps.
 */
#include "sequencer/ui/graphics/colors/ucolorset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A dependent held by value in the fixture, so it has to be detached from the set before the
// fixture is destroyed.
class Counter : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        // Other messages pass uncounted, so the expected numbers below stand for message 1 alone.
        if (message == 1) changes++;
    }
    int32 changes = 0;
};

// A colour set with a counting dependent, under a default scheme that knows two skin colours.
class ColorSetTest : public ::testing::Test {
protected:
    // The update handler is asked for first because addDependent and the counted notifications
    // rely on it. The scheme becomes the default before a colour is added, since the skin is
    // consulted at the time of adding.
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        scheme = new UScheme;
        // The key is made of the set's name, the entry's index and the entry's name, so this one
        // matches only a "Red" added at index 3 of "Event Colors".
        scheme->setNamedColor("ColorSet.Event Colors.3.Red", UColor(0xFF123456u));
        scheme->setNamedColor("ColorSet.Event Colors.0.Teal", UColor(0xFF00FFFFu));
        UScheme::setDefaultScheme(scheme);
        set = new UColorSet(u"Event Colors");
        set->addDependent(&counter);
    }
    // The counter is detached while the set still lives, and the default scheme is cleared before
    // the fixture gives up its own reference to it.
    void TearDown() override {
        set->removeDependent(&counter);
        set->release();
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    // Appends to what is already there, as index -1 means the end; a test that fills again has to
    // call removeAll first. The counter is zeroed last so that the adds themselves do not count.
    void fill(const std::vector<std::pair<const char16*, uint32>>& entries) {
        for (const auto& [name, packed] : entries) set->addColor(name, UColor(packed), -1);
        counter.changes = 0;
    }
    std::vector<uint32> colours() const {
        std::vector<uint32> out;
        for (int32 i = 0; i < set->getCount(); ++i) out.push_back(set->getPackedColor(i));
        return out;
    }
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> out;
        for (int32 i = 0; i < set->getCount(); ++i) out.push_back(set->getColorName(i).text16());
        return out;
    }

    UScheme* scheme = nullptr;
    UColorSet* set = nullptr;
    Counter counter;
};

} // namespace

TEST_F(ColorSetTest, skinColourNamedAfterSetIndexAndNameReplacesTheAddedOne) {
    fill({{u"Blue", 0xFF0000FFu}, {u"Green", 0xFF00FF00u}, {u"Yellow", 0xFFFFFF00u}});
    // With three entries present, index 3 is the end, so this appends and also hits the skin's
    // key: 0xFF123456 is stored instead of the red passed in.
    set->addColor(u"Red", UColor(0xFFFF0000u), 3);
    EXPECT_EQ(set->getPackedColor(3), 0xFF123456u);
    // The same name at another position is another key.
    set->addColor(u"Red", UColor(0xFFFF0000u), -1);
    EXPECT_EQ(set->getPackedColor(4), 0xFFFF0000u);
    // Inserting at the front moves the others up; the key uses index 0.
    set->addColor(u"Teal", UColor(0xFF008080u), 0);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Teal", u"Blue", u"Green", u"Yellow", u"Red", u"Red"}));
    // Teal has the skin's 0xFF00FFFF, not the 0xFF008080 passed in. The first Red moved from index
    // 3 to 4 and kept its colour, so moving an entry does not look the skin up again.
    EXPECT_EQ(colours(), (std::vector<uint32>{0xFF00FFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFF00u, 0xFF123456u,
                                              0xFFFF0000u}));
}

TEST_F(ColorSetTest, outOfRangeReadsGiveWhiteAndTheFixedTextAndWritesDoNothing) {
    fill({{u"Blue", 0xFF0000FFu}, {u"Blue", 0xFF000080u}});
    struct Case {
        int32 index;
        uint32 packed;
        const char16* name;
    };
    // Index 2 equals the count and is the first one past the end; -1 is not taken as "the last"
    // when reading, unlike in addColor where it means append.
    const Case cases[] = {{-1, UColor::getStandardColor(1), u"Index out of range!"},
                          {0, 0xFF0000FFu, u"Blue"},
                          {2, UColor::getStandardColor(1), u"Index out of range!"}};
    for (const Case& c : cases) {
        EXPECT_EQ(set->getColor(c.index).getARGB(), c.packed) << c.index;
        EXPECT_TRUE(set->getColorName(c.index) == c.name) << c.index;
    }
    // Neither write may append an entry or send a notification, which the next two checks confirm.
    set->setColor(2, UColor(0xFF111111u));
    set->setColor(-1, UColor(0xFF111111u));
    EXPECT_EQ(colours(), (std::vector<uint32>{0xFF0000FFu, 0xFF000080u}));
    EXPECT_EQ(counter.changes, 0);
    // Two reads in one expression each keep their own colour.
    EXPECT_FALSE(set->getColor(0) == set->getColor(1));

    // Starts at a value that is neither answer, so both the hit (1) and the miss (-1) show that
    // findIndex wrote it.
    int32 index = 7;
    EXPECT_TRUE(set->findIndex(u"Blue", index));
    EXPECT_EQ(index, 1) << "the last entry of the name";
    // Names are compared with case, and a miss overwrites the index found before with -1.
    EXPECT_FALSE(set->findIndex(u"blue", index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set->getColorByName(u"Purple").getARGB(), UColor::getStandardColor(1));
    // Writing by name goes to the last entry of that name, so index 1 changes and index 0 keeps
    // its blue. The unknown name adds nothing.
    set->setColorByName(u"Blue", UColor(0xFF222222u));
    set->setColorByName(u"Purple", UColor(0xFF333333u));
    EXPECT_EQ(colours(), (std::vector<uint32>{0xFF0000FFu, 0xFF222222u}));
}

TEST_F(ColorSetTest, indexOfComparesAllFourChannels) {
    // The two entries differ in alpha alone, so a comparison of red, green and blue would find
    // index 0 for both.
    fill({{u"Blue", 0xFF0000FFu}, {u"Glass", 0x800000FFu}});
    EXPECT_EQ(set->indexOf(UColor(0xFF0000FFu)), 0);
    EXPECT_EQ(set->indexOf(UColor(0x800000FFu)), 1);
    EXPECT_EQ(set->indexOf(UColor(0, 0, 0xFF00, 0xFFFF)), -1) << "alpha 0xFFFF is no stored colour";
    // One step off in blue is a miss; there is no search for the nearest colour.
    EXPECT_EQ(set->indexOf(UColor(0xFF0000FEu)), -1);
}

TEST_F(ColorSetTest, everyChangeNotifiesOnceAndABatchGathersThem) {
    fill({{u"Blue", 0xFF0000FFu}, {u"Green", 0xFF00FF00u}});
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(UColorSet&);
        int32 changes;
    };
    // A rename past the end and a set name equal to the present one still count as one change
    // each. Lightness is changed entry by entry outside a batch, so two entries give two
    // notifications.
    const Case cases[] = {
        {"set colour", [](UColorSet& s) { s.setColor(0, UColor(0xFF010101u)); }, 1},
        {"rename out of range", [](UColorSet& s) { s.setColorName(9, u"X"); }, 1},
        {"set name", [](UColorSet& s) { s.setName(u"Event Colors"); }, 1},
        {"remove all", [](UColorSet& s) { s.removeAll(); }, 1},
        {"batch",
         [](UColorSet& s) {
             // Opening the batch holds the notifications back; the four changes that follow come
             // out as a single one when it closes.
             s.setBatch(true);
             s.addColor(u"A", UColor(0xFF010203u), -1);
             s.setColor(0, UColor(0xFF040506u));
             s.setName(u"Event Colors");
             s.removeAt(0);
             s.setBatch(false);
         },
         1},
        {"empty batch",
         [](UColorSet& s) {
             // Closing a batch that gathered nothing stays silent.
             s.setBatch(true);
             s.setBatch(false);
         },
         0},
        {"lightness of every entry", [](UColorSet& s) { s.increaseLightness(10); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties what the previous case left. This may notify too, so it has to come before fill,
        // which zeroes the counter.
        set->removeAll();
        fill({{u"Blue", 0xFF0000FFu}, {u"Green", 0xFF00FF00u}});
        c.change(*set);
        EXPECT_EQ(counter.changes, c.changes);
        // Apart from the fixed-size flag no bit may stay set: a leftover batch or change bit would
        // alter how the next change is reported.
        EXPECT_EQ(set->getFlags() & ~UColorSet::kFixedSize, 0) << "no change bits left over";
    }
}

TEST_F(ColorSetTest, resetToDefaultsKeepsOrRebuildsWithOneNotification) {
    // Red appears twice on purpose: index 1 has no skin key and stays 0xFFFF0000, while index 3
    // matches the key and becomes 0xFF123456.
    fill({{u"Blue", 0xFF0000FFu}, {u"Red", 0xFFFF0000u}, {u"Green", 0xFF00FF00u}, {u"Red", 0xFFFF0000u}});
    // Taken after the skin colour was put in, so the defaults hold 0xFF123456 for index 3.
    set->storeDefaults();
    set->setColor(0, UColor(0xFF999999u));
    set->setColorName(1, u"Crimson");
    counter.changes = 0;
    set->resetToDefaults();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Blue", u"Red", u"Green", u"Red"}));
    EXPECT_EQ(set->getPackedColor(0), 0xFF0000FFu);
    // The skin's colour came in when the entry was added and is now the stored default; a reset
    // that keeps the entries in place asks the skin nothing.
    EXPECT_EQ(set->getPackedColor(3), 0xFF123456u);
    // The skin changes after the defaults were stored. The reset still gives the old 0xFF123456,
    // which shows that it copies the stored defaults in place.
    scheme->setNamedColor("ColorSet.Event Colors.3.Red", UColor(0xFF654321u));
    set->setColor(3, UColor(0xFF999999u));
    set->resetToDefaults();
    EXPECT_EQ(set->getPackedColor(3), 0xFF123456u);

    // Now three entries stand against four defaults, so the reset cannot work in place and
    // rebuilds the list.
    set->removeAt(0);
    counter.changes = 0;
    set->resetToDefaults();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(set->getCount(), 4);
    EXPECT_EQ(set->getPackedColor(3), 0xFF654321u) << "rebuilt through addColor, so the skin applies";

    // Inside a running batch the reset stays in the batch.
    set->setBatch(true);
    // Zeroed after the batch was opened, so that the closing notification is the only one left to
    // count.
    counter.changes = 0;
    set->resetToDefaults();
    EXPECT_EQ(counter.changes, 0);
    // The reset must not close a batch that its caller opened.
    EXPECT_NE(set->getFlags() & UColorSet::kBatch, 0);
    set->setBatch(false);
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(ColorSetTest, lightnessAndSaturationStepsStayInRange) {
    struct Case {
        const char* what;
        void (*step)(UColorSet&);
        uint32 expected;
    };
    // Steps of 300 overshoot and have to stop at the end of the range. Grey is the lightness of a
    // pure colour without its saturation: (255 + 0) / 2 is about 0x80 in all three channels.
    const Case cases[] = {
        {"lighter", [](UColorSet& s) { s.increaseLightness(300); }, 0xFFFFFFFFu},
        {"darker", [](UColorSet& s) { s.decreaseLightness(300); }, 0xFF000000u},
        {"grey", [](UColorSet& s) { s.decreaseSaturation(300); }, 0xFF808080u},
        // A step at the int32 limit stays a step to the end of the range.
        {"lighter by the largest step", [](UColorSet& s) { s.increaseLightness(INT32_MAX); }, 0xFFFFFFFFu},
        {"darker by the largest step", [](UColorSet& s) { s.decreaseLightness(INT32_MAX); }, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set->removeAll();
        // Pure red and pure blue have the same lightness, so one expected value serves both
        // entries.
        fill({{u"Red", 0xFFFF0000u}, {u"Blue", 0xFF0000FFu}});
        c.step(*set);
        for (int32 i = 0; i < set->getCount(); ++i) {
            const uint32 packed = set->getPackedColor(i);
            // Within one step of the rounding of the HLS conversion.
            for (int32 shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int32>((packed >> shift) & 0xFF),
                            static_cast<int32>((c.expected >> shift) & 0xFF), 1)
                    << std::hex << packed;
            // Alpha is compared exactly, without the tolerance of one, since the steps must not
            // touch it.
            EXPECT_EQ(packed >> 24, 0xFFu);
        }
    }
}

TEST_F(ColorSetTest, attributesKeepBothListsAndReadColoursWithoutAlphaAsOpaque) {
    fill({{u"Blue", 0x800000FFu}, {u"Green", 0xFF00FF00u}});
    // Stored before the third colour is added, so the two lists differ in length (3 and 2) and
    // cannot be mixed up unnoticed.
    set->storeDefaults();
    set->addColor(u"Red", UColor(0xFFFF0000u), -1);
    set->setFixedSize(true);
    FAttributes stored;
    ASSERT_TRUE(set->storeAttributes(stored));
    auto* back = new UColorSet;
    ASSERT_TRUE(back->restoreAttributes(stored));
    EXPECT_TRUE(back->getName() == u"Event Colors");
    ASSERT_EQ(back->getCount(), 3);
    EXPECT_EQ(back->getPackedColor(0), 0x800000FFu);
    EXPECT_TRUE(back->getColorName(2) == u"Red");
    ASSERT_EQ(back->getDefaultCount(), 2);
    EXPECT_EQ(back->getDefaultColor(1), 0xFF00FF00u);
    EXPECT_TRUE(back->isFixedSize());
    back->release();

    struct Entry {
        const char16* name;
        bool withColor;
        int64 packed;
    };
    // Alpha 00 is read as opaque, so Green becomes 0xFF00FF00, while 0x80 is kept. The entries
    // without a name or without a colour are dropped. The wide value keeps its low 32 bits:
    // 0x1FF445566 becomes 0xFF445566.
    const Entry entries[] = {{u"Green", true, 0x0000FF00},
                             {u"Glass", true, 0x8000FF00},
                             {nullptr, true, 0xFF112233},
                             {u"No colour", false, 0},
                             {u"Wide", true, 0x1FF445566}};
    FAttributes crafted;
    crafted.setInt("FixedSize", 0);
    for (const char8* list : {"Set", "DefSet"})
        for (const Entry& e : entries) {
            auto* entry = new FAttributes;
            if (e.name) entry->setString("Name", e.name);
            if (e.withColor) entry->setInt("Color", e.packed);
            crafted.addToSubList(list, entry);
        }
    // A null entry in the list is skipped and does not make the restore fail.
    crafted.addToSubList("Set", nullptr);
    // Restoring replaces the three entries the set held, so only the crafted ones remain.
    ASSERT_TRUE(set->restoreAttributes(crafted));
    EXPECT_TRUE(set->getName() == u"Event Colors") << "no SetName keeps the name";
    EXPECT_EQ(colours(), (std::vector<uint32>{0xFF00FF00u, 0x8000FF00u, 0xFF445566u}));
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Green", u"Glass", u"Wide"}));
    ASSERT_EQ(set->getDefaultCount(), 3);
    EXPECT_EQ(set->getDefaultColor(0), 0xFF00FF00u);
    EXPECT_FALSE(set->isFixedSize());
}

TEST_F(ColorSetTest, binaryFormRoundTripsAndACutRecordLeavesTheSet) {
    // The second name has a letter outside ASCII, so the round trip also covers the text encoding.
    fill({{u"Blue", 0x800000FFu}, {u"Grün", 0xFF00FF00u}});
    set->storeDefaults();
    set->setFixedSize(true);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(set->save(writer));
    }
    const int64 length = stream.getSize();
    std::vector<uint8> bytes(static_cast<const uint8*>(stream.getData()),
                             static_cast<const uint8*>(stream.getData()) + length);

    stream.rewind();
    auto* back = new UColorSet;
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back->load(reader));
    }
    EXPECT_TRUE(back->getName() == u"Event Colors");
    EXPECT_EQ(back->getCount(), 2);
    EXPECT_TRUE(back->getColorName(1) == u"Grün");
    EXPECT_EQ(back->getPackedColor(0), 0x800000FFu);
    EXPECT_EQ(back->getDefaultCount(), 2);
    EXPECT_TRUE(back->isFixedSize());
    back->release();

    // Runs over all proper prefixes of the record, from no bytes to one byte short; the full
    // length is left out because it loads.
    for (int64 cut = 0; cut < length; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8> copy(bytes.begin(), bytes.begin() + cut);
        FMemoryStream partial(copy.data(), cut);
        auto* target = new UColorSet(u"Kept");
        target->addColor(u"Old", UColor(0xFF010203u), -1);
        CmBinaryArchive reader(&partial, false);
        // load may take over the name and the lists only once the whole record has been read. A
        // cut in the last byte, after both lists, still has to leave "Kept" and its one entry.
        EXPECT_FALSE(target->load(reader));
        EXPECT_TRUE(target->getName() == u"Kept");
        EXPECT_EQ(target->getCount(), 1);
        target->release();
    }
}

TEST_F(ColorSetTest, storedCountBeyondTheLimitIsRefusedBeforeReading) {
    FMemoryStream stream;
    stream.writeStringRecord(u"Huge");
    // The count follows the name in the record. This one is far above the limit of 65536 and would
    // be -16 as an int32, so it has to be checked before it is used as a size.
    stream.writeUInt32(0xFFFFFFF0u);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    EXPECT_FALSE(set->load(reader));
    // The name "Huge" was readable, yet a refused record must not rename the set.
    EXPECT_TRUE(set->getName() == u"Event Colors");
}

TEST(UColorSet, setTheReaderWouldRefuseIsNotWritten) {
    // The largest set a stored record may hold goes through; one entry more is refused when
    // saving, not only when reading back.
    auto* large = new UColorSet(u"Large");
    // The index goes into the colour, so the last entry, 65535, is 0xFF00FFFF and can be told from
    // the others after loading.
    for (uint32 i = 0; i < 65536; ++i) large->addColor(u"C", UColor(0xFF000000u | i), -1);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(large->save(writer));
    }
    stream.rewind();
    auto* back = new UColorSet;
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back->load(reader));
    }
    EXPECT_EQ(back->getCount(), 65536);
    EXPECT_EQ(back->getPackedColor(65535), 0xFF00FFFFu);
    back->release();

    large->addColor(u"One more", UColor(0xFF123456u), -1);
    FMemoryStream refused;
    {
        CmBinaryArchive writer(&refused, true);
        EXPECT_FALSE(large->save(writer));
    }
    large->release();
}

TEST_F(ColorSetTest, copyAndRegisteredCreatorAndStoredOldColours) {
    fill({{u"Blue", 0xFF0000FFu}});
    set->storeDefaults();
    set->setFixedSize(true);
    auto* copy = static_cast<UColorSet*>(set->clone());
    EXPECT_TRUE(copy->getName() == u"Event Colors");
    EXPECT_EQ(copy->getCount(), 1);
    EXPECT_EQ(copy->getDefaultCount(), 1);
    EXPECT_TRUE(copy->isFixedSize());
    copy->release();

    // The factory hands out an FUnknown, so the object is reached through castToCmObject before
    // the cast to the set.
    FUnknown* made = ClassFactory::instance()->createInstance("UColorSet");
    ASSERT_NE(made, nullptr);
    auto* created = static_cast<UColorSet*>(castToCmObject(made));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->getName().isEmpty());
    EXPECT_EQ(created->getCount(), 0);

    // A binary record whose colours have no alpha byte loads them as opaque, in both lists.
    FMemoryStream stream;
    stream.writeStringRecord(u"Old");
    // Writes the record by hand: after the name come the current list and the default list, each a
    // count followed by name and colour, and then the fixed-size flag.
    for (int32 list = 0; list < 2; ++list) {
        stream.writeUInt32(1);
        stream.writeStringRecord(u"Green");
        stream.writeUInt32(0x0000FF00u);
    }
    stream.writeBool(false);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(created->load(reader));
    EXPECT_EQ(created->getPackedColor(0), 0xFF00FF00u);
    EXPECT_EQ(created->getDefaultColor(0), 0xFF00FF00u);
    // Gives back the one reference that createInstance returned as made; both pointers stand for
    // the same object.
    created->release();
}
