// The drawing back end as the front end sees it: the small interfaces through which draw devices,
// fonts, paths and bitmaps reach the back end, and the one process-wide factory that makes them.
//
// Back ends by name: "default" makes "GDI" (`kDefaultBackEnd`), "GDI+" its own back end; "D2D"
// answers null until a Direct2D back end exists.
//
// Every back-end object is an `FObject` that answers one or two of these interfaces; a back end
// accepts only its own objects (it asks for the `FObject` and tests the class name). An operation
// that makes something answers it with one reference for the caller, or null; a get operation of a
// shared service answers a borrowed pointer. Rectangles cross as (x, y, width, height) in doubles,
// colours as packed 0xAARRGGBB. Shape modes: bit 0 strokes with the stroke colour, width and
// dashes, bit 1 fills with the fill colour. Results: 0 done, 1 failed or not offered, 0x80070057
// for an object of another back end, -42 for a window device that must be made anew or a bitmap
// target that is too small. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"
#include "sequencer/win/draw/core/win32types.h"

class ConstString;
class UWindow;

namespace Graphics {

using win32::HBITMAP;
using win32::HDC;
using win32::HICON;
using win32::HINSTANCE;
using win32::HWND;
using win32::LOGFONTW;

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

// The stroke style of setStrokeDashes. The empty record (all zero) is solid with flat caps and
// miter joins; dash lengths are multiples of the line width.
struct penStyleRecord {
    int32 cap = 0;  // 0 flat, 1 round, 2 square
    int32 join = 0; // 0 miter, 1 round, 2 bevel
    double miterLimit = 0;
    double dashOffset = 0;
    int32 count = 0; // 0: no dashes
    double dashes[12] = {};
};

class IBitmap;
class IBitmapAccessor;
class IFontFace;
class IPathSink;

// Result codes of the back-end operations.
enum : tresult {
    kDone = 0,
    kFailed = 1,
    kInvalidArgument = static_cast<tresult>(0x80070057),
    kDeviceLost = -42
};

class IGdiPainter : public FUnknown {
public:
    // {61E2B0C4-7D35-4A8E-9F16-3B47C8A2D590}
    static constexpr TUID iid = makeTUID(0x61E2B0C4, 0x7D354A8E, 0x9F163B47, 0xC8A2D590);

    // Draws with GDI into the device's DC at the end of a frame.
    virtual void paint(HDC dc) = 0;

protected:
    ~IGdiPainter() = default;
};

class IFastLines : public FUnknown {
public:
    // {2A7C4E91-0B6D-4F3A-8E25-D91F6B3C7A48}
    static constexpr TUID iid = makeTUID(0x2A7C4E91, 0x0B6D4F3A, 0x8E25D91F, 0x6B3C7A48);

    virtual void addLine(const Point* from, const Point* to) = 0;

protected:
    ~IFastLines() = default;
};

class IFastRects : public FUnknown {
public:
    // {C5B18D37-92E4-4B6F-A1D0-4E7F29C8B316}
    static constexpr TUID iid = makeTUID(0xC5B18D37, 0x92E44B6F, 0xA1D04E7F, 0x29C8B316);

    virtual void addRect(const Rect* rect) = 0;

protected:
    ~IFastRects() = default;
};

class IPathSink : public FUnknown {
public:
    // {8D3F6A12-C47B-4E59-B2A8-05E9D1F7C364}
    static constexpr TUID iid = makeTUID(0x8D3F6A12, 0xC47B4E59, 0xB2A805E9, 0xD1F7C364);

    // filled: a hint some back ends ignore.
    virtual void beginFigure(const Point* start, bool filled) = 0;
    virtual void endFigure(bool closed) = 0;
    virtual void addLine(const Point* to) = 0;
    virtual void addBezier(const Point* control1, const Point* control2, const Point* end) = 0;

protected:
    ~IPathSink() = default;
};

class IPath : public FUnknown {
public:
    // {F0A4C92B-6E17-4D83-95BC-7A2E4D8F1C06}
    static constexpr TUID iid = makeTUID(0xF0A4C92B, 0x6E174D83, 0x95BC7A2E, 0x4D8F1C06);

    virtual IPathSink* openSink() = 0;
    // 0 when done, 1 on failure.
    virtual tresult getBounds(Rect* out) = 0;

protected:
    ~IPath() = default;
};

// getRow answers null past the last row.
#define GRAPHICS_BITMAP_ACCESSOR_OPS(X)                                                                      \
    X(int32, getFormat, ())                                                                                  \
    X(int32, getRowBytes, ())                                                                                \
    X(void*, getRow, (int32 y))

class IBitmapAccessor : public FUnknown {
public:
    // {4B92E7D1-A35C-4F08-86E3-1C7D5B0A9F24}
    static constexpr TUID iid = makeTUID(0x4B92E7D1, 0xA35C4F08, 0x86E31C7D, 0x5B0A9F24);

