// The controller device's program name field style: the bits and the justification it reads from
// the header element's "style" and "just" texts.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include <gtest/gtest.h>

#include <string>

TEST(PluxCtrlHeaderViews, theProgramNameFieldsStyleBitsAndJustificationComeFromTheirTexts) {
    struct Case {
        const char8* style;
        const char8* just;
        uint32 bits;
        int32 justification;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0x800, 0},
        {"", "", 0x800, 0},
        {"transparent led", "left", 0xA20, 1},
        {"nodraw fit-string", "right", 0x2880, 2},
        {"transparent,led|nodraw fit-string", "center", 0x2AA0, 0},
        // Case-sensitive substrings: capitals set nothing, "led" inside a word does.
        {"Transparent LED", "Left", 0x800, 0},
        {"ledger", "top", 0x820, 0},
        // "left" wins over "right".
        {"transparent", "right left", 0xA00, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style ? c.style : "null") + " / " + (c.just ? c.just : "null"));
        EXPECT_EQ(PluxCtrlInternalEffect::programFieldStyle(c.style), c.bits);
        EXPECT_EQ(PluxCtrlInternalEffect::programFieldJustification(c.just), c.justification);
    }
}
