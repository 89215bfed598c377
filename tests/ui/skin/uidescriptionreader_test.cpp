#include "sequencer/ui/skin/uidescriptionreader.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/text.h"
#include "tests/support/ui/skinfixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct ReadResult {
    bool ok = false;
    int32 error = 0;
    std::string errorText;
    std::string line;
    UIDescription* description = nullptr; // the caller's reference

    ~ReadResult() {
        if (description) description->release();
    }
};

std::unique_ptr<ReadResult> readText(const std::string& text, UIWizard* context = nullptr,
                                     int32 mask = UIDescriptionReader::kAllSections) {
    auto result = std::make_unique<ReadResult>();
    UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
    reader.setSectionMask(mask);
    result->ok = reader.parse(context);
    result->error = reader.getError();
    result->errorText = text8(reader.getErrorText());
    String line;
    reader.formatLine(line);
    result->line = text8(line);
    result->description = reader.takeDescription(false);
    EXPECT_EQ(reader.takeDescription(false), nullptr) << "the description is handed out once";
    return result;
}

// Keeps the skin loader options as they were.
class OptionsGuard {
public:
    OptionsGuard() : saved(skinLoaderOptions) {}
    ~OptionsGuard() { skinLoaderOptions = saved; }

private:
    int32 saved;
};

} // namespace

