// Every class the mixer engine registers is made by its name, as stored mixer data and skins make
// them, without this file naming any of them in code: a class that only its registration reaches
// must still be in the program. Each answers its own name and its registered base.
#include "sequencer/base/objects/metaclass.h"
#include "tests/support/ui/valuetest.h"

namespace {

using MixerClassesTest = ValueTest;

} // namespace

TEST_F(MixerClassesTest, everyRegisteredClassIsMadeByItsName) {
    struct Case {
        const char8* name;
        const char8* base; // the direct base the registration names
    };
    const Case cases[] = {
        {"PLUXBusValue", "UIntValue"},          {"PLUXBusFilteredValue", "UIntValue"},
        {"PLUXBusProxyValue", "UIntValue"},     {"PLUXArrangementValue", "UIntValue"},
        {"PLUXBusCollection", "CmObject"},      {"PLUXSpeakerProperties", "CmObject"},
        {"PLUXSpeakerArrangement", "CmObject"}, {"VPortMap", "CmObject"},
        {"PLUXChannelStrip", "CmObject"},       {"PLUXChannel", "PMixerChannel"},
        {"PLUXInputChannel", "PLUXChannel"},    {"PLUXOutputChannel", "PLUXChannel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_TRUE(object->isTypeOf(c.base));
        EXPECT_FALSE(object->isTypeOf(c.base, false));
        object->release();
    }
}
