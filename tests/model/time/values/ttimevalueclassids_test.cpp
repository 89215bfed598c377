// The time values as the class registry knows them, by name and by class id, the start-up steps
// and the time display preference's change handler.
#include "sequencer/model/time/values/ttimevalueclassids.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/model/time/timevaluetest.h"

#include <string>

namespace {

// Holds what the last registration passed in. The texts are copied into strings of its own, so the
// checks do not depend on how long the caller's pointers stay valid; the tag of -1 and the null
// handler show when nothing was registered.
struct Registered {
    std::u16string title, path;
    std::string section, key;
    int32 tag = -1;
    TTimeValuePreferences::Handler handler = nullptr;
    int calls = 0;
};
// The registrar is a plain function pointer without a context argument, so the recorder has to
// leave its results in a global.
Registered registered;

bool recordRegistration(const char16* title, const char8* section, const char8* key, const char16* path,
                        int32 tag, TTimeValuePreferences::Handler handler) {
    registered.title = title;
    registered.section = section;
    registered.key = key;
    registered.path = path;
    registered.tag = tag;
    registered.handler = handler;
    registered.calls++;
    return true;
}

} // namespace

using TTimeValueClassIdsTest = TimeValueTest;

// Every class must have a record with the right parent, including TTimeValueBase, for which
// createInstance() returns null. The registry lists TTimeFormatValue under UValue and not under
// TTimeDomainValue, so a lookup by parent does not find it there.
TEST_F(TTimeValueClassIdsTest, everyTimeValueIsCreatedByNameUnderItsParent) {
    struct Case {
        const char* name;
        const char* parent;
        bool creatable;
    } cases[] = {
        {"TTimeValueBase", "UValue", false},
        {"TTimeValue", "TTimeValueBase", true},
        {"TDiffTimeValue", "TTimeValueBase", true},
        {"TPrerollValue", "TTimeValue", true},
        {"TTimeProxyValue", "TTimeValue", true},
        {"TSignatureValue", "URationalValue", true},
        {"TTempoValue", "UFloatValue", true},
        {"TTimeDomainValue", "UValue", true},
        {"TTimeFormatValue", "UValue", true},
        {"TTime", "CmObject", true},
    };
    ClassFactory* factory = ClassFactory::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetaClass* record = factory->findByName(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getClassName(), c.parent);
        FUnknown* made = factory->createInstance(c.name);
        EXPECT_EQ(made != nullptr, c.creatable);
        // There is nothing to inspect or release for a class that cannot be created.
        if (!made) continue;
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        // Asks the object itself for its class, which catches a factory entry that makes an object
        // of another class under this name.
        EXPECT_TRUE(object->isTypeOf(c.name, false));
        made->release();
    }
}

TEST_F(TTimeValueClassIdsTest, classIdsHandOutTheRightInterface) {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* timeValue = factory->createInstance(TTimeValueClassIds::kTimeValue);
    ASSERT_NE(timeValue, nullptr);
    // The cast is valid only because this id hands out the ITimeValue part as its FUnknown. If the
    // factory returned the plug instead, the calls below would go through the wrong interface.
    auto* part = static_cast<ITimeValue*>(timeValue);
    EXPECT_EQ(part->getSeconds(), 0.0);
    part->setSeconds(-1.0, false);
    EXPECT_EQ(part->getSeconds(), 0.0) << "no negative times";
    TTimeValue* value = TTimeValue::fromUnknown(timeValue);
    ASSERT_NE(value, nullptr);
    // The address must be that of the value's own interface, which confirms the cast above.
    EXPECT_EQ(static_cast<ITimeValue*>(value->getTimeValueInterface()), part);
    timeValue->release();

    // This id makes the same class as kTimeValue but returns the plug, so a caller must know which
    // interface belongs to which id.
    FUnknown* plug = factory->createInstance(TTimeValueClassIds::kTimeValuePlug);
    ASSERT_NE(plug, nullptr);
    TTimeValue* plugged = TTimeValue::fromUnknown(plug);
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(static_cast<FUnknown*>(plugged->getPlug()), plug);
    EXPECT_EQ(plugged->getDomain().type, TTimeDomain::kSeconds);
    plug->release();

    FUnknown* format = factory->createInstance(TTimeValueClassIds::kTimeFormatValue);
    ASSERT_NE(format, nullptr);
    // The format id also hands out the plug. fromUnknown() finds a TTimeDomainValue behind it
    // although the registry names UValue as the parent.
    TTimeDomainValue* formatValue = TTimeDomainValue::fromUnknown(format);
    ASSERT_NE(formatValue, nullptr);
    EXPECT_TRUE(formatValue->isTypeOf("TTimeFormatValue", false));
    EXPECT_EQ(static_cast<FUnknown*>(formatValue->getPlug()), format);
    EXPECT_EQ(formatValue->getDomain().type, TTimeDomain::kSeconds);
    format->release();
}

