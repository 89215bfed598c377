/*
 * Checks how link collection XML becomes a flat list of entries for one language, and how a menu
 * controller turns that list into items and opens the chosen link. The parsing tests load text
 * straight into a collection, while the menu tests load the same sample into a controller and send
 * it messages. An item's tag is the controller's first tag plus the entry's index, so the menu
 * tests rely on the entry order that the first test fixes. Opened links end in a list shared by
 * the whole file, which the fixture empties before each test while it installs the static open
 * hook.
 */
#include "sequencer/ui/window/application/ulinkcollection.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Targets in the order they were opened. It lives outside the fixture because the hook is a plain
// function that carries no state of its own.
std::vector<std::string> linkCollectionOpened;
// Stands in for the real opening, so no browser starts. Returning true reports success to the
// controller.
bool recordOpen(const String& target) {
    linkCollectionOpened.push_back(text8(target));
    return true;
}

// An entry in English and German, entries for all languages, an English-only category, an entry
// with both an English and an "all" text (two entries in English) and one without "id" (none).
const char* const kLinks = R"(<?xml version="1.0" encoding="utf-8"?>
<LinkCollection>
  <languages><language code="us"/><language code="de"/></languages>
  <entry id="manual">
    <us><title>Manual</title><url>https://tolvane.example/manual</url></us>
    <de><title>Handbuch</title><url>https://tolvane.example/handbuch</url></de>
  </entry>
  <entry id="Separator"><all/></entry>
  <entry id="local">
    <all><title>Local Help</title><url>help/index.html</url></all>
  </entry>
  <group>
    <entry id="forum">
      <us><title>Forum</title><url>https://tolvane.example/forum</url><category>Online</category></us>
    </entry>
  </group>
  <entry id="climb"><all><title>Climb</title><url>../../etc/passwd</url></all></entry>
  <entry id="plain"><all><title>No Link</title></all></entry>
  <entry id="mail"><all><title>Mail</title><url>mailto:help@tolvane.example</url></all></entry>
  <entry id="script"><all><title>Script</title><url>javascript:alert(1)</url></all></entry>
  <entry id="news">
    <us><title>News</title><url>https://tolvane.example/news</url></us>
    <all><title>Shop</title><url>https://tolvane.example/shop</url></all>
  </entry>
  <entry><all><title>Nameless</title><url>https://tolvane.example/nameless</url></all></entry>
</LinkCollection>
)";

// The caller owns the result and must release() it. A failed load is only an EXPECT, so the
// collection comes back even then and the caller's own checks still run.
ULinkCollection* loaded(const char* language, const char* text = kLinks) {
    auto* collection = new ULinkCollection;
    collection->setLanguage(language);
    EXPECT_TRUE(collection->loadFromText(text, static_cast<int32>(std::strlen(text))));
    return collection;
}

TEST(LinkCollection, eachTextOfTheChosenLanguageOrAllIsAnEntryInFileOrder) {
    // Indexes into this list are used below: 0 is manual, 1 the separator, 3 forum and 9 the
    // second news entry. A separator has no title, so its joined text ends in a blank.
    const std::vector<std::string> english = {
        "manual Manual", "Separator ", "local Local Help", "forum Forum", "climb Climb",
        "plain No Link", "mail Mail",  "script Script",    "news News",   "news Shop"};
    struct Case {
        const char* language;
        std::vector<std::string> entries; // id and title
    };
    // German gives 8 entries instead of 10: forum has only an English text and drops out, and news
    // keeps only its text for all languages.
    const std::vector<Case> cases = {
        {"us", english},
        // German is listed: its own texts and those for all languages.
        {"de",
         {"manual Handbuch", "Separator ", "local Local Help", "climb Climb", "plain No Link", "mail Mail",
          "script Script", "news Shop"}},
        {"jp", english}, // not listed: English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ULinkCollection* collection = loaded(c.language);
        std::vector<std::string> entries;
        for (int32 i = 0; i < collection->countEntries(); ++i)
            entries.push_back(text8(collection->getEntry(i)->identifier) + " " +
                              text8(collection->getEntry(i)->title));
        EXPECT_EQ(entries, c.entries);
        // Index 1 is the separator in every case, since manual gives exactly one entry before it
        // in each language.
        EXPECT_TRUE(collection->getEntry(1)->isSeparator());
        EXPECT_EQ(text8(collection->getEntry(0)->url), std::string(c.language) == "de"
                                                           ? "https://tolvane.example/handbuch"
                                                           : "https://tolvane.example/manual");
        collection->release();
    }
    // These two are checked in English only: in German there is no forum entry, and index 9 would
    // lie past the end.
    ULinkCollection* inEnglish = loaded("us");
    EXPECT_EQ(text8(inEnglish->getEntry(3)->category), "Online");
    EXPECT_EQ(text8(inEnglish->getEntry(9)->url), "https://tolvane.example/shop");
    inEnglish->release();
}

