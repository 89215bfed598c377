// What the "GDI+" bitmap, codec, encoder and factory tests share: a bitmap of another back
// end, a 32-bit DIB section, and a fixture holding a started GDI+ factory and its bitmap factory.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/core/win32types.h"

#include <gtest/gtest.h>

namespace gdiplustest {

// A 4 x 4 bitmap of another back end, without pixels or handle, answering className as its
// class name (the "GDI+" objects must not take it for one of their own).
class ForeignBitmap : public FObject, public Graphics::IBitmap {
public:
    explicit ForeignBitmap(const char8* className = "ForeignBitmap") : name(className) {}
    const char8* getClassName() const override { return name; }
    bool isA(const char8* asked) const override { return isTypeOf(asked, false); }
    bool isTypeOf(const char8* asked, bool withBases = true) const override {
        return classNameIs(asked, name) || (withBases && FObject::isTypeOf(asked));
    }
    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::Point* getSize(Graphics::Point* out) override;
    Graphics::IBitmapAccessor* lock(int32) override { return nullptr; }

private:
    const char8* name;
};

// A top-down 32-bit DIB section of width x height pixels for dc; bits receives its pixels.
win32::HBITMAP makeDibSection(int32 width, int32 height, void** bits, win32::HDC dc = nullptr);

// Lets go of the process factory and the font faces kept for it, so that a test that counts the
// running GDI+ start-ups finds none left by the tests before it.
void releaseProcessFactory();

// A started GDI+ factory and its bitmap factory (the process factory released first).
class GdiPlusBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Graphics::IFactory* factory = nullptr;
    Graphics::IBitmapFactory* bitmaps = nullptr;
};

} // namespace gdiplustest
