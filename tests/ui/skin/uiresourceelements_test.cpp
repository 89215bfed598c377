/*
 * Checks the skin elements for headers, includes, properties, animations, presets and cursors in
 * two ways. The plain tests take tags from a fixture file, turn them into elements with
 * readElement and compare the getters with tables of expected values. The SkinFiles tests write
 * files into a skin pack, build one element from attribute pairs and let it load through the
 * pack's file system. SkinPresetNote is the object that travels through a preset file: it is
 * written by an archive, loaded again by the element and recognised by its number.
 */
#include "sequencer/ui/skin/uiresourceelements.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A preset object as a skin's preset file stores it.
class SkinPresetNote : public CmObject {
public:
    CMOBJECT_CLASS(SkinPresetNote, CmObject)

    bool storeAttributes(FAttributes& attributes) override {
        // The key "value" must be the same here and in restoreAttributes, or the number written
        // into a preset file is not found again when the file is loaded.
        attributes.setInt("value", value);
        return true;
    }
    bool restoreAttributes(FAttributes& attributes) override {
        attributes.getInt("value", value);
        return true;
    }

    // Starts at 0, while the preset files are written with 5, 7 or 9, so a loaded 7 can come from
    // the file and not from a new object. The preset cases use 0 to mean that no object is
    // expected.
    int64 value = 0;
};

} // namespace

// Stands at global scope, so the unnamed namespace closes before it and opens again after it. The
// class can still be named here, because names of an unnamed namespace are visible in the scope
// around it.
CMOBJECT_REGISTER(SkinPresetNote, CmObject, 0)

