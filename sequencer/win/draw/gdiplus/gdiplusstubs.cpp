// Placeholder bodies of the calls not yet drawn on the core.
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace win32 {

// Reports NotImplemented without looking at the DC or writing to graphics, so the caller's pointer
// keeps the value it had before the call. The status is the only result; a caller that also tests
// the pointer has to set it to null beforehand.
GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    return NotImplemented;
}
GpStatus GdipCreateFromHWND(HWND window, GpGraphics** graphics) {
    return NotImplemented;
}
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    return NotImplemented;
}
// Reads nothing through the pointer and releases nothing, so null, or the same pointer twice,
// gives the same status. The three creators above hand out no graphics object, so none that came
// from them is left to free.
GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    return NotImplemented;
}
GpStatus GdipFlush(GpGraphics* graphics, FlushIntention intention) {
    return NotImplemented;
}
// The caller's HDC variable is left as it was, so after this status there is no DC to draw with
// and none to hand to GdipReleaseDC.
GpStatus GdipGetDC(GpGraphics* graphics, HDC* dc) {
    return NotImplemented;
}
GpStatus GdipReleaseDC(GpGraphics* graphics, HDC dc) {
    return NotImplemented;
}
// This setter and the ones after it, up to the world transform, drop their argument. No graphics
// state is held here, so the order or repetition of these calls changes nothing.
GpStatus GdipSetPageUnit(GpGraphics* graphics, Unit unit) {
    return NotImplemented;
}
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    return NotImplemented;
}
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
    return NotImplemented;
}
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    return NotImplemented;
}
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    return NotImplemented;
}
GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    return NotImplemented;
}
// Negative and empty sizes get the same status as valid ones, so the result can't serve as a check
// of the arguments.
GpStatus GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, CombineMode mode) {
    return NotImplemented;
}
GpStatus GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode) {
    return NotImplemented;
}
// Takes a region the caller already has, not the address of a pointer. That region is left exactly
// as the caller made it.
GpStatus GdipGetClip(GpGraphics* graphics, GpRegion* region) {
    return NotImplemented;
}
// No state token is written. A caller that goes on to GdipRestoreGraphics needs its variable
// initialised, because passing an indeterminate value by copy is already undefined behaviour in
// C++, whatever the callee does with it.
GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state) {
    return NotImplemented;
}
GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state) {
    return NotImplemented;
}
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB colour) {
    return NotImplemented;
}
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix) {
    return NotImplemented;
}
GpStatus GdipDeleteMatrix(GpMatrix* matrix) {
    return NotImplemented;
}
GpStatus GdipCreateRegion(GpRegion** region) {
    return NotImplemented;
}
GpStatus GdipDeleteRegion(GpRegion* region) {
    return NotImplemented;
}
GpStatus GdipCreatePen1(ARGB colour, REAL width, Unit unit, GpPen** pen) {
    return NotImplemented;
}
GpStatus GdipDeletePen(GpPen* pen) {
    return NotImplemented;
}
GpStatus GdipSetPenColor(GpPen* pen, ARGB colour) {
    return NotImplemented;
}
GpStatus GdipSetPenWidth(GpPen* pen, REAL width) {
    return NotImplemented;
}
// The width variable is not written, so a default put there before the call survives it: a
// variable set to 1 still holds 1 afterwards.
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width) {
    return NotImplemented;
}
GpStatus GdipSetPenMode(GpPen* pen, PenAlignment alignment) {
    return NotImplemented;
}
GpStatus GdipSetPenLineCap197819(GpPen* pen, LineCap start, LineCap end, DashCap dash) {
    return NotImplemented;
}
GpStatus GdipSetPenLineJoin(GpPen* pen, LineJoin join) {
    return NotImplemented;
}
GpStatus GdipSetPenMiterLimit(GpPen* pen, REAL limit) {
    return NotImplemented;
}
GpStatus GdipSetPenDashOffset(GpPen* pen, REAL offset) {
    return NotImplemented;
}
GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style) {
    return NotImplemented;
}
// The dash array is not dereferenced and the count is not compared with anything, so a null array
// or a count of zero ends in the same status as a filled one.
GpStatus GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count) {
    return NotImplemented;
}
GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** brush) {
    return NotImplemented;
}
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB colour) {
    return NotImplemented;
}
GpStatus GdipDeleteBrush(GpBrush* brush) {
    return NotImplemented;
}
// From here to GdipFillPath the drawing calls leave the target's pixels alone. Nothing is queued
// either, so a later GdipFlush has no work to pick up from them.
GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    return NotImplemented;
}
GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    return NotImplemented;
}
GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    return NotImplemented;
}
GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count) {
    return NotImplemented;
}
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return NotImplemented;
}
GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count) {
    return NotImplemented;
}
GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    return NotImplemented;
}
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    return NotImplemented;
}
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    return NotImplemented;
}
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    return NotImplemented;
}
GpStatus GdipCreatePath(FillMode mode, GpPath** path) {
    return NotImplemented;
}
GpStatus GdipDeletePath(GpPath* path) {
    return NotImplemented;
}
GpStatus GdipStartPathFigure(GpPath* path) {
    return NotImplemented;
}
GpStatus GdipClosePathFigure(GpPath* path) {
    return NotImplemented;
}
GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
    return NotImplemented;
}
GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                           REAL y4) {
    return NotImplemented;
}
// The rectangle is not written, not even to an empty one. Code that takes a repaint area from it
// must look at the status first.
GpStatus GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen) {
    return NotImplemented;
}
// The pixel memory at scan0 is neither read nor remembered, so it stays wholly the caller's and
// may be freed as soon as the call returns.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap) {
    return NotImplemented;
}
GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** bitmap) {
    return NotImplemented;
}
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP source, HGDIOBJ palette, GpBitmap** bitmap) {
    return NotImplemented;
}
GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap) {
    return NotImplemented;
}
// The path is not opened, so the status is the same whether the file exists or not and tells the
// caller nothing about it.
GpStatus GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap) {
    return NotImplemented;
}
GpStatus GdipCreateBitmapFromResource(HINSTANCE module, const WCHAR* name, GpBitmap** bitmap) {
    return NotImplemented;
}
// The stream is neither read nor given an extra reference. Its position is unchanged, so the
// caller can pass it to another decoder without seeking back.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    return NotImplemented;
}
// No HBITMAP is made and out is not written, so the caller has nothing to pass to DeleteObject.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* out, ARGB background) {
    return NotImplemented;
}
GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* source,
                              GpBitmap** clone) {
    return NotImplemented;
}
// The BitmapData is not filled in: its scan pointer and stride are whatever the caller left there,
// and pixels must not be walked through them after this status. No lock is taken, so no unlock is
// owed.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* locked) {
    return NotImplemented;
}
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* locked) {
    return NotImplemented;
}
GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL dpiX, REAL dpiY) {
    return NotImplemented;
}
// Width and height come from separate calls, and neither this one nor GdipGetImageHeight writes
// its output. Code that allocates or divides by the dimensions has to test both statuses.
GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    return NotImplemented;
}
GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    return NotImplemented;
}
GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi) {
    return NotImplemented;
}
GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* dpi) {
    return NotImplemented;
}
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    return NotImplemented;
}
GpStatus GdipDisposeImage(GpImage* image) {
    return NotImplemented;
}
GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    return NotImplemented;
}
GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT srcX, INT srcY,
                                 INT srcWidth, INT srcHeight, Unit srcUnit) {
    return NotImplemented;
}
// The abort callback is not called and callbackData is not touched, so data that exists only for
// the callback can go once the call returns.
GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth,
                                INT dstHeight, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                                const GpImageAttributes* attributes, DrawImageAbort callback,
                                void* callbackData) {
    return NotImplemented;
}
GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes) {
    return NotImplemented;
}
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* colours, const ColorMatrix* greys,
                                           ColorMatrixFlags flags) {
    return NotImplemented;
}
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    return NotImplemented;
}
// Neither count nor size is written. The usual next step allocates size bytes for
// GdipGetImageDecoders, so that allocation has to wait for a status check. The encoder pair below
// behaves alike.
GpStatus GdipGetImageDecodersSize(UINT* count, UINT* size) {
    return NotImplemented;
}
GpStatus GdipGetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders) {
    return NotImplemented;
}
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size) {
    return NotImplemented;
}
GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    return NotImplemented;
}
// No byte reaches the stream and the encoder's CLSID is not looked up, so the stream keeps its
// length and position.
GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                               const EncoderParameters* parameters) {
    return NotImplemented;
}
GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* parameters) {
    return NotImplemented;
}
GpStatus GdipSaveAddImage(GpImage* image, GpImage* frame, const EncoderParameters* parameters) {
    return NotImplemented;
}
GpStatus GdipNewInstalledFontCollection(GpFontCollection** collection) {
    return NotImplemented;
}
GpStatus GdipNewPrivateFontCollection(GpFontCollection** collection) {
    return NotImplemented;
}
// Takes the address of the collection pointer but does not clear it; the caller's variable holds
// the same value after the call.
GpStatus GdipDeletePrivateFontCollection(GpFontCollection** collection) {
    return NotImplemented;
}
GpStatus GdipPrivateAddFontFile(GpFontCollection* collection, const WCHAR* path) {
    return NotImplemented;
}
GpStatus GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count) {
    return NotImplemented;
}
// Neither the array nor found is written. A loop bounded by found needs it set to 0 beforehand, or
// must be skipped on this status.
GpStatus GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT sought, GpFontFamily** families,
                                         INT* found) {
    return NotImplemented;
}
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family) {
    return NotImplemented;
}
GpStatus GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone) {
    return NotImplemented;
}
GpStatus GdipDeleteFontFamily(GpFontFamily* family) {
    return NotImplemented;
}
// The buffer does not even receive a terminator, so it can be read as a string only if the caller
// put a null character in it first.
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID language) {
    return NotImplemented;
}
// The design metrics from here to GdipGetLineSpacing leave their outputs unwritten. Callers
// commonly scale by size * ascent / em height, so a height variable preset to 0 would become a
// divisor of zero if the status were ignored.
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* height) {
    return NotImplemented;
}
GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent) {
    return NotImplemented;
}
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent) {
    return NotImplemented;
}
GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing) {
    return NotImplemented;
}
GpStatus GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font) {
    return NotImplemented;
}
GpStatus GdipCreateFontFromDC(HDC dc, GpFont** font) {
    return NotImplemented;
}
GpStatus GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* description, GpFont** font) {
    return NotImplemented;
}
GpStatus GdipCloneFont(GpFont* font, GpFont** clone) {
    return NotImplemented;
}
GpStatus GdipDeleteFont(GpFont* font) {
    return NotImplemented;
}
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family) {
    return NotImplemented;
}
GpStatus GdipGetFontSize(GpFont* font, REAL* size) {
    return NotImplemented;
}
GpStatus GdipGetFontStyle(GpFont* font, INT* style) {
    return NotImplemented;
}
GpStatus GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* description) {
    return NotImplemented;
}
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
    return NotImplemented;
}
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    return NotImplemented;
}
// None of the three outputs is written: the bounds, the fitted character count and the line count
// keep their earlier values, and null for any of them makes no difference.
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           INT* codepointsFitted, INT* linesFilled) {
    return NotImplemented;
}

} // namespace win32
