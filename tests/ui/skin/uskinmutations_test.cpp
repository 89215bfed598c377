// The skin mutations list: its lenient reader, what collect keeps, that nothing is written
// without a change, and that a change is written beside the skin file it came from (never in
// the current folder), only for a writable folder skin.
#include "sequencer/ui/skin/uskinmutations.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes the text by value, so that the stream has a writable buffer that lives until the reading
// is done. The entries are the only result, which lets broken input be judged by what was kept.
std::vector<std::string> readMutations(std::string text) {
    FMemoryStream stream(text.data(), static_cast<int32>(text.size()));
    std::vector<std::string> out;
    USkinMutations::readEntries(&stream, out);
    return out;
}

// The skin has no mutations of its own, so entries found after loading it come from the
// mutations.xml beside it.
constexpr const char* kSkin = "<skin><templates><template name=\"Main\"/></templates></skin>\n";

// Each test gets a fresh fixture: a temporary folder with a loadable skin in "skin", an empty
// "elsewhere" and a wizard that has no skin yet. A test writes its mutations.xml before it makes a
// USkinMutations, because the list is read when that object is made.
class SkinMutationsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // half-made folder.
        ASSERT_TRUE(temp.ok());
        ASSERT_TRUE(registerResourceArchiveHandler());
        temp.makeFolder("skin");
        temp.makeFolder("elsewhere");
        temp.writeFile("skin/skin.xml", kSkin);
    }
    // Runs with the current folder set to "elsewhere", so that a write there would show.
    void inElsewhere(const std::function<void()>& body) {
        // The current folder belongs to the whole process and has to be put back for the tests
        // that follow. An ASSERT that fails inside the body leaves only the body, so the way back
        // is still taken.
        char saved[4096];
        ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
        ASSERT_EQ(::chdir(temp.nativeOf("elsewhere").c_str()), 0);
        body();
        ASSERT_EQ(::chdir(saved), 0);
    }

    // Members go in reverse order, so the wizard gives up its reference before the folder object
    // ends.
    TempFolder temp{"mutations"};
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
};

} // namespace

