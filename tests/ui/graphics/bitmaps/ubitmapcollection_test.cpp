// Bitmaps of module resources and the named bitmap collections: resource numbers, collections
// of numbered resources, names, selection, copies, and skin collections that follow the skin
// they were resolved from through skin loads (fixture descriptions built here).
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"
#include "sequencer/ui/skin/uibitmapcollectionelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/resources/moduleresources.h"
#include "tests/ui/graphics/imagefilefixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A module of our own whose bitmap resources are images of distinct widths: resource n is n - 90
// pixels wide (5 is 5 wide), so a loaded bitmap tells which resource it came from.
class BitmapResourcesTest : public imagetest::ImageFileTest {
protected:
    // An ASSERT in the base SetUp returns from that function alone, so HasFatalFailure is asked
    // before going on. The images are encoded in one loop and the entries built in a second,
    // because an entry holds raw pointers into the bytes of its string: images must not change
    // once the entries exist.
    void SetUp() override {
        imagetest::ImageFileTest::SetUp();
        if (HasFatalFailure()) return;
        for (int32 id : {5, 100, 101, 102, 103}) {
            images.push_back(encoded("PNG", id < 90 ? id : id - 90, 2));
            ASSERT_FALSE(images.back().empty());
        }
        // The order has to be that of the loop above, since images[i] is paired with ids[i].
        int32 ids[] = {5, 100, 101, 102, 103};
        for (size_t i = 0; i < images.size(); ++i) {
            const auto* bytes = reinterpret_cast<const uint8*>(images[i].data());
            entries.push_back({0, ids[i], nullptr, bytes, bytes + images[i].size()});
        }
        // This entry has a name, the id -1 and the bytes of entry 0, so "knob" is the 5 pixel wide
        // image once more.
        entries.push_back({0, -1, "knob", entries[0].begin, entries[0].end});
        // entries is complete by now; a later push_back could move the array whose address is
        // passed here.
        resources = std::make_unique<ModuleResources>(module(), entries.data(), int32(entries.size()));
    }
    // resources goes first, while the entries and images it was built from still exist. The wizard
    // is one shared instance, so it is destroyed after each test to keep a loaded skin out of the
    // next one.
    void TearDown() override {
        resources.reset();
        UIWizard::destroyInstance();
        imagetest::ImageFileTest::TearDown();
    }

    // The handle is just the address of moduleTag, which is unique in the process and stays the
    // same for the whole run.
    static void* module() { return &moduleTag; }

    static int moduleTag;
    std::vector<std::string> images;
    std::vector<ModuleResourceEntry> entries;
    std::unique_ptr<ModuleResources> resources;
};

int BitmapResourcesTest::moduleTag = 0;

