/*
 * Checks the contract bitmap filters share, whatever they draw: the parameters they list, their
 * defaults, what they refuse, when they render and whom they keep alive. Most tests walk a table
 * of cases, get a fresh filter by name from the fixture, talk to it through getParameter and
 * setParameter, and release it before the next case. Reference counts are part of what is tested,
 * so a release that answers 0 proves that nobody else still holds the object. An added reference
 * or a missed release in a test therefore changes the results further down.
 */
#include "sequencer/ui/graphics/filters/filterbase.h"

#include "tests/ui/graphics/filters/filterfixture.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/drawing/vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using filtertest::FilterTest;
using Graphics::IBitmap;

// The name is copied into a std::string, so two entries compare by text and not by address. A null
// name must not get in here, which holds as long as only indices below the input count are read.
struct Parameter {
    std::string name;
    int32 type;
};

// The input parameters a filter reports, in order.
std::vector<Parameter> parametersOf(IBitmapFilter* filter) {
    std::vector<Parameter> list;
    for (int32 i = 0; i < filter->getParameterCount(kFilterInput); i++)
        list.push_back(
            {filter->getParameterName(i, kFilterInput), filter->getParameterType(i, kFilterInput)});
    return list;
}

// Comparing two vectors of Parameter needs this operator, which is found because it sits in the
// same namespace as the type. Order counts: the same parameters listed in another order are
// unequal.
bool operator==(const Parameter& a, const Parameter& b) {
    return a.name == b.name && a.type == b.type;
}

// GoogleTest looks this function up by name to print values in failure messages; without it a
// mismatch would show the raw bytes of each Parameter.
void PrintTo(const Parameter& p, std::ostream* out) {
    *out << p.name << ":" << p.type;
}

class FilterParameters : public FilterTest {};

TEST_F(FilterParameters, everyFilterStartsWithBitmapThenItsOwnParametersInOrder) {
    struct Case {
        const char8* filter;
        std::vector<Parameter> parameters;
    };
    // The whole list is compared, so a parameter that is added, dropped, renamed or moved in a
    // filter needs the same change here.
    const Case cases[] = {
        {"AdjustHSL",
         {{"Bitmap", kFilterParamBitmap},
          {"hueOffset", kFilterParamFloat},
          {"saturationShift", kFilterParamFloat},
          {"luminanceShift", kFilterParamFloat}}},
        {"Desaturate",
         {{"Bitmap", kFilterParamBitmap},
          {"grayFactor", kFilterParamFloat},
          {"alphaFactor", kFilterParamFloat}}},
        {"ReplaceColor",
         {{"Bitmap", kFilterParamBitmap},
          {"colorToReplace", kFilterParamInt},
          {"replaceColor", kFilterParamInt}}},
        {"Tint", {{"Bitmap", kFilterParamBitmap}, {"color", kFilterParamInt}, {"factor", kFilterParamFloat}}},
        {"Mirror",
         {{"Bitmap", kFilterParamBitmap},
          {"horizontal", kFilterParamFloat},
          {"vertical", kFilterParamFloat}}},
        {"Rotate",
         {{"Bitmap", kFilterParamBitmap},
          {"angle", kFilterParamFloat},
          {"center", kFilterParamVector},
          {"interpolation", kFilterParamFloat},
          {"extend", kFilterParamFloat}}},
        {"PNMScale", {{"Bitmap", kFilterParamBitmap}, {"destinationSize", kFilterParamVector}}},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(parametersOf(filter), c.parameters) << c.filter;
        // Out of range: the empty name and no type.
        const int32 count = filter->getParameterCount(kFilterInput);
        // These are the two nearest indices outside the list: for "Tint", with three parameters,
        // -1 and 3.
        for (int32 index : {-1, count}) {
            // EXPECT_STREQ tells an empty string from a null pointer. Inputs must answer the
            // former here, while the output direction answers null for a bad index.
            EXPECT_STREQ(filter->getParameterName(index, kFilterInput), "") << c.filter;
            EXPECT_EQ(filter->getParameterType(index, kFilterInput), kFilterParamNone) << c.filter;
        }
        // One output, "Bitmap", whatever the filter; any non-zero direction is the output.
        for (int32 direction : {int32(kFilterOutput), 7, -1}) {
            EXPECT_EQ(filter->getParameterCount(direction), 1) << c.filter;
            EXPECT_STREQ(filter->getParameterName(0, direction), "Bitmap") << c.filter;
            EXPECT_EQ(filter->getParameterName(1, direction), nullptr) << c.filter;
            EXPECT_EQ(filter->getParameterType(0, direction), kFilterParamBitmap) << c.filter;
            EXPECT_EQ(filter->getParameterType(1, direction), kFilterParamNone) << c.filter;
        }
        // Every filter is a FilterBase by name.
        FObject* object = nullptr;
        ASSERT_EQ(filter->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)), kResultOk);
        EXPECT_STREQ(object->getClassName(), "FilterBase") << c.filter;
        EXPECT_TRUE(object->isTypeOf("FObject")) << c.filter;
        // Gives back the reference that queryInterface added; without this the filter's own
        // release below would answer 1 instead of 0.
        object->release();
        EXPECT_EQ(filter->release(), 0u) << c.filter;
    }
}

