#include "sequencer/ui/values/columns/ucolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <gtest/gtest.h>

namespace {

String translated(const char16* text) {
    return String(FTranslator::instance()->translate(text));
}

TEST(UColumnTest, constructionSetsWidthsFlagsAndTitles) {
    struct Case {
        int32 width;
        const char16* title;
        int32 minWidth;
        bool translate;
        const char16* tooltip;
        int32 expectedMinWidth;
        int32 expectedFlags;
    };
    const Case cases[] = {
        {80, u"Name", -1, true, u"The name", 80, 0x3},
        {80, u"Name", -1, false, u"The name", 80, 0x13},
        {120, u"Length", 40, true, nullptr, 40, 0x3},
        {50, u"", -1, true, u"", 50, 0x3},
        {30, nullptr, 0, false, nullptr, 0, 0x13},
        {60, u"Gain", -2, true, u"dB", -2, 0x3}, // only -1 stands for the width
    };
    for (const Case& c : cases) {
        UColumn column(c.width, c.title, c.minWidth, c.translate, c.tooltip);
        const String title(c.title ? c.title : u"");
        EXPECT_EQ(column.getWidth(), c.width);
        EXPECT_EQ(column.getMinWidth(), c.expectedMinWidth) << title.text8();
        EXPECT_EQ(column.getFlags(), c.expectedFlags) << title.text8();
        EXPECT_EQ(column.getName(), title);
        EXPECT_EQ(column.getTooltip(), String(c.tooltip ? c.tooltip : u""));
        const String shown = c.translate && !title.isEmpty() ? translated(title.text16()) : title;
        EXPECT_EQ(column.getTitle(), shown) << title.text8();
    }
}

TEST(UColumnTest, setNameTranslatesUnlessTheTitleIsVerbatim) {
    struct Case {
        bool translate;
        const char16* text;
    };
    const Case cases[] = {{true, u"Peak"}, {false, u"Peak"}, {true, u""}, {false, nullptr}, {true, nullptr}};
    for (const Case& c : cases) {
        UColumn column(80, u"Old", -1, c.translate, nullptr);
        column.setName(c.text);
        const String text(c.text ? c.text : u"");
        EXPECT_EQ(column.getName(), text);
        const String shown = c.translate && !text.isEmpty() ? translated(text.text16()) : text;
        EXPECT_EQ(column.getTitle(), shown) << text.text8() << (c.translate ? " translated" : " verbatim");
        EXPECT_EQ(column.getFlags() & UColumn::kVerbatimTitle,
                  c.translate ? 0 : int32(UColumn::kVerbatimTitle));
    }
}

TEST(UColumnTest, copiesAndTheRegisteredCreatorGiveCompleteColumns) {
    UColumn column(90, u"Take", 45, false, u"The take");
    CmObject* cloned = column.clone();
    ASSERT_TRUE(cloned->isA("UColumn"));
    auto copy = static_cast<UColumn*>(cloned);
    EXPECT_EQ(copy->getWidth(), 90);
    EXPECT_EQ(copy->getMinWidth(), 45);
    EXPECT_EQ(copy->getName(), String(u"Take"));
    EXPECT_EQ(copy->getTitle(), String(u"Take"));
    EXPECT_EQ(copy->getTooltip(), String(u"The take"));
    EXPECT_EQ(copy->getFlags(), 0x13);
    copy->release();

    FUnknown* made = ClassFactory::instance()->createInstance("UColumn");
    ASSERT_NE(made, nullptr);
    auto fresh = static_cast<UColumn*>(castToCmObject(made));
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->isA("UColumn"));
    EXPECT_EQ(fresh->getWidth(), 0);
    EXPECT_EQ(fresh->getMinWidth(), 0);
    EXPECT_EQ(fresh->getFlags(), 0x13);
    EXPECT_TRUE(fresh->getName().isEmpty());
    EXPECT_EQ(fresh->getMetaClass()->getVersion(), 2);
    made->release();
}

} // namespace
