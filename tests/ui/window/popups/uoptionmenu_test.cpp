// The option menu's least form: a control over its value that takes the focus with a title.
#include "sequencer/ui/window/popups/uoptionmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

TEST(UOptionMenu, isAControlOverItsValueThatTakesTheFocusWithATitle) {
    struct Case {
        const char16* title;
        uint32 style;
        bool focusable;
    };
    const Case cases[] = {{u"Mode", 0, true},
                          {u"Mode", UOptionMenu::kTitleNotFocusable, false},
                          {u"", 0, false},
                          {nullptr, 0, false}};
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 4);
        UOptionMenu menu(URect(FRect(0, 0, 80, 18)), c.style, value, c.title, 3);
        EXPECT_EQ(menu.isFocusable(), c.focusable) << c.style;
        EXPECT_EQ(menu.getValue(), value);
        EXPECT_EQ(menu.getStyle(), c.style);
        EXPECT_EQ(menu.getTextStyle(), 3);
        EXPECT_TRUE(menu.onMouseDown(UPoint(2, 2)));
        EXPECT_TRUE(menu.onMouseMove(UPoint(2, 2)));
        value->release();
    }
    UOptionMenu plain(URect(), 0, nullptr, u"", 0);
    EXPECT_EQ(plain.getIntValue(), 0) << "without a value one at 0 is made";
}
