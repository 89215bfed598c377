// The objects behind the GDI+-shaped handles and what the call families share: the table of
// live objects (every handle is checked against it), the running state, the call recorder's
// line format and the pixel conversions between the bitmap formats. Private to the stand-in.
// UI thread only.
#pragma once

#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <cairo.h>

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace win32::core {
class Surface;
}

namespace win32::gdip {

enum class Kind : int {
    Graphics,
    Pen,
    Brush,
    Path,
    Matrix,
    Region,
    Bitmap,
    Attributes,
    Font,
    Family,
    Collection,
};

// --- The table of live objects --------------------------------------------------------------

// True while a start-up is live.
bool running();
void addObject(const void* object, Kind kind, void (*destroy)(void*));
void removeObject(const void* object);
bool isObject(const void* object, Kind kind);

template <class T> void registerObject(T* object, Kind kind) {
    addObject(object, kind, [](void* p) { delete static_cast<T*>(p); });
}

template <class T, class H> T* lookup(H* handle, Kind kind) {
    if (!handle || !isObject(static_cast<const void*>(handle), kind)) return nullptr;
    return static_cast<T*>(const_cast<std::remove_const_t<H>*>(handle));
}

// A new object of a kind, made from `args` and entered in the table, handed out through `out`;
// null (and `out` null) when memory runs out.
template <class T, class H, class... A> T* newObject(H** out, Kind kind, A&&... args) {
    T* object = new (std::nothrow) T(std::forward<A>(args)...);
    *out = object;
    if (object) registerObject(object, kind);
    return object;
}

// The body of the calls that delete one object: the handle must name a live object of the kind,
// which is then taken out of the table and freed.
template <class T, class H> GpStatus deleteObject(H* handle, Kind kind) {
    if (!running()) return GdiplusNotInitialized;
    T* object = lookup<T>(handle, kind);
    if (!object) return InvalidParameter;
    removeObject(object);
    delete object;
    return Ok;
}

// --- Call recorder --------------------------------------------------------------------------

bool recording();
void appendFloat(std::string& line, double value);

struct Colour {
    ARGB value;
};
struct Text {
    const WCHAR* text;
    int length; // -1: up to the terminating 0
};
struct Points {
    const PointF* points;
    int count;
};
struct Rects {
    const RectF* rects;
    int count;
};
struct Floats {
    const REAL* values;
    int count;
};

void put(std::string& line, int value);
void put(std::string& line, unsigned value);
void put(std::string& line, float value);
void put(std::string& line, double value);
void put(std::string& line, const char* value);
void put(std::string& line, Colour value);
void put(std::string& line, Text value);
void put(std::string& line, Points value);
void put(std::string& line, Rects value);
void put(std::string& line, Floats value);
void put(std::string& line, HDC dc);
void put(std::string& line, const GpGraphics* handle);
void put(std::string& line, const GpPen* handle);
void put(std::string& line, const GpBrush* handle);
void put(std::string& line, const GpPath* handle);
void put(std::string& line, const GpMatrix* handle);
void put(std::string& line, const GpRegion* handle);
void put(std::string& line, const GpImage* handle);
void put(std::string& line, const GpImageAttributes* handle);
void put(std::string& line, const GpFont* handle);
void put(std::string& line, const GpFontFamily* handle);
void put(std::string& line, const GpFontCollection* handle);
void put(std::string& line, const GpStringFormat* handle);
void finishLine(std::string line);

template <class... A> void record(const char* name, const A&... args) {
    if (!recording()) return;
    std::string line(name);
    line += '(';
    bool first = true;
    auto one = [&](const auto& arg) {
        if (!first) line += ',';
        first = false;
        put(line, arg);
    };
    (one(args), ...);
    (void)one;
    line += ')';
    finishLine(std::move(line));
}

// --- Geometry -------------------------------------------------------------------------------

// A clip region: the intersection of its layers, each the union of its quadrilaterals (points
// in order around). No layer: infinite.
struct Quad {
    double x[4];
    double y[4];
};
struct RegionShape {
    std::vector<std::vector<Quad>> layers;
};

Quad transformQuad(const Quad& quad, const cairo_matrix_t& matrix);
RegionShape transformRegion(const RegionShape& region, const cairo_matrix_t& matrix);
// Combines in place; false for a combination the shape cannot hold (NotImplemented).
bool combineRegion(RegionShape& target, const RegionShape& with, CombineMode mode);

struct MatrixObject : GpMatrix {
    cairo_matrix_t m;
};
struct RegionObject : GpRegion {
    RegionShape shape;
};

// --- Pens and brushes -----------------------------------------------------------------------

struct PenObject : GpPen {
    ARGB colour = 0xFF000000;
    REAL width = 1;
    Unit unit = UnitWorld;
    PenAlignment alignment = PenAlignmentCenter;
    LineCap startCap = LineCapFlat;
    LineCap endCap = LineCapFlat;
    DashCap dashCap = DashCapFlat;
    LineJoin join = LineJoinMiter;
    REAL miterLimit = 10;
    REAL dashOffset = 0;
    DashStyle dashStyle = DashStyleSolid;
    std::vector<REAL> dashes; // DashStyleCustom
};

struct BrushObject : GpSolidFill {
    ARGB colour = 0xFF000000;
};

// --- Bitmaps --------------------------------------------------------------------------------

struct GraphicsObject;

// Pixels in the bitmap's own format (held) and the premultiplied shadow drawing works on; each
// is brought up to date from the other when it is needed. A 32bppPARGB bitmap of its own memory
// holds its pixels in the shadow itself.
struct BitmapObject : GpBitmap {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    REAL dpiX = 96;
    REAL dpiY = 96;

