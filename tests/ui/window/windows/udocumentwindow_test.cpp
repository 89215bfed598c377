// Document windows: the default frame for an empty or degenerate rectangle, the type and the
// class registration.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

// A width or height of zero or less counts as no frame, and the whole rectangle is then replaced,
// not just the bad side.
TEST(UDocWindow, aFrameWithoutWidthOrHeightBecomesTheDefaultFrame) {
    struct Case {
        FRect given;
        FRect expected;
    };
    const FRect standard(50, 50, 500, 400);
    // {10, 10, 5, 300} has a width of 5 - 10 = -5 and becomes the default, while {10, 20, 11, 21}
    // is one by one and stays. A negative left or top alone is no reason to replace a frame.
    const Case cases[] = {
        {{0, 0, 0, 0}, standard},
        {{10, 10, 10, 300}, standard},
        {{10, 10, 300, 10}, standard},
        {{10, 10, 5, 300}, standard},
        {{10, 10, 300, 5}, standard},
        {{10, 20, 11, 21}, {10, 20, 11, 21}},
        {{-40, -30, 200, 100}, {-40, -30, 200, 100}},
    };
    for (const Case& c : cases) {
        auto* window = new UDocWindow(URect(c.given), 0x1, u"Document");
        EXPECT_EQ(window->getFrameRect().rect, c.expected);
        EXPECT_EQ(window->getWindowType(), 0);
        window->release();
    }
}

TEST(UDocWindow, isRegisteredAsAWindowAndCopiesKeepTheFrame) {
    // No rectangle is given here, so the frame comes from the class itself and must equal the
    // standard one.
    FUnknown* made = ClassFactory::instance()->createInstance("UDocWindow");
    ASSERT_NE(made, nullptr);
    auto* window = static_cast<UDocWindow*>(castToCmObject(made));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isTypeOf("UWindow"));
    EXPECT_TRUE(window->isTypeOf("UView"));
    // isA asks for the exact class, isTypeOf accepts base classes too.
    EXPECT_FALSE(window->isA("UWindow"));
    EXPECT_EQ(window->getFrameRect().rect, FRect(50, 50, 500, 400));
    CmObject* copy = window->clone();
    EXPECT_TRUE(copy->isA("UDocWindow"));
    EXPECT_EQ(static_cast<UDocWindow*>(copy)->getFrameRect().rect, FRect(50, 50, 500, 400));
    copy->release();
    window->release();
}
