// The GDI+-shaped stand-in: the flat GDI+ calls the "GDI+" back end makes, with their own
// names, records and status codes, drawn on the drawing core (`draw/core`: surfaces, device
// contexts, FontCore, the image codecs). Our own declarations; no platform header. Only the
// calls listed here are offered.
//
// What the calls do:
// - GDI+ runs from the first GdiplusStartup to the GdiplusShutdown of the last live token:
//   every start-up hands out its own token and the stand-in counts the live ones. While none is
//   live every other call answers GdiplusNotInitialized; the last shutdown frees every object
//   still alive (their handles then answer InvalidParameter).
// - Every handle is checked against the table of live objects of its kind: a null, stale or
//   foreign handle answers InvalidParameter, never a crash.
// - A graphics draws on a surface of the core: a bitmap's premultiplied shadow, a DC's surface
//   (from its origin on) or a window's back buffer. It keeps its own state (world transform,
//   page unit, clip, smoothing, pixel offset, text rendering hint, interpolation) and a save
//   stack. Smoothing AntiAlias and HighQuality rasterise antialiased, every other mode aliased.
//   With PixelOffsetMode None, Default or HighSpeed, strokes and shape fills move by half a
//   pixel (GDI+ puts pixel centres on integers); images, text, clips and GdipGraphicsClear do
//   not move; with Half or HighQuality nothing moves. A pixel is covered when its centre is
//   inside the shape, left and top edges included. Dash lengths and the dash offset are
//   multiples of the pen width. Paths fill by their fill mode (Alternate: even-odd). A graphics
//   of a window presents what it drew when it is flushed or deleted.
// - A bitmap keeps its pixels in its own format (PixelFormat32bppARGB, 32bppPARGB or opaque
//   32bppRGB) and a premultiplied shadow that drawing reads and writes. GdipBitmapLockBits
//   converts into a buffer that GdipBitmapUnlockBits writes back after a write lock, so lock,
//   write, unlock, lock in the bitmap's own format gives back the written bytes exactly.
//   Decoded images are 32bppARGB when the file has alpha, else 32bppRGB. Bitmaps from icons are
//   not offered (GdipCreateBitmapFromHICON answers NotImplemented).
// - Text draws in FontCore's fixed profile (grey antialiasing, hint metrics on) whatever the
//   text rendering hint. GdipDrawString with a layout rectangle of width or height 0 puts the
//   first baseline at y + the cell ascent and neither wraps nor clips; a larger rectangle clips
//   to it (one line, no wrapping). GdipMeasureString answers the advance width and the line
//   spacing; a null string format measures as the generic typographic one.
// - The codec lists come from the core's image codec table: FormatDescription is the codec's
//   name, FilenameExtension "*.X;*.Y" in upper case, one entry per codec and direction.
//
// The call recorder (`draw/core/callrecorder.h`): while it is on, every call appends one line
// on entry, before any check: the name, then the arguments in order in parentheses, separated
// by commas without spaces, output arguments left out. Handles print as the name of their kind
// ("g" graphics, "pen", "brush", "path", "matrix", "region", "bitmap", "attributes", "font",
// "family", "collection", "format"), or "null"; integers and enumerations in decimal, colours
// (ARGB) as 0x and eight upper-case hex digits; floats in their shortest form that reads back
// exactly ("0.5", "10.5", "-10", "7e+06"); strings in double quotes as UTF-8; an array as its
// count followed by its values flattened (points x, y; rectangles x, y, width, height).
// Example: `GdipDrawLine(g,pen,0.5,0.5,10.5,0.5)`, `GdipDrawLines(g,pen,3,0,0,10,0,10,10)`.
//
// UI thread only.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

#include <cstdint>

class IStream;

namespace win32 {

using REAL = float;
using ULONG = uint32_t;
using ULONG_PTR = uintptr_t;
using UINT16 = uint16_t;
using LANGID = uint16_t;

enum GpStatus : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

// The GUID record (class ids of codecs, image format ids, encoder parameter ids).
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};
using CLSID = GUID;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// --- Start-up -------------------------------------------------------------------------------

