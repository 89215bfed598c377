#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/bytes.h"
#include "tests/support/cursorfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NoteTaker : public USkinListener {
public:
    NoteTaker(std::vector<std::string>& notes, const char* name) : notes(notes), name(name) {}
    void skinChanged() override { notes.push_back(name); }
    std::vector<std::string>& notes;
    std::string name;
};

} // namespace

TEST(UIDescription, groupKeywordsCountAsWholeWordsOnly) {
    struct Case {
        const char16* text;
        int32 group;
        int32 firstKeyword;
    };
    // Only a letter or "-" touching a keyword hides it: "lum" stands in "lum50" as well.
    const Case cases[] = {
        {u"chassis", 0x10000, 0x10000},
        {u"display hue lum50", 0x20045, 0x20000},
        {u"chassis display", 0x10000, 0x10000},
        {u"sat,lum75", 0x106, 0},
        {u"lum50", 0x44, 0},
        {u"saturation hued", 0, 0},
        {u"lum25 sat25 sat50 sat75 lum75", 0x1BE, 0},
        {u"chassis-panel display", 0x20000, 0x20000},
        {u"xchassis display", 0x20000, 0x20000},
        {u"display-hue", 0, 0},
        {u"chassis_2 2hue", 0x10001, 0x10000},
        {u"-sat lum-", 0, 0},
        // A digit or "_" does not join a keyword; "-" does.
        {u"chassis-hue", 0, 0},
        {u"hue-lum sat", 0x2, 0},
        {u"display_hue", 0x20001, 0x20000},
        // Only the first place a keyword stands is looked at, as in every keyword list.
        {u"hue-shift hue", 0, 0},
        {u"displayed display chassis", 0x10000, 0x10000},
        {u"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).text8());
        EXPECT_EQ(UIDescription::parseGroup(c.text), c.group);
        EXPECT_EQ(UIDescription::matchGroupKeyword(c.text), c.firstKeyword);
    }
    struct Keyword {
        int32 value;
        const char16* word;
    };
    const Keyword keywords[] = {
        {0x10000, u"chassis"}, {0x20000, u"display"}, {0x1, u"hue"}, {0x100, u"lum75"}, {0x3, u""}, {0, u""}};
    for (const Keyword& k : keywords) {
        String word;
        UIDescription::getGroupKeyword(k.value, word);
        EXPECT_EQ(word, k.word) << k.value;
    }
}

TEST(UIDescription, findsBitmapsAndPropertyCollectionsByExactName) {
    UIDescription description;
    auto* knob = new UIBitmapElement(u"knob", u"images\\knob.png");
    auto* bitmap = new UBitmap;
    knob->setBitmap(bitmap);
    knob->setGroup(UIDescription::parseGroup(u"display hue"));
    description.getResources().addChild(knob);
    description.getResources().addChild(new UIBitmapElement(u"unbuilt", u"x.png"));
    auto* collection = new UIPropertyCollectionElement(u"ColorTransforms");
    collection->addChild(new UIPropertyElement(u"rangeHue", u"90"));
    collection->addChild(new UIPropertyElement(u"deltaSat", u"-20"));
    collection->addChild(new UIPropertyElement(u"mask", u"0x1F"));
    collection->addChild(new UIPropertyElement(u"broken", u"12px"));
    description.getResources().addChild(collection);

    EXPECT_EQ(bitmap->getRefCount(), 2);
    EXPECT_EQ(description.findBitmap("knob", 1), bitmap);
    EXPECT_EQ(description.findBitmap("Knob", 1), nullptr);
    EXPECT_EQ(description.findBitmap("", 1), nullptr);
    EXPECT_EQ(description.findBitmap(nullptr, 1), nullptr);
    EXPECT_EQ(description.findBitmap("unbuilt", 1), nullptr);
    EXPECT_EQ(description.findBitmap("ColorTransforms", 1), nullptr);
    EXPECT_EQ(description.findBitmapElement("knob")->getGroup(), 0x20001);
    EXPECT_EQ(description.findBitmapElement("knob")->getPath(), u"images\\knob.png");
    EXPECT_TRUE(knob->isKindOf(UIElement::kRes));

    auto* found = static_cast<UIViewElement*>(
        description.findResource(UIElement::kPropertyCollection, "ColorTransforms"));
    ASSERT_EQ(found, collection);
    EXPECT_EQ(description.findResource(UIElement::kPropertyCollection, "knob"), nullptr);
    EXPECT_EQ(found->countProperties(), 4);
    EXPECT_EQ(*found->getPropertyName(1), u"deltaSat");
    EXPECT_EQ(found->getPropertyName(4), nullptr);
    struct Case {
        const char16* name;
        int32 value;
    };
    const Case cases[] = {
        {u"rangeHue", 90}, {u"deltaSat", -20}, {u"mask", 0}, {u"broken", 12}, {u"missing", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(found->getPropertyInt(c.name, 7), c.value) << String(c.name).text8();
    bitmap->release();
}

TEST(UIWizard, tellsSkinListenersInOrderUntilTheyGo) {
    UIWizard::setInstance(new UIWizard);
    std::vector<std::string> notes;
    auto* first = new NoteTaker(notes, "first");
    {
        NoteTaker second(notes, "second");
        UIWizard::current()->notifySkinListeners();
    }
    UIWizard::current()->notifySkinListeners();
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "second", "first"}));
    // A loader installed later tells the listeners of the one it replaces.
    NoteTaker third(notes, "third");
    UIWizard::setInstance(new UIWizard);
    NoteTaker fourth(notes, "fourth");
    notes.clear();
    UIWizard::current()->notifySkinListeners();
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "third", "fourth"}));
    // The loader goes first: the listener does not come back to it.
    UIWizard::destroyInstance();
    EXPECT_EQ(UIWizard::current(), nullptr);
    delete first;
    EXPECT_EQ(UIWizard::current(), nullptr);
}