namespace {

using skintest::attributesOf;
using skintest::findTag;
using skintest::fixtureTags;
using skintest::readElement;
using skintest::utf8Of;

// The fixture's elements of one tag, in file order.
std::vector<std::unique_ptr<UIElement>> resourcesTagged(const std::vector<XmlTag>& tags, const char* name) {
    std::vector<std::unique_ptr<UIElement>> elements;
    // Tags with another name are passed over, so the result can be empty; callers check its size
    // before they index it. The vector owns the new elements, while the tags stay with the caller.
    for (const XmlTag& tag : tags)
        if (tag.name == name) elements.push_back(readElement(tag));
    return elements;
}

TEST(UIResourceElements, readEveryAttributeOfHeaderAndResourceElements) {
    const std::vector<XmlTag> tags = fixtureTags("elements/resources.xml");
    // Stops the test when the fixture gave no tags, before the lookups below dereference what
    // findTag returns.
    ASSERT_FALSE(tags.empty());

    std::unique_ptr<UIElement> info = readElement(*findTag(tags, "info", "Skin-Name"));
    EXPECT_EQ(utf8Of(static_cast<UIInfoElement&>(*info).getValue()), "Fixture");
    EXPECT_EQ(utf8Of(info->getData()), "d");

    struct IncludeCase {
        const char* file;
        const char* condition;
        int32 kind;
    };
    // The rows stand in the order in which the elements are gathered below: both includes first,
    // then the translations. File names are expected with backslashes.
    const IncludeCase includes[] = {{"panels\\record.xml", "WINDOWS", UIElement::kInclude},
                                    {"dialogs.xml", "", UIElement::kInclude},
                                    {"lang\\de.xml", "ignored", UIElement::kTranslations}};
    std::vector<std::unique_ptr<UIElement>> files = resourcesTagged(tags, "include");
    // Translations are appended after the includes, whatever their place in the file, so that
    // index i of the elements matches row i of the table.
    for (auto& translations : resourcesTagged(tags, "translations")) files.push_back(std::move(translations));
    ASSERT_EQ(files.size(), 3u);
    for (size_t i = 0; i < files.size(); i++) {
        // The cast also covers the translations element: it reports its own kind but answers
        // isKindOf for kInclude too, and keeps its file and condition in the same way.
        auto& include = static_cast<UIIncludeElement&>(*files[i]);
        EXPECT_EQ(include.getKind(), includes[i].kind);
        EXPECT_TRUE(include.isKindOf(UIElement::kInclude));
        EXPECT_EQ(utf8Of(include.getName()), includes[i].file) << "the file is kept as the name";
        EXPECT_EQ(utf8Of(include.getCondition()), includes[i].condition);
    }

    const std::vector<std::unique_ptr<UIElement>> comments = resourcesTagged(tags, "comment");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(utf8Of(comments.front()->getName()), "kept text");

    struct PropertyCase {
        const char* name;
        const char* value;
        const char* title;
        const char* extra;
        const char* condition;
        int32 style;
    };
    // The row "p" expects a value in each field, the row "q" expects empty strings and style 0,
    // which covers the result of a property that sets none of them.
    for (const PropertyCase& c :
         {PropertyCase{"p", "12", "Title", "more", "!X", 1}, PropertyCase{"q", "", "", "", "", 0}}) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, "property", c.name));
        auto& property = static_cast<UIPropertyElement&>(*element);
        EXPECT_EQ(utf8Of(property.getValue()), c.value) << c.name;
        EXPECT_EQ(utf8Of(property.getData()), c.value) << "the value is kept as the data";
        EXPECT_EQ(utf8Of(property.getTitle()), c.title) << c.name;
        EXPECT_EQ(utf8Of(property.getExtra()), c.extra) << c.name;
        EXPECT_EQ(utf8Of(property.getCondition()), c.condition) << c.name;
        EXPECT_EQ(property.getStyle(), c.style) << c.name;
    }

    struct AnimationCase {
        const char* name;
        int16 mode;
        const char* extra;
    };
    for (const AnimationCase& c :
         {AnimationCase{"spin", 1 | 32 | 256, "kept"}, AnimationCase{"still", 0, nullptr}}) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, "animation", c.name));
        auto& animation = static_cast<UIAnimationElement&>(*element);
        EXPECT_EQ(animation.getMode(), c.mode) << c.name;
        // Must hold before the next lines, which read through the pointer. The element keeps its
        // attributes so that ones it does not interpret itself, such as "extra", can still be
        // asked for.
        ASSERT_NE(animation.getAttributes(), nullptr);
        const char8* extra = animation.getAttributes()->getValue("extra");
        // A null pointer means that the attribute is absent. Both sides turn it into "(none)",
        // since a std::string must not be built from null and an empty value should stay distinct
        // from a missing one.
        EXPECT_EQ(extra ? std::string(extra) : std::string("(none)"), c.extra ? c.extra : "(none)");
        // Reading again replaces the kept copy.
        XmlTag other;
        // This list has no "extra", so a reading that merged with the earlier copy would still
        // answer "kept" for "spin". The mode must be replaced as well: "once" adds 0 and
        // "interrupt" 64, so nothing of the earlier 1 | 32 | 256 may remain.
        other.attributes = {{"name", "x"}, {"mode", "once interrupt"}};
        animation.readAttributes(*attributesOf(other));
        EXPECT_EQ(animation.getMode(), 64);
        EXPECT_EQ(animation.getAttributes()->getValue("extra"), nullptr);
    }

    struct PresetCase {
        const char* name;
        bool valid;
        bool temporary;
        const char* path;
    };
    // Validity depends on the path here: "nopath" has the same data as the others, "Compressor",
    // and is still not valid. Temporary is a separate flag, as "Hard" is valid without it.
    for (const PresetCase& c :
         {PresetCase{"Soft", true, true, "presets\\soft.xml"},
          PresetCase{"Hard", true, false, "presets\\hard.xml"}, PresetCase{"nopath", false, false, ""}}) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, "preset", c.name));
        auto& preset = static_cast<UIPresetElement&>(*element);
        EXPECT_TRUE(preset.isKindOf(UIElement::kRes));
        EXPECT_EQ(preset.isValid(), c.valid) << c.name;
        EXPECT_EQ(preset.isTemporary(), c.temporary) << c.name;
        EXPECT_EQ(utf8Of(preset.getPath()), c.path) << c.name;
        EXPECT_EQ(utf8Of(preset.getData()), "Compressor");
    }

    struct CursorCase {
        const char* name;
        bool valid;
        FPoint hotspot;
    };
    // A hot spot is not needed for a valid cursor: "half" stays valid with the default point,
    // while "nofile" is not valid.
    for (const CursorCase& c : {CursorCase{"hand", true, FPoint(3, 4)}, CursorCase{"half", true, FPoint()},
                                CursorCase{"nofile", false, FPoint()}}) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, "cursor", c.name));
        auto& cursor = static_cast<UICursorElement&>(*element);
        EXPECT_EQ(cursor.isValid(), c.valid) << c.name;
        EXPECT_EQ(cursor.getHotspot(), c.hotspot) << c.name;
        // Reading attributes makes no cursor object, so the pointer is null even for the valid
        // rows.
        EXPECT_EQ(cursor.getCursor(), nullptr);
    }
}

