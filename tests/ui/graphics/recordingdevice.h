// Test doubles that write every back-end call they get as one line of text, so that a test
// compares what a draw device or port sent with a table of expected lines.
//
// `RecordingDevice`: a `Graphics::IDrawDevice`; numbers print in the shortest form ("0.5",
// "10"), colours as 8 hex digits, and a path drawn prints its figures ("M x y", "L x y",
// "C x1 y1 x2 y2 x y", "Z" for a closed end, "|" for an open one). With `offerBatches` the device
// hands out line and rectangle batches whose contents print with the draw call.
// `RecordingFactory`: a factory whose paths record their figures; install it with
// `Graphics::setFactory` (the `RecordingTest` fixture does) so that polygons and the path makers
// of rectangles can be checked. Main (test) thread.
#pragma once

#include "sequencer/ui/graphics/graphics.h"
#include "tests/ui/graphics/fakegraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingPath : public FObject, public Graphics::IPath {
public:
    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::IPathSink* openSink() override;
    tresult getBounds(Graphics::Rect* out) override;

    // The figures added so far, space separated.
    std::string figures;
};

class RecordingDevice : public FObject, public Graphics::IDrawDevice {
public:
    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult drawLine(const Graphics::Point* from, const Graphics::Point* to) override;
    tresult drawRect(const Graphics::Rect* rect, int32 mode) override;
    tresult drawEllipse(const Graphics::Rect* bounds, int32 mode) override;
    tresult drawPath(Graphics::IPath* path, int32 mode, const double* matrix) override;
    tresult drawText(const char16* text, const Graphics::Rect* box, Graphics::IFontFace* face, uint32 colour,
                     int32 align) override;
    tresult drawBitmap(Graphics::IBitmap* bitmap, const Graphics::Rect* source,
                       const Graphics::Point* destination, double alpha) override;
    tresult drawBitmapStretched(Graphics::IBitmap* bitmap, const Graphics::Rect* destination,
                                double alpha) override;
    tresult clearRect(const Graphics::Rect* rect) override;
    void setAntialias(bool state) override;
    void setStrokeColor(uint32 colour) override;
    void setStrokeWidth(double width) override;
    void setStrokeDashes(const Graphics::penStyleRecord* style) override;
    void setFillColor(uint32 colour) override;
    void concatTransform(const double m[6]) override;
    void setClip(const Graphics::Rect* rect) override;
    void saveState() override;
    tresult restoreState() override;
    Graphics::IFastLines* beginFastLines(int32 count) override;
    tresult drawFastLines(Graphics::IFastLines* lines) override;
    Graphics::IFastRects* beginFastRects(int32 count) override;
    tresult drawFastRects(Graphics::IFastRects* rects, int32 mode) override;

    // The calls since the last take, then forgets them.
    std::vector<std::string> take();

    std::vector<std::string> calls;
    // What drawLine answers (a failing line leaves the pen position).
    tresult lineResult = 0;
    bool offerBatches = false;
};

// The fonts are the fake ones of fakegraphics.h (7.5 pixels per character, ascent 9.2, descent
// 2.1).
class RecordingFactory : public FakeGraphicsFactory {
public:
    // A RecordingPath, or null while `noPaths` is set.
    Graphics::IPath* createPath() override;

    bool noPaths = false;
};

// A number as the recorder prints it.
std::string recorded(double value);

// Installs a RecordingFactory as the process factory for each test and gives a physical draw
// device over a fresh RecordingDevice.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingFactory* factory = nullptr;
    RecordingDevice* recorder = nullptr;
};
