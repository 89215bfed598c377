#include "sequencer/ui/commands/ukeycode.h"

#include <gtest/gtest.h>

TEST(UKeyCode, isEqualIgnoresLetterCaseOnly) {
    struct Case {
        UKeyCode a;
        UKeyCode b;
        bool equal;
    };
    const Case cases[] = {
        {{u's', 0, UKeyCode::kControl}, {u'S', 0, UKeyCode::kControl}, true},
        {{u'\u00e4', 0, 0}, {u'\u00c4', 0, 0}, true},
        {{u's', 0, UKeyCode::kControl}, {u's', 0, UKeyCode::kControl | UKeyCode::kShift}, false},
        {{0, UKeyCode::kPageUp, 0}, {0, UKeyCode::kPageDown, 0}, false},
        {{0, UKeyCode::kPageUp, 0}, {0, UKeyCode::kPageUp, 0}, true},
        {{u'1', 0, 0}, {u'!', 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UKeyCode::isEqual(c.a, c.b), c.equal) << int(c.a.character) << " " << int(c.b.character);
        EXPECT_EQ(c.b.isEqual(c.a), c.equal);
    }
    EXPECT_TRUE(UKeyCode().isEmpty());
    EXPECT_FALSE(UKeyCode(0, UKeyCode::kTab, 0).isEmpty());
}