TEST(UIResourceElements, theElementFixturesAreWellFormed) {
    for (const char* name : {"bitmaps", "bitmapfonts", "layout", "resources", "scheme"}) {
        // Binary mode hands the bytes to the checker as they are on disk, without line end
        // conversion.
        std::ifstream file(testDataPath(std::string("ui/skins/elements/") + name + ".xml"), std::ios::binary);
        ASSERT_TRUE(file) << name;
        // The extra parentheses around the first argument keep this a variable definition; without
        // them the line could be parsed as the declaration of a function.
        const std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(passesXmllint(document)) << name;
    }
}

TEST(UIResourceElements, animationModesAndFileNamesByTheirTables) {
    struct ModeCase {
        const char8* text;
        int32 mode;
    };
    // Words may be parted by a space or by a bar, and their bits are combined:
    // "backward|interrupt" is 32 + 64 = 96. A keyword must be the whole word, so "repeated" does
    // not count as "repeat" and gives 0, the same as "once" or null.
    const ModeCase modes[] = {
        {"once", 0},
        {"repeat forward", 17},
        {"backward|interrupt", 96},
        {"done-draw-nothing", 512},
        {"done-draw-disable", 256},
        {"repeated", 0},
        {nullptr, 0},
    };
    for (const ModeCase& c : modes)
        EXPECT_EQ(parseAnimationMode(c.text), c.mode) << (c.text ? c.text : "(null)");

    struct NameCase {
        const char8* text;
        const char* name;
    };
    // Slashes become backslashes, also a leading one, and existing backslashes stay. The two bytes
    // of the accented letter must come through unchanged.
    const NameCase names[] = {
        {"a/b/c.png", "a\\b\\c.png"},
        {"/root.png", "\\root.png"},
        {"a\\b.png", "a\\b.png"},
        {"caf\xC3\xA9.png", "caf\xC3\xA9.png"},
        {"", ""},
        {nullptr, ""},
    };
    for (const NameCase& c : names) {
        // Filled beforehand, so the empty and the null row prove that the function clears its
        // output instead of leaving it alone.
        String out("stale");
        readSkinFileName(c.text, out);
        EXPECT_EQ(utf8Of(out), c.name) << (c.text ? c.text : "(null)");
    }
}

class SkinFiles : public skintest::SkinPackTest {
protected:
    // A preset file's bytes: the tree under root holding value as its "Preset" object, or (when
    // asText) as a plain text.
    static std::string presetFile(const char8* root, int64 value, bool asText = false) {
        FAttributes tree;
        auto* note = new SkinPresetNote;
        note->value = value;
        if (asText)
            tree.setString8("Preset", "not an object");
        else
            tree.setObject("Preset", note, false);
        FMemoryStream stream;
        FXmlRootArchive archive(&stream, 1);
        EXPECT_TRUE(archive.writeTree(root, &tree));
        // Released after the tree has been written, because the tree refers to the note until
        // then. This also frees the note when asText is set and the tree does not hold it.
        note->release();
        return streamBytes(stream);
    }

    // Returns the concrete type, so a test can call loadPreset, readFile or build without a cast.
    // Element needs a default constructor and readAttributes.
    template <class Element>
    std::unique_ptr<Element> make(std::vector<std::pair<std::string, std::string>> attributes) {
        XmlTag tag;
        tag.attributes = std::move(attributes);
        auto element = std::make_unique<Element>();
        element->readAttributes(*attributesOf(tag));
        return element;
    }
};