TEST(UIDescriptionReader, placesEachElementInItsSection) {
    const std::string text = readSkinFixture("placement.xml");
    ASSERT_FALSE(text.empty());
    UIWizard deciding;
    deciding.addCondition("PLACEMENT_ON");
    struct Case {
        const char* what;
        UIWizard* context;
        Names templates;
        Names resources;
    };
    // Without a skin manager every section-level variant holds; with one only a defined condition.
    const Case cases[] = {
        {"no context",
         nullptr,
         {"template:a", "template:b", "template:hidden", "template:shown"},
         {"bitmap:hiddenBitmap", "bitmapcollection:icons", "bitmap:knob", "propertycollection:props",
          "bitmap:shownBitmap"}},
        {"conditions decided",
         &deciding,
         {"template:a", "template:b", "template:shown"},
         {"bitmapcollection:icons", "bitmap:knob", "propertycollection:props", "bitmap:shownBitmap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = readText(text, c.context);
        ASSERT_TRUE(read->ok) << read->errorText << " " << read->line;
        UISkinElement& root = read->description->getRoot();
        EXPECT_EQ(skinChildList(*root.getHeader()),
                  (Names{"info:Skin-Name", "include:more.xml", "bitmap:Preview-Bitmap"}));
        EXPECT_EQ(skinChildList(*root.getTemplates()), c.templates) << "templates are sorted by name";
        EXPECT_EQ(skinChildList(*root.getResources()), c.resources)
            << "a bitmap without path, an unknown tag, a tag without class and a loose property are dropped";
        EXPECT_EQ(skinChildList(*root.getScheme()), (Names{"color:back", "size:gap"}));
        EXPECT_EQ(skinChildList(*root.getScripts()), (Names{"script:onLoad"}));
        EXPECT_EQ(skinChildList(*root.getDefinitions()), (Names{"define:project.timescale.offset"}));
        for (int32 i = 0; i < root.countChildren(); i++) {
            const int32 kind = root.getChild(i)->getKind();
            EXPECT_TRUE(kind == UIElement::kHeader || kind == UIElement::kResources ||
                        kind == UIElement::kScheme || kind == UIElement::kTemplates ||
                        kind == UIElement::kScripts || kind == UIElement::kDefinitions)
                << "only sections stand under the root, not " << UISkinTags::getTag(kind);
        }

        const UIElement* icons = UIElement::findElement(root.getResources(), "icons", 0, false);
        ASSERT_NE(icons, nullptr);
        EXPECT_EQ(skinChildList(*icons), (Names{"bitmap:icon1"}));
        const UIElement* props = UIElement::findElement(root.getResources(), "props", 0, false);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(skinChildList(*props), (Names{"property:p"}));

        // Template content nests at any depth; an unknown tag goes with its content; a variant
        // inside a template stays for the view builder.
        const UIElement* b = UIElement::findElement(root.getTemplates(), "b", 0, false);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(skinChildList(*b), (Names{"view:outer"}));
        const UIElement* outer = b->getChild(0);
        EXPECT_EQ(skinChildList(*outer), (Names{"view:inner", "variant:PLACEMENT_OFF"}));
        EXPECT_EQ(skinChildList(*outer->getChild(0)), (Names{"view:deep"}));
        EXPECT_EQ(skinChildList(*outer->getChild(1)), (Names{"view:decidedLater"}));

        const UIElement* script = root.getScripts()->getChild(0);
        ASSERT_NE(script->getText(), nullptr);
        EXPECT_STREQ(script->getText(), "first();\nif (a < b)\nsecond();\n")
            << "line breaks stay, indentation goes, references are decoded";
    }
}

TEST(UIDescriptionReader, acceptsSectionsWithoutSkinAndDropsWhatItCannotKeep) {
    struct Case {
        const char* text;
        Names resources;
        Names templates;
    };
    const Case cases[] = {
        {"<resources><bitmap name=\"knob\" path=\"knob.png\"/></resources>", {"bitmap:knob"}, {}},
        {"<skin><resources><bitmap name=\"knob\"/></resources></skin>", {}, {}},
        {"<skin><resources><Bitmap name=\"knob\" path=\"k.png\"><view/></Bitmap></resources></skin>", {}, {}},
        {"<skin><resources><fontres name=\"f\"><color/></fontres></resources></skin>", {}, {}},
        {"<template name=\"t\">text between views<view name=\"v\">more</view></template>",
         {},
         {"template:t"}},
        {"<customsettings name=\"c\"><customitem name=\"i\"/></customsettings>", {"customsettings:c"}, {}},
        {"<skin><variant condition=\"X\"/><templates><template name=\"t\"/></templates></skin>",
         {},
         {"template:t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = readText(c.text);
        ASSERT_TRUE(read->ok) << read->errorText;
        UISkinElement& root = read->description->getRoot();
        EXPECT_EQ(skinChildList(*root.getResources()), c.resources);
        EXPECT_EQ(skinChildList(*root.getTemplates()), c.templates);
    }
}

TEST(UIDescriptionReader, stopsAtAnElementTheSectionDoesNotAllow) {
    const std::string fixture = readSkinFixture("misplacedcolor.xml");
    ASSERT_FALSE(fixture.empty());
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {fixture, "Line 7"},
        {"<skin>\n<templates>\n<view name=\"outside\"/>\n</templates>\n</skin>", "Line 3"},
        {"<skin><unknown/></skin>", "Line 1"},
        {"<skin><view name=\"v\"/></skin>", "Line 1"},
        {"<header><color name=\"c\" value=\"#000000\"/></header>", "Line 1"},
        {"<header><variant condition=\"X\"><info name=\"a\"/></variant></header>", "Line 1"},
        {"<scripts><define name=\"d\"/></scripts>", "Line 1"},
        {"<definitions><script name=\"s\"/></definitions>", "Line 1"},
        {"<scheme><bitmap name=\"b\" path=\"b.png\"/></scheme>", "Line 1"},
        {"<template name=\"t\">\n<view>\n<color name=\"c\"/>\n</view>\n</template>", "Line 3"},
        {"<skin><resources><variant condition=\"X\"><size name=\"s\"/></variant></resources></skin>",
         "Line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = readText(c.text);
        EXPECT_FALSE(read->ok);
        EXPECT_EQ(read->error, FXmlReader::kUnexpectedTag);
        EXPECT_EQ(read->errorText, "Unexpected Tag!");
        EXPECT_EQ(read->line, c.line);
    }
}

TEST(UIDescriptionReader, readsOnlyTheSectionsOfItsMask) {
    // Misplaced elements inside sections that are passed over are never seen.
    const std::string text = "<skin>\n"
                             "<header><info name=\"Application\" value=\"Marrick Live\"/></header>\n"
                             "<resources><color name=\"misplaced\"/></resources>\n"
                             "<template name=\"t\"><color name=\"misplaced\"/></template>\n"
                             "<taglist name=\"tags\"><item name=\"i\"/></taglist>\n"
                             "<scheme><color name=\"c\"/></scheme>\n"
                             "</skin>\n";
    auto headerOnly = readText(text, nullptr, UIDescriptionReader::kHeaderSection);
    ASSERT_TRUE(headerOnly->ok) << headerOnly->errorText << " " << headerOnly->line;
    UISkinElement& root = headerOnly->description->getRoot();
    EXPECT_EQ(skinChildList(*root.getHeader()), (Names{"info:Application"}));
    EXPECT_TRUE(skinChildList(*root.getResources()).empty());
    EXPECT_TRUE(skinChildList(*root.getTemplates()).empty());
    EXPECT_TRUE(skinChildList(*root.getScheme()).empty());

    auto everything = readText(text);
    EXPECT_FALSE(everything->ok);
    EXPECT_EQ(everything->line, "Line 3");
}

TEST(UIDescriptionReader, decodesScriptTextChunkByChunk) {
    // Long enough for several chunks of the XML reader, with line breaks of every form and
    // references placed so that some cross the boundary of a chunk.
    for (int32 padding = 0; padding < 12; padding++) {
        SCOPED_TRACE(padding);
        std::string body(static_cast<size_t>(padding), 'x');
        const char* breaks[] = {"\n", "\r\n", "\r", "\n\n"};
        for (int32 line = 0; line < 700; line++)
            body += std::string("\t  call(") + std::to_string(line) + ") &lt; &amp;a&gt;" + breaks[line % 4];
        body += "end &unknown; & done";
        std::vector<char8> expected(body.size() + 1);
        const int32 n =
            FXmlReader::normalizeText(0x02, expected.data(), body.data(), static_cast<int32>(body.size()));
        auto read = readText("<scripts><script name=\"s\">" + body + "</script></scripts>");
        ASSERT_TRUE(read->ok) << read->errorText;
        const UIElement* script = read->description->getRoot().getScripts()->getChild(0);
        ASSERT_NE(script, nullptr);
        ASSERT_NE(script->getText(), nullptr);
        EXPECT_EQ(std::string(script->getText()), std::string(expected.data(), static_cast<size_t>(n)));
    }
}

TEST(UIDescriptionReader, keepsCommentsOnlyWithTheOption) {
    OptionsGuard guard;
    const std::string longComment(9000, 'c');
    const std::string text = "<skin><!--top--><resources><!--in resources--></resources>"
                             "<template name=\"t\"><!--" +
                             longComment + "--></template></skin>";
    skinLoaderOptions &= ~kSkinKeepComments;
    auto plain = readText(text);
    ASSERT_TRUE(plain->ok);
    UISkinElement& plainRoot = plain->description->getRoot();
    EXPECT_TRUE(skinChildList(*plainRoot.getResources()).empty());
    EXPECT_TRUE(skinChildList(*plainRoot.getTemplates()->getChild(0)).empty());

    skinLoaderOptions |= kSkinKeepComments;
    auto kept = readText(text);
    ASSERT_TRUE(kept->ok);
    UISkinElement& root = kept->description->getRoot();
    EXPECT_EQ(skinChildList(root).front(), "comment:top");
    EXPECT_EQ(skinChildList(*root.getResources()), (Names{"comment:in resources"}));
    const UIElement* t = root.getTemplates()->getChild(0);
    ASSERT_EQ(t->countChildren(), 1) << "a comment in chunks is one element";
    EXPECT_EQ(text8(t->getChild(0)->getName()), longComment);

    // A comment that fills its chunks exactly gets no last chunk; the next one still stands
    // alone.
    const std::string exact(2 * (FXmlReader::kTokenSize - 2), 'e');
    auto chunked =
        readText("<template name=\"t\"><!--" + exact + "--><view name=\"v\"/><!--next--></template>");
    ASSERT_TRUE(chunked->ok);
    const UIElement* p = chunked->description->getRoot().getTemplates()->getChild(0);
    ASSERT_EQ(p->countChildren(), 3);
    EXPECT_EQ(text8(p->getChild(0)->getName()), exact);
    EXPECT_EQ(text8(p->getChild(2)->getName()), "next");
}

TEST(UIDescriptionReader, hangsTheSchemeSectionOnTheDefaultScheme) {
    const std::string text = "<skin><scheme><color name=\"buttonface\" value=\"#102030\"/></scheme></skin>";
    // Without a default scheme the entries only stand in the description.
    UScheme::setDefaultScheme(nullptr);
    auto plain = readText(text);
    ASSERT_TRUE(plain->ok);
    EXPECT_EQ(skinChildList(*plain->description->getRoot().getScheme()), (Names{"color:buttonface"}));

    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    const int32 index = UScheme::getColorIndex("buttonface");
    ASSERT_GE(index, 0);
    auto read = readText(text);
    ASSERT_TRUE(read->ok);
    const UColor colour = scheme->getColor(index);
    EXPECT_EQ(colour.getARGB() & 0xFFFFFFu, 0x102030u) << "the default scheme took the skin's colour";
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}
