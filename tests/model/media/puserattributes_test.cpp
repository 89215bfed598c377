// A pool's user attribute columns: their keys, the list new pools take from the program defaults,
// and both stored forms, including forged lists that hold other objects, a damaged item or a count
// the stream does not hold.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/puserattributes.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks how a column list numbers, stores, copies and reloads its columns, through small helpers
// and one gtest case per rule. makeUserAttrList builds a list with gaps in its IDs, so a test can
// tell a column's ID from its index. userAttrArchived turns an object into bytes and userAttrRead
// turns bytes back into a list, and UserAttrForgedList puts a hand-written record between the two.
// userAttrText gives a null title as "(null)", which keeps it distinct from an empty one in a
// failed comparison. The tests work on lists of their own, except the defaults test, which goes
// through the pool that FDefaultPool::instance() returns and clears its key before and after.
std::string userAttrText(const char16* text) {
    return text ? String(text).text8() : "(null)";
}

// Columns with IDs 3 and 5 and last ID 5 (the ones between were removed).
PUserAttributes* makeUserAttrList() {
    auto* list = new PUserAttributes;
    // The third column is "Scene" with type 1 and the others are "Take No." with type 0, so a test
    // can see which columns survived.
    for (int32 i = 1; i <= 5; ++i) list->addAttribute(i == 3 ? u"Scene" : u"Take No.", i == 3 ? 1 : 0);
    // The highest index goes first, so the lower ones still mean the same columns: index 3 is ID
    // 4, index 1 is ID 2, index 0 is ID 1. IDs 3 and 5 remain, now at indexes 0 and 1.
    list->removeAt(3);
    list->removeAt(1);
    list->removeAt(0);
    return list;
}

// A list record written by hand: the class name of the list, then what body writes.
class UserAttrForgedList : public PUserAttributes {
public:
    explicit UserAttrForgedList(std::function<void(CmArchive&)> body) : body(std::move(body)) {}
    // Class name and metaclass are both those of the real list, so the record is written under
    // that name and the reader builds a plain PUserAttributes from it, not this class.
    const char8* getClassName() const override { return "PUserAttributes"; }
    const MetaClass* getMetaClass() const override { return &PUserAttributes::metaClass; }
    // Returns true whatever body wrote, so that a broken record still counts as written and the
    // failure shows up only on reading.
    bool save(CmArchive& archive) override {
        body(archive);
        return true;
    }
    std::function<void(CmArchive&)> body;
};

std::string userAttrArchived(CmObject* object) {
    FMemoryStream stream;
    {
        // The writer lives in an inner scope, so it is gone before the bytes are taken from the
        // stream.
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(object);
    }
    return streamBytes(stream);
}

// The list the bytes hold (one reference) or null; ok gets whether the reader reported no error.
PUserAttributes* userAttrRead(const std::string& bytes, bool& ok) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("PUserAttributes");
    // Taken before the class check, so ok speaks for the reader alone: a null result can come with
    // ok true when the object was of another class.
    ok = reader.getStatus() == 0;
    if (object && !object->isTypeOf("PUserAttributes")) {
        // The caller never sees an object of another class, so its reference has to be given up
        // here.
        object->release();
        return nullptr;
    }
    return static_cast<PUserAttributes*>(object);
}

} // namespace