TEST_F(SkinFiles, presetsAreReadOnlyAsTheExpectedObjectWithinTheirBound) {
    // The root tag has to fit the element's data: "Compressor" goes with a root named
    // "CompressorPreset". The same note under "LimiterPreset" is therefore refused, although its
    // object could be read.
    writePackFile("presets/soft.xml", presetFile("CompressorPreset", 7));
    writePackFile("presets/other.xml", presetFile("LimiterPreset", 7));
    writePackFile("presets/text.xml", presetFile("CompressorPreset", 7, true));
    writePackFile("presets/broken.xml", "<CompressorPreset><obj class=\"SkinPresetNote\"");
    std::string big = presetFile("CompressorPreset", 9);
    // The filler is an XML comment in front of the root, so the document stays well formed and its
    // size is the reason for refusal. The x characters alone reach the bound, and the comment
    // marks and the preset take it over. The search relies on the root tag being written without
    // attributes.
    big.insert(big.find("<CompressorPreset>"),
               "<!--" + std::string(UIPresetElement::kMaxFileSize, 'x') + "-->");
    writePackFile("presets/big.xml", big);
    // This is a good preset that lies outside the pack, so a load through "../" or through the
    // link would show up as an object with value 5.
    temp.writeFile("outside.xml", presetFile("CompressorPreset", 5));
    linkInPack("presets/link.xml", temp.nativeOf("outside.xml"));
    struct Case {
        const char* path;
        int64 value; // 0: no preset
    };
    // A leading slash still means the root of the pack, so the first two rows load the same file.
    const Case cases[] = {
        {"presets/soft.xml", 7},    {"/presets/soft.xml", 7},  {"presets/other.xml", 0},
        {"presets/text.xml", 0},    {"presets/broken.xml", 0}, {"presets/big.xml", 0},
        {"presets/missing.xml", 0}, {"../outside.xml", 0},     {"presets/link.xml", 0},
    };
    for (const Case& c : cases) {
        auto element = make<UIPresetElement>({{"name", "Soft"}, {"data", "Compressor"}, {"path", c.path}});
        CmObject* preset = element->loadPreset(files());
        EXPECT_EQ(preset != nullptr, c.value != 0) << c.path;
        if (!preset) continue;
        ASSERT_TRUE(preset->isTypeOf("SkinPresetNote"));
        EXPECT_EQ(static_cast<SkinPresetNote*>(preset)->value, c.value);
        // The caller owns the reference that loadPreset returned and gives it back here.
        preset->release();
    }
    // The path is one that loads in the loop above, so the null file system is what makes the
    // result null.
    auto element = make<UIPresetElement>({{"data", "Compressor"}, {"path", "presets/soft.xml"}});
    EXPECT_EQ(element->loadPreset(nullptr), nullptr);
}

TEST_F(SkinFiles, translationFilesAreReadWholeWithinTheirBound) {
    writePackFile("lang/de.xml", "<translations/>");
    writePackFile("lang/empty.xml", "");
    temp.writeFile("outside.xml", "secret");
    linkInPack("lang/link.xml", temp.nativeOf("outside.xml"));
    // One byte more than the bound, the smallest size that must be refused.
    writePackFile("lang/big.xml", std::string(UITranslationsElement::kMaxFileSize + 1, ' '));
    struct Case {
        const char* file;
        const char* bytes; // null: not read
    };
    const Case cases[] = {
        {"lang/de.xml", "<translations/>"}, {"\\lang\\de.xml", "<translations/>"},
        {"lang/empty.xml", nullptr},        {"lang/big.xml", nullptr},
        {"lang/missing.xml", nullptr},      {"../outside.xml", nullptr},
        {"lang/link.xml", nullptr},
    };
    for (const Case& c : cases) {
        auto element = make<UITranslationsElement>({{"file", c.file}});
        // Filled beforehand, because a refused file must also leave the output empty, which the
        // second check of the loop compares. An empty file counts as not read.
        std::string bytes = "stale";
        EXPECT_EQ(element->readFile(files(), bytes), c.bytes != nullptr) << c.file;
        EXPECT_EQ(bytes, c.bytes ? c.bytes : "") << c.file;
    }
    auto element = make<UITranslationsElement>({{"file", "lang/de.xml"}});
    std::string bytes;
    EXPECT_FALSE(element->readFile(nullptr, bytes));
}

TEST_F(SkinFiles, cursorsBuildNothingWithoutFilesAndKeepTheirHotSpotRules) {
    // The image exists in the pack, so the failed build below comes from the null file system and
    // not from a missing picture.
    writePatternedImage("hand.png", 16, 16);
    auto cursor = make<UICursorElement>({{"name", "hand"}, {"path", "hand.png"}, {"hotspot", "3,4"}});
    EXPECT_FALSE(cursor->build(nullptr));
    // A second reading keeps a hot spot that does not read.
    XmlTag tag;
    // "9" is a single number where a pair is needed. The point from the first reading, 3 and 4,
    // must survive it instead of falling back to the default point.
    tag.attributes = {{"name", "hand"}, {"path", "hand.png"}, {"hotspot", "9"}};
    cursor->readAttributes(*attributesOf(tag));
    EXPECT_EQ(cursor->getHotspot(), FPoint(3, 4));
}

} // namespace
