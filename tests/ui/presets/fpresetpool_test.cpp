// The preset pool and its files: the three storage kinds, the folder lists on disk, the pool file
// and own-file lists, the start-up read, and what typed or stored names may do to the folders.
#include "sequencer/ui/presets/fpresetpool.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/presetfiles.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Joins the names of the direct presets with commas, in list order, so that one comparison checks
// names, number and order: "B,a" for two presets, an empty text for none. Presets of sub-lists are
// left out. On a folder list the count is also what triggers the first read.
std::string presetNames(FPresetList& list) {
    std::string out;
    for (int32 i = 0; i < list.countPresets(false); ++i) {
        if (!out.empty()) out += ",";
        out += text8(list.getPresetName(i));
    }
    return out;
}

// A folder list on <temp>/<relative> with the given prefix (null: from the folder's name).
FFilePresetList* folderList(const TempFolder& temp, const std::string& relative,
                            const char16* prefix = nullptr) {
    // The caller owns the list and releases it. Two lists on the same folder are independent
    // objects, which the tests use to see what is on disk and not what a list remembers.
    return new FFilePresetList(temp.path(relative, FPath::kFolder), prefix);
}

// A null object gives false, so a preset that did not read fails the expectation and does not
// crash the test. The object is not released here.
bool equalsString(CmObject* object, const char16* text) {
    CmString expected(text);
    return object && object->isEqual(&expected);
}

class FPresetPoolTest : public ::testing::Test {
protected:
    // Without a temporary folder the test body is not run, so nothing is written to some other
    // place.
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    // The test framework builds a new fixture for each test, so every test starts with its own
    // folder.
    TempFolder temp{"presetpool"};
};

} // namespace

TEST_F(FPresetPoolTest, KindsZeroAndOneShareOnePoolListThatCallersDoNotHold) {
    FPresetPool pool;
    FPresetList* plain = pool.getPresetList(u"Bank", FPresetList::kPoolFile);
    // The name decides and the kind counts only when the list is first made. "Bank" exists as a
    // pool-file list by now, so asking for an own file returns that list with its kind unchanged.
    FPresetList* own = pool.getPresetList(u"Bank", FPresetList::kOwnFile);
    EXPECT_EQ(plain, own);
    EXPECT_EQ(plain->getStorageKind(), FPresetList::kPoolFile);
    // "Own" is a new name, so here the requested kind does take effect.
    EXPECT_EQ(pool.getPresetList(u"Own", FPresetList::kOwnFile)->getStorageKind(), FPresetList::kOwnFile);
    EXPECT_EQ(pool.getPoolList(u"bank", false),
              pool.getPoolList(u"bank", true)); // another case: another list
    EXPECT_NE(pool.getPoolList(u"bank", false), plain);
    plain->releaseList(); // no effect
    // The pool holds the single reference, so a caller that releases a list of these kinds cannot
    // take it away from the others.
    EXPECT_EQ(plain->getRefCount(), 1);
    EXPECT_TRUE(pool.hasPresetList(u"Bank", FPresetList::kPoolFile));
    // Folder lists are looked up separately: the name in use for a pool-file list does not count
    // as one.
    EXPECT_FALSE(pool.hasPresetList(u"Bank", FPresetList::kFolder));
}

TEST_F(FPresetPoolTest, AFolderListIsKeyedByNameAloneAndLeavesWithItsLastHolder) {
    FPresetPool pool;
    const FNPath a = temp.path("a", FPath::kFolder), b = temp.path("b", FPath::kFolder);
    FPresetList* first = pool.getPresetList(u"Synth", FPresetList::kFolder, &a);
    // The second base folder is ignored because a list named "Synth" is already there. It keeps
    // the folder that it was created with.
    FPresetList* again = pool.getPresetList(u"Synth", FPresetList::kFolder, &b);
    EXPECT_EQ(first, again);
    // Unlike the pool-file lists, folder lists are counted for each caller, so every getPresetList
    // needs its releaseList.
    EXPECT_EQ(first->getRefCount(), 2);
    ASSERT_TRUE(first->isTypeOf("FFilePresetList"));
    // The folder is put together from the base, "Presets" and the list's name.
    EXPECT_EQ(nativeText(*static_cast<FFilePresetList*>(first)->getFolder()),
              temp.nativeOf("a/Presets/Synth"));
    EXPECT_TRUE(pool.hasPresetList(u"Synth", FPresetList::kFolder));
    again->releaseList();
    // One of the two holders is left, so the list stays in the pool until the second release.
    EXPECT_EQ(pool.countFolderLists(), 1);
    first->releaseList();
    EXPECT_EQ(pool.countFolderLists(), 0);
    EXPECT_FALSE(pool.hasPresetList(u"Synth", FPresetList::kFolder));
}

