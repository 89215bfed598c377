/*
 * Drives a filter through its parameter protocol: makeFilter creates one, the setters feed it,
 * output fetches the rendered bitmap, and run strings the last two steps together for a caller who
 * still owns the filter.
 */
#include "tests/ui/graphics/filters/filterfixture.h"

#include "sequencer/base/values/ftaggedvalue.h"

namespace filtertest {

using namespace Graphics;

IBitmapFilter* FilterTest::makeFilter(const char8* name) {
    FUnknown* unknown = factory->getBitmapFilterFactory();
    IBitmapFilterFactory* filters = nullptr;
    if (!unknown ||
        unknown->queryInterface(IBitmapFilterFactory::iid, reinterpret_cast<void**>(&filters)) != kResultOk) {
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // only recorded and the caller has to stop on null.
        ADD_FAILURE() << "no filter factory";
        return nullptr;
    }
    IBitmapFilter* filter = filters->createFilter(name);
    filters->release();
    EXPECT_NE(filter, nullptr) << name;
    return filter;
}

void FilterTest::setFloat(IBitmapFilter* filter, const char8* name, double value) {
    EXPECT_EQ(filter->setParameter(name, FTaggedValue(value)), kResultOk) << name;
}

void FilterTest::setInt(IBitmapFilter* filter, const char8* name, uint32 value) {
    // Widening from uint32 fills with zeros, so 0xFFFF0000 is passed as 4294901760 and not as a
    // negative number.
    EXPECT_EQ(filter->setParameter(name, FTaggedValue(int64(value))), kResultOk) << name;
}

void FilterTest::setObject(IBitmapFilter* filter, const char8* name, FUnknown* object) {
    EXPECT_EQ(filter->setParameter(name, FTaggedValue(object)), kResultOk) << name;
}

IBitmap* FilterTest::output(IBitmapFilter* filter) {
    FTaggedValue out;
    if (filter->getParameter("Bitmap", out, kFilterOutput) != kResultOk) return nullptr;
    if (out.getKind() != FTaggedValue::kObject || !out.value.object) return nullptr;
    IBitmap* bitmap = nullptr;
    if (out.value.object->queryInterface(IBitmap::iid, reinterpret_cast<void**>(&bitmap)) != kResultOk)
        return nullptr;
    bitmap->release(); // the filter keeps its result
    return bitmap;
}

std::vector<uint32> FilterTest::run(IBitmapFilter* filter, int32 width, int32 height,
                                    const std::vector<uint32>& argb, bool premultiplied) {
    IBitmap* source = makeBitmap(width, height, argb);
    if (!source) return {};
    setObject(filter, "Bitmap", source);
    // The filter holds its own reference by now, so source stays valid even when output() answers
    // the source itself.
    source->release();
    IBitmap* result = output(filter);
    if (!result) return {};
    return readPixels(result, premultiplied);
}

} // namespace filtertest