TEST_F(FilterParameters, defaultsReadBackAsTheirKind) {
    struct Case {
        const char8* filter;
        const char8* name;
        int16 kind;
        // One column serves both kinds because a double holds any 32-bit integer exactly:
        // 0xFF000000 is compared as 4278190080, without rounding.
        double number; // the float, or the integer as a double
    };
    const Case cases[] = {
        {"AdjustHSL", "hueOffset", FTaggedValue::kFloat, 0.5},
        {"AdjustHSL", "saturationShift", FTaggedValue::kFloat, 0.5},
        {"AdjustHSL", "luminanceShift", FTaggedValue::kFloat, 0.5},
        {"Desaturate", "grayFactor", FTaggedValue::kFloat, 1.0},
        {"Desaturate", "alphaFactor", FTaggedValue::kFloat, 1.0},
        {"ReplaceColor", "colorToReplace", FTaggedValue::kInteger, double(0xFF000000u)},
        {"ReplaceColor", "replaceColor", FTaggedValue::kInteger, double(0xFF808080u)},
        {"Tint", "color", FTaggedValue::kInteger, double(0xFFFF0000u)},
        {"Tint", "factor", FTaggedValue::kFloat, 1.0},
        {"Mirror", "horizontal", FTaggedValue::kFloat, 1.0},
        {"Mirror", "vertical", FTaggedValue::kFloat, 0.0},
        {"Rotate", "angle", FTaggedValue::kFloat, 0.0},
        {"Rotate", "interpolation", FTaggedValue::kFloat, 0.0},
        {"Rotate", "extend", FTaggedValue::kFloat, 0.0},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        FTaggedValue value;
        ASSERT_EQ(filter->getParameter(c.name, value, kFilterInput), kResultOk) << c.name;
        EXPECT_EQ(value.getKind(), c.kind) << c.name;
        // Colours are 32-bit values stored zero-extended.
        const double number =
            c.kind == FTaggedValue::kFloat ? value.value.floatValue : double(value.value.intValue);
        // Exact equality also catches a colour widened with its sign: 0xFF000000 would then read
        // back as -16777216.
        EXPECT_EQ(number, c.number) << c.filter << " " << c.name;
        filter->release();
    }
}

TEST_F(FilterParameters, defaultVectorsAreOwnedByTheirFilter) {
    struct Case {
        const char8* filter;
        const char8* name;
        double x;
        double y;
    };
    const Case cases[] = {{"Rotate", "center", 0.5, 0.5}, {"PNMScale", "destinationSize", 200, 200}};
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        FTaggedValue value;
        ASSERT_EQ(filter->getParameter(c.name, value, kFilterInput), kResultOk);
        ASSERT_EQ(value.getKind(), FTaggedValue::kObject);
        IVectorValue* vector = nullptr;
        ASSERT_EQ(value.value.object->queryInterface(IVectorValue::iid, reinterpret_cast<void**>(&vector)),
                  kResultOk);
        EXPECT_EQ(vector->getDimension(), 2) << c.filter;
        EXPECT_EQ(vector->getX(), c.x) << c.filter;
        EXPECT_EQ(vector->getY(), c.y) << c.filter;
        // Drops only the reference from queryInterface. The pointer stays usable because value and
        // the filter still hold the vector, and the count checked below must not include this one.
        vector->release();
        // The copy holds one reference and the filter the other: the filter releases its own.
        auto* object = static_cast<Vector*>(static_cast<IVectorValue*>(vector));
        EXPECT_EQ(object->getRefCount(), 2) << c.filter;
        // The test takes a reference of its own so that the object outlives the filter and can
        // still be asked. The count goes from 2 to 3, back to 2 with value.clear(), to 1 with the
        // filter's release and to 0 with the last one.
        object->addRef();
        value.clear();
        filter->release();
        EXPECT_EQ(object->release(), 0u) << c.filter;
    }
}