TEST_F(FPresetPoolTest, AFolderScanSortsPresetsByCodeUnitsAndTakesSubFoldersAsLists) {
    FFilePresetList* writer = folderList(temp, "Bank");
    CmString settings(u"x");
    ASSERT_GE(writer->addPreset(&settings, u"a", true, -1), 0);
    ASSERT_GE(writer->addPreset(&settings, u"B", true, -1), 0);
    // The files were written by addPreset itself, so nothing is lost when the list goes without a
    // separate save.
    writer->release();
    temp.makeFolder("Bank/Sub");
    // A file without the preset extension must not turn up as a preset; the count below stays at
    // 2.
    temp.writeFile("Bank/notes.txt", "not a preset");

    FFilePresetList* list = folderList(temp, "Bank");
    // Opening a list must not touch the disk, so the scan waits for the first question about its
    // content.
    EXPECT_FALSE(list->isScanned()); // read on first use
    EXPECT_EQ(list->countPresets(false), 2);
    // Sorted by code unit, capitals come first: B is 66 and a is 97. An order that ignores case
    // would give "a,B".
    EXPECT_EQ(presetNames(*list), "B,a");
    ASSERT_EQ(list->countSubLists(), 1);
    EXPECT_EQ(utf8(list->getSubList(0)->getName()), "Sub");
    EXPECT_EQ(list->getSubList(0)->getStorageKind(), FPresetList::kFolder);
    list->release();
}

