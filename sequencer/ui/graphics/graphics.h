// The drawing back end as the front end sees it: the small interfaces through which draw devices,
// fonts and bitmaps reach the back end, and the one process-wide factory that makes them.
//
// Every back-end object is an `FObject` that answers one or two of these interfaces; an operation
// that makes something answers it with one reference for the caller, or null. Rectangles cross as
// (x, y, width, height) in doubles, colours as packed 0xAARRGGBB. Shape modes: bit 0 strokes with
// the stroke colour and width, bit 1 fills with the fill colour. Results: 0 done, 1 failed or not
// offered, 0x80070057 for an object of another back end, -42 for a window device that must be made
// anew.
//
// The factory in use now is the interim one: a window device over the seam's back buffer with
// text through Pango, and devices over a drawing context (overlays, tests). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ConstString;
class UWindow;

namespace Graphics {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The dash pattern of a stroke; an empty record (count 0) is solid.
struct penStyleRecord {
    int32 count = 0;
    const double* dashes = nullptr;
};

class IBitmap;
class IBitmapFactory;
class IFastLines;
class IFastRects;
class IFontFace;
class IGdiPainter;
class IPath;

// Result codes of the back-end operations.
enum : tresult { kDone = 0, kFailed = 1, kDeviceLost = -42 };

class IFontFamily : public FUnknown {
public:
    // {0D5F2D0E-5B16-4C1E-9C43-7A8C3B1E61A0}
    static constexpr TUID iid = makeTUID(0x0D5F2D0E, 0x5B164C1E, 0x9C437A8C, 0x3B1E61A0);

    virtual const char16* getName() = 0;
    // style: bit 0 bold, bit 1 italic.
    virtual IFontFace* createFace(double size, int32 style) = 0;

protected:
    ~IFontFamily() = default;
};

class IFontFace : public FUnknown {
public:
    // {7A1C9E54-33D2-4F0B-8E6A-15B7D0C4A9F3}
    static constexpr TUID iid = makeTUID(0x7A1C9E54, 0x33D24F0B, 0x8E6A15B7, 0xD0C4A9F3);

    // Borrowed.
    virtual IFontFamily* getFaceFamily() = 0;
    // out[0] ascent, out[1] descent, out[2] line gap, out[3] the height of a line; 0 when done.
    virtual tresult getMetrics(double out[4]) = 0;
    virtual double getFaceSize() = 0;
    virtual int32 getFaceStyle() = 0;
    virtual tresult measureText(const char16* text, double* width) = 0;

protected:
    ~IFontFace() = default;
};

class IFontCollection : public FUnknown {
public:
    // {B2E6F3A8-9C1D-4E57-A0B4-6D2F8E1C5A93}
    static constexpr TUID iid = makeTUID(0xB2E6F3A8, 0x9C1D4E57, 0xA0B46D2F, 0x8E1C5A93);

    virtual int32 countFamilies() = 0;
    // Borrowed; null outside the list.
    virtual IFontFamily* getFamily(int32 index) = 0;
    // Borrowed; null for a family the collection does not hold.
    virtual IFontFamily* findFamily(const char16* name) = 0;
    // 0 when a font was added.
    virtual tresult addFontFiles(FUnknown* fileSource) = 0;

protected:
    ~IFontCollection() = default;
};

class IDrawDevice : public FUnknown {
public:
    // {3C8E0F17-6A4B-4D92-B5E1-C07A29F48D65}
    static constexpr TUID iid = makeTUID(0x3C8E0F17, 0x6A4B4D92, 0xB5E1C07A, 0x29F48D65);

