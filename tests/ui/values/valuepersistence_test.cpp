// Every value class made by name keeps its state through the attributes and the binary archive.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <string>

namespace {

using ValuePersistence = ValueTest;

// Goes through the class factory by registered name instead of calling new, so the lookup by name
// is tested as well. The caller owns the object and releases it.
UValue* make(const char* name) {
    return castToUValue(ClassFactory::instance()->createInstance(name));
}

// One value class with a state to give it. The two functions are plain pointers, so the lambdas in
// the table cannot capture anything.
struct PersistenceCase {
    const char* name;
    void (*setUp)(UValue&);
    // What valueText8 must give right after setUp and again after the trip.
    std::string text;
    // The archive holds an integer value alone: its owner gives the value its range first.
    void (*shape)(UValue&) = nullptr;
};

// The name picks the class that is made and setUp casts to that class unchecked, so the two must
// be changed together.
const PersistenceCase kCases[] = {
    {"UValue", [](UValue& v) { v.setValue(1); }, "On"},
    {"UIntValue",
     [](UValue& v) {
         // The maximum goes first so that 77 is in range when it is set. The shape function
         // repeats just the maximum, so a 77 seen after loading came from the archive.
         v.setMax(90);
         v.setValue(77);
     },
     "77", [](UValue& v) { v.setMax(90); }},
    {"UIntDefValue",
     [](UValue& v) {
         v.setMax(9);
         v.setValue(8);
     },
     "8", [](UValue& v) { v.setMax(9); }},
    {"UFloatValue", [](UValue& v) { static_cast<UFloatValue&>(v).setValueFloat(0.25f); }, "0.2500"},
    {"UFloatDefValue", [](UValue& v) { static_cast<UFloatValue&>(v).setValueFloat(0.5f); }, "0.5000"},
    {"URationalValue", [](UValue& v) { static_cast<URationalValue&>(v).setFraction(-7, 16); }, "-7/16"},
    {"UStringValue", [](UValue& v) { static_cast<UStringValue&>(v).setString(u"Lead Vox"); }, "Lead Vox"},
    {"UStringListValue", [](UValue& v) { static_cast<UStringListValue&>(v).append(u"one"); }, "one"},
    {"URecentStringListValue",
     [](UValue& v) {
         // The expected text is the entry appended last, so a trip that came back with "old" would
         // show.
         static_cast<URecentStringListValue&>(v).append(u"old");
         static_cast<URecentStringListValue&>(v).append(u"new");
     },
     "new"},
};

} // namespace

TEST_F(ValuePersistence, everyValueClassRoundTripsThroughAttributes) {
    for (const PersistenceCase& c : kCases) {
        UValue* original = make(c.name);
        ASSERT_NE(original, nullptr) << c.name;
        c.setUp(*original);
        // Checked before anything is stored, so a faulty set-up is not mistaken for lost state.
        ASSERT_EQ(valueText8(*original), c.text) << c.name;
        FAttributes attributes;
        ASSERT_TRUE(original->storeAttributes(attributes)) << c.name;
        UValue* back = make(c.name);
        // No shape function is called here: for UIntValue the attributes alone have to bring back
        // 77.
        back->restoreAttributes(attributes);
        EXPECT_EQ(valueText8(*back), c.text) << c.name;
        EXPECT_EQ(back->getValue(), original->getValue()) << c.name;
        back->release();
        original->release();
    }
}

TEST_F(ValuePersistence, everyValueClassRoundTripsThroughTheBinaryArchive) {
    for (const PersistenceCase& c : kCases) {
        UValue* original = make(c.name);
        ASSERT_NE(original, nullptr) << c.name;
        c.setUp(*original);
        FMemoryStream stream;
        {
            // The inner block ends the writer before the stream is rewound and read.
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(original)) << c.name;
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        // Asks for the base class by name. The concrete class has to come from the archive, which
        // the class name check below confirms.
        CmObject* read = reader.readObject("UValue");
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_STREQ(read->getClassName(), c.name);
        UValue* value = UValue::cast(read);
        // Set for the two integer classes and null for the others, which must come back whole from
        // readObject alone.
        if (c.shape) {
            // Loaded again in place, into a value its owner has shaped.
            FMemoryStream own;
            {
                CmBinaryArchive writer(&own, true);
                // save and load work on an existing object, whereas writeObject and readObject
                // also deal with which class to make.
                ASSERT_TRUE(original->save(writer));
            }
            own.rewind();
            c.shape(*value);
            CmBinaryArchive inPlace(&own, false);
            ASSERT_TRUE(value->load(inPlace)) << c.name;
        }
        EXPECT_EQ(valueText8(*value), c.text) << c.name;
        read->release();
        original->release();
    }
}
