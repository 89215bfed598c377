/*
 * Supplies a bitmap and a DIB section for GDI+ tests, and gives each test its own factory, made in
 * SetUp and released in TearDown.
 */
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"

namespace gdiplustest {

using namespace Graphics;

tresult ForeignBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmap::iid) {
        // The reference counted here belongs to the caller, who must release it; other ids go on
        // to FObject.
        addRef();
        *obj = static_cast<IBitmap*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

Point* ForeignBitmap::getSize(Point* out) {
    if (out) *out = Point{4, 4};
    return out;
}

win32::HBITMAP makeDibSection(int32 width, int32 height, void** bits, win32::HDC dc) {
    return win32::createTopDownDib(dc, width, height, bits);
}

void releaseProcessFactory() {
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
}

void GdiPlusBitmapsTest::SetUp() {
    releaseProcessFactory();
    factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    bitmaps = factory->getBitmapFactory();
    ASSERT_NE(bitmaps, nullptr);
}

void GdiPlusBitmapsTest::TearDown() {
    // TearDown also runs after a failed assertion, so recording left on by a test ends here.
    win32::core::setCallRecording(false);
    if (factory) factory->release();
    factory = nullptr;
}

} // namespace gdiplustest