TEST(PUserAttributes, keysNameTheColumnsIDAndRefuseIndexesOutside) {
    PUserAttributes list;
    EXPECT_EQ(list.addAttribute(u"Scene", PUserAttribute::kText), 1);
    // These five take IDs 2 to 6, which makes the next column ID 7 at index 6.
    for (int32 i = 0; i < 5; ++i) list.addAttribute(u"x", PUserAttribute::kNumber);
    EXPECT_EQ(list.addAttribute(u"Circled", PUserAttribute::kCheckMark), 7);
    // The key carries the ID, not the index: index 6 gives "UserAttr7". That is nine characters
    // and a terminator, so a size of 9 is refused and 10 just fits. Index 7 equals the count and
    // is the first one outside.
    const struct {
        int32 index;
        int32 size;
        int32 result;
        const char* key;
    } cases[] = {
        {6, 32, 0, "UserAttr7"},
        {0, 32, 0, "UserAttr1"},
        {7, 32, PUserAttributes::kInvalidArgument, ""},
        {-1, 32, PUserAttributes::kInvalidArgument, ""},
        {6, 9, PUserAttributes::kInvalidArgument, ""},
        {6, 10, 0, "UserAttr7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        char8 key[32] = "unchanged";
        EXPECT_EQ(list.getKey(c.index, key, c.size), c.result);
        // After a refusal only the result is checked, not what the buffer holds.
        if (c.result == 0) {
            EXPECT_STREQ(key, c.key);
        }
    }
    EXPECT_EQ(userAttrText(list.getTitle(6)), "Circled");
    EXPECT_EQ(userAttrText(list.getTitle(7)), "(null)");
    EXPECT_EQ(list.findByID(7), list.at(6));
    EXPECT_EQ(list.findByID(8), nullptr);
}

TEST(PUserAttributes, aNewListComesFromTheDefaultsAsACopy) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    FDefaults* group = pool->getDefaults(PUserAttributes::kDefaultsGroup, 0, true);
    ASSERT_NE(group, nullptr);
    // Clears whatever the group already held, so that the first expectation really starts from no
    // stored list.
    group->remove(PUserAttributes::kDefaultsKey);
    EXPECT_EQ(PUserAttributes::fromDefaults(), nullptr) << "an empty group gave columns";

    group->setObject(PUserAttributes::kDefaultsKey, new FNPath(u"/not/columns", FPath::kFile));
    EXPECT_EQ(PUserAttributes::fromDefaults(), nullptr) << "an object of another class was taken";

    PUserAttributes* defaults = makeUserAttrList();
    // The test does not release this list, leaving its reference to the group. It is still
    // compared with the copy below, so the key may be removed only at the end.
    group->setObject(PUserAttributes::kDefaultsKey, defaults);
    PUserAttributes* taken = PUserAttributes::fromDefaults();
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, defaults);
    ASSERT_EQ(taken->count(), 2);
    EXPECT_NE(taken->at(0), defaults->at(0)) << "the copy shares its columns";
    // The copy keeps the gap: index 1 still has ID 5 and is not renumbered.
    EXPECT_EQ(taken->at(1)->getID(), 5);
    EXPECT_EQ(taken->getLastID(), 5);
    taken->release();
    group->remove(PUserAttributes::kDefaultsKey);
}

TEST(PUserAttributes, bothFormsGiveBackTheColumnsAndTheLastID) {
    PUserAttributes* list = makeUserAttrList();
    ASSERT_EQ(list->count(), 2);

    FAttributes stored;
    ASSERT_TRUE(list->storeAttributes(stored));
    EXPECT_EQ(stored.getListCount(PUserAttributes::kAttributesKey), 2);
    EXPECT_EQ(stored.getIntValue(PUserAttributes::kLastIDKey), 5);
    // Storing again replaces the items and the last ID.
    ASSERT_TRUE(list->storeAttributes(stored));
    // Appending instead of replacing would give 4 here.
    EXPECT_EQ(stored.getListCount(PUserAttributes::kAttributesKey), 2);

    PUserAttributes fromTree;
    ASSERT_TRUE(fromTree.restoreAttributes(stored));
    bool ok = false;
    PUserAttributes* fromBinary = userAttrRead(userAttrArchived(list), ok);
    ASSERT_NE(fromBinary, nullptr);
    EXPECT_TRUE(ok);
    // One set of checks for both forms, so they cannot drift apart in what they are expected to
    // keep.
    for (PUserAttributes* read : {&fromTree, fromBinary}) {
        ASSERT_EQ(read->count(), 2);
        EXPECT_EQ(read->getLastID(), 5);
        EXPECT_EQ(read->at(0)->getID(), 3);
        EXPECT_EQ(userAttrText(read->getTitle(0)), "Scene");
        EXPECT_EQ(read->at(0)->getType(), PUserAttribute::kText);
        EXPECT_EQ(read->at(1)->getID(), 5);
        EXPECT_EQ(read->at(1)->getType(), PUserAttribute::kNumber);
    }
    fromBinary->release();
    list->release();

    // A column with an empty title and a check mark, alone.
    auto* column = new PUserAttribute(u"", 4, PUserAttribute::kCheckMark);
    FMemoryStream stream;
    fillStream(stream, userAttrArchived(column));
    // The stream already holds the bytes, so the column is not needed for reading back.
    column->release();
    CmBinaryArchive reader(&stream, false);
    CmObject* back = reader.readObject("PUserAttribute");
    ASSERT_NE(back, nullptr);
    // An empty title has to come back as empty text; a null would read "(null)".
    EXPECT_EQ(userAttrText(static_cast<PUserAttribute*>(back)->getTitle().text16()), "");
    EXPECT_EQ(static_cast<PUserAttribute*>(back)->getType(), PUserAttribute::kCheckMark);
    back->release();
}