    // Channel-order codes of getFormat: 0 alpha first (A R G B), 3 blue, green, red, alpha,
    // which every back end answers for its 32-bit bitmaps.
    enum : int32 { kFormatARGB32 = 0, kFormatBGRA32 = 3 };

    GRAPHICS_BITMAP_ACCESSOR_OPS(FDECLARE_PURE)

protected:
    ~IBitmapAccessor() = default;
};

class IBitmap : public FUnknown {
public:
    // {D7E53A08-19BC-4C62-A4F7-8B0E2D6C51A9}
    static constexpr TUID iid = makeTUID(0xD7E53A08, 0x19BC4C62, 0xA4F78B0E, 0x2D6C51A9);

    // Lock flags.
    enum : int32 { kPremultiplied = 0x1, kWrite = 0x2 };

    // Answers out.
    virtual Point* getSize(Point* out) = 0;
    // Direct pixel access until the accessor is released; null when the pixels cannot be had.
    virtual IBitmapAccessor* lock(int32 flags) = 0;

protected:
    ~IBitmap() = default;
};

// Answered by bitmaps of back ends that keep a format of their own.
class IBitmapFormat : public FUnknown {
public:
    // {39C6F1A4-5D82-4E7B-B093-E24A6F1D8C57}
    static constexpr TUID iid = makeTUID(0x39C6F1A4, 0x5D824E7B, 0xB093E24A, 0x6F1D8C57);

    enum : int32 { kOpaque = 0x1 };

    virtual void setFormatFlags(int32 flags) = 0;

protected:
    ~IBitmapFormat() = default;
};

class IImageEncoder : public FUnknown {
public:
    // {A2D84F6E-3B19-4C75-8E0A-67C1F5B39D28}
    static constexpr TUID iid = makeTUID(0xA2D84F6E, 0x3B194C75, 0x8E0A67C1, 0xF5B39D28);

    // Not implemented by any back end; answers 0x80004001.
    virtual tresult setProperty(const char16* name, FUnknown* value) = 0;
    // 0, or 0x80070057 for a bitmap of another back end.
    virtual tresult addFrame(IBitmap* bitmap, FUnknown* options) = 0;
    // stream: an `IBStream`. 0 done, 1 failed.
    virtual tresult save(FUnknown* stream) = 0;

protected:
    ~IImageEncoder() = default;
};

class IImageCodec : public FUnknown {
public:
    // {5E07B3C9-D84A-4F16-9B2E-A1F63C8D7045}
    static constexpr TUID iid = makeTUID(0x5E07B3C9, 0xD84A4F16, 0x9B2EA1F6, 0x3C8D7045);

    virtual const char16* getName() = 0;
    virtual int32 countPatterns() = 0;
    // The index-th file extension; null outside the list.
    virtual const char16* getPattern(int32 index) = 0;
    virtual const char16* getTypeIdentifier() = 0;
    virtual bool canDecode() = 0;
    virtual bool canEncode() = 0;
    virtual IImageEncoder* createEncoder() = 0;

protected:
    ~IImageCodec() = default;
};

// loadFile's file: a location object that gives the native file name (an `IPath`-like
// `FUnknown`). loadStream's stream: an `IBStream`. createBitmap: an empty 32-bit bitmap with
// alpha. collectCodecs' container: a `CmContainer`; adds one `IImageCodec` per image format. 0
// when codecs were added, 1 when there are none, 0x80070057 for a null container. getHBITMAP: the
// bitmap's own handle (callerMustDelete false) or a new copy the caller deletes (true).
#define GRAPHICS_BITMAP_FACTORY_OPS(X)                                                                       \
    X(IBitmap*, loadFile, (FUnknown * file))                                                                 \
    X(IBitmap*, loadStream, (FUnknown * stream))                                                             \
    X(IBitmap*, createBitmap, (const Point* size))                                                           \
    X(int32, collectCodecs, (FUnknown * container))                                                          \
    X(IBitmap*, loadResource, (HINSTANCE module, const char16* name))                                        \
    X(IBitmap*, createFromIcon, (HICON icon))                                                                \
    X(IBitmap*, createFromHBITMAP, (HBITMAP handle))                                                         \
    X(IBitmap*, captureScreen, (const Rect* area))                                                           \
    X(HBITMAP, getHBITMAP, (IBitmap * bitmap, bool* callerMustDelete))

class IBitmapFactory : public FUnknown {
public:
    // {B68E1D52-0F4C-4A97-83D6-5C9B2E7F0A13}
    static constexpr TUID iid = makeTUID(0xB68E1D52, 0x0F4C4A97, 0x83D65C9B, 0x2E7F0A13);