TEST_F(FilterParameters, setParameterRefusesUnknownNamesOtherKindsAndWrongObjects) {
    IBitmap* bitmap = makeEmptyBitmap(2, 2);
    ASSERT_NE(bitmap, nullptr);
    auto* vector = new Vector(2, 10, 10);
    // An object that is neither a bitmap nor a vector. It lives on the stack, so the test never
    // releases it.
    FObject plain;
    struct Case {
        const char8* filter;
        const char8* name;
        FTaggedValue value;
        tresult expected;
    };
    // This table is still alive when the final releases expect 0, so its values hold no counted
    // references to vector and bitmap. The test's own references must therefore last until the
    // loop is done.
    const Case cases[] = {
        {"Tint", "Colour", FTaggedValue(int64(1)), ::kInvalidArgument},
        {"Tint", "color ", FTaggedValue(int64(1)), ::kInvalidArgument},
        {"Tint", "COLOR", FTaggedValue(int64(1)), ::kInvalidArgument}, // names are case-sensitive
        {"Tint", nullptr, FTaggedValue(int64(1)), ::kInvalidArgument},
        {"Tint", "color", FTaggedValue(1.0), ::kInvalidArgument},       // an integer parameter takes no float
        {"Tint", "factor", FTaggedValue(int64(1)), ::kInvalidArgument}, // nor a float one an integer
        {"Tint", "factor", FTaggedValue(u"text"), ::kInvalidArgument},
        {"Tint", "Bitmap", FTaggedValue(static_cast<IVectorValue*>(vector)),
         ::kInvalidArgument}, // a vector is no bitmap
        {"Tint", "Bitmap", FTaggedValue(&plain), ::kInvalidArgument},
        {"Tint", "Bitmap", FTaggedValue(static_cast<FUnknown*>(nullptr)), ::kInvalidArgument},
        {"Tint", "Bitmap", FTaggedValue(1.0), ::kInvalidArgument},
        {"Rotate", "center", FTaggedValue(bitmap), ::kInvalidArgument}, // a bitmap is no vector
        {"Rotate", "center", FTaggedValue(static_cast<FUnknown*>(nullptr)), ::kInvalidArgument},
        {"Tint", "color", FTaggedValue(int64(0xFF00FF00u)), kResultOk},
        {"Tint", "factor", FTaggedValue(0.25), kResultOk},
        {"Tint", "Bitmap", FTaggedValue(bitmap), kResultOk},
        {"Rotate", "center", FTaggedValue(static_cast<IVectorValue*>(vector)), kResultOk},
        {"PNMScale", "destinationSize", FTaggedValue(static_cast<IVectorValue*>(vector)), kResultOk},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        const char8* label = c.name ? c.name : "(null)";
        FTaggedValue before;
        // The result is not checked because unknown names such as "Colour" have no parameter to
        // read. The null name is left out of the comparison altogether.
        if (c.name) filter->getParameter(c.name, before, kFilterInput);
        EXPECT_EQ(filter->setParameter(c.name, c.value), c.expected) << c.filter << " " << label;
        if (c.name && c.expected != kResultOk) {
            // A refused value leaves the parameter as it was.
            FTaggedValue after;
            filter->getParameter(c.name, after, kFilterInput);
            EXPECT_EQ(after.getKind(), before.getKind()) << label;
            // Floats and objects are compared through intValue as well, which relies on the fields
            // of the value sharing their storage: a float then matches bit by bit and an object by
            // its address.
            EXPECT_EQ(after.value.intValue, before.value.intValue) << label;
        }
        if (c.expected == kResultOk) {
            FTaggedValue after;
            ASSERT_EQ(filter->getParameter(c.name, after, kFilterInput), kResultOk);
            // For an object this means that the filter answers the very one it was given, not a
            // copy of it.
            EXPECT_EQ(after.value.intValue, c.value.value.intValue) << label;
        }
        filter->release();
    }
    // Every filter has let go of what it was given.
    EXPECT_EQ(vector->release(), 0u);
    EXPECT_EQ(bitmap->release(), 0u);
}