// A restored list whose last ID lies below a column's ID still gives a new column an ID of its
// own, so that no two columns share a "UserAttr" key.
TEST(PUserAttributes, aNewColumnNeverTakesTheIDOfARestoredOne) {
    // The expected ID is one above the larger of the stored last ID and the highest column ID,
    // which is 5: a stored 9 gives 10, while a stored 2 gives 6, not 3.
    const struct {
        const char* what;
        int32 storedLastID;
        int32 added;
    } cases[] = {
        {"the last ID of the list", 5, 6},
        {"a last ID above the columns", 9, 10},
        {"a last ID below a column", 2, 6},
        {"no last ID", -1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PUserAttributes* written = makeUserAttrList();
        FAttributes stored;
        ASSERT_TRUE(written->storeAttributes(stored));
        written->release();
        // Removed first, so that the -1 row leaves the key absent instead of storing a negative
        // number.
        stored.remove(PUserAttributes::kLastIDKey);
        if (c.storedLastID >= 0) stored.setInt(PUserAttributes::kLastIDKey, c.storedLastID);
        PUserAttributes list;
        ASSERT_TRUE(list.restoreAttributes(stored));
        EXPECT_EQ(list.addAttribute(u"New", PUserAttribute::kText), c.added);
        EXPECT_EQ(list.getLastID(), c.added);
        // findByID must reach the new column itself, which fails if an earlier column has the same
        // ID.
        EXPECT_EQ(list.findByID(c.added), list.at(list.count() - 1));
    }
}

TEST(PUserAttributes, aDamagedItemStopsTheRestoreAndKeepsWhatWasRead) {
    FAttributes stored;
    auto* good = new FAttributes;
    good->setString(PUserAttribute::kTitleKey, u"Scene");
    good->setInt(PUserAttribute::kIDKey, 2);
    good->setInt(PUserAttribute::kTypeKey, 1);
    stored.addToSubList(PUserAttributes::kAttributesKey, good);
    // This item has a title but neither ID nor type.
    auto* damaged = new FAttributes;
    damaged->setString(PUserAttribute::kTitleKey, u"No ID");
    stored.addToSubList(PUserAttributes::kAttributesKey, damaged);
    stored.setInt(PUserAttributes::kLastIDKey, 9);

    PUserAttributes list;
    EXPECT_FALSE(list.restoreAttributes(stored));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->getID(), 2);
    // The stored 9 is itself valid, so 0 shows that the last ID is read only after all items
    // succeed. It stays 0 even though the column with ID 2 was kept.
    EXPECT_EQ(list.getLastID(), 0) << "the last ID was read after a damaged item";
}

TEST(PUserAttributes, aForgedListKeepsOnlyColumnsAndMakesNothingByItsCount) {
    const struct {
        const char* what;
        std::function<void(CmArchive&)> body;
        bool ok;
        int32 columns;
    } cases[] = {
        {"another object among the columns",
         [](CmArchive& archive) {
             // An array followed by the last ID is the layout of a real list record. Three items
             // are written and the path in the middle is dropped without an error, leaving two
             // columns.
             CmArray array;
             array.setOwnership(CmContainer::kOwning);
             array.add(new PUserAttribute(u"Scene", 1, 1));
             array.add(new FNPath(u"/a/b.wav", FPath::kFile));
             array.add(new PUserAttribute(u"Take", 2, 0));
             array.save(archive);
             archive.getStream()->writeInt32(2);
         },
         true, 2},
        {"a count the stream does not hold",
         [](CmArchive& archive) {
             // The head of an array written by hand: ownership, then the count, with no items
             // behind it. The read must fail on the missing data and not act on the count.
             archive.getStream()->writeInt16(CmContainer::kOwning);
             archive.getStream()->writeInt32(0x7FFFFFFF);
         },
         false, 0},
        {"no last ID",
         [](CmArchive& archive) {
             CmArray array;
             array.setOwnership(CmContainer::kOwning);
             array.add(new PUserAttribute(u"Scene", 1, 1));
             // The record ends after the array, so the column is read before the missing last ID
             // makes the reader report an error: ok is false, yet one column is there.
             array.save(archive);
         },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* forged = new UserAttrForgedList(c.body);
        const std::string bytes = userAttrArchived(forged);
        forged->release();
        bool ok = false;
        PUserAttributes* read = userAttrRead(bytes, ok);
        EXPECT_EQ(ok, c.ok);
        // A failed read may give no list at all, but a row that expects success must not. When a
        // list does come back from a failed read, its columns are still checked.
        if (!read) {
            EXPECT_FALSE(c.ok);
            continue;
        }
        EXPECT_EQ(read->count(), c.columns);
        // The count alone would not show which items were dropped, so each one kept is checked for
        // its class.
        for (int32 i = 0; i < read->count(); ++i) EXPECT_TRUE(read->at(i)->isTypeOf("PUserAttribute"));
        read->release();
    }
}