// A list nobody has read yet counts what its folder holds: whatever asks first (a menu counting
// the direct presets, a value counting all of them) reads it, and reads it once.
TEST_F(FPresetPoolTest, AnUnreadFolderListCountsItsPresetsOnFirstUseAndReadsItOnce) {
    FFilePresetList* writer = folderList(temp, "Bank");
    CmString settings(u"x");
    ASSERT_GE(writer->addPreset(&settings, u"a", true, -1), 0);
    ASSERT_GE(writer->addPreset(&settings, u"B", true, -1), 0);
    // The sub-list belongs to its parent and is not released by the test.
    FPresetList* sub = writer->addSubList(u"Sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_GE(sub->addPreset(&settings, u"c", true, -1), 0);
    writer->release();
    // How the presets are counted on first use, and the number expected for it.
    struct Case {
        bool recursive;
        int32 count;
    };
    // a and B lie directly in the folder and c in Sub, so the direct count is 2 and the recursive
    // count 3. The recursive one has to read the sub-folder as well.
    for (const Case c : {Case{false, 2}, Case{true, 3}}) {
        SCOPED_TRACE(c.recursive);
        // A fresh list for each case, since only the first question after opening can show that it
        // triggers the read.
        FFilePresetList* list = folderList(temp, "Bank");
        EXPECT_EQ(list->countPresets(c.recursive), c.count);
        EXPECT_TRUE(list->isScanned());
        // A second list on the same folder adds a file behind the first one's back. If the first
        // list read the folder again, its count would go up by one.
        FFilePresetList* later = folderList(temp, "Bank");
        const int32 added = later->addPreset(&settings, u"later", true, -1);
        ASSERT_GE(added, 0);
        EXPECT_EQ(list->countPresets(c.recursive), c.count) << "the folder is read once";
        // The added file is taken away again, so that the next case finds the same three presets.
        ASSERT_TRUE(later->removePreset(added));
        later->release();
        list->release();
    }
}

TEST_F(FPresetPoolTest, PresetFilesUseTheListsPrefixAsTheirElement) {
    FFilePresetList* list = folderList(temp, "My Synth");
    // Without a given prefix it comes from the folder's name, with the space turned into an
    // underscore because the prefix becomes part of an XML element name.
    EXPECT_EQ(utf8(list->getPrefix()), "My_Synth");
    CmString settings(u"patch");
    ASSERT_EQ(list->addPreset(&settings, u"Lead", true, -1), 0);
    // Folder lists write the object to a file and leave it with the caller, which is why a
    // settings object on the stack can be passed here.
    EXPECT_EQ(settings.getRefCount(), 1); // the list does not keep the object
    const std::string file = temp.readFile("My Synth/Lead.xml");
    EXPECT_NE(file.find("<My_SynthPreset"), std::string::npos) << file;
    CmObject* read = list->getPresetObject(0);
    EXPECT_TRUE(equalsString(read, u"patch"));
    CmObject* readAgain = list->getPresetObject(0);
    // Each call builds a new object from the file and the caller owns it, so both are released
    // below. The null checks are there because a failed expectation does not end the test.
    EXPECT_NE(read, readAgain); // read anew each time
    if (read) read->release();
    if (readAgain) readAgain->release();
    list->release();

    // The prefix is part of the root element: this list looks for one that begins with "Other" and
    // does not find it in Lead.xml. The file is still counted, because the scan goes by file names
    // and does not open them.
    FFilePresetList* other = folderList(temp, "My Synth", u"Other");
    ASSERT_EQ(other->countPresets(false), 1);
    EXPECT_EQ(other->getPresetObject(0), nullptr);
    other->release();
}

TEST_F(FPresetPoolTest, PresetFilesAreWellFormedWhateverTheListIsCalled) {
    struct Case {
        const char* folder;
        const char* element;
    };
    // Characters that an element name cannot hold become underscores one by one: in "My Synth (2)"
    // the space and the opening bracket give two, the closing one a third. A name may not begin
    // with a digit, so "2 Basses" gets an underscore in front. Letters beyond ASCII stay. The last
    // strings are split because the b and e after the escape are hex digits and would be read as
    // part of it.
    const Case cases[] = {
        {"My Synth", "My_SynthPreset"},
        {"My Synth (2)", "My_Synth__2_Preset"},
        {"2 Basses", "_2_BassesPreset"},
        {"Bass&Drums", "Bass_DrumsPreset"},
        {"a:b", "a_bPreset"},
        {"\xc3\x9c"
         "ber Pads",
         "\xc3\x9c"
         "ber_PadsPreset"},
    };
    for (const Case& c : cases) {
        FFilePresetList* list = folderList(temp, c.folder);
        EXPECT_EQ(list->getElementName(), c.element) << c.folder;
        CmString settings(u"patch");
        ASSERT_EQ(list->addPreset(&settings, u"Lead", true, -1), 0) << c.folder;
        const std::string file = temp.readFile(std::string(c.folder) + "/Lead.xml");
        // The closing bracket is part of the search, so a longer element name that only begins the
        // same way does not pass.
        EXPECT_NE(file.find(std::string("<") + c.element + ">"), std::string::npos) << file;
        // A separate XML parser has to accept the text, since the program's own reader could be
        // more lenient than the format allows.
        EXPECT_TRUE(passesXmllint(file)) << c.folder;
        CmObject* read = list->getPresetObject(0);
        EXPECT_TRUE(equalsString(read, u"patch")) << c.folder;
        if (read) read->release();
        list->release();
    }
    // A file of an earlier version under the name as it was still reads.
    temp.makeFolder("Old (1)");
    // The element here has only the space replaced and keeps its brackets, which is not
    // well-formed XML. The reader has to accept it beside the newer name, or users would lose such
    // presets.
    temp.writeFile("Old (1)/Kept.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Old_(1)Preset>\n"
                   "   <obj class=\"CmString\" name=\"Preset\" ID=\"1\">\n"
                   "      <string name=\"s\" value=\"kept\"/>\n   </obj>\n</Old_(1)Preset>\n");
    FFilePresetList* old = folderList(temp, "Old (1)");
    ASSERT_EQ(old->countPresets(false), 1);
    // Read through a list whose own element name would have underscores for the brackets, so the
    // match has to allow for both spellings.
    CmObject* kept = old->getPresetObject(0);
    EXPECT_TRUE(equalsString(kept, u"kept"));
    if (kept) kept->release();
    old->release();
}

TEST_F(FPresetPoolTest, AddingOverAnExistingFileIsRefusedAndLeavesIt) {
    temp.makeFolder("Bank");
    temp.writeFile("Bank/Taken.xml", "mine");
    FFilePresetList* list = folderList(temp, "Bank");
    CmString settings(u"x");
    // The target file is checked on disk, not in the list alone: its content is no preset at all,
    // and it still blocks the name.
    EXPECT_EQ(list->addPreset(&settings, u"Taken", true, -1), -1);
    // A typed extension is not doubled. This name leads to the same Taken.xml and not to a free
    // Taken.xml.xml.
    EXPECT_EQ(list->addPreset(&settings, u"Taken.xml", true, -1), -1);
    EXPECT_EQ(list->addPreset(&settings, u"", true, -1), -1);
    // The refusal has to come before the file is opened for writing, or the old content would be
    // cut off already.
    EXPECT_EQ(temp.readFile("Bank/Taken.xml"), "mine");
    list->release();
}

TEST_F(FPresetPoolTest, APresetFileIsTheUsersWhateverItsCanModifySays) {
    FFilePresetList* writer = folderList(temp, "Bank");
    CmString settings(u"x");
    ASSERT_EQ(writer->addPreset(&settings, u"Factory", false, -1), 0);
    // The list that added the preset keeps to the flag as long as it lives.
    EXPECT_FALSE(writer->canModifyPreset(0));
    writer->release();
    FFilePresetList* list = folderList(temp, "Bank");
    // A list opened later takes each file in its folder as the user's own, so the flag does not
    // survive a fresh scan.
    EXPECT_TRUE(list->canModifyPreset(0));
    list->release();
}

TEST_F(FPresetPoolTest, RenameAndRemoveActOnTheFiles) {
    FFilePresetList* list = folderList(temp, "Bank");
    CmString settings(u"x");
    // The presets get index 0 and 1 in the order they are added, which is also their sorted order.
    list->addPreset(&settings, u"One", true, -1);
    list->addPreset(&settings, u"Two", true, -1);
    EXPECT_FALSE(list->renamePreset(0, u"Two")); // the file exists: refused, nothing changes
    EXPECT_TRUE(temp.exists("Bank/One.xml"));
    // The file is renamed and the entry keeps its place. Uno would sort after Two in a new scan,
    // but within this list it stays at 0, so Two is still found at index 1 below.
    ASSERT_TRUE(list->renamePreset(0, u"Uno"));
    EXPECT_FALSE(temp.exists("Bank/One.xml"));
    EXPECT_TRUE(temp.exists("Bank/Uno.xml"));
    EXPECT_EQ(text8(list->getPresetName(0)), "Uno");
    ASSERT_TRUE(list->removePreset(1));
    EXPECT_FALSE(temp.exists("Bank/Two.xml"));
    EXPECT_EQ(presetNames(*list), "Uno");
    // One preset is left, so index 3 is out of range and nothing is removed.
    EXPECT_FALSE(list->removePreset(3));
    CmArray objects;
    // A folder list does not keep its settings objects, so it has none to collect. It answers
    // false and adds nothing to the array.
    EXPECT_FALSE(list->collectPresetObjects(objects));
    EXPECT_EQ(objects.count(), 0);
    list->release();
}

TEST_F(FPresetPoolTest, TypedNamesBecomeOneFileNameInsideTheFolder) {
    // A name as a user might type it, with the file that it has to lead to.
    struct Case {
        const char16* typed;
        const char* file; // null: refused
    };
    // Separators of both kinds and control characters become underscores, while dots stay:
    // "../../evil" turns into the single name ".._.._evil". Three dots are an ordinary name, and
    // with the extension they give "....xml". One or two dots would mean the folder itself or its
    // parent, and an empty name means no file, so these are refused.
    const Case cases[] = {
        {u"a/b", "a_b.xml"},
        {u"..\\..\\evil", ".._.._evil.xml"},
        {u"../../evil", ".._.._evil.xml"},
        {u"tab\there", "tab_here.xml"},
        {u"\x7f", "_.xml"},
        {u"...", "....xml"},
        {u".", nullptr},
        {u"..", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own root, so that the expected index is 0 every time and no file of
        // an earlier case can satisfy the check.
        TempFolder root("presetnames");
        ASSERT_TRUE(root.ok());
        FFilePresetList* list = folderList(root, "Bank");
        CmString settings(u"x");
        const int32 answer = list->addPreset(&settings, c.typed, true, -1);
        if (!c.file) {
            EXPECT_EQ(answer, -1) << text8(c.typed);
        } else {
            EXPECT_EQ(answer, 0) << text8(c.typed);
            EXPECT_TRUE(root.exists(std::string("Bank/") + c.file)) << text8(c.typed);
        }
        // Nothing was written beside the folder.
        EXPECT_FALSE(root.exists("evil.xml"));
        list->release();
    }
}

TEST_F(FPresetPoolTest, FolderListNamesAndOwnFileIdsStayInsideThePresetsFolder) {
    FPresetPool pool;
    const FNPath base = temp.folder();
    // The slash is replaced, so the name gives one folder below Presets instead of a path that
    // leads out of it.
    FPresetList* escaping = pool.getPresetList(u"../outside", FPresetList::kFolder, &base);
    ASSERT_NE(static_cast<FFilePresetList*>(escaping)->getFolder(), nullptr);
    EXPECT_EQ(nativeText(*static_cast<FFilePresetList*>(escaping)->getFolder()),
              temp.nativeOf("Presets/.._outside"));
    // Two dots hold nothing that could be replaced and would still name the parent. The list is
    // handed out all the same, but without a folder.
    FPresetList* refused = pool.getPresetList(u"..", FPresetList::kFolder, &base);
    EXPECT_EQ(static_cast<FFilePresetList*>(refused)->getFolder(), nullptr);
    CmString settings(u"x");
    // A list without a folder refuses to add, so callers get -1 and need no check of their own
    // beforehand.
    EXPECT_EQ(refused->addPreset(&settings, u"Any", true, -1), -1);
    // A base that is not absolute (no user data folder known) would name a folder below the
    // working folder: the list gets none and stores nothing.
    const FNPath relative(u"Somewhere", FPath::kFolder);
    // Checks the premise first: with an absolute path the expectations below would say nothing
    // about relative ones.
    ASSERT_FALSE(relative.isAbsolute());
    FPresetList* unrooted = pool.getPresetList(u"Configurations", FPresetList::kFolder, &relative);
    EXPECT_EQ(static_cast<FFilePresetList*>(unrooted)->getFolder(), nullptr);
    EXPECT_EQ(unrooted->addPreset(&settings, u"Any", true, -1), -1);
    escaping->releaseList();
    refused->releaseList();
    unrooted->releaseList();

    FPresetList* own = pool.getPoolList(u"../../stolen", true);
    // Lists of the pool file and of own files keep the object and take over the reference, unlike
    // folder lists. A fresh object is therefore passed and not released here.
    own->addPreset(new CmString(u"x"), u"P", true, -1);
    temp.makeFolder("out");
    // The ID turns into a file name only when the pool is written, so that is the moment at which
    // it has to be made harmless.
    EXPECT_TRUE(pool.writePresets(temp.path("out", FPath::kFolder)));
    // The same replacement as for folder names: both slashes become underscores and the dots stay,
    // which leaves one file inside out.
    EXPECT_TRUE(temp.exists("out/.._.._stolen.pxml"));
    EXPECT_FALSE(temp.exists("stolen.pxml"));
}

TEST_F(FPresetPoolTest, PoolFileAndOwnFileListsRoundTrip) {
    FPresetPool writer;
    FPresetList* plain = writer.getPoolList(u"Plain", false);
    plain->addPreset(new CmString(u"one"), u"One", true, -1);
    // The sub-list comes straight from addSubList and stays with its parent. It puts a second
    // level into the file, so the round trip covers nesting too.
    plain->addSubList(u"Inner")->addPreset(new CmString(u"two"), u"Two", true, -1);
    // Asking for a list creates it, even if it never gets a preset.
    writer.getPoolList(u"Empty", false);
    writer.getPoolList(u"Own List", true)->addPreset(new CmString(u"three"), u"Three", true, -1);
    const FNPath folder = temp.folder();
    ASSERT_TRUE(writer.writePresets(folder));
    const std::string poolText = temp.readFile("RAMPresets.xml");
    EXPECT_NE(poolText.find("<Presets"), std::string::npos);
    EXPECT_EQ(poolText.find("Empty"), std::string::npos); // an empty list is left out
    // Lists with their own file must not be in the pool file as well, or the next start would find
    // them twice.
    EXPECT_EQ(poolText.find("Own List"), std::string::npos);
    EXPECT_NE(temp.readFile("Own List.pxml").find("<Presets"), std::string::npos);
    // Both kinds of file have to be well-formed for other programs too, not just for the pool that
    // reads them back.
    EXPECT_TRUE(passesXmllint(poolText));
    EXPECT_TRUE(passesXmllint(temp.readFile("Own List.pxml")));

    FPresetPool reader;
    ASSERT_TRUE(reader.readPresets(folder));
    // Checked with hasPresetList because getPoolList would create the missing list and hide the
    // result.
    EXPECT_FALSE(reader.hasPresetList(u"Empty", FPresetList::kPoolFile));
    FPresetList* back = reader.getPoolList(u"Plain", false);
    EXPECT_EQ(presetNames(*back), "One");
    // The object belongs to the list here, so it is not released. A folder list would have built a
    // new one for the caller.
    EXPECT_TRUE(equalsString(back->getPresetObject(0), u"one"));
    ASSERT_EQ(back->countSubLists(), 1);
    EXPECT_EQ(presetNames(*back->getSubList(0)), "Two");
    FPresetList* own = reader.getPoolList(u"Own List", true);
    // The kind comes back from where the list was found: a list read from its own file will be
    // written to its own file again.
    EXPECT_EQ(own->getStorageKind(), FPresetList::kOwnFile);
    EXPECT_EQ(presetNames(*own), "Three");
}

// Each own-file list is read from one file. A copy of a ".pxml" (the same ID inside) or one
// naming a list of the pool file is kept apart: not merged, so that the list, written back at
// exit, does not take the same presets again at every start; the copy stays as it was.
TEST_F(FPresetPoolTest, AnOwnFileListIsReadFromOneFileAndACopyIsKeptApart) {
    // The files that a folder holds before the first start, and the presets that the list has to
    // show after each one.
    struct Case {
        const char* folder;
        const char16* id;
        const char16* copied;   // the preset in "a copy.pxml", whose ID is id
        const char16* ownFile;  // the preset in <id>.pxml; null: no such file
        const char16* poolFile; // the preset of a pool-file list of that ID; null: none
        std::string expected;   // the list's presets after each start
    };
    // In the first case the file named after the list wins over the copy. In the second there is
    // only the copy, so its preset is taken. In the third the list from the pool file wins.
    const Case cases[] = {
        {"own and copy", u"Synth", u"B", u"A", nullptr, "A"},
        {"only a copy", u"Lone", u"B", nullptr, nullptr, "B"},
        {"copy of a pool-file list", u"Plain", u"Q", nullptr, u"P", "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        temp.makeFolder(c.folder);
        const FNPath folder = temp.path(c.folder, FPath::kFolder);
        const std::string ownName = std::string(c.folder) + "/" + utf8(String(c.id)) + ".pxml";
        const std::string copyName = std::string(c.folder) + "/a copy.pxml";
        {
            FPresetPool writer;
            // The preset's name is also its content, so the names alone tell which file a list was
            // read from.
            writer.getPoolList(c.id, true)->addPreset(new CmString(c.copied), c.copied, true, -1);
            ASSERT_TRUE(writer.writePresets(folder));
        }
        const std::string copy = temp.readFile(ownName);
        temp.writeFile(copyName, copy);
        // The copy is made from a properly written own file, which is then removed. What is left
        // is a file whose name does not match the ID inside.
        ASSERT_EQ(std::remove(temp.nativeOf(ownName).c_str()), 0);
        if (c.ownFile || c.poolFile) {
            FPresetPool writer;
            const char16* name = c.ownFile ? c.ownFile : c.poolFile;
            // Writes the competing list under the same ID, into its own file or into the pool file
            // depending on the case.
            writer.getPoolList(c.id, c.ownFile != nullptr)->addPreset(new CmString(name), name, true, -1);
            ASSERT_TRUE(writer.writePresets(folder));
        }
        // One start is not enough. With only a copy, the first exit writes Lone.pxml, so from the
        // second start on two files carry the same ID. Merging them would give "B,B" and then one
        // more with each start.
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            FPresetPool pool;
            EXPECT_TRUE(pool.readPresets(folder));
            // The requested kind does not matter for the list from the pool file: it exists after
            // the read and is returned as it is.
            EXPECT_EQ(presetNames(*pool.getPoolList(c.id, true)), c.expected);
            ASSERT_TRUE(pool.writePresets(folder));
            EXPECT_EQ(temp.readFile(copyName), copy) << "the copy stays as it was";
        }
    }
}

// A copy kept apart may bear the file name of another own-file list (a user's copy of
// "Synth.pxml" saved as "Pad.pxml"): that list's exit write keeps the copy aside first instead of
// replacing the presets that are nowhere else.
TEST_F(FPresetPoolTest, AKeptApartCopyIsKeptBeforeTheListNamedLikeItsFileReplacesIt) {
    {
        FPresetPool writer;
        writer.getPoolList(u"Synth", true)->addPreset(new CmString(u"b"), u"B", true, -1);
        ASSERT_TRUE(writer.writePresets(temp.folder()));
    }
    const std::string copy = temp.readFile("Synth.pxml");
    // Pad.pxml now holds a list whose ID is Synth, with preset B. After the next block rewrites
    // Synth.pxml, B exists in this file only.
    temp.writeFile("Pad.pxml", copy);
    {
        FPresetPool writer;
        writer.getPoolList(u"Synth", true)->addPreset(new CmString(u"a"), u"A", true, -1);
        ASSERT_TRUE(writer.writePresets(temp.folder()));
    }
    FPresetPool pool;
    EXPECT_TRUE(pool.readPresets(temp.folder()));
    // Synth.pxml carries the list's own name, so its A is taken and the B in Pad.pxml is set
    // aside.
    EXPECT_EQ(presetNames(*pool.getPoolList(u"Synth", true)), "A");
    // A list named Pad is written to Pad.pxml at exit, which is the name that the copy occupies.
    pool.getPoolList(u"Pad", true)->addPreset(new CmString(u"p"), u"P", true, -1);
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    // The backup has to be byte for byte the copy, since it is now the only place where preset B
    // is left.
    EXPECT_EQ(temp.readFile("Pad.pxml.bak"), copy);
    FPresetPool next;
    EXPECT_TRUE(next.readPresets(temp.folder()));
    // Pad.pxml now carries the ID Pad and reads as an ordinary list, without the B that it held
    // before.
    EXPECT_EQ(presetNames(*next.getPoolList(u"Pad", true)), "P");
}

TEST_F(FPresetPoolTest, AnUnreadablePoolFileIsKeptBeforeItIsReplaced) {
    // Breaks off in the middle of a tag, so the file opens but does not parse.
    temp.writeFile("RAMPresets.xml", "<Presets><broken");
    FPresetPool pool;
    EXPECT_TRUE(pool.readPresets(temp.folder())); // opened: counts as read
    pool.getPoolList(u"New", false)->addPreset(new CmString(u"n"), u"N", true, -1);
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    // The backup holds the raw text, so whatever a user could still rescue from it is there.
    EXPECT_EQ(temp.readFile("RAMPresets.xml.bak"), "<Presets><broken");
    EXPECT_NE(temp.readFile("RAMPresets.xml").find("New"), std::string::npos);
    // Kept once: the next write replaces the file the program wrote itself.
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    // The second write must not make another backup: it would put the program's own new file over
    // the one copy of the user's old content.
    EXPECT_EQ(temp.readFile("RAMPresets.xml.bak"), "<Presets><broken");
}

TEST_F(FPresetPoolTest, AnOwnFileListThatDoesNotReadIsKeptBeforeItIsReplaced) {
    temp.writeFile("Own.pxml", "<Presets><broken");
    // No list of this name is ever made, so nothing will be written to this file. It shows that
    // keeping a file is tied to replacing it.
    temp.writeFile("Other.pxml", "<Presets><also broken");
    FPresetPool pool;
    pool.readPresets(temp.folder());
    // The list is made after the read. The pool has to remember that Own.pxml did not read,
    // although no list came from it.
    pool.getPoolList(u"Own", true)->addPreset(new CmString(u"o"), u"O", true, -1);
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    EXPECT_EQ(temp.readFile("Own.pxml.bak"), "<Presets><broken");
    EXPECT_NE(temp.readFile("Own.pxml").find("PresetList"), std::string::npos);
    // Kept once: the next write replaces the file the program wrote itself.
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    EXPECT_EQ(temp.readFile("Own.pxml.bak"), "<Presets><broken");
    // A file no list is written to stays as it was.
    EXPECT_EQ(temp.readFile("Other.pxml"), "<Presets><also broken");
    EXPECT_FALSE(temp.exists("Other.pxml.bak"));
}

TEST_F(FPresetPoolTest, AFailedWriteLeavesTheOldFilesWhole) {
    // The old content need not be valid: this pool never reads it, and the test only compares the
    // bytes afterwards.
    temp.writeFile("RAMPresets.xml", "old pool");
    temp.writeFile("Own.pxml", "old list");
    // The files written beside them cannot be made: the writes fail.
    temp.makeFolder("RAMPresets.xml.saving");
    // New content goes to a file with ".saving" added to the name, which takes the old one's place
    // when it is complete. A folder of that name makes the first step fail, before the old file is
    // touched.
    temp.makeFolder("Own.pxml.saving");
    FPresetPool pool;
    pool.getPoolList(u"Plain", false)->addPreset(new CmString(u"p"), u"P", true, -1);
    pool.getPoolList(u"Own", true)->addPreset(new CmString(u"o"), u"O", true, -1);
    // The failure is reported to the caller; both targets are blocked here.
    EXPECT_FALSE(pool.writePresets(temp.folder()));
    EXPECT_EQ(temp.readFile("RAMPresets.xml"), "old pool");
    EXPECT_EQ(temp.readFile("Own.pxml"), "old list");

    // A folder preset that cannot be written adds nothing.
    temp.makeFolder("Bank");
    // The same obstacle for a single preset file in a folder list.
    temp.makeFolder("Bank/Stuck.xml.saving");
    FFilePresetList* list = folderList(temp, "Bank");
    CmString settings(u"x");
    EXPECT_EQ(list->addPreset(&settings, u"Stuck", true, -1), -1);
    // The entry must not stay in the list after the write failed, or it would show a preset
    // without a file.
    EXPECT_EQ(list->countPresets(false), 0);
    EXPECT_FALSE(temp.exists("Bank/Stuck.xml"));
    list->release();
}

TEST_F(FPresetPoolTest, FilesTooLargeForPresetsAreNotRead) {
    temp.writeFile("RAMPresets.xml", "");
    // truncate stretches the empty file to one byte above the limit without writing the content,
    // so the test gets the size without the cost.
    ASSERT_EQ(::truncate(temp.nativeOf("RAMPresets.xml").c_str(), presetfiles::kMaxFileBytes + 1), 0);
    FPresetPool pool;
    // Unlike the file that opened but did not parse, one above the limit counts as not read.
    EXPECT_FALSE(pool.readPresets(temp.folder()));
    // The file is not read, but neither is it lost when the pool is written.
    pool.getPoolList(u"New", false)->addPreset(new CmString(u"n"), u"N", true, -1);
    ASSERT_TRUE(pool.writePresets(temp.folder()));
    struct stat kept = {};
    ASSERT_EQ(::stat(temp.nativeOf("RAMPresets.xml.bak").c_str(), &kept), 0);
    // The backup has the full size, so the file was kept as a whole even though its content was
    // never taken in.
    EXPECT_EQ(kept.st_size, presetfiles::kMaxFileBytes + 1);
    EXPECT_NE(temp.readFile("RAMPresets.xml").find("New"), std::string::npos);
}

TEST_F(FPresetPoolTest, PresetsWrittenIntoAnAddedSubListReadBackAfterARescan) {
    FFilePresetList* list = folderList(temp, "My Bank");
    // The sub-list's element name must be the same whether the list was just added or found by a
    // scan. Otherwise a preset written through this one could not be read by the other.
    FPresetList* sub = list->addSubList(u"Leads");
    ASSERT_NE(sub, nullptr);
    CmString settings(u"lead");
    ASSERT_EQ(sub->addPreset(&settings, u"Bright", true, -1), 0);
    // Releases the sub-list with it, so the second half works from the files alone.
    list->release();

    FFilePresetList* again = folderList(temp, "My Bank");
    // Looking up a sub-list is a first use too and has to trigger the scan of the folder.
    FPresetList* found = again->findSubList(u"Leads");
    ASSERT_NE(found, nullptr);
    CmObject* read = found->getPresetObject(0);
    EXPECT_TRUE(equalsString(read, u"lead"));
    if (read) read->release();
    // Sub-list names follow the same rule as list names: two dots would lead to the parent folder,
    // so no list is made.
    EXPECT_EQ(again->addSubList(u".."), nullptr);
    again->release();
}

// ---- start-up

namespace {

// Writes "Presets2.bin" in folder: one list "Old" with the user presets named.
void writeOldPoolFile(const TempFolder& temp, const std::string& relative) {
    FPresetList list(u"Old");
    list.addPreset(new CmString(u"old"), u"From Bin", true, -1);
    CmArray container(0, 10);
    container.add(&list);
    FMemoryStream stream;
    {
        CmBinaryArchive archive(&stream, true);
        // The lists are written as one array object, which is the form that the older file has.
        ASSERT_TRUE(archive.writeObject(&container, false));
    }
    // The size is passed along because binary data can contain zero bytes, at which a plain C
    // string would end.
    temp.writeFile(relative,
                   std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize())));
}

} // namespace