TEST_F(BitmapResourcesTest, resourceBitmapsLoadByTheLow16BitsOfTheirNumber) {
    struct Case {
        int32 id;
        int32 width; // 0: empty bitmap
    };
    // 0x10005 & 0xFFFF is 5, so it loads the 5 wide image; 0x10007 comes down to 7, which is not
    // among the entries, and the bitmap stays empty.
    const Case cases[] = {{5, 5}, {0x10005, 5}, {100, 10}, {103, 13}, {7, 0}, {0x10007, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UBitmapResource bitmap(c.id, module());
        EXPECT_EQ(bitmap.isValid(), c.width != 0);
        EXPECT_EQ(bitmap.getWidth(), c.width);
        // The number is reported as given: 0x10005 loads resource 5 but still answers 0x10005, and
        // so does its clone below.
        EXPECT_EQ(bitmap.getResource().id, c.id);
        EXPECT_EQ(bitmap.getResource().kind, 0);
        auto* copy = static_cast<UBitmapResource*>(bitmap.clone());
        EXPECT_TRUE(copy->isTypeOf("UBitmapResource"));
        EXPECT_EQ(copy->getResource().id, c.id);
        EXPECT_EQ(copy->getResource().module, module());
        copy->release();
    }
}

TEST_F(BitmapResourcesTest, collectionsOfNumberedResources) {
    // The list ends at the 0, so the 100 behind it is not taken: 101, 5 and 103 give the widths
    // 11, 5 and 13.
    const int32 ids[] = {101, 5, 103, 0, 100};
    struct Case {
        const char* name;
        UBitmapCollection* collection;
        std::vector<int32> widths;
    };
    // The collections are created along with the table, each with one reference that the loop
    // gives back at the end of its pass.
    const Case cases[] = {
        {"first id and count", new UBitmapCollection(100, 3, module()), {10, 11, 12}},
        {"id list up to 0", new UBitmapCollection(ids, module()), {11, 5, 13}},
        {"count 0", new UBitmapCollection(100, 0, module()), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmapCollection& collection = *c.collection;
        ASSERT_EQ(collection.count(), int32(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i) {
            ASSERT_NE(collection.at(int32(i)), nullptr);
            EXPECT_TRUE(collection.at(int32(i))->isTypeOf("UBitmapResource"));
            EXPECT_EQ(collection.at(int32(i))->getWidth(), c.widths[i]);
        }
        // A new collection has its first bitmap selected; with count 0 both sides are null.
        EXPECT_EQ(collection.getCurrent(), collection.at(0));
        EXPECT_EQ(collection.at(-1), nullptr);
        EXPECT_EQ(collection.at(collection.count()), nullptr);
        // Resources get no names: neither "" nor anything else finds them.
        EXPECT_EQ(collection.find(""), nullptr);
        EXPECT_EQ(collection.find(nullptr), nullptr);
        c.collection->release();
    }
}

TEST_F(BitmapResourcesTest, namesSelectionAndCopies) {
    auto* first = new UBitmap;
    auto* second = patterned(3, 3, false);
    auto* third = patterned(4, 4, false);
    // The collection takes over the caller's reference: first still counts 1 below, and the test
    // releases none of the three bitmaps itself.
    auto* collection = new UBitmapCollection(first, "off");
    EXPECT_TRUE(collection->add(second, "on"));
    EXPECT_TRUE(collection->add(third, nullptr));
    EXPECT_FALSE(collection->add(nullptr, "none"));
    EXPECT_EQ(first->getRefCount(), 1);

    struct Find {
        const char* name;
        UBitmap* found;
    };
    // The bitmap added with a null name is found as "". Upper and lower case differ, so "ON" does
    // not find "on".
    const Find finds[] = {{"off", first}, {"on", second}, {"", third}, {"ON", nullptr}, {"missing", nullptr}};
    for (const Find& f : finds) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(collection->find(f.name), f.found);
    }

    struct Select {
        int32 index;
        UBitmap* current;
    };
    // select answers true even for 7 and -1; such an index leaves no current bitmap until a valid
    // one is selected again.
    const Select selects[] = {{1, second}, {2, third}, {7, nullptr}, {-1, nullptr}, {0, first}};
    for (const Select& s : selects) {
        SCOPED_TRACE(s.index);
        EXPECT_TRUE(collection->select(s.index));
        EXPECT_EQ(collection->getCurrent(), s.current);
    }

    collection->select(1);
    auto* copy = static_cast<UBitmapCollection*>(collection->clone());
    // The clone shares the bitmaps instead of copying them, with one reference per collection:
    // second counts 2 now and 1 once the original is gone. The selection is carried over too.
    EXPECT_EQ(second->getRefCount(), 2);
    EXPECT_EQ(copy->getCurrent(), second);
    EXPECT_EQ(copy->find("on"), second);
    collection->release();
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(copy->at(2), third);
    copy->release();
}

// A description whose resources hold one "bitmapcollection" of that name with count bitmaps of
// width firstWidth, firstWidth + 1, ...
UIDescription* skinWithCollection(const char16* name, int32 count, int32 firstWidth) {
    // The caller owns the returned description. The element is handed to the resources without a
    // release here, while the collection is released after setCollection because the element holds
    // it from then on.
    auto* description = new UIDescription;
    auto* element = new UIBitmapCollectionElement(name);
    auto* collection = new UBitmapCollection;
    for (int32 i = 0; i < count; ++i) {
        std::string label = "frame" + std::to_string(i);
        collection->add(new UBitmap(UPoint(firstWidth + i, 1), 0), label.c_str());
    }
    element->setCollection(collection);
    collection->release();
    description->getResources().addChild(element);
    return description;
}

// Takes over the caller's reference. The description is set before the listeners are told, so that
// they look up their collections in the new skin and not in the old one.
void loadSkin(UIDescription* description) {
    UIWizard* wizard = UIWizard::instance();
    wizard->setDescription(description);
    if (description) description->release();
    wizard->notifySkinListeners();
}

TEST_F(BitmapResourcesTest, skinCollectionsFollowTheSkin) {
    auto* knobs = new USkinBitmapCollection("knobs");
    EXPECT_FALSE(knobs->isValid());
    EXPECT_EQ(knobs->count(), 0);
    // Unresolved, it refuses to select, whereas a plain collection answers true even for an index
    // it lacks.
    EXPECT_FALSE(knobs->select(0));
    EXPECT_EQ(knobs->getCurrent(), nullptr);
    EXPECT_EQ(knobs->at(0), nullptr);
    EXPECT_EQ(knobs->find("frame0"), nullptr);
    EXPECT_FALSE(knobs->addResource(5, module()));

    struct Load {
        const char* what;
        const char16* skinName; // null: the skin has no collection
        int32 count;
        int32 firstWidth;
    };
    const Load loads[] = {
        {"first skin", u"knobs", 3, 20},
        {"reloaded skin with other bitmaps", u"knobs", 2, 40},
        {"skin without the collection", u"faders", 4, 60},
        {"skin with it again", u"knobs", 1, 80},
    };
    // One knobs object goes through all rows in order, so each load also tests the change from the
    // state before, such as losing the collection and getting it back.
    for (const Load& l : loads) {
        SCOPED_TRACE(l.what);
        loadSkin(skinWithCollection(l.skinName, l.count, l.firstWidth));
        const bool found = ConstString(l.skinName).compare(ConstString(u"knobs")) == 0;
        EXPECT_EQ(knobs->isValid(), found);
        EXPECT_EQ(knobs->count(), found ? l.count : 0);
        if (!found) continue;
        ASSERT_NE(knobs->at(0), nullptr);
        EXPECT_EQ(knobs->at(0)->getSize().x, l.firstWidth);
        EXPECT_EQ(knobs->find("frame0"), knobs->at(0));
        EXPECT_TRUE(knobs->select(l.count - 1));
        EXPECT_EQ(knobs->getCurrent(), knobs->at(l.count - 1));
        // A copy holds the same skin collection and follows later loads by itself.
        auto* copy = static_cast<USkinBitmapCollection*>(knobs->clone());
        EXPECT_EQ(copy->getResolved(), knobs->getResolved());
        EXPECT_EQ(copy->getName(), knobs->getName());
        copy->release();
    }
    // The collection's own add is not forwarded.
    EXPECT_TRUE(knobs->add(new UBitmap, "own"));
    // add answered true, yet find looks in the resolved skin collection, which does not have
    // "own".
    EXPECT_EQ(knobs->find("own"), nullptr);
    // The load below has no expectation of its own: a listener still registered after this release
    // would show up as an access to a freed object.
    knobs->release();
    // A listener that is gone is not told.
    loadSkin(skinWithCollection(u"knobs", 1, 1));
}

} // namespace