TEST_F(FilterParameters, outputRendersOnceUntilAParameterChanges) {
    IBitmapFilter* filter = makeFilter("Tint");
    ASSERT_NE(filter, nullptr);
    FTaggedValue out;
    // No source yet: nothing renders, and the filter stays usable.
    EXPECT_EQ(filter->getParameter("Bitmap", out, kFilterOutput), kResultFailed);
    // The output has one name only, compared exactly.
    EXPECT_EQ(filter->getParameter("bitmap", out, kFilterOutput), ::kInvalidArgument);
    // "factor" is a valid input of this filter, but the direction decides which names count, so it
    // is refused as an output.
    EXPECT_EQ(filter->getParameter("factor", out, kFilterOutput), ::kInvalidArgument);
    EXPECT_EQ(filter->getParameter(nullptr, out, kFilterOutput), ::kInvalidArgument);

    IBitmap* source = makeBitmap(1, 1, {0xFF336699u});
    ASSERT_NE(source, nullptr);
    setObject(filter, "Bitmap", source);
    IBitmap* first = output(filter);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, source);
    EXPECT_EQ(output(filter), first); // cached: the same bitmap object
    // The output value is an unowned object: the filter keeps the only reference.
    ASSERT_EQ(filter->getParameter("Bitmap", out, kFilterOutput), kResultOk);
    // Reads the type field itself instead of getKind(), so it must equal plain kObject with no
    // further bits set.
    EXPECT_EQ(out.type, FTaggedValue::kObject);
    out.clear();

    // Keeps the first bitmap alive across the change. Otherwise the second could be made at the
    // same address, and comparing the pointers would prove nothing. It also makes the later count
    // readable: 2 here, 1 once the filter lets go, 0 after the test's release.
    first->addRef();
    setFloat(filter, "factor", 0.5);
    IBitmap* second = output(filter);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The filter gave up its reference on the first result when the parameter changed.
    EXPECT_EQ(first->release(), 0u);
    // Setting the same value again is a change too.
    setFloat(filter, "factor", 0.5);
    // The test holds no reference on second, so that pointer must not be used after the change. A
    // new bitmap might even get its old address, so only the presence of a result is checked.
    EXPECT_NE(output(filter), nullptr);
    filter->release();
    EXPECT_EQ(source->release(), 0u);
}

TEST_F(FilterParameters, aFilterWithoutHostRendersNothingItMustMake) {
    // A context that is no back-end factory gives filters without a host.
    FObject context;
    // Made directly and not through the fixture, whose factory would supply a host. The context is
    // a local declared earlier, so it outlives the factory, which is released before the test
    // ends.
    auto* filters = new BitmapFilterFactory(&context);
    IBitmap* source = makeBitmap(1, 1, {0xFF336699u});
    ASSERT_NE(source, nullptr);
    struct Case {
        const char8* filter;
        bool renders; // only the filters that answer the source itself
    };
    // At its defaults of 0.5 AdjustHSL answers the source and needs no new bitmap. Mirror flips
    // horizontally by default (1.0) and PNMScale aims at 200 x 200, so both would have to make
    // one.
    const Case cases[] = {{"Tint", false}, {"AdjustHSL", true}, {"Mirror", false}, {"PNMScale", false}};
    for (const Case& c : cases) {
        IBitmapFilter* filter = filters->createFilter(c.filter);
        ASSERT_NE(filter, nullptr) << c.filter;
        setObject(filter, "Bitmap", source);
        IBitmap* result = output(filter);
        EXPECT_EQ(result != nullptr, c.renders) << c.filter;
        if (result) {
            EXPECT_EQ(result, source) << c.filter;
        }
        filter->release();
    }
    filters->release();
    EXPECT_EQ(source->release(), 0u);
}

TEST_F(FilterParameters, filterNamesAreCaseSensitiveAndFiltersHoldTheirHost) {
    // The pointer is borrowed: it is not released here, nor in the fixture's makeFilter.
    FUnknown* unknown = factory->getBitmapFilterFactory();
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown, factory->getBitmapFilterFactory()); // one per back-end factory
    // The cast goes back down through the interface to the concrete class. It is unchecked and
    // adds no reference, so there is nothing to release afterwards.
    auto* filters = static_cast<BitmapFilterFactory*>(static_cast<IBitmapFilterFactory*>(unknown));
    // Near misses of a real name (other case, a trailing space), an unknown name and an empty one:
    // the name has to match in full.
    for (const char8* name : {"tint", "TINT", "Tint ", "Blur", ""})
        EXPECT_EQ(filters->createFilter(name), nullptr) << name;
    // Without a context the filter is made all the same, without a host.
    IBitmapFilter* hostless = BitmapFilterFactory::createBuiltinFilter("Tint", nullptr);
    ASSERT_NE(hostless, nullptr);
    EXPECT_EQ(hostless->release(), 0u);

    auto* gdiplus = static_cast<FObject*>(nullptr);
    ASSERT_EQ(factory->queryInterface(FObject::iid, reinterpret_cast<void**>(&gdiplus)), kResultOk);
    // Taken after queryInterface, so the test's own reference is part of the baseline. Only the
    // difference matters: a count of 3 must become 4 while the filter lives and 3 again after it.
    const int32 before = gdiplus->getRefCount();
    IBitmapFilter* filter = filters->createFilter("Rotate");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(gdiplus->getRefCount(), before + 1);
    filter->release();
    EXPECT_EQ(gdiplus->getRefCount(), before);
    gdiplus->release();
}

} // namespace