    virtual tresult drawLine(const Point* from, const Point* to) = 0;
    virtual tresult drawRect(const Rect* rect, int32 mode) = 0;
    virtual tresult drawEllipse(const Rect* bounds, int32 mode) = 0;
    virtual tresult drawPath(IPath* path, int32 mode, const double* matrix) = 0;
    // align: bit 0 left, bit 1 right, neither centred; bit 2 top, bit 3 bottom, neither centred.
    virtual tresult drawText(const char16* text, const Rect* box, IFontFace* face, uint32 colour,
                             int32 align) = 0;
    virtual tresult drawBitmap(IBitmap* bitmap, const Rect* source, const Point* destination,
                               double alpha) = 0;
    virtual tresult drawBitmapStretched(IBitmap* bitmap, const Rect* destination, double alpha) = 0;
    // The pixels become fully transparent.
    virtual tresult clearRect(const Rect* rect) = 0;
    virtual void setAntialias(bool state) = 0;
    virtual void setStrokeColor(uint32 colour) = 0;
    virtual void setStrokeWidth(double width) = 0;
    virtual void setStrokeDashes(const penStyleRecord* style) = 0;
    virtual void setFillColor(uint32 colour) = 0;
    // m11, m12, m21, m22, dx, dy; applied before the current transform.
    virtual void concatTransform(const double m[6]) = 0;
    // Replaces the clip rectangle.
    virtual void setClip(const Rect* rect) = 0;
    // The transform, the stroke width and dashes, and the clip.
    virtual void saveState() = 0;
    // 1 when nothing was saved.
    virtual tresult restoreState() = 0;
    // Null: no batches; the caller draws line by line.
    virtual IFastLines* beginFastLines(int32 count) = 0;
    virtual tresult drawFastLines(IFastLines* lines) = 0;
    virtual IFastRects* beginFastRects(int32 count) = 0;
    virtual tresult drawFastRects(IFastRects* rects, int32 mode) = 0;

protected:
    ~IDrawDevice() = default;
};

// A long-lived device of one window, kept in the window's "permanentDD" place.
class IWindowDrawDevice : public IDrawDevice {
public:
    // {E4A71B3C-2F58-4A06-9D8B-51C6E0F2B7D4}
    static constexpr TUID iid = makeTUID(0xE4A71B3C, 0x2F584A06, 0x9D8B51C6, 0xE0F2B7D4);

    virtual void beginDraw() = 0;
    // 0, or -42 when the device was lost and must be made anew.
    virtual tresult endDraw() = 0;
    // 0, 1 when the size is unchanged, -42 when the device must be made anew.
    virtual tresult resize(const Point* size) = 0;
    // Moves the pixels of area by (dx, dy) and has the uncovered part painted; 0 when done.
    virtual tresult scroll(const Rect* area, int32 dx, int32 dy) = 0;

protected:
    ~IWindowDrawDevice() = default;
};

class IFactory : public FUnknown {
public:
    // {5B9D2C61-E07F-4B3A-8C15-A2F46D0E9B78}
    static constexpr TUID iid = makeTUID(0x5B9D2C61, 0xE07F4B3A, 0x8C15A2F4, 0x6D0E9B78);

    // Shared services, borrowed; null while the back end offers none.
    virtual IBitmapFactory* getBitmapFactory() = 0;
    virtual FUnknown* getBitmapFilterFactory() = 0;
    virtual IFontCollection* getFontCollection() = 0;
    virtual IPath* createPath() = 0;
    virtual IDrawDevice* createBitmapDevice(IBitmap* bitmap) = 0;

protected:
    ~IFactory() = default;
};

// The second interface of a factory.
class IDeviceFactory : public FUnknown {
public:
    // {9E3F6A25-4D71-4C8B-B0E2-7F15C93A6D4E}
    static constexpr TUID iid = makeTUID(0x9E3F6A25, 0x4D714C8B, 0xB0E27F15, 0xC93A6D4E);

    // hwnd: the native window (the X window id); an area below one pixel means the whole client.
    virtual IDrawDevice* createWindowDevice(void* hwnd, const Rect* area) = 0;
    // dc: a drawing context (a `cairo_t*`, as `IPlatformWindow::getOffscreenDC` gives). flags bit
    // 0 hands the context over to the device.
    virtual IDrawDevice* createDCDevice(void* dc, const Rect* area, int32 flags, IGdiPainter* context) = 0;
    virtual IWindowDrawDevice* createPermanentWindowDevice(void* hwnd, IGdiPainter* context) = 0;
    // A face for a system font description; null without one.
    virtual IFontFace* createFontFace(const void* description) = 0;

protected:
    ~IDeviceFactory() = default;
};

// A new factory of the named back end with one reference: "default" and "interim" make the
// interim back end; any other name gives null.
IFactory* createFactory(const ConstString& name);
// The process factory, borrowed; made with createFactory("default") when there is none and
// create is set.
IFactory* getFactory(bool create);
// Replaces the process factory (null releases it; the application does so at shut-down).
void setFactory(IFactory* factory);

// The window's permanent device, borrowed from the window's "permanentDD" place; made through the
// factory when create is set and there is none. Null without a native window or when the back
// end makes none.
IWindowDrawDevice* getPermanentDevice(UWindow* window, bool create);
// Releases the window's permanent device; the next paint makes a new one.
void dropPermanentDevice(UWindow* window);

} // namespace Graphics