// Objects that follow the skin (the derived-bitmap cache, skin bitmaps) live longer than a loader:
// when the loader goes, however it goes, the next current one tells them; one that ended while no
// loader was there is not told (nor touched).
TEST(UIWizard, skinListenersOutliveTheirLoaderAndHearTheNextOne) {
    struct Case {
        const char* how;
        void (*dropLoader)();
        UIWizard* (*nextLoader)();
    };
    const Case cases[] = {
        {"destroyed, next made on first use", &UIWizard::destroyInstance, &UIWizard::instance},
        {"destroyed, next installed", &UIWizard::destroyInstance,
         [] {
             UIWizard::setInstance(new UIWizard);
             return UIWizard::current();
         }},
        {"uninstalled, next made on first use", [] { UIWizard::setInstance(nullptr); }, &UIWizard::instance},
        {"released while current, next made on first use", [] { UIWizard::current()->release(); },
         &UIWizard::instance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        UIWizard::setInstance(new UIWizard);
        std::vector<std::string> notes;
        NoteTaker kept(notes, "kept");
        auto* gone = new NoteTaker(notes, "gone");
        c.dropLoader();
        ASSERT_EQ(UIWizard::current(), nullptr);
        delete gone;
        UIWizard* next = c.nextLoader();
        ASSERT_NE(next, nullptr);
        next->notifySkinListeners();
        EXPECT_EQ(notes, std::vector<std::string>{"kept"});
        UIWizard::destroyInstance();
    }
}

TEST(UIWizard, finishingALoadTellsTheSkinListeners) {
    UIWizard::setInstance(new UIWizard);
    std::vector<std::string> notes;
    NoteTaker listener(notes, "listener");
    UIWizard* wizard = UIWizard::current();
    wizard->prepare();
    wizard->apply();
    EXPECT_TRUE(notes.empty());
    wizard->finish();
    EXPECT_EQ(notes, (std::vector<std::string>{"listener"}));
    UIWizard::destroyInstance();
}

TEST(UIWizard, coloursMadeByNameComeFromTheCurrentSkinWhileALoaderIsThere) {
    const UColor fallback(0x1111, 0x2222, 0x3333, 0x4444);
    auto byName = [&fallback](const char8* name) {
        const UColor made(name, fallback);
        return std::vector<int>{made.red, made.green, made.blue, made.alpha};
    };
    const std::vector<int> accent{0x1000, 0x2000, 0x3000, 0xFF00};
    const std::vector<int> unnamed{0x1111, 0x2222, 0x3333, 0x4444};

    // The loader the application makes on first use (as a skin load or the program's own skin
    // does) answers names from its description.
    UIWizard::destroyInstance();
    UIWizard::instance()->getDescription()->setColor("accent", UColor(0x1000, 0x2000, 0x3000, 0xFF00));
    EXPECT_EQ(byName("accent"), accent);
    EXPECT_EQ(byName("red"), (std::vector<int>{0xFF00, 0, 0, 0xFF00})) << "palette names still read";

    // A loader installed in its place answers from its own description.
    UIWizard::setInstance(new UIWizard);
    EXPECT_EQ(byName("accent"), unnamed);
    UIWizard::current()->getDescription()->setColor("accent", UColor(0x1000, 0x2000, 0x3000, 0xFF00));
    EXPECT_EQ(byName("accent"), accent);

    // Without a loader no name reaches a skin that is gone.
    UIWizard::destroyInstance();
    EXPECT_EQ(byName("accent"), unnamed);
    UIWizard::setInstance(new UIWizard);
    UIWizard::current()->getDescription()->setColor("accent", UColor(0x1000, 0x2000, 0x3000, 0xFF00));
    UIWizard::setInstance(nullptr);
    EXPECT_EQ(byName("accent"), unnamed);
}

TEST(UIDescriptionCursors, resourcesThatGiveNoCursorAreLeftOutAndTheirObjectsLetGo) {
    plat::open(nullptr); // headless: no resource becomes a cursor
    UCursor::releaseCursors();
    auto* file = new FMemoryStream;
    fillStream(*file, cursorFileBytes({CursorFileImage{}}));
    file->setFileType(UCursor::cursorFileType());
    auto* bitmap = new UBitmap(UPoint(4, 4), 0);
    auto* description = new UIDescription;
    description->addCursor("arrow", file, bitmap, UPoint(1, 1));
    description->addCursor(nullptr, file, nullptr, UPoint(0, 0));
    EXPECT_EQ(file->getRefCount(), 2);
    EXPECT_EQ(bitmap->getRefCount(), 2);
    EXPECT_EQ(description->registerCursors(), 0);
    EXPECT_EQ(description->findCursor("arrow"), nullptr);
    EXPECT_EQ(description->findCursor(nullptr), nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("arrow"), nullptr);
    description->release();
    EXPECT_EQ(file->getRefCount(), 1);
    EXPECT_EQ(bitmap->getRefCount(), 1);
    file->release();
    bitmap->release();
    // The bitmap made the process's graphics factory; later tests expect none.
    Graphics::setFactory(nullptr);
    plat::close();
}