// The ids are what other components ask the factory for, so they are pinned as written.
TEST_F(TTimeValueClassIdsTest, theClassIdsAreTheOnesOtherComponentsAskFor) {
    struct Case {
        const char* what;
        const TUID& id;
        const char8* written;
    } cases[] = {
        {"time value", TTimeValueClassIds::kTimeValue, "{938CFD58-0866-4BEB-AA58-09F39B4D4596}"},
        {"time format value", TTimeValueClassIds::kTimeFormatValue, "{E4EF4265-C9C0-47C3-9BC1-B1AF3400DB8F}"},
        {"time value plug", TTimeValueClassIds::kTimeValuePlug, "{02F454B2-650D-46FB-B841-F6639165FA1A}"},
    };
    for (const Case& c : cases) {
        // The written form has 32 hex digits, 4 hyphens and 2 braces, 38 characters, and the
        // terminating zero makes it 39.
        char8 text[39] = {};
        FUID(c.id).toRegistryString(text);
        EXPECT_STREQ(text, c.written) << c.what;
    }
}

TEST_F(TTimeValueClassIdsTest, thePreferenceReadsAndWritesItsOptionBit) {
    struct Case {
        int32 tag;
        int32 bit;
    } cases[] = {
        {TTimeValuePreferences::kSubframesTag, TTimeFields::kShowTimecodeSubframes},
        {TTimeValuePreferences::kFeetFromProjectStartTag, TTimeFields::kFeetCountFromProjectStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // 0x40 is a bit that neither tag owns. It is set first to show that writing one option
        // leaves the others as they are.
        TTimeFields::setTimeDisplayOptions(0x40);
        // Any number other than 0 switches the option on, and reading gives back 1 and not the 5
        // that was written.
        int32 value = 5;
        ASSERT_TRUE(TTimeValuePreferences::handleChange(TTimeValuePreferences::kWrite, c.tag, value));
        EXPECT_EQ(TTimeFields::getTimeDisplayOptions(), 0x40 | c.bit) << "5 is written as the bit";
        // The preset of -1 shows that the read really fills in the value.
        value = -1;
        ASSERT_TRUE(TTimeValuePreferences::handleChange(TTimeValuePreferences::kRead, c.tag, value));
        EXPECT_EQ(value, 1);
        value = 0;
        TTimeValuePreferences::handleChange(TTimeValuePreferences::kWrite, c.tag, value);
        EXPECT_EQ(TTimeFields::getTimeDisplayOptions(), 0x40);
    }
    int32 value = 1;
    // An unknown tag is refused with false, so the handler can be asked about tags that are not
    // its own.
    EXPECT_FALSE(TTimeValuePreferences::handleChange(TTimeValuePreferences::kWrite, 1, value));
    EXPECT_EQ(TTimeFields::getTimeDisplayOptions(), 0x40) << "another tag changes nothing";
}

TEST_F(TTimeValueClassIdsTest, thePreferenceIsRegisteredOnlyWithAPreferenceManager) {
    // Clears what an earlier run in the same process may have left in the global.
    registered = Registered();
    // Without a registrar there is nowhere to register, which counts as success, so start-up goes
    // on.
    EXPECT_TRUE(TTimeValuePreferences::registerPreferences());
    EXPECT_EQ(registered.calls, 0);
    TTimeValuePreferences::setRegistrar(&recordRegistration);
    EXPECT_TRUE(TTimeValuePreferences::registerPreferences());
    // The registrar is static and is taken away again before the checks, so later tests do not
    // call into this recorder.
    TTimeValuePreferences::setRegistrar(nullptr);
    EXPECT_EQ(registered.calls, 1);
    EXPECT_EQ(registered.title, u"Show Timecode Subframes");
    EXPECT_EQ(registered.section, "TTimeValue");
    EXPECT_EQ(registered.key, "Show Timecode Subframes");
    EXPECT_EQ(registered.path, u"Transport");
    EXPECT_EQ(registered.tag, TTimeValuePreferences::kSubframesTag);
    EXPECT_EQ(registered.handler, &TTimeValuePreferences::handleChange);
}

TEST_F(TTimeValueClassIdsTest, theStartUpStepBuildsTheFrameRateListFromTheEditionSwitch) {
    // The table is emptied before it is loaded, so this one row alone decides the switch.
    const EditionRow hdtv[] = {{"HDTV_FRAMERATES", 1}};
    EditionStore::clear();
    EditionStore::loadEditionTable(hdtv, 1);
    // The switch is read only when the list is built. Each change of the table therefore needs a
    // new call, or the count would still be that of the old edition.
    TTimeDomainValue::buildFrameRateList();
    EXPECT_EQ(TTimeDomainValue::getFrameRateCount(), 12);
    EditionStore::clear();
    TTimeDomainValue::buildFrameRateList();
    EXPECT_EQ(TTimeDomainValue::getFrameRateCount(), 8) << "a missing switch is off";
    // This also puts back the product's table and the list that goes with it, since both are
    // static and used by other tests.
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    TTimeDomainValue::buildFrameRateList();
    EXPECT_EQ(TTimeDomainValue::getFrameRateCount(), 8) << "the product's edition has it off";
}