TEST(SkinMutationsReader, everyStringWithATitleCountsWhereverItStands) {
    struct Case {
        const char8* label;
        std::string text;
        std::vector<std::string> entries;
    };
    // Only the element name "string" and the presence of a title decide; the parent does not
    // matter, and entries keep the order of the file. In the broken case the unfinished second
    // string is lost, but "Kept" stays.
    const Case cases[] = {
        {"two strings, one without title",
         "<skin><mutations><string title=\"Solo\"/><string/></mutations></skin>",
         {"Solo"}},
        {"strings outside the list",
         "<skin><string title=\"A\"/><mutations><string title=\"B\"/></mutations><other><string "
         "title=\"C\"/></other></skin>",
         {"A", "B", "C"}},
        {"other elements and attributes",
         "<skin><mutations><entry title=\"No\"/><string tip=\"No\" title=\"Yes\"/></mutations></skin>",
         {"Yes"}},
        {"an entity in a title",
         "<skin><mutations><string title=\"Rock &amp; Roll\"/></mutations></skin>",
         {"Rock & Roll"}},
        {"a broken file keeps what came before",
         "<skin><mutations><string title=\"Kept\"/><string title=",
         {"Kept"}},
        {"no file content", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readMutations(c.text), c.entries) << c.label;

    // The count is bounded: a longer list is cut.
    std::string many = "<skin><mutations>";
    // All titles are the same, so this also shows that the reader does not merge duplicates:
    // merged, the count would be 1 and not kMaxEntries.
    for (size_t i = 0; i < USkinMutations::kMaxEntries + 5; ++i) many += "<string title=\"t\"/>";
    many += "</mutations></skin>";
    EXPECT_EQ(readMutations(many).size(), USkinMutations::kMaxEntries);
}

TEST(SkinMutationsReader, theWrittenFormReadsBackToTheSameEntries) {
    // The entries hold the characters that XML needs escaped, and an empty text. An empty title is
    // an entry, unlike a string element with no title at all.
    const std::vector<std::string> entries = {"Solo", "Mute <M>", "\"Quoted\" & more", ""};
    const std::string text = USkinMutations::writeEntries(entries);
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // lines and leaves the rest open.
    EXPECT_EQ(text.rfind("<skin>\n\t<mutations>\n", 0), 0u) << text;
    EXPECT_EQ(readMutations(text), entries);
    EXPECT_EQ(USkinMutations::writeEntries(readMutations(text)), text)
        << "a second write gives the same bytes";
}

TEST_F(SkinMutationsFiles, collectKeepsNewTitleAndTipTextsOnly) {
    temp.writeFile("skin/mutations.xml", "<skin><mutations><string title=\"Solo\"/></mutations></skin>");
    ASSERT_TRUE(wizard->loadSkin(temp.path("skin/skin.xml")));
    // The skin has to be loaded first, since the list finds its file through the wizard's skin.
    USkinMutations list(wizard.get());
    ASSERT_EQ(list.getEntries(), std::vector<std::string>{"Solo"});
    struct Case {
        const char8* attribute;
        const char16* text;
        size_t count;
    };
    // The counts are running totals, so the order of the rows matters. From the one loaded entry,
    // "Mute" under plain "tip" leaves 1, under "[title]" it makes 2, "Record" makes 3 and the
    // second "Mute" stays at 3. Titles and tips share one list: "Solo" was loaded as a title and
    // is known as a tip.
    const Case cases[] = {
        {"[tip]", u"Solo", 1},   // already there
        {"tip", u"Mute", 1},     // not a collected attribute
        {"[title]", u"Mute", 2}, // new
        {"[tip]", u"Record", 3}, // new
        {"[title]", u"Mute", 3}, // already there
    };
    for (const Case& c : cases) {
        const FXmlAttribute attribute(c.attribute, "");
        const String text(c.text);
        list.collect(&attribute, &text);
        EXPECT_EQ(list.getEntries().size(), c.count) << c.attribute;
    }
    // Null arguments are ignored and leave the list as it was.
    list.collect(nullptr, nullptr);
    EXPECT_EQ(list.getEntries().size(), 3u);
}

TEST_F(SkinMutationsFiles, withoutAChangeNothingIsWrittenEvenWhenTheFileIsNotInItsOwnForm) {
    // The string stands outside a mutations element and beside a foreign one, so writing the list
    // back would change the bytes even with the same entries.
    const std::string odd = "<skin>  <string title=\"Solo\"/>\n<other/></skin>";
    temp.writeFile("skin/mutations.xml", odd);
    ASSERT_TRUE(wizard->loadSkin(temp.path("skin/skin.xml")));
    inElsewhere([&] {
        USkinMutations list(wizard.get());
        EXPECT_EQ(list.getLoadedCount(), 1u);
        // False here means that there was nothing to write, not that writing failed.
        EXPECT_FALSE(list.save());
    });
    EXPECT_EQ(temp.readFile("skin/mutations.xml"), odd);
    EXPECT_FALSE(temp.exists("elsewhere/mutations.xml"));
}

TEST_F(SkinMutationsFiles, aChangeIsWrittenBesideTheSkinFileAndNeverIntoTheCurrentFolder) {
    ASSERT_TRUE(wizard->loadSkin(temp.path("skin/skin.xml")));
    inElsewhere([&] {
        USkinMutations list(wizard.get());
        // The folder follows from the path of the skin file, so changing the current folder has no
        // effect on it.
        EXPECT_EQ(list.getWritableFolder(), temp.nativeOf("skin"));
        const FXmlAttribute attribute(USkinMutations::kTitleName, "");
        const String text(u"Solo");
        list.collect(&attribute, &text);
        // A successful save also clears the mark of a change, which is why the next call returns
        // false until something new is collected.
        EXPECT_TRUE(list.save());
        EXPECT_FALSE(list.save()) << "written once per change";
    });
    EXPECT_FALSE(temp.exists("elsewhere/mutations.xml")) << "the current folder is not the skin's";
    ASSERT_TRUE(temp.exists("skin/mutations.xml"));
    EXPECT_EQ(temp.readFile("skin/mutations.xml"), USkinMutations::writeEntries({"Solo"}));
    EXPECT_FALSE(temp.exists(std::string("skin/mutations.xml") + ".saving")) << "no temporary left";
}

TEST_F(SkinMutationsFiles, aPackedOrReadOnlySkinIsNeverWritten) {
    // A package: the list is read from it, but not written anywhere.
    temp.writeFile("skin/mutations.xml", "<skin><mutations><string title=\"Packed\"/></mutations></skin>");
    // The folder is packed while mutations.xml is still in it, so the package carries its own copy
    // of the list.
    FNPath source = temp.path("skin", FPath::kFolder);
    FNPath packed = temp.path("skin.trf");
    auto* archive = new FResourceArchive(&packed);
    ASSERT_TRUE(archive->pack(&source, FResourceArchive::kPackRecursive, nullptr, nullptr));
    archive->close();
    archive->release();
    ::unlink(temp.nativeOf("skin/mutations.xml").c_str());
    // The loose mutations.xml has been deleted by now, so the entry "Packed" can come only from
    // the package.
    auto packedWizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(packedWizard->loadSkin(temp.path("skin.trf"))) << packedWizard->getErrorText().text8();
    const FXmlAttribute attribute(USkinMutations::kTipName, "");
    const String text(u"New");
    inElsewhere([&] {
        USkinMutations list(packedWizard.get());
        EXPECT_EQ(list.getEntries(), std::vector<std::string>{"Packed"});
        // An empty folder name stands for a skin that can't be written. Collecting still works in
        // memory, but the save has no place to go and returns false.
        EXPECT_TRUE(list.getWritableFolder().empty());
        list.collect(&attribute, &text);
        EXPECT_FALSE(list.save());
    });
    EXPECT_FALSE(temp.exists("elsewhere/mutations.xml"));
    EXPECT_FALSE(temp.exists("mutations.xml"));

    // A folder this process may not write.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes any folder";
    ASSERT_TRUE(wizard->loadSkin(temp.path("skin/skin.xml")));
    // Mode 0555 takes the write permission from everyone, but root is not bound by it, hence the
    // skip above. From here on the checks are EXPECTs, so a failing one can't skip the call that
    // gives the permission back.
    ASSERT_EQ(::chmod(temp.nativeOf("skin").c_str(), 0555), 0);
    USkinMutations list(wizard.get());
    list.collect(&attribute, &text);
    EXPECT_FALSE(list.save());
    ::chmod(temp.nativeOf("skin").c_str(), 0755);
    EXPECT_FALSE(temp.exists("skin/mutations.xml"));
}