    GRAPHICS_BITMAP_FACTORY_OPS(FDECLARE_PURE)

protected:
    ~IBitmapFactory() = default;
};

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

// getFaceFamily: borrowed. getMetrics: out[0] ascent, out[1] descent, out[2] and out[3] further
// line metrics whose meaning each back end states; 0 when done. getFaceStyle: bit 0 bold, bit 1
// italic. getLOGFONT: 0 when done.
#define GRAPHICS_FONT_FACE_OPS(X)                                                                            \
    X(IFontFamily*, getFaceFamily, ())                                                                       \
    X(tresult, getMetrics, (double out[4]))                                                                  \
    X(double, getFaceSize, ())                                                                               \
    X(int32, getFaceStyle, ())                                                                               \
    X(tresult, measureText, (const char16* text, double* width))                                             \
    X(tresult, getLOGFONT, (LOGFONTW * out))

class IFontFace : public FUnknown {
public:
    // {7A1C9E54-33D2-4F0B-8E6A-15B7D0C4A9F3}
    static constexpr TUID iid = makeTUID(0x7A1C9E54, 0x33D24F0B, 0x8E6A15B7, 0xD0C4A9F3);

    GRAPHICS_FONT_FACE_OPS(FDECLARE_PURE)

protected:
    ~IFontFace() = default;
};

// getFamily: borrowed; null outside the list. findFamily: borrowed; family names ignore case. A
// back end may answer its default family instead of null. addFontFiles: 0 when a font was added:
// the families of the TrueType files the source lists.
#define GRAPHICS_FONT_COLLECTION_OPS(X)                                                                      \
    X(int32, countFamilies, ())                                                                              \
    X(IFontFamily*, getFamily, (int32 index))                                                                \
    X(IFontFamily*, findFamily, (const char16* name))                                                        \
    X(tresult, addFontFiles, (FUnknown * fileSource))

class IFontCollection : public FUnknown {
public:
    // {B2E6F3A8-9C1D-4E57-A0B4-6D2F8E1C5A93}
    static constexpr TUID iid = makeTUID(0xB2E6F3A8, 0x9C1D4E57, 0xA0B46D2F, 0x8E1C5A93);

    GRAPHICS_FONT_COLLECTION_OPS(FDECLARE_PURE)

protected:
    ~IFontCollection() = default;
};

// drawPath's matrix: six values used instead of the current transform for this call; null keeps
// it. drawText's align: bit 0 left, bit 1 right, neither centred; bit 2 top, bit 3 bottom, neither
// centred. drawBitmapStretched: the whole bitmap scaled into the box. clearRect: the pixels become
// fully transparent. setStrokeDashes: the empty record is solid; a record equal to the current
// one changes nothing. concatTransform: m11, m12, m21, m22, dx, dy; applied before the current
// transform. setClip replaces the clip rectangle. saveState pushes the transform, the stroke width
// and dashes and what the back end keeps besides (colours are not part of it); restoreState pops
// and applies the last pushed state, 1 when nothing was pushed. beginFastLines null: no batches;
// the caller draws line by line.
#define GRAPHICS_DRAW_DEVICE_OPS(X)                                                                          \
    X(tresult, drawLine, (const Point* from, const Point* to))                                               \
    X(tresult, drawRect, (const Rect* rect, int32 mode))                                                     \
    X(tresult, drawEllipse, (const Rect* bounds, int32 mode))                                                \
    X(tresult, drawPath, (IPath * path, int32 mode, const double* matrix))                                   \
    X(tresult, drawText, (const char16* text, const Rect* box, IFontFace* face, uint32 colour, int32 align)) \
    X(tresult, drawBitmap, (IBitmap * bitmap, const Rect* source, const Point* destination, double alpha))   \
    X(tresult, drawBitmapStretched, (IBitmap * bitmap, const Rect* destination, double alpha))               \
    X(tresult, clearRect, (const Rect* rect))                                                                \
    X(void, setAntialias, (bool state))                                                                      \
    X(void, setStrokeColor, (uint32 colour))                                                                 \
    X(void, setStrokeWidth, (double width))                                                                  \
    X(void, setStrokeDashes, (const penStyleRecord* style))                                                  \
    X(void, setFillColor, (uint32 colour))                                                                   \
    X(void, concatTransform, (const double m[6]))                                                            \
    X(void, setClip, (const Rect* rect))                                                                     \
    X(void, saveState, ())                                                                                   \
    X(tresult, restoreState, ())                                                                             \
    X(IFastLines*, beginFastLines, (int32 count))                                                            \
    X(tresult, drawFastLines, (IFastLines * lines))                                                          \
    X(IFastRects*, beginFastRects, (int32 count))                                                            \
    X(tresult, drawFastRects, (IFastRects * rects, int32 mode))

class IDrawDevice : public FUnknown {
public:
    // {3C8E0F17-6A4B-4D92-B5E1-C07A29F48D65}
    static constexpr TUID iid = makeTUID(0x3C8E0F17, 0x6A4B4D92, 0xB5E1C07A, 0x29F48D65);