TEST_F(FPresetPoolTest, StartUpTakesTheUsersPresetsElseTheProgramFoldersElseTheOldFile) {
    // Which of the three sources exist at start-up, and what has to be there afterwards.
    struct Case {
        const char* what;
        bool userPool, programPool, oldFile, brokenOldFile;
        const char16* list; // the list found after start-up
        bool oldFileLeft;   // "Presets2.bin" still there
    };
    // The order is user, program folder, older file, and the first one found ends the search. The
    // older file is deleted only after its presets were taken over: it stays when another source
    // was used, and also when it did not read.
    const Case cases[] = {
        {"the user's", true, true, true, false, u"User", true},
        {"the program folder's, copied for the user", false, true, true, false, u"Program", true},
        {"the older file, then deleted", false, false, true, false, u"Old", false},
        {"an older file that does not read stays", false, false, true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root("presetstart");
        ASSERT_TRUE(root.ok());
        root.makeFolder("user");
        root.makeFolder("program");
        // Puts a pool file with a single list into the Presets folder below the given one. The
        // list's name tells later which source was taken. A fatal failure in here leaves only the
        // lambda, not the test.
        auto writePool = [&](const char* folder, const char16* id) {
            FPresetPool source;
            source.getPoolList(id, false)->addPreset(new CmString(u"s"), u"S", true, -1);
            root.makeFolder(std::string(folder) + "/Presets");
            ASSERT_TRUE(source.writePresets(root.path(std::string(folder) + "/Presets", FPath::kFolder)));
        };
        if (c.userPool) writePool("user", u"User");
        if (c.programPool) writePool("program", u"Program");
        if (c.oldFile && c.brokenOldFile) root.writeFile("program/Presets2.bin", "not an archive");
        if (c.oldFile && !c.brokenOldFile) writeOldPoolFile(root, "program/Presets2.bin");
        // Static, so that the callback below can count without capturing anything. It keeps its
        // value between passes, hence the reset that follows.
        static int32 callbacksRun = 0;
        callbacksRun = 0;
        FPresetPool pool;
        pool.addAfterLoadCallback([] { return ++callbacksRun > 0; });
        pool.startUp(root.path("user", FPath::kFolder), root.path("program", FPath::kFolder));
        // The callbacks run once after the start-up read, whichever source was used and even if
        // none gave a list.
        EXPECT_EQ(callbacksRun, 1);
        if (c.list) {
            EXPECT_TRUE(pool.hasPresetList(c.list, FPresetList::kPoolFile));
        }
        EXPECT_EQ(root.exists("program/Presets2.bin"), c.oldFileLeft);
        // Presets from the program folder are written to the user's folder, so the next start
        // finds them there and the user's changes stay apart from the program's files.
        if (c.programPool && !c.userPool) {
            EXPECT_TRUE(root.exists("user/Presets/RAMPresets.xml"));
        }
    }
}

TEST_F(FPresetPoolTest, TheSettingsCallbacksReadAndWriteTheProcessPoolOnlyWhenSwitchedOn) {
    temp.makeFolder("user");
    temp.makeFolder("program");
    temp.makeFolder("config");
    // Points the user's configuration folder into the temporary one, so that loading and saving
    // settings does not touch the real ones.
    ScopedEnv config("XDG_CONFIG_HOME", temp.nativeOf("config"));
    StandardFoldersAt folders(temp.nativeOf("program"), temp.nativeOf("user"));
    {
        FPresetPool source;
        source.getPoolList(u"Hooked", false)->addPreset(new CmString(u"h"), u"Stored", true, -1);
        temp.makeFolder("user/Presets");
        ASSERT_TRUE(source.writePresets(temp.path("user/Presets", FPath::kFolder)));
    }
    // The hooks have to be off by default, otherwise the first half would not show what happens
    // without them.
    ASSERT_FALSE(FPresetPool::usesDefaultsHooks());
    {
        FDefaultPool settings;
        settings.afterLoad();
    }
    FPresetPool* pool = FPresetPool::existingInstance();
    // Another test in the same process may have created the pool already, so both are accepted: no
    // pool at all, or one without this list.
    EXPECT_TRUE(!pool || !pool->hasPresetList(u"Hooked", FPresetList::kPoolFile));

    FPresetPool::setUsesDefaultsHooks(true);
    {
        FDefaultPool settings;
        // With the hooks on, loading the settings also fills the process-wide pool from the user's
        // folder. It is the same call that did nothing to the pool before.
        settings.afterLoad();
        pool = FPresetPool::instance();
        ASSERT_NE(pool, nullptr);
        ASSERT_TRUE(pool->hasPresetList(u"Hooked", FPresetList::kPoolFile));
        pool->getPoolList(u"Hooked", false)->addPreset(new CmString(u"a"), u"Added", true, -1);
        // Saving the settings is what writes the pool; the test never calls writePresets for the
        // added preset.
        settings.save(true);
    }
    // The switch is process-wide, so it is put back before other tests load or save settings.
    FPresetPool::setUsesDefaultsHooks(false);
    EXPECT_NE(temp.readFile("user/Presets/RAMPresets.xml").find("Added"), std::string::npos);
}