    std::vector<uint8_t> ownHeld;
    uint8_t* held = nullptr; // first row
    int32_t heldStride = 0;
    bool external = false; // held is the caller's memory

    cairo_surface_t* shadow = nullptr;
    bool heldCurrent = true;
    bool shadowCurrent = false;
    bool dirtyAll = false;
    int32_t dirty[4] = {0, 0, 0, 0}; // left, top, right, bottom of the shadow changed since

    bool locked = false;
    UINT lockFlags = 0;
    PixelFormat lockFormat = 0;
    Rect lockRect;
    std::vector<uint8_t> lockBuffer;

    // A save kept open for more frames (EncoderValueMultiFrame).
    struct PendingSave;
    PendingSave* pending = nullptr;

    std::vector<GraphicsObject*> graphics; // drawing on this bitmap

    ~BitmapObject();
    bool sharesShadow() const { return format == PixelFormat32bppPARGB && !external; }
    // The shadow brought up to date; null when memory ran out.
    cairo_surface_t* currentShadow();
    // The held pixels brought up to date.
    void syncHeld();
    // After drawing on the shadow inside the box (surface pixels).
    void shadowChanged(const RECT* box);
};

void freePendingSave(BitmapObject::PendingSave* pending);

// A new bitmap of its own zeroed memory; null when the size is refused or memory runs out.
BitmapObject* makeBitmap(int32_t width, int32_t height, PixelFormat format);
bool isKnownFormat(PixelFormat format);
bool sizeAllowed(int64_t width, int64_t height);
inline uint8_t premultiply(uint32_t c, uint32_t a) {
    return static_cast<uint8_t>((c * a + 127) / 255);
}
inline uint8_t unpremultiply(uint32_t c, uint32_t a) {
    return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}
// A row of a shadow surface; a new premultiplied surface (null when memory runs out).
uint8_t* shadowRow(cairo_surface_t* shadow, int32_t y);
cairo_surface_t* newShadow(int32_t width, int32_t height);
BitmapObject* bitmapOf(GpImage* image);

// Converts n pixels between the three 32-bit formats.
void convertPixels(const uint8_t* from, PixelFormat fromFormat, uint8_t* to, PixelFormat toFormat,
                   int32_t count);
// A bitmap of decoded straight pixels: 32bppARGB with alpha, else 32bppRGB.
BitmapObject* bitmapFromDecoded(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha,
                                double dpiX, double dpiY);
// Decodes a file's bytes into a new registered bitmap.
GpStatus decodeToBitmap(const uint8_t* data, size_t size, GpBitmap** bitmap);

// --- Graphics -------------------------------------------------------------------------------

struct GraphicsStateData {
    cairo_matrix_t world;
    Unit pageUnit = UnitDisplay;
    RegionShape clip; // device pixels
    SmoothingMode smoothing = SmoothingModeNone;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    InterpolationMode interpolation = InterpolationModeDefault;
};

struct GraphicsObject : GpGraphics {
    enum class Target { Bitmap, DC, Window };
    Target target = Target::Bitmap;
    BitmapObject* bitmap = nullptr;   // Target::Bitmap; null once the bitmap is gone
    HDC dc = nullptr;                 // Target::DC
    bool hasDCClip = false;           // Target::DC: the DC's clip when the graphics was made
    RECT dcClip;                      // (DC coordinates)
    core::Surface* surface = nullptr; // Target::Window, one reference
    HWND window = nullptr;
    REAL dpi = 96;