    GRAPHICS_DRAW_DEVICE_OPS(FDECLARE_PURE)

protected:
    ~IDrawDevice() = default;
};

// A long-lived device of one window, kept in the window's "permanentDD" attribute.
class IWindowDrawDevice : public IDrawDevice {
public:
    // {E4A71B3C-2F58-4A06-9D8B-51C6E0F2B7D4}
    static constexpr TUID iid = makeTUID(0xE4A71B3C, 0x2F584A06, 0x9D8B51C6, 0xE0F2B7D4);

    virtual void beginDraw() = 0;
    // 0, or -42 when the device was lost and must be made anew.
    virtual tresult endDraw() = 0;
    // 0, 1 when the size is unchanged, -42 when the device must be made anew.
    virtual tresult resize(const Point* size) = 0;
    // Moves the pixels of area by (dx, dy) and invalidates the uncovered strip; 0 when done.
    virtual tresult scroll(const Rect* area, int32 dx, int32 dy) = 0;

protected:
    ~IWindowDrawDevice() = default;
};

// The three getters answer shared services, made on first call and kept by the factory; borrowed.
// getBitmapFilterFactory: the bitmap filter factory (one class serves every back end).
// createBitmapDevice: null when the bitmap is not of this back end.
#define GRAPHICS_FACTORY_OPS(X)                                                                              \
    X(IBitmapFactory*, getBitmapFactory, ())                                                                 \
    X(FUnknown*, getBitmapFilterFactory, ())                                                                 \
    X(IFontCollection*, getFontCollection, ())                                                               \
    X(IPath*, createPath, ())                                                                                \
    X(IDrawDevice*, createBitmapDevice, (IBitmap * bitmap))

class IFactory : public FUnknown {
public:
    // {5B9D2C61-E07F-4B3A-8C15-A2F46D0E9B78}
    static constexpr TUID iid = makeTUID(0x5B9D2C61, 0xE07F4B3A, 0x8C15A2F4, 0x6D0E9B78);

    GRAPHICS_FACTORY_OPS(FDECLARE_PURE)

protected:
    ~IFactory() = default;
};

// The second interface of a factory.
// createWindowDevice: an area with width or height below 1 means the whole client area.
// createDCDevice: flags bit 0 hands the DC over to the device (deleted with it), bit 1 asks for an
// intermediate bitmap (back ends that draw directly ignore it), bit 2 (kDCDeviceWritesAlpha) says
// the DC's premultiplied alpha is shown as it is (an overlay's surface), so every pixel drawn must
// get its alpha (a back end whose drawing leaves the alpha byte 0 draws through one that does);
// context: called with the DC when drawing ends, may be null. createPermanentWindowDevice: a device that also
// answers `IWindowDrawDevice`; null from back ends that make none. createFontFace: a face for a system font
// description.
#define GRAPHICS_DEVICE_FACTORY_OPS(X)                                                                       \
    X(IDrawDevice*, createWindowDevice, (HWND hwnd, const Rect* area))                                       \
    X(IDrawDevice*, createDCDevice, (HDC dc, const Rect* area, int32 flags, IGdiPainter* context))           \
    X(IDrawDevice*, createPermanentWindowDevice, (HWND hwnd, IGdiPainter * context))                         \
    X(IFontFace*, createFontFace, (const LOGFONTW* description))

// createDCDevice's flag: the DC's alpha is shown, drawing must write it.
constexpr int32 kDCDeviceWritesAlpha = 4;

class IDeviceFactory : public FUnknown {
public:
    // {9E3F6A25-4D71-4C8B-B0E2-7F15C93A6D4E}
    static constexpr TUID iid = makeTUID(0x9E3F6A25, 0x4D714C8B, 0xB0E27F15, 0xC93A6D4E);

    GRAPHICS_DEVICE_FACTORY_OPS(FDECLARE_PURE)

protected:
    ~IDeviceFactory() = default;
};

// A new factory of the named back end with one reference, or null for a name not known (names
// compare case-sensitively).
IFactory* createFactory(const ConstString& name);
// The process factory, borrowed; made with createFactory("default") when there is none and
// create is set.
IFactory* getFactory(bool create);
// Replaces the process factory (null releases it; the application does so at shut-down).
void setFactory(IFactory* factory);

// The back end that "default" makes: "GDI".
extern const char8* const kDefaultBackEnd;

} // namespace Graphics
