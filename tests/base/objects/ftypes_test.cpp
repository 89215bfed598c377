#include "sequencer/base/objects/ftypes.h"

#include <gtest/gtest.h>

// The result codes are exchanged with plug-in modules and must keep their exact bit patterns.
TEST(ResultCodes, keepTheirBitPatterns) {
    struct Case {
        tresult code;
        uint32 bits;
    };
    const Case cases[] = {
        {kResultOk, 0},
        {kResultFalse, 1},
        {kNotImplemented, 0x80004001u},
        {kNoInterface, 0x80004002u},
        {kResultFailed, 0x80004005u},
        {kUnexpected, 0x8000FFFFu},
        {kOutOfMemory, 0x8007000Eu},
        {kInvalidArgument, 0x80070057u},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<uint32>(c.code), c.bits);
}