    GraphicsStateData state;
    std::vector<std::pair<GraphicsState, GraphicsStateData>> saved;
    GraphicsState nextState = 1;

    bool drawn = false; // Target::Window: the area drawn since the last present
    RECT drawnArea;

    HDC lentDC = nullptr; // GdipGetDC until GdipReleaseDC
    cairo_t* lentContext = nullptr;

    GraphicsObject() { cairo_matrix_init_identity(&state.world); }
    ~GraphicsObject();
    void present();
};

// The world transform times the page unit's scale.
cairo_matrix_t userMatrix(const GraphicsObject& graphics);
// The graphics a call may draw with: Ok, or the status the call answers.
GpStatus checkGraphics(GraphicsObject* graphics);

// One drawing call on a graphics: the context in the graphics' device pixels with its clip
// applied (context() is null when there is nothing to draw on). bounds is the device box the
// call may touch (null: anywhere); it limits a window's mapped area.
class Canvas {
public:
    Canvas(GraphicsObject* graphics, const double* bounds);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cr; }
    // The user transform: the world and page scale, moved by half a pixel when shapes take the
    // offset (setShapeTransform) or not (setImageTransform: images and text).
    void setShapeTransform();
    void setImageTransform();
    // The device pixels of the graphics (clears).
    void setDeviceTransform();
    bool antialias() const;

private:
    GraphicsObject* graphics;
    cairo_t* cr = nullptr;
    core::Surface* coreSurface = nullptr;
    RECT box{};
    bool hasBox = false;
    cairo_matrix_t base; // device pixels of the graphics
};

// The device box of a user-space box (x0, y0, x1, y1) under the shape or image transform,
// grown by pad user units and one pixel; out holds x0, y0, x1, y1.
void deviceBounds(const GraphicsObject& graphics, double x0, double y0, double x1, double y1, double pad,
                  double out[4]);

// Stroke settings of a pen on the context (user units).
void applyPen(cairo_t* cr, const PenObject& pen);
void setSourceColour(cairo_t* cr, ARGB colour);

// --- Paths ----------------------------------------------------------------------------------

struct PathFigure {
    std::vector<double> points; // x, y pairs
    std::vector<uint8_t> kinds; // per point: 0 start, 1 line to, 3 Bezier point
    bool closed = false;
};

struct PathObject : GpPath {
    FillMode fillMode = FillModeAlternate;
    std::vector<PathFigure> figures;
    bool startNew = true;
};

void addPathToContext(cairo_t* cr, const PathObject& path);

// --- Fonts ----------------------------------------------------------------------------------

struct FamilyObject : GpFontFamily {
    std::u16string name;
};

struct FontObject : GpFont {
    std::u16string family;
    REAL size = 0;
    INT style = 0;
    Unit unit = UnitPixel;
    double emPixels() const;
};

struct CollectionObject : GpFontCollection {
    bool installed = false;
    std::vector<std::u16string> families; // private collections
};

bool isTypographicFormat(const GpStringFormat* format);
// At the last shutdown: the shared installed collection and generic family are gone.
void forgetSharedFonts();

// UTF-16 to UTF-8 (paths), up to the terminating 0.
std::string pathToUtf8(const WCHAR* path);
// Reads a whole file, refusing more than maxBytes; false when it cannot be read.
bool readFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// The most bytes an image file or stream may have.
constexpr size_t kMaxImageFileBytes = size_t(1) << 30;

} // namespace win32::gdip
