// The drawing calls of a window draw device, each doing nothing: test doubles of window devices
// derive from it (beside the object base that counts their references) and write only the calls
// they watch. Drawing answers 0, restoring a state and drawing a batch answer 1, and no batch is
// handed out. `CountedWindowDrawDevice` adds a plain counted object (an FObject, as back-end
// objects are) that answers the draw device interfaces. Only for suites that link the UI area.
// Main (test) thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/graphics.h"

class StubWindowDrawDevice : public Graphics::IWindowDrawDevice {
public:
    tresult drawLine(const Graphics::Point*, const Graphics::Point*) override { return 0; }
    tresult drawRect(const Graphics::Rect*, int32) override { return 0; }
    tresult drawEllipse(const Graphics::Rect*, int32) override { return 0; }
    tresult drawPath(Graphics::IPath*, int32, const double*) override { return 0; }
    tresult drawText(const char16*, const Graphics::Rect*, Graphics::IFontFace*, uint32, int32) override {
        return 0;
    }
    tresult drawBitmap(Graphics::IBitmap*, const Graphics::Rect*, const Graphics::Point*, double) override {
        return 0;
    }
    tresult drawBitmapStretched(Graphics::IBitmap*, const Graphics::Rect*, double) override { return 0; }
    tresult clearRect(const Graphics::Rect*) override { return 0; }
    void setAntialias(bool) override {}
    void setStrokeColor(uint32) override {}
    void setStrokeWidth(double) override {}
    void setStrokeDashes(const Graphics::penStyleRecord*) override {}
    void setFillColor(uint32) override {}
    void concatTransform(const double*) override {}
    void setClip(const Graphics::Rect*) override {}
    void saveState() override {}
    tresult restoreState() override { return 1; }
    Graphics::IFastLines* beginFastLines(int32) override { return nullptr; }
    tresult drawFastLines(Graphics::IFastLines*) override { return 1; }
    Graphics::IFastRects* beginFastRects(int32) override { return nullptr; }
    tresult drawFastRects(Graphics::IFastRects*, int32) override { return 1; }
};

class CountedWindowDrawDevice : public FObject, public StubWindowDrawDevice {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IWindowDrawDevice::iid || id == Graphics::IDrawDevice::iid) {
            addRef();
            *obj = static_cast<Graphics::IWindowDrawDevice*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
};
