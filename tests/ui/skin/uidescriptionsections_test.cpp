/*
 * Checks how a skin description read from XML text answers lookups, merges with another one, and
 * builds objects from its resources. Most tests follow one path: a reader parses a literal, the
 * test takes over the resulting description, queries it, and releases it at the end. Tests that
 * need real files write them to a temporary folder or the pack folder and attach a file system
 * after parsing, so the state without files can be checked first. Conditions are decided by the
 * global UIWizard instance, which is shared by the whole process, so the tests that depend on it
 * set it up and destroy it again.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapcollectionelement.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/bytes.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/skinfixtures.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A description read from text (the caller's reference); fails the test when it does not read.
UIDescription* describe(const std::string& text, FFileSystem* files = nullptr) {
    // The length is passed along with the pointer, and parsing finishes inside this function, so
    // the text may be a temporary built from the caller's literal.
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    EXPECT_TRUE(reader.parse(nullptr)) << text8(reader.getErrorText());
    UIDescription* description = reader.takeDescription(true);
    // The file system is attached only after parsing. Whatever the reader does while it parses
    // therefore happens without files, and a caller that passes none gets a description that
    // cannot reach any.
    if (description && files) description->setSource(files, nullptr);
    // A failed parse is recorded but does not stop the test, so the result can still be null.
    // Callers assert on it before using it.
    return description;
}

// A preset object as a preset pool would keep it.
class SkinTestPreset : public CmObject {
public:
    CMOBJECT_CLASS(SkinTestPreset, CmObject)
    bool storeAttributes(FAttributes& attributes) override {
        // Gives the saved object one attribute, so that the preset written to the test files is
        // not empty.
        attributes.setInt("level", 3);
        return true;
    }
    // Ignores what was saved and reports success. The attribute content therefore cannot be the
    // reason a preset file is refused; the file and its root element decide.
    bool restoreAttributes(FAttributes&) override { return true; }
};

} // namespace

// Stands at file scope, after the anonymous namespace is closed, yet can still name the class
// because both are in the same source file.
CMOBJECT_REGISTER(SkinTestPreset, CmObject, 0)

TEST(UIDescriptionSections, findsTemplatesAndDefinesOfTheReadSections) {
    // The templates are written as b, a, c, so the lookups below must work although the text is
    // not in name order. The two defines share a name to show which one answers.
    UIDescription* description =
        describe("<skin><templates>"
                 "<template name=\"b\"/><template name=\"a\"/><template name=\"c\"/>"
                 "</templates><definitions>"
                 "<define name=\"offset\" value=\"6\"/><define name=\"offset\" value=\"9\"/>"
                 "</definitions></skin>");
    ASSERT_NE(description, nullptr);
    for (const char* name : {"a", "b", "c"}) {
        // The name is read back as well, because a search in a badly ordered list could return a
        // neighbour instead of null.
        UIViewElement* found = description->findTemplate(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(text8(found->getName()), name);
    }
    EXPECT_EQ(description->findTemplate("A"), nullptr) << "names compare exactly";
    EXPECT_EQ(description->findTemplate(nullptr), nullptr);
    // A view standing in the templates section is no template.
    auto* loose = static_cast<UIViewElement*>(UIElement::createForKind(UIElement::kView));
    loose->setName("loose");
    description->getRoot().getTemplates()->addChildOrdered(loose);
    // The name matches, so the null result shows that the lookup also tests the kind of the
    // element.
    EXPECT_EQ(description->findTemplate("loose"), nullptr);

    // Starts at a number that neither define has, so the 6 below can only come from the lookup.
    int32 value = -1;
    ASSERT_TRUE(description->findDefine("offset", value));
    EXPECT_EQ(value, 6) << "the first define of a name counts";
    // Two defines are called offset, with 6 and 9. The change has to reach the one the lookup
    // answers with: had it gone to the second, the next read would still give 6.
    description->setDefine("offset", 3);
    // The result is not tested here because the value shows it: a miss would leave the 6 from
    // before.
    description->findDefine("offset", value);
    EXPECT_EQ(value, 3);
    // No define has this name yet, so setting it has to add one.
    description->setDefine("fresh", 4);
    ASSERT_TRUE(description->findDefine("fresh", value));
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(description->findDefine("missing", value));
    EXPECT_EQ(value, 4) << "a miss leaves the value alone";
    // Gives back the reference that describe handed over. A failed assertion leaves the test
    // earlier and skips this line.
    description->release();
}

TEST(UIDescriptionSections, findsResourcesThatCodeAddedOutOfOrder) {
    // Code that builds descriptions appends resources in any order; the lookups still find each.
    UIDescription* description = new UIDescription;
    // Five names run backwards and the last one breaks that order too. A search by halves that
    // trusted the order would miss some: looking for a, it would turn left at c or b, while a
    // stands further right.
    const char16* names[] = {u"e", u"d", u"c", u"b", u"a", u"f"};
    for (const char16* name : names)
        description->getResources().addChild(new UIBitmapElement(name, u"x.png"));
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        EXPECT_NE(description->findBitmapElement(name), nullptr) << name;
    // Comes after all the stored names, so the search has to end at the far edge without a result.
    EXPECT_EQ(description->findBitmapElement("g"), nullptr);
    description->release();
}

TEST(UIDescriptionSections, mergesEverySectionButTheScripts) {
    // The template stands directly under the skin element, not in a templates section. It is still
    // expected among the section's children below.
    UIDescription* into =
        describe("<skin><header><info name=\"Skin-Name\" value=\"Main\"/></header>"
                 "<template name=\"m\"/><resources><bitmap name=\"k\" path=\"k.png\"/></resources>"
                 "<scheme><color name=\"c1\" value=\"#000000\"/></scheme></skin>");
    UIDescription* other = describe("<skin><header><include file=\"x.xml\"/></header>"
                                    "<template name=\"a\"/><template name=\"z\"/>"
                                    "<resources><bitmap name=\"b\" path=\"b.png\"/></resources>"
                                    "<scheme><color name=\"c0\" value=\"#FFFFFF\"/></scheme>"
                                    "<definitions><define name=\"d\" value=\"1\"/></definitions>"
                                    "<scripts><script name=\"onLoad\">x();</script></scripts></skin>");
    ASSERT_NE(into, nullptr);
    ASSERT_NE(other, nullptr);
    // Treat other as gone after this call: the test neither reads nor releases it again, and
    // releases only into at the end.
    into->merge(other);
    UISkinElement& root = into->getRoot();
    // Entries are listed as kind and identifier. An include has no name here, so its file
    // identifies it. The header keeps its own entry first and gets the merged one after it.
    EXPECT_EQ(skinChildList(*root.getHeader()), (Names{"info:Skin-Name", "include:x.xml"}));
    // Templates are merged by name, not appended: a goes before the existing m, and z after it.
    EXPECT_EQ(skinChildList(*root.getTemplates()), (Names{"template:a", "template:m", "template:z"}));
    // Resources are sorted as well, so the merged b comes before k, which was there first. The
    // scheme below differs: c0 stays behind c1.
    EXPECT_EQ(skinChildList(*root.getResources()), (Names{"bitmap:b", "bitmap:k"}));
    EXPECT_EQ(skinChildList(*root.getScheme()), (Names{"color:c1", "color:c0"}))
        << "scheme entries are appended";
    EXPECT_EQ(skinChildList(*root.getDefinitions()), (Names{"define:d"}));
    EXPECT_TRUE(skinChildList(*root.getScripts()).empty()) << "the merged description's scripts are lost";
    // Merging nothing must change nothing. The count stays at the three templates a, m and z.
    into->merge(nullptr);
    EXPECT_EQ(root.getTemplates()->countChildren(), 3);
    into->release();
}

TEST(UIDescriptionSections, answersHeaderTextsAndColours) {
    // Author occurs twice, first as a bitmap and then as an info entry. The table below expects
    // the info value, so the first element of that name does not simply win. Preview-Bitmap exists
    // only as a bitmap, and its path is the answer.
    UIDescription* description =
        describe("<skin><header>"
                 "<bitmap name=\"Author\" path=\"author.png\"/>"
                 "<info name=\"Author\" value=\"A. Person\"/>"
                 "<bitmap name=\"Preview-Bitmap\" path=\"preview.png\"/>"
                 "</header><scheme><color name=\"back\" value=\"#102030\"/></scheme></skin>");
    ASSERT_NE(description, nullptr);
    // One question to the header: the name asked for, whether it is found, and what the caller's
    // string holds afterwards.
    struct Case {
        const char* name;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {"Author", true, "A. Person"},
        {"Preview-Bitmap", true, "preview.png"},
        {"Contact", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // Made anew for each case with a known content. A miss has to leave that content alone,
        // and no case can pass on the text of the one before.
        String text("unchanged");
        EXPECT_EQ(description->getHeaderText(c.name, text), c.found) << c.name;
        EXPECT_EQ(text8(text), c.text) << c.name;
    }
    EXPECT_TRUE(description->hasSchemeEntries());
    UColor colour;
    // Asked before the colour is set, so the later success must come from setColor and not from
    // the text that was read.
    EXPECT_FALSE(description->findColor("accent", colour));
    description->setColor("accent", UColor(0x1000, 0x2000, 0x3000, 0xFF00));
    // A colour with a new name is added behind the existing ones.
    EXPECT_EQ(skinChildList(description->getScheme()), (Names{"color:back", "color:accent"}));
    ASSERT_TRUE(description->findColor("accent", colour));
    // The four components passed in all differ, so a mix-up of channels would show in this one
    // value.
    EXPECT_EQ(colour.green, 0x2000);
    description->release();
}

TEST(UIDescriptionSections, collectsIncludesWhoseConditionHolds) {
    // The include with an empty file name appears in none of the expected lists. The translations
    // entry shares the header but is collected by a separate call.
    UIDescription* description = describe("<skin><header>"
                                          "<include file=\"always.xml\"/>"
                                          "<include file=\"panels/dark.xml\" condition=\"DARK\"/>"
                                          "<include file=\"\"/>"
                                          "<translations file=\"de.xml\" condition=\"DARK\"/>"
                                          "</header></skin>");
    ASSERT_NE(description, nullptr);
    // Runs one of the two collecting calls on a new list and returns the paths as text, so the
    // results can be compared after the list is gone.
    auto collect = [description](bool translations) {
        CmArray list(0, 10);
        // The collected paths are heap objects. An owning list deletes them when it leaves the
        // scope, so they must be turned into text before that.
        list.setOwnership(CmContainer::kOwning);
        const int32 n =
            translations ? description->collectTranslations(list) : description->collectIncludes(list);
        // The list starts empty, so the returned number must equal its length.
        EXPECT_EQ(n, list.count());
        Names out;
        for (int32 i = 0; i < list.count(); i++)
            out.push_back(text8(pathText(*static_cast<FPath*>(list.at(i)))));
        return out;
    };
    // An instance left by an earlier test would decide the conditions, so the case without one has
    // to be forced. The paths come back with backslashes: panels/dark.xml is listed as
    // panels\dark.xml.
    UIWizard::destroyInstance();
    EXPECT_EQ(collect(false), (Names{"always.xml", "panels\\dark.xml"}))
        << "without a skin manager all count";
    // An instance now exists but does not know DARK, so the include that asks for it drops out and
    // the one without a condition stays.
    UIWizard::setInstance(new UIWizard);
    EXPECT_EQ(collect(false), (Names{"always.xml"}));
    {
        // A private skin manager that is current does not decide includes; the global one does.
        UIWizard privateWizard;
        privateWizard.addCondition("DARK");
        UIWizard* was = UIWizard::setCurrent(&privateWizard);
        EXPECT_EQ(collect(false), (Names{"always.xml"}));
        // The former one has to be current again before the block ends. Otherwise the current
        // pointer would refer to a destroyed local object.
        UIWizard::setCurrent(was);
    }
    // With the private one no longer current, this reaches the global instance. The check that
    // follows depends on that, since the includes ask the global one.
    UIWizard::current()->addCondition("DARK");
    EXPECT_EQ(collect(false), (Names{"always.xml", "panels\\dark.xml"}));
    EXPECT_EQ(collect(true), (Names{"de.xml"})) << "translations have no conditions";
    // Leaves no global instance behind for the tests that run later in the same process.
    UIWizard::destroyInstance();
    description->release();
}

TEST(UIDescriptionSections, testsPresetFilesAndKeepsWithinTheSkin) {
    TempFolder temp("presets");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("pack");
    // Preset files as the program writes them: a tree whose object "Preset" is the preset.
    auto presetText = [](const char8* rootName) {
        FAttributes tree;
        tree.setObject("Preset", new SkinTestPreset, true);
        FMemoryStream stream;
        FXmlRootArchive archive(&stream, 1);
        // The root element's name is the one thing that differs between the preset files that read
        // well, and it decides whether a file belongs to a resource.
        EXPECT_TRUE(archive.writeTree(rootName, &tree));
        return streamBytes(stream);
    };
    // The same bytes are written inside and outside the pack, so only the location can explain why
    // the outside file does not count.
    const std::string sound = presetText("CompressorPreset");
    // The resource data Compressor goes with the root element CompressorPreset. other.xml is just
    // as well formed, but its root is EqPreset, so p2 does not count.
    temp.writeFile("pack/sound.xml", sound);
    temp.writeFile("pack/other.xml", presetText("EqPreset"));
    temp.writeFile("pack/broken.xml", "<CompressorPreset><obj");
    temp.writeFile("outside.xml", sound);
    // The pack is a subfolder of the temporary folder. That way ../outside.xml points to a file
    // that really exists, one level above the root.
    FNPath root = temp.folder();
    root.append(u"pack", FPath::kFolder);
    auto* files = new FVFileSystem(&root, true);
    UIDescription* description = describe("<skin><resources>"
                                          "<preset name=\"p1\" data=\"Compressor\" path=\"sound.xml\"/>"
                                          "<preset name=\"p2\" data=\"Compressor\" path=\"other.xml\"/>"
                                          "<preset name=\"p3\" data=\"Compressor\" path=\"broken.xml\"/>"
                                          "<preset name=\"p4\" data=\"Compressor\" path=\"missing.xml\"/>"
                                          "<preset name=\"p5\" data=\"Compressor\" path=\"../outside.xml\"/>"
                                          "</resources></skin>");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->loadPresets(), 0) << "without a file system nothing is read";
    description->setSource(files, nullptr);
    EXPECT_EQ(description->getFileSystem(), files);
    // Of the five resources only p1 passes, and the other four do not stop it from being counted.
    EXPECT_EQ(description->loadPresets(), 1)
        << "another root element, a broken file, a missing one and one outside the pack count for nothing";
    files->release();
    description->release();
}

TEST(UIDescriptionSections, buildsTagListsFromItemsOnly) {
    // The title holds the single byte E9 for the accented letter. The escaped quote right after it
    // also ends the hexadecimal escape in the literal.
    UIDescription* description =
        describe("<skin><resources>"
                 "<taglist name=\"modes\"><item name=\"a\" data=\"1\" title=\"Caf\xE9\"/><item name=\"b\"/>"
                 "<surface name=\"s\"/><item name=\"a\" data=\"2\"/></taglist>"
                 "<taglist name=\"surfaces\"><surface name=\"s\"/></taglist>"
                 "</resources></skin>");
    ASSERT_NE(description, nullptr);
    UTagList* modes = description->findTagList("modes");
    ASSERT_NE(modes, nullptr);
    // The section has four children: items a, b and a again, and one surface. The surface is
    // skipped and the repeated name is kept, which gives three entries.
    EXPECT_EQ(modes->count(), 3) << "a surface is no entry";
    // The name a stands at positions 0 and 2. Both the index and the entry lookup settle on
    // position 0, hence the value 1 and not 2.
    EXPECT_EQ(modes->indexOf("a"), 0);
    EXPECT_EQ(text8(modes->findEntry("a").value), "1") << "the first entry of a name answers";
    EXPECT_EQ(std::u16string(modes->findEntry("a").title.text16()), u"Caf\u00E9")
        << "the title as 16-bit text";
    EXPECT_EQ(modes->indexOf("s"), -1);
    UTagList* again = description->findTagList("modes");
    EXPECT_NE(again, modes) << "every request builds a new list";
    // Each request gave the caller a reference of its own, so both lists are released separately.
    // They had to exist together for the comparison of their addresses to mean something.
    again->release();
    modes->release();
    // The resource exists but holds only a surface. With no items to list, the answer is the same
    // as for an unknown name.
    EXPECT_EQ(description->findTagList("surfaces"), nullptr);
    EXPECT_EQ(description->findTagList("missing"), nullptr);
    description->release();
}

TEST(UIDescriptionSections, buildsPropertyCollectionsOnceFromTheirProperties) {
    UIDescription* description = describe("<skin><resources>"
                                          "<propertycollection name=\"ColorTransforms\">"
                                          "<property name=\"rangeHue\" value=\"90\"/>"
                                          "<property name=\"mask\" value=\"0x1F\"/>"
                                          "<property name=\"dark\" value=\"1\" condition=\"DARK\"/>"
                                          "</propertycollection>"
                                          "<propertycollection name=\"empty\"/>"
                                          "</resources></skin>");
    ASSERT_NE(description, nullptr);
    // An instance that does not know DARK is needed for the dark property to be left out. Without
    // any instance, conditions are not held against an element, as the include test shows.
    UIWizard::setInstance(new UIWizard);
    UPropertyCollection* collection = description->findPropertyCollection("ColorTransforms");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(skinChildList(*collection), (Names{"property:rangeHue", "property:mask"}))
        << "a property whose condition does not hold is left out";
    EXPECT_EQ(collection->getPropertyInt(u"rangeHue", 0), 90);
    // The collection stays with the description: the same pointer comes back and the test does not
    // release it, unlike a tag list.
    EXPECT_EQ(description->findPropertyCollection("ColorTransforms"), collection) << "built once";
    // A collection without properties answers null, just like a name that does not exist.
    EXPECT_EQ(description->findPropertyCollection("empty"), nullptr);
    EXPECT_EQ(description->findPropertyCollection("missing"), nullptr);
    UIWizard::destroyInstance();
    description->release();
}

namespace {

// A description over a pack folder whose images are PNG files.
class UIDescriptionPack : public skintest::SkinPackTest {
protected:
    // Parses without files and attaches the pack afterwards. A null description is passed on for
    // the test to assert on.
    UIDescription* describePack(const std::string& text) {
        UIDescription* description = describe(text);
        if (description) description->setSource(files(), nullptr);
        return description;
    }
};

} // namespace

TEST_F(UIDescriptionPack, buildsBitmapsOnRequestAndPreloadsAllButTemporaryOnes) {
    // The images must be on disk before the preload, which is the first step that reads them.
    writePatternedImage("images/knob.png", 8, 6);
    writePatternedImage("images/once.png", 4, 4);
    writePatternedImage("preview.png", 2, 2);
    // The temporary bitmap is named with a backslash and the same file appears in a collection
    // with a slash. Both spellings have to reach it.
    UIDescription* description =
        describePack("<skin><header><bitmap name=\"Preview-Bitmap\" path=\"preview.png\"/>"
                     "</header><resources>"
                     "<bitmap name=\"knob\" path=\"images/knob.png\"/>"
                     "<bitmap name=\"once\" path=\"images\\once.png\" data=\"temporary\"/>"
                     "<bitmap name=\"missing\" path=\"images/missing.png\"/>"
                     "<bitmap name=\"outside\" path=\"../outside.png\"/>"
                     "<bitmapcollection name=\"icons\">"
                     "<bitmap name=\"i1\" path=\"images/knob.png\"/>"
                     "<bitmap name=\"i2\" path=\"images/missing.png\"/>"
                     "<bitmap name=\"i3\" path=\"images/once.png\"/>"
                     "</bitmapcollection>"
                     "<bitmapcollection name=\"none\"><bitmap name=\"n\" path=\"gone.png\"/>"
                     "</bitmapcollection>"
                     "<bitmapcollection name=\"twice\"><bitmap name=\"t1\" path=\"preview.png\"/>"
                     "</bitmapcollection>"
                     "<bitmapcollection name=\"twice\"><bitmap name=\"t2\" path=\"preview.png\"/>"
                     "</bitmapcollection>"
                     "</resources></skin>");
    ASSERT_NE(description, nullptr);
    description->preloadResources();
    std::vector<UIElement*> collections;
    // Collects by kind, not by name: a lookup by name would return just one of the two collections
    // called twice.
    UIElement::collectKind(collections, &description->getResources(), UIElement::kBitmapCollection);
    int32 twice = 0;
    for (UIElement* element : collections)
        if (text8(element->getName()) == "twice") {
            ++twice;
            EXPECT_NE(static_cast<UIBitmapCollectionElement*>(element)->getCollection(), nullptr)
                << "each collection is built, also one whose name came before";
        }
    // Keeps the loop honest. If the collections were not found, its checks would pass without
    // having run.
    EXPECT_EQ(twice, 2);
    // Asking the element reports what it holds at the moment and builds nothing, which is why the
    // temporary bitmap can show null here and still be found on request below.
    EXPECT_NE(description->findBitmapElement("knob")->getBitmap(), nullptr) << "preloaded";
    EXPECT_EQ(description->findBitmapElement("once")->getBitmap(), nullptr) << "a temporary bitmap is let go";
    EXPECT_NE(description->getPreviewBitmap(), nullptr);

    UBitmap* knob = description->findBitmap("knob", 0);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(description->findBitmap("knob", 0), knob) << "the same object every time";
    EXPECT_NE(description->findBitmap("once", 0), nullptr) << "built again on request";
    EXPECT_EQ(description->findBitmap("missing", 0), nullptr);
    EXPECT_EQ(description->findBitmap("outside", 0), nullptr) << "no file outside the pack";
    EXPECT_EQ(description->findBitmap("", 0), nullptr);

    UBitmapCollection* icons = description->findBitmapCollection("icons");
    ASSERT_NE(icons, nullptr);
    // i1 and i3 have files and i2 does not, so two of three remain. In the collection none no
    // bitmap can be built, and the result is null, not an empty collection.
    EXPECT_EQ(icons->count(), 2) << "a bitmap that cannot be built is left out";
    EXPECT_EQ(description->findBitmapCollection("icons"), icons);
    EXPECT_EQ(description->findBitmapCollection("none"), nullptr);

    // A collection resource read again lets its collection go; the next lookup builds a new one.
    auto* iconsElement = static_cast<UIBitmapCollectionElement*>(
        description->findResource(UIElement::kBitmapCollection, "icons"));
    ASSERT_NE(iconsElement, nullptr);
    // Keeps the old collection alive after the resource lets go. Its count can then be read,
    // falling to the test's own reference, and its address cannot be reused by the rebuilt one, so
    // comparing the pointers is meaningful.
    icons->addRef();
    UIAttributeList reread;
    // The name is supplied again because the lookup below searches for it. The bitmaps are child
    // elements and survive the new attributes, so the rebuilt collection again has two.
    reread.setValue("name", "icons");
    iconsElement->readAttributes(reread);
    EXPECT_EQ(iconsElement->getCollection(), nullptr);
    EXPECT_EQ(icons->getRefCount(), 1) << "the resource's reference is released";
    UBitmapCollection* rebuilt = description->findBitmapCollection("icons");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, icons);
    EXPECT_EQ(rebuilt->count(), 2);
    icons->release();

    // A bitmap forgotten is the caller's, and the next request reads it afresh.
    ASSERT_TRUE(description->forgetBitmap(knob));
    EXPECT_EQ(description->findBitmapElement("knob")->getBitmap(), nullptr);
    UBitmap* fresh = description->findBitmap("knob", 0);
    EXPECT_NE(fresh, nullptr);
    // The element now holds the newly read bitmap, so the old pointer is unknown to the
    // description and a second attempt fails.
    EXPECT_FALSE(description->forgetBitmap(knob));
    // Forgetting passed the reference to the test. Up to then the pointer was borrowed and must
    // not be released.
    knob->release();
    description->release();
}

TEST_F(UIDescriptionPack, aReaderOverAStreamHandsItsSourceToTheDescription) {
    FMemoryStream stream;
    fillStream(stream, "<skin><resources><bitmap name=\"knob\" path=\"knob.png\"/></resources></skin>");
    writePatternedImage("knob.png", 2, 2);
    // The file system is given to the reader here, and setSource is not called afterwards. The
    // description must get it from the reader.
    UIDescriptionReader reader(&stream, files());
    ASSERT_TRUE(reader.parse(nullptr));
    UIDescription* description = reader.takeDescription(true);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getFileSystem(), files());
    EXPECT_NE(description->findBitmap("knob", 0), nullptr) << "its bitmaps come from the source";
    description->release();
}

TEST_F(UIDescriptionPack, readsTranslationFilesWholeWithinTheirBoundAndThePack) {
    writePackFile("lang/de.txt", "Hello=Hallo");
    writePackFile("empty.txt", "");
    // One byte above the limit, the smallest size that has to be refused. The limit is widened
    // before the addition so that the sum is computed as a size.
    writePackFile("big.txt", std::string(size_t(UITranslationsElement::kMaxFileSize) + 1, 'x'));
    temp.writeFile("outside.txt", "secret");
    // The link's own path lies inside the pack and its target outside, so checking the written
    // path alone would not be enough to refuse it.
    linkInPack("linked.txt", "../outside.txt");
    UIDescription* description = describePack("<skin><header>"
                                              "<translations file=\"lang/de.txt\"/>"
                                              "<translations file=\"empty.txt\"/>"
                                              "<translations file=\"big.txt\"/>"
                                              "<translations file=\"../outside.txt\"/>"
                                              "<translations file=\"linked.txt\"/>"
                                              "<translations file=\"missing.txt\"/>"
                                              "</header></skin>");
    ASSERT_NE(description, nullptr);
    // Stands in the order of the header's children. Null means the read fails, which includes the
    // empty file: no content counts as not read.
    const char* expected[] = {"Hello=Hallo", nullptr, nullptr, nullptr, nullptr, nullptr};
    UIElement& header = description->getHeader();
    // Must hold before the loop, which uses the child's index for the array above.
    ASSERT_EQ(header.countChildren(), 6);
    for (int32 i = 0; i < header.countChildren(); i++) {
        const auto* file = static_cast<const UITranslationsElement*>(header.getChild(i));
        SCOPED_TRACE(text8(file->getFile()));
        // Filled beforehand to show that a failed read empties the string. A header text that is
        // not found behaves differently and leaves the caller's string alone.
        std::string bytes = "unchanged";
        EXPECT_EQ(file->readFile(files(), bytes), expected[i] != nullptr);
        EXPECT_EQ(bytes, expected[i] ? expected[i] : "");
    }
    // Handing them to the translator reads the same files.
    EXPECT_EQ(description->countLoadedTranslations(), 0) << "read from text, without the pack";
    // Now the pack is attached, and of the six files only lang/de.txt can be read, so the count
    // rises to one.
    description->loadTranslations();
    EXPECT_EQ(description->countLoadedTranslations(), 1);
    description->release();
}

TEST_F(UIDescriptionPack, cursorsWithoutAFileSystemOrAFileAreNotRegistered) {
    // One cursor is in the scheme and one in the resources, so registering has to deal with both
    // sections. The description starts without a file system on purpose.
    UIDescription* description =
        describe("<skin><scheme><cursor name=\"grab\" path=\"cursors/grab.cur\"/></scheme>"
                 "<resources><cursor name=\"drag\" path=\"cursors/drag.cur\"/></resources>"
                 "</skin>");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->registerCursors(), 0);
    EXPECT_EQ(description->findCursor("drag"), nullptr) << "no file system, no cursor files";
    description->setSource(files(), nullptr);
    EXPECT_EQ(description->registerCursors(), 0) << "the files are missing";
    EXPECT_EQ(description->findCursor("drag"), nullptr);
    EXPECT_EQ(description->findCursor("no such cursor"), nullptr);

    // A name without a skin cursor answers the cursor known by that name; a skin cursor that
    // cannot be built does not fall back to it.
    auto* known = new UCursor;
    // The same cursor gets two names. The skin knows nothing of spare, while drag is also a cursor
    // resource whose file is missing, so the two lookups take different ways.
    ASSERT_TRUE(UCursor::registerCursor(known, "spare"));
    ASSERT_TRUE(UCursor::registerCursor(known, "drag"));
    EXPECT_EQ(description->findCursor("spare"), known);
    EXPECT_EQ(description->findCursor("drag"), nullptr);
    // The registered names are shared by the process, so they are cleared for later tests. The
    // test's own reference is separate and is released after that.
    UCursor::releaseCursors();
    known->release();
    description->release();
}

TEST_F(UIDescriptionPack, makesFilmStripAnimationsWithTheirModes) {
    writePatternedImage("images/spin.png", 4, 12);
    writePatternedImage("images/still.png", 4, 4);
    UIDescription* description =
        describePack("<skin><resources>"
                     "<filmstrip name=\"spin\" path=\"images/spin.png\" framecount=\"3\"/>"
                     "<bitmap name=\"still\" path=\"images/still.png\"/>"
                     "<animation name=\"spinning\" bitmap=\"spin\" mode=\"repeat backward\"/>"
                     "<animation name=\"standing\" bitmap=\"still\"/>"
                     "</resources></skin>");
    ASSERT_NE(description, nullptr);
    CmObject* made = description->createAnimation("spinning", nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    // Checked by class name before the cast, because the call returns only the base type.
    ASSERT_TRUE(made->isTypeOf("UFilmStripAnimation", false));
    auto* animation = static_cast<UFilmStripAnimation*>(made);
    // The animation uses the description's own bitmap, not a copy. Both sides are brought to the
    // same type so that the pointers can be compared.
    EXPECT_EQ(static_cast<UBitmap*>(animation->getFilmStrip()), description->findBitmap("spin", 0));
    // The mode text has two words, and both have to end up in one combined value.
    EXPECT_EQ(animation->getMode(), UFilmStripAnimation::kBackward | 1);
    CmObject* second = description->createAnimation("spinning", nullptr, nullptr);
    EXPECT_NE(second, made) << "a new animation each time";
    second->release();
    made->release();
    // The animation resource exists, but its bitmap is a plain one without frames to run through.
    EXPECT_EQ(description->createAnimation("standing", nullptr, nullptr), nullptr) << "no film strip";
    // No resource has this name, and without an animated bitmap the built-in name gives nothing
    // either. The same name succeeds below once one is passed.
    EXPECT_EQ(description->createAnimation("blend", nullptr, nullptr), nullptr) << "no animated bitmap";
    auto* animated = new UAnimatedBitmap(description->findBitmap("still", 0));
    CmObject* blend = description->createAnimation("blend", nullptr, animated);
    ASSERT_NE(blend, nullptr) << "the built-in name over an animated bitmap";
    EXPECT_TRUE(blend->isTypeOf("UBlendAnimation", false));
    // The test holds a reference to both the animation and the bitmap it runs on, and lets the
    // animation go first.
    blend->release();
    animated->release();
    description->release();
}

TEST(UIDescriptionSections, buildsCustomSettingsWithTheirItemsInTwoLists) {
    // The text has no skin element around it: the custom settings are the outermost element and
    // still have to be found by name.
    UIDescription* description = describe(
        "<customsettings name=\"meters\" title=\"Meters\">"
        "<customitem name=\"peak\" title=\"Peak\" group=\"2\" controller=\"meter\" family=\"levels\"/>"
        "<customitem name=\"rms\" title=\"RMS\" group=\"x\" alternative=\"peak\" style=\"variant\"/>"
        "<customitem name=\"hold\" group=\"slot 3\"/>"
        "</customsettings>");
    ASSERT_NE(description, nullptr);
    UCustomViewSettings* settings = description->findCustomSettings("meters");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(text8(settings->getName()), "meters");
    EXPECT_TRUE(settings->isComplete());
    // Of the three items, peak and hold go to the first list and rms, with the style variant, to
    // the second. Each list counts from zero, so hold is item 1 although it stands third in the
    // text.
    ASSERT_EQ(settings->countItems(), 2);
    ASSERT_EQ(settings->countVariantItems(), 1) << "a variant item goes to the second list";
    EXPECT_EQ(text8(settings->getVariantItem(0)->getAlternative()), "peak");
    // The group is read from text. With x there is no number to find and the result is 0, while
    // slot 3 gives 3 further down.
    EXPECT_EQ(settings->getVariantItem(0)->getGroup(), 0) << "a group that is no number";
    UCustomSettingsItem* peak = settings->getItem(0);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(text8(peak->getName()), "peak");
    EXPECT_EQ(peak->getGroup(), 2);
    EXPECT_EQ(text8(peak->getController()), "meter");
    EXPECT_EQ(text8(peak->getFamily()), "levels");
    ASSERT_NE(settings->getItem(1), nullptr);
    EXPECT_EQ(settings->getItem(1)->getGroup(), 3) << "the first number in the text";
    UCustomViewSettings* again = description->findCustomSettings("meters");
    EXPECT_NE(again, settings) << "built anew on every request";
    // Both objects belong to the caller. The first is kept until here so that the two addresses
    // are compared while both objects exist.
    again->release();
    settings->release();
    EXPECT_EQ(description->findCustomSettings("missing"), nullptr);
    description->release();
}