using DebugEventProc = void (*)(int level, char* message);
using NotificationHookProc = GpStatus (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1; // only 1 is known
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = 0;
    BOOL SuppressExternalCodecs = 0;
};

// With the background thread suppressed the caller calls the hook once after start-up and
// hands its token to the unhook before shutdown.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// A new token (never 0) per start-up; UnsupportedGdiplusVersion for a version other than 1,
// InvalidParameter for a null token or input.
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start-up of a live token; other tokens are ignored.
void GdiplusShutdown(ULONG_PTR token);

// --- Enumerations ---------------------------------------------------------------------------

enum Unit : int {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum SmoothingMode : int {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum PixelOffsetMode : int {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum InterpolationMode : int {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CombineMode : int {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

enum FlushIntention : int { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

enum PenAlignment : int { PenAlignmentCenter = 0, PenAlignmentInset = 1 };

enum LineCap : int {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
};

enum DashCap : int { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };

enum LineJoin : int {
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
    LineJoinMiterClipped = 3,
};

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};

enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };

enum ColorAdjustType : int {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
};

enum ColorMatrixFlags : int {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2,
};

enum ImageLockMode : UINT {
    ImageLockModeRead = 1,
    ImageLockModeWrite = 2,
    ImageLockModeUserInputBuf = 4,
};

enum FontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

// Pixel formats: bits 8-15 the bits per pixel, the flag bits above.
using PixelFormat = INT;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Values of the encoder parameter EncoderSaveFlag (type EncoderParameterValueTypeLong).
enum EncoderValue : int {
    EncoderValueMultiFrame = 18,
    EncoderValueFlush = 20,
    EncoderValueFrameDimensionPage = 23,
};
enum EncoderParameterValueType : int { EncoderParameterValueTypeLong = 4 };

// The save flag parameter's id.
constexpr GUID EncoderSaveFlag = {
    0x6F3B2D91, 0x4E0A, 0x4C57, {0x9A, 0x31, 0x5B, 0x2E, 0x81, 0x0C, 0x7D, 0x44}};

// ImageCodecInfo::Flags.
enum ImageCodecFlags : DWORD {
    ImageCodecFlagsEncoder = 0x1,
    ImageCodecFlagsDecoder = 0x2,
    ImageCodecFlagsSupportBitmap = 0x4,
    ImageCodecFlagsBuiltin = 0x10000,
};

// --- Records --------------------------------------------------------------------------------

struct PointF {
    REAL X = 0;
    REAL Y = 0;
};

struct RectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};

struct Rect {
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

using GpPointF = PointF;
using GpRectF = RectF;
using GpRect = Rect;

// What GdipBitmapLockBits fills: rows top-down from Scan0, Stride bytes apart.
struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    INT Stride = 0;
    INT PixelFormat = 0;
    void* Scan0 = nullptr;
    ULONG_PTR Reserved = 0;
};

// Row vectors (red, green, blue, alpha, 1) times m, channels as 0..1.
struct ColorMatrix {
    REAL m[5][5] = {};
};

// One codec of GdipGetImageDecoders / GdipGetImageEncoders; the texts live in the same buffer
// behind the records.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName = nullptr;
    const WCHAR* DllName = nullptr;
    const WCHAR* FormatDescription = nullptr;
    const WCHAR* FilenameExtension = nullptr;
    const WCHAR* MimeType = nullptr;
    DWORD Flags = 0;
    DWORD Version = 0;
    DWORD SigCount = 0;
    DWORD SigSize = 0;
    const BYTE* SigPattern = nullptr;
    const BYTE* SigMask = nullptr;
};

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues = 0;
    ULONG Type = 0;
    void* Value = nullptr;
};

struct EncoderParameters {
    UINT Count = 0;
    EncoderParameter Parameter[1];
};

using GraphicsState = UINT;
using DrawImageAbort = BOOL (*)(void* data);

// --- Objects (opaque; made and deleted only by the calls) -----------------------------------

class GpGraphics {
protected:
    GpGraphics() = default;
};
class GpPen {
protected:
    GpPen() = default;
};
class GpBrush {
protected:
    GpBrush() = default;
};
class GpSolidFill : public GpBrush {
protected:
    GpSolidFill() = default;
};
class GpPath {
protected:
    GpPath() = default;
};
class GpMatrix {
protected:
    GpMatrix() = default;
};
class GpRegion {
protected:
    GpRegion() = default;
};
class GpImage {
protected:
    GpImage() = default;
};
class GpBitmap : public GpImage {
protected:
    GpBitmap() = default;
};
class GpImageAttributes {
protected:
    GpImageAttributes() = default;
};
class GpFontFamily {
protected:
    GpFontFamily() = default;
};
class GpFont {
protected:
    GpFont() = default;
};
class GpFontCollection {
protected:
    GpFontCollection() = default;
};
class GpStringFormat {
protected:
    GpStringFormat() = default;
};

// --- Graphics -------------------------------------------------------------------------------

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
GpStatus GdipCreateFromHWND(HWND window, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipFlush(GpGraphics* graphics, FlushIntention intention);
// A DC drawing on the graphics' pixels until GdipReleaseDC; the graphics refuses other calls
// meanwhile (ObjectBusy).
GpStatus GdipGetDC(GpGraphics* graphics, HDC* dc);
GpStatus GdipReleaseDC(GpGraphics* graphics, HDC dc);

GpStatus GdipSetPageUnit(GpGraphics* graphics, Unit unit);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
// The clip in device pixels; the rectangle is taken under the current world transform.
GpStatus GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, CombineMode mode);
GpStatus GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
GpStatus GdipGetClip(GpGraphics* graphics, GpRegion* region);
GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
// Brings back the state saved under that number and drops it and every later one.
GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
// Sets every pixel inside the clip to the colour (no transform, no offset, no blending).
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour);

GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
// A new region is infinite.
GpStatus GdipCreateRegion(GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);

// --- Pens and brushes -----------------------------------------------------------------------

GpStatus GdipCreatePen1(ARGB colour, REAL width, Unit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenColor(GpPen* pen, ARGB colour);
GpStatus GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus GdipSetPenMode(GpPen* pen, PenAlignment alignment);
GpStatus GdipSetPenLineCap197819(GpPen* pen, LineCap start, LineCap end, DashCap dash);
GpStatus GdipSetPenLineJoin(GpPen* pen, LineJoin join);
GpStatus GdipSetPenMiterLimit(GpPen* pen, REAL limit);
GpStatus GdipSetPenDashOffset(GpPen* pen, REAL offset);
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style);
// Lengths in multiples of the pen width, each above 0; the style becomes DashStyleCustom.
GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count);

GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB colour);
GpStatus GdipDeleteBrush(GpBrush* brush);

// --- Shapes and paths -----------------------------------------------------------------------

GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
// One polyline through every point (at least 2).
GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count);
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count);
GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

GpStatus GdipCreatePath(FillMode mode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
// Ends the current figure open; the next segment starts a new one.
GpStatus GdipStartPathFigure(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
// A segment whose start differs from the figure's last point is joined to it by a line.
GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                           REAL y4);
// The tight bounds of the curves; a matrix or pen, when given, answers NotImplemented.
GpStatus GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen);

// --- Bitmaps and images ---------------------------------------------------------------------