TEST(LinkCollection, refusesWhatIsNoLinkCollection) {
    // Empty text, a foreign root element, elements left open and text without markup must each
    // fail and leave no entries.
    const std::vector<std::string> inputs = {
        "",
        "<Other><entry id=\"x\"/></Other>",
        "<LinkCollection><entry id=\"x\">",
        "not xml at all",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        ULinkCollection collection;
        EXPECT_FALSE(collection.loadFromText(input.data(), static_cast<int32>(input.size())));
        EXPECT_EQ(collection.countEntries(), 0);
    }
    // A well-formed collection without entries loads with success, so false means unusable text
    // and not an empty list.
    ULinkCollection collection;
    const char* none = "<LinkCollection/>";
    EXPECT_TRUE(collection.loadFromText(none, static_cast<int32>(std::strlen(none))));
    EXPECT_EQ(collection.countEntries(), 0);
}

TEST(LinkCollection, keepsABoundedNumberOfEntries) {
    // The elements offer about 100 entries more than the limit. With a limit of 1000, for example,
    // 550 elements would offer 1100 entries and 1000 would be kept. Passing the limit is no load
    // error; the surplus is just dropped.
    std::string text = "<LinkCollection>";
    // Two entries from each element.
    for (int i = 0; i < ULinkCollection::kMaxEntries / 2 + 50; ++i)
        text += "<entry id=\"e\"><all/><us/></entry>";
    text += "</LinkCollection>";
    ULinkCollection collection;
    collection.setLanguage("us");
    EXPECT_TRUE(collection.loadFromText(text.data(), static_cast<int32>(text.size())));
    EXPECT_EQ(collection.countEntries(), ULinkCollection::kMaxEntries);
}

// Gives relative links a fixed base. The tests compare only the resulting path text, so nothing
// creates this folder on disk.
class ProgramFolder : public ILinkPathProvider {
public:
    bool getBaseFolder(FNPath& folder) override {
        folder = FNPath(u"/opt/marrick", FPath::kFolder);
        return true;
    }
};

class LinkMenu : public ::testing::Test {
protected:
    void SetUp() override {
        linkCollectionOpened.clear();
        LinkCollectionMenuController::setOpenHook(&recordOpen);
        // A sample that no longer parses is reported here already, before any controller takes
        // part.
        ULinkCollection* read = loaded("us");
        text = kLinks;
        read->release();
    }
    // The hook is static and would otherwise stay in place for tests outside this fixture.
    void TearDown() override { LinkCollectionMenuController::setOpenHook(nullptr); }

    // Sets the language before loading, as loaded() does. A failed ASSERT leaves only this helper,
    // so the calling test goes on with whatever the controller holds.
    void fill(LinkCollectionMenuController& controller) {
        controller.getCollection().setLanguage("us");
        ASSERT_TRUE(controller.getCollection().loadFromText(text.data(), static_cast<int32>(text.size())));
    }
    // Sends what a menu would send for an item with this tag. The answer is 1 when the controller
    // takes the message and 0 when it does not.
    int32 send(LinkCollectionMenuController& controller, const char* id, int32 tag) {
        FMessage message(id);
        message.setInt(UMenuItem::kTagAttribute, tag);
        return controller.handleMessage(&message);
    }

    std::string text;
    // Controllers keep using this through a pointer. They are locals of the test body, so they are
    // gone before the fixture is.
    ProgramFolder folder;
};

TEST_F(LinkMenu, entriesBecomeItemsSeparatorsAndCategorySubmenus) {
    LinkCollectionMenuController controller(1003, &folder);
    fill(controller);
    UMenu menu(String("Help"));
    auto* online = new UMenu(String("Online"));
    menu.insertItem(online);
    controller.fillMenu(&menu);

    // The existing "Online" submenu, then manual, separator, local, climb, plain, mail, script
    // and the two news entries.
    ASSERT_EQ(menu.countItems(), 10);
    EXPECT_EQ(menu.getItem(0), online) << "a category's submenu is found among the items";
    ASSERT_EQ(online->countItems(), 1);
    EXPECT_EQ(text8(online->getItem(0)->getTitle()), "Forum");
    // The tag follows the entry's index and not its place in the menu: forum is the first item of
    // its submenu but entry 3.
    EXPECT_EQ(online->getItem(0)->getTag(), 1003 + 3);
    UMenuItem* manual = menu.getItem(1);
    EXPECT_EQ(text8(manual->getTitle()), "Manual");
    EXPECT_EQ(manual->getTag(), 1003);
    EXPECT_EQ(manual->getTarget(), &controller);
    EXPECT_TRUE(manual->getFlags() & LinkCollectionMenuController::kFixedEnable);
    EXPECT_TRUE(menu.getItem(2)->isSeparator());
    // The submenu in front shifts local to item 3, yet it is entry 2, hence 1003 + 2.
    EXPECT_EQ(menu.getItem(3)->getTag(), 1005);
    EXPECT_TRUE(manual->canSelect());
    EXPECT_TRUE(manual->isEnabled());
    // From climb on, item and entry numbers agree again, because the submenu adds one item in
    // front and forum takes one out. Item 5 is therefore entry 5, "plain".
    EXPECT_FALSE(menu.getItem(5)->isEnabled()) << "an entry without a link is disabled";

    // A category with no submenu yet gets one where its first entry stands.
    UMenu fresh(String("Help"));
    // The same controller fills a second menu, so filling does not use up the collection.
    controller.fillMenu(&fresh);
    ASSERT_EQ(fresh.countItems(), 10);
    // Position 3 is where forum stands in the list, between local and climb.
    UMenu* made = UMenu::subMenuOf(fresh.getItem(3));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(text8(made->getTitle()), "Online");
}

TEST_F(LinkMenu, choosingAnEntryOpensItsLinkInsideTheProgramFolderOnly) {
    LinkCollectionMenuController controller(2027, &folder);
    fill(controller);
    struct Case {
        const char* behaviour;
        int32 index;
        int32 answer;
        std::vector<std::string> opens;
    };
    // An answer of 1 means the tag belongs to this controller, even if nothing opens. Ten entries
    // take the tags 2027 to 2036, so 2037 and 2026 are the nearest ones outside. The climbing link
    // would lead from /opt/marrick to /etc/passwd.
    const std::vector<Case> cases = {
        {"an address as it is", 0, 1, {"https://tolvane.example/manual"}},
        {"a separator opens nothing", 1, 1, {}},
        {"a relative link below the program folder", 2, 1, {"\\opt\\marrick\\help\\index.html"}},
        {"a link that climbs out of the folder is refused", 4, 1, {}},
        {"an entry without link", 5, 1, {}},
        {"a mail link is no scheme that opens", 6, 1, {}},
        {"nor is a script link, also not as a relative path", 7, 1, {}},
        {"the second entry of one element", 9, 1, {"https://tolvane.example/shop"}},
        {"a tag of no entry is not ours", 10, 0, {}},
        {"a tag below the first", -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Emptied for each case, or a link opened by an earlier case would hide that this one
        // opened nothing.
        linkCollectionOpened.clear();
        EXPECT_EQ(send(controller, UMenuItem::kSelectMessage, 2027 + c.index), c.answer);
        EXPECT_EQ(linkCollectionOpened, c.opens);
    }
    EXPECT_EQ(send(controller, UMenuItem::kCanSelectMessage, 2027), 1);
    // The tag is valid here, so the 0 comes from the message's id alone.
    EXPECT_EQ(send(controller, "Other", 2027), 0);

    // A null provider is allowed; full addresses still resolve without it.
    LinkCollectionMenuController noFolder(1003, nullptr);
    fill(noFolder);
    String target;
    EXPECT_FALSE(noFolder.getLinkTarget(2, target)) << "without a folder a relative link names nothing";
    EXPECT_TRUE(noFolder.getLinkTarget(0, target));
}

TEST_F(LinkMenu, theHelpKeyOpensTheFirstLink) {
    LinkCollectionMenuController controller(2027, &folder);
    // An empty key code is enough here, and the result tells whether a link was opened.
    EXPECT_FALSE(controller.handleKey(UKeyCode(0, 0, 0))) << "an empty collection";
    fill(controller);
    EXPECT_TRUE(controller.handleKey(UKeyCode(0, 0, 0)));
    EXPECT_EQ(linkCollectionOpened, std::vector<std::string>{"https://tolvane.example/manual"});
}

TEST_F(LinkMenu, aFileIsLoadedOnce) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("urls.xml", text);
    LinkCollectionMenuController missing(1003, nullptr);
    EXPECT_FALSE(missing.loadLinks(temp.path("none.xml")));
    EXPECT_TRUE(missing.isLoaded());
    EXPECT_EQ(missing.getCollection().countEntries(), 0) << "a missing file leaves the list empty";
    // The first attempt counts even though it failed, so a file that does exist is no longer read.
    EXPECT_FALSE(missing.loadLinks(temp.path("urls.xml"))) << "the list is loaded only once";

    LinkCollectionMenuController controller(1003, nullptr);
    EXPECT_TRUE(controller.loadLinks(temp.path("urls.xml")));
    const int32 count = controller.getCollection().countEntries();
    EXPECT_EQ(count, 10);
    // The file now holds no entries, so reading it again would drop the count from 10 to 0. The
    // repeated call still returns true, the result of the first load.
    temp.writeFile("urls.xml", "<LinkCollection/>");
    EXPECT_TRUE(controller.loadLinks(temp.path("urls.xml")));
    EXPECT_EQ(controller.getCollection().countEntries(), count);
}

} // namespace