// Formats 32bppARGB, 32bppPARGB and 32bppRGB. Without scan0 the pixels are zeroed memory of the
// bitmap's own; with scan0 the bitmap draws on the caller's memory (stride bytes apart,
// negative: rows bottom-up), which must outlive it.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap);
// A 32bppPARGB bitmap with the target's resolution.
GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** bitmap);
// A copy of a core bitmap's pixels: 32bppRGB when every alpha byte is 255 (or every one 0),
// else 32bppPARGB. The palette is not used.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP source, HGDIOBJ palette, GpBitmap** bitmap);
// Not offered: NotImplemented and no bitmap.
GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap);
// Decoded by signature; FileNotFound when the file cannot be read, UnknownImageFormat when no
// codec knows it, GenericError when its codec refuses it.
GpStatus GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap);
// A bitmap resource of the module (by name, or a numeric id below 0x10000 in the pointer),
// decoded from its bytes.
GpStatus GdipCreateBitmapFromResource(HINSTANCE module, const WCHAR* name, GpBitmap** bitmap);
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
// A new core bitmap (a 32-bit top-down DIB section) of the pixels composited over the
// background colour; delete it with DeleteObject.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* out, ARGB background);
GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* source,
                              GpBitmap** clone);
// One lock at a time (WrongState otherwise); the rectangle must lie inside the bitmap; the
// format one of the three 32-bit ones. ImageLockModeUserInputBuf is not offered.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* locked);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* locked);
GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL dpiX, REAL dpiY);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi);
GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* dpi);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipDisposeImage(GpImage* image);

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT srcX, INT srcY,
                                 INT srcWidth, INT srcHeight, Unit srcUnit);
// srcUnit must be UnitPixel; the callback is not called.
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth,
                                INT dstHeight, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                                const GpImageAttributes* attributes, DrawImageAbort callback,
                                void* callbackData);

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
// Only ColorAdjustTypeDefault and ColorAdjustTypeBitmap; the grey matrix is not used.
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* colours, const ColorMatrix* greys,
                                           ColorMatrixFlags flags);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);

// --- Codecs ---------------------------------------------------------------------------------

GpStatus GdipGetImageDecodersSize(UINT* count, UINT* size);
// count and size exactly as the size call answered.
GpStatus GdipGetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders);
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// Writes the image with the encoder of that class id. With the parameter EncoderSaveFlag =
// EncoderValueMultiFrame the file stays open for GdipSaveAddImage frames until GdipSaveAdd
// with EncoderValueFlush writes it; formats of one frame write the first frame.
GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                               const EncoderParameters* parameters);
GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* parameters);
GpStatus GdipSaveAddImage(GpImage* image, GpImage* frame, const EncoderParameters* parameters);

// --- Fonts and text -------------------------------------------------------------------------

GpStatus GdipNewInstalledFontCollection(GpFontCollection** collection);
GpStatus GdipNewPrivateFontCollection(GpFontCollection** collection);
// Deletes a private collection and clears the pointer.
GpStatus GdipDeletePrivateFontCollection(GpFontCollection** collection);
// FileNotFound for a file that does not exist, NotTrueTypeFont for one that is no font.
GpStatus GdipPrivateAddFontFile(GpFontCollection* collection, const WCHAR* path);
GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count);
// New families (delete each with GdipDeleteFontFamily), at most sought of them.
GpStatus GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT sought, GpFontFamily** families,
                                         INT* found);
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
// name has room for LF_FACESIZE units; the language is not used.
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID language);
// Design units of the face of that style.
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* height);
GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent);
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent);
GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing);

GpStatus GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font);
// The DC's current font.
GpStatus GdipCreateFontFromDC(HDC dc, GpFont** font);
// em = -lfHeight; a positive lfHeight is the cell height; 0 is 16 pixels. Bold from weight 600.
// The family is the face name when it is offered, else the face it resolves to.
GpStatus GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* description, GpFont** font);
GpStatus GdipCloneFont(GpFont* font, GpFont** clone);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus GdipGetFontSize(GpFont* font, REAL* size);
GpStatus GdipGetFontStyle(GpFont* font, INT* style);
GpStatus GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* description);

// The shared generic typographic format (never deleted).
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format);
// length -1: up to the terminating 0.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush);
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           INT* codepointsFitted, INT* linesFilled);

} // namespace win32

namespace win32::gdiplustest {

// The start-ups not yet shut down.
int liveStartups();
// While set, GdiplusStartup fails with GenericError and hands out no token.
void setStartupFails(bool fails);

} // namespace win32::gdiplustest
