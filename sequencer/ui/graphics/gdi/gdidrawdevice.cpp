#include "sequencer/ui/graphics/gdi/gdidrawdevice.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdifonts.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Graphics {

using namespace win32;

namespace {

constexpr int32 kLargest = 2147483647;

// Truncation toward zero, kept inside int32 (no number: 0).
int32 trunc32(double value) {
    if (value != value) return 0;
    if (value <= -2147483648.0) return -kLargest - 1;
    if (value >= 2147483647.0) return kLargest;
    return static_cast<int32>(value);
}

int32 ceil32(double value) {
    if (value != value) return 0;
    return trunc32(std::ceil(value));
}

COLORREF colorRef(uint32 argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

uint32 alphaOf(uint32 argb) {
    return argb >> 24;
}

bool sameGdiDashes(const penStyleRecord& a, const penStyleRecord& b) {
    if (a.cap != b.cap || a.join != b.join || a.miterLimit != b.miterLimit || a.dashOffset != b.dashOffset ||
        a.count != b.count)
        return false;
    const int32 count = std::clamp(a.count, 0, 12);
    for (int32 i = 0; i < count; ++i)
        if (a.dashes[i] != b.dashes[i]) return false;
    return true;
}

bool sameTransform(const double a[6], const double b[6]) {
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

GdiDrawDevice::GdiDrawDevice(HDC drawOn, HDC owned, HWND from, IGdiPainter* paintAtEnd, GdiBitmap* target)
    : dc(drawOn), targetDC(drawOn), ownedDC(owned), window(from), painter(paintAtEnd), targetBitmap(target) {
    if (painter) painter->addRef();
    if (targetBitmap) targetBitmap->addRef();
}

GdiDrawDevice::~GdiDrawDevice() {
    releaseCompanion();
    if (painter) {
        painter->paint(dc);
        painter->release();
    }
    dropBrush();
    dropPen();
    if (buffered) {
        BitBlt(targetDC, areaX, areaY, areaWidth, areaHeight, dc, areaX, areaY, SRCCOPY);
        if (bufferReplaced) SelectObject(dc, bufferReplaced);
        DeleteDC(dc);
        dc = targetDC;
    }
    if (backBuffer) backBuffer->release();
    if (window) ReleaseDC(window, targetDC);
    if (ownedDC) DeleteDC(ownedDC);
    if (brushBitmap) brushBitmap->release();
    if (targetBitmap) {
        if (targetBitmap->hasAlpha()) {
            targetBitmap->checkAlpha();
        } else {
            targetBitmap->makeOpaque();
            targetBitmap->setAlphaFlag(true);
        }
        targetBitmap->release();
    }
}

bool GdiDrawDevice::useBackBuffer(GdiBitmap* buffer, const Rect& area) {
    if (!buffer || !buffer->getHandle() || buffered) return false;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return false;
    HGDIOBJ replaced = SelectObject(memory, buffer->getHandle());
    if (!replaced) {
        DeleteDC(memory);
        return false;
    }
    buffer->addRef();
    backBuffer = buffer;
    bufferReplaced = replaced;
    dc = memory;
    buffered = true;
    areaX = trunc32(area.x);
    areaY = trunc32(area.y);
    areaWidth = trunc32(area.width);
    areaHeight = trunc32(area.height);
    return true;
}

tresult GdiDrawDevice::queryInterface(const TUID& id, void** obj) {
    if (id == IDrawDevice::iid) return answerInterface(this, static_cast<IDrawDevice*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IDrawDevice* GdiDrawDevice::getCompanion(int32 mode) {
    if (mode != 0 && !state.antialias) {
        const bool strokeNeeds = (mode & 1) && (alphaOf(state.strokeColor) != 255 || state.strokeWidth > 1);
        const bool fillNeeds = (mode & 2) && alphaOf(state.fillColor) != 255;
        if (!strokeNeeds && !fillNeeds) {
            releaseCompanion();
            return nullptr;
        }
    }
    if (!companion) {
        dropPen();
        dropBrush();
        prepareTargetAlpha();
        GpGraphics* graphics = nullptr;
        if (GdipCreateFromHDC(dc, &graphics) != Ok || !graphics) return nullptr;
        GdipSetPageUnit(graphics, UnitPixel);
        GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit);
        auto* made = new (std::nothrow) GdiPlusDrawDevice(graphics, nullptr, nullptr, nullptr);
        if (!made) {
            GdipDeleteGraphics(graphics);
            return nullptr;
        }
        companion = made;
        companion->setFillColor(state.fillColor);
        companion->setStrokeColor(state.strokeColor);
        companion->setStrokeWidth(state.strokeWidth);
        companion->setStrokeDashes(&state.dashes);
        // The clip is not handed over: a GDI+ graphics made on the DC starts with the DC's clip.
        companion->concatTransform(state.transform);
    }
    companion->setAntialias(state.antialias);
    return companion;
}

void GdiDrawDevice::releaseCompanion() {
    if (!companion) return;
    IDrawDevice* ending = companion;
    companion = nullptr;
    ending->release();
}

bool GdiDrawDevice::ensurePen() {
    if (pen) return true;
    releaseCompanion();
    const COLORREF colour = opaqueColorRef(state.strokeColor);
    const bool solid = sameGdiDashes(state.dashes, penStyleRecord{});
    const int32 width = std::max(0, trunc32(state.strokeWidth));
    if (solid && state.strokeWidth < 3.0) {
        LOGPEN description;
        description.lopnStyle = PS_SOLID;
        description.lopnWidth.x = width;
        description.lopnColor = colour;
        pen = CreatePenIndirect(&description);
    } else {
        LOGBRUSH solidBrush;
        solidBrush.lbStyle = BS_SOLID;
        solidBrush.lbColor = colour;
        DWORD style = PS_GEOMETRIC;
        style |= state.dashes.cap == 0   ? PS_ENDCAP_FLAT
                 : state.dashes.cap == 2 ? PS_ENDCAP_SQUARE
                                         : PS_ENDCAP_ROUND;
        style |= state.dashes.join == 0   ? PS_JOIN_MITER
                 : state.dashes.join == 2 ? PS_JOIN_BEVEL
                                          : PS_JOIN_ROUND;
        DWORD lengths[16] = {};
        DWORD count = 0;
        if (!solid && state.dashes.count > 0) {
            style |= PS_USERSTYLE;
            count = DWORD(std::min(state.dashes.count, 12));
            for (DWORD i = 0; i < count; ++i)
                lengths[i] = DWORD(std::max(0, trunc32(state.dashes.dashes[i])));
        }
        pen = ExtCreatePen(style, DWORD(width), &solidBrush, count, count ? lengths : nullptr);
    }
    if (!pen) return false;
    SelectObject(dc, pen);
    return true;
}

bool GdiDrawDevice::ensureBrush() {
    if (brush) return true;
    const uint32 alpha = alphaOf(state.fillColor);
    if (alpha == 0) return false;
    releaseCompanion();
    brush = CreateSolidBrush(opaqueColorRef(state.fillColor));
    if (!brush) return false;
    SelectObject(dc, brush);
    if (alpha < 255) {
        if (!brushBitmap) brushBitmap = new (std::nothrow) GdiBitmap(16, 16);
        if (brushBitmap) brushBitmap->fill(state.fillColor | 0xFF000000u);
    }
    return true;
}

void GdiDrawDevice::dropPen() {
    if (!pen) return;
    releaseCompanion();
    SelectObject(dc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
    pen = nullptr;
}

void GdiDrawDevice::dropBrush() {
    if (!brush) return;
    releaseCompanion();
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    DeleteObject(brush);
    brush = nullptr;
}

COLORREF GdiDrawDevice::opaqueColorRef(uint32 argb) const {
    // GDI leaves the alpha byte 0, and black on alpha 0 reads as "not drawn" to the alpha repair:
    // opaque black goes into a bitmap as blue 1.
    return colorRef(targetBitmap && argb == 0xFF000000u ? 0xFF000001u : argb);
}

void GdiDrawDevice::markChanged() {
    if (targetBitmap) targetBitmap->markChanged();
}

void GdiDrawDevice::prepareTargetAlpha() {
    if (targetBitmap) targetBitmap->checkAlpha();
}

void GdiDrawDevice::coordinateBounds(int32& nearBound, int32& farBound) const {
    const Rect& clip = state.clip;
    nearBound = std::min(trunc32(clip.y), trunc32(clip.x));
    nearBound = nearBound < -kLargest + 5 ? -kLargest - 1 : nearBound - 5;
    if (clip.width == 0 && clip.height == 0) {
        farBound = kLargest;
    } else {
        farBound = std::max(trunc32(clip.x + clip.width), trunc32(clip.y + clip.height));
        farBound = farBound > kLargest - 10 ? kLargest : farBound + 10;
    }
}

tresult GdiDrawDevice::drawLine(const Point* from, const Point* to) {
    if (!from || !to) return kFailed;
    if (IDrawDevice* gdiplus = getCompanion(1)) return gdiplus->drawLine(from, to);
    if (!ensurePen()) return kFailed;
    POINT start, end;
    integerLine(*from, *to, start, end);
    int32 nearBound = 0, farBound = 0;
    coordinateBounds(nearBound, farBound);
    FPoint a(start.x, start.y), b(end.x, end.y);
    if (!FRect(nearBound, nearBound, farBound, farBound).clipLine(a, b)) return kDone;
    const POINT points[2] = {{a.x, a.y}, {b.x, b.y}};
    Polyline(dc, points, 2);
    markChanged();
    return kDone;
}

void GdiDrawDevice::integerLine(const Point& from, const Point& to, POINT& start, POINT& end) {
    const bool swap = from.x > to.x || from.y > to.y;
    const Point& first = swap ? to : from;
    const Point& last = swap ? from : to;
    start = {trunc32(first.x), trunc32(first.y)};
    end = {trunc32(last.x), trunc32(last.y)};
    // One after the other: a short vertical line whose x is whole passes both tests and keeps
    // its pixel.
    if (start.y == end.y) end.x = ceil32(last.x);
    if (start.x == end.x) end.y = ceil32(last.y);
}

tresult GdiDrawDevice::drawRect(const Rect* rect, int32 mode) {
    if (!rect) return kFailed;
    int32 nearBound = 0, farBound = 0;
    coordinateBounds(nearBound, farBound);
    const int32 left = std::max(trunc32(rect->x), nearBound);
    const int32 top = std::max(trunc32(rect->y), nearBound);
    const int32 right = std::max(std::min(trunc32(rect->x + rect->width), farBound), left);
    const int32 bottom = std::max(std::min(trunc32(rect->y + rect->height), farBound), top);
    if (mode & 2) {
        releaseCompanion();
        if (!ensureBrush()) return kFailed;
        const uint32 alpha = alphaOf(state.fillColor);
        if (alpha < 255 && brushBitmap) {
            prepareTargetAlpha();
            // Widths beyond int32 (a rectangle from the near to the far bound) are cut there.
            const int64 w64 = int64(right) - left, h64 = int64(bottom) - top;
            const int32 w = int32(std::min<int64>(w64, kLargest)), h = int32(std::min<int64>(h64, kLargest));
            HDC source = w > 0 && h > 0 ? CreateCompatibleDC(dc) : nullptr;
            HGDIOBJ previous = source ? SelectObject(source, brushBitmap->getHandle()) : nullptr;
            if (previous) {
                BLENDFUNCTION blend;
                blend.BlendOp = AC_SRC_OVER;
                blend.SourceConstantAlpha = BYTE(alpha);
                AlphaBlend(dc, left, top, w, h, source, 0, 0, std::min(w, 16), std::min(h, 16), blend);
                SelectObject(source, previous);
            }
            if (source) DeleteDC(source);
        } else {
            const RECT area{left, top, right, bottom};
            FillRect(dc, &area, brush);
            markChanged();
        }
    }
    if (mode & 1) {
        if (IDrawDevice* gdiplus = getCompanion(1)) {
            gdiplus->drawRect(rect, 1);
            return kDone;
        }
        if (!ensurePen()) return kFailed;
        const POINT ring[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        Polyline(dc, ring, 5);
        markChanged();
    }
    return kDone;
}

tresult GdiDrawDevice::drawEllipse(const Rect* bounds, int32 mode) {
    IDrawDevice* gdiplus = getCompanion(0);
    if (!gdiplus) return kFailed;
    gdiplus->setAntialias(true);
    return gdiplus->drawEllipse(bounds, mode);
}

tresult GdiDrawDevice::drawPath(IPath* path, int32 mode, const double* matrix) {
    IDrawDevice* gdiplus = getCompanion(0);
    if (!gdiplus) return kInvalidArgument;
    gdiplus->setAntialias(true);
    return gdiplus->drawPath(path, mode, matrix);
}

tresult GdiDrawDevice::drawText(const char16* text, const Rect* box, IFontFace* face, uint32 colour,
                                int32 align) {
    GdiFontFace* gdiFace = GdiFontFace::fromUnknown(face);
    if (!gdiFace || !gdiFace->getFont()) return kInvalidArgument;
    if (!text || !box) return kFailed;
    if (alphaOf(colour) == 255 && (!targetBitmap || !targetBitmap->hasAlpha())) {
        releaseCompanion();
        RECT area{trunc32(box->x), trunc32(box->y), trunc32(box->x + box->width),
                  trunc32(box->y + box->height)};
        UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
        format |= (align & 1) ? DT_LEFT : (align & 2) ? DT_RIGHT : DT_CENTER;
        format |= (align & 4) ? DT_TOP : (align & 8) ? DT_BOTTOM : DT_VCENTER;
        // The font goes back out of the DC afterwards: a font still selected could not be
        // deleted with its face.
        HGDIOBJ previous = SelectObject(dc, gdiFace->getFont());
        SetTextColor(dc, colorRef(colour));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text, -1, &area, format);
        if (previous) SelectObject(dc, previous);
        markChanged();
        return kDone;
    }
    IDrawDevice* gdiplus = getCompanion(0);
    if (!gdiplus) return kDone;
    // Opaque text into a bitmap goes at 254, so that the alpha repair sees it drawn.
    if (targetBitmap && alphaOf(colour) == 255) colour = (colour & 0x00FFFFFFu) | 0xFE000000u;
    IFontFace* twin = gdiFace->getGdiPlusTwin();
    if (!twin) return kDone;
    gdiplus->drawText(text, box, twin, colour, align);
    return kDone;
}

tresult GdiDrawDevice::drawBitmap(IBitmap* bitmap, const Rect* source, const Point* destination,
                                  double alpha) {
    if (!source || !destination) return kFailed;
    return blit(bitmap, source, destination, nullptr, alpha);
}

tresult GdiDrawDevice::drawBitmapStretched(IBitmap* bitmap, const Rect* destination, double alpha) {
    if (!destination) return kFailed;
    return blit(bitmap, nullptr, nullptr, destination, alpha);
}

tresult GdiDrawDevice::blit(IBitmap* bitmap, const Rect* source, const Point* destination, const Rect* box,
                            double alpha) {
    GdiBitmap* image = GdiBitmap::fromUnknown(bitmap);
    if (!image || !image->getHandle()) return kFailed;
    releaseCompanion();
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return kFailed;
    HGDIOBJ previous = SelectObject(memory, image->getHandle());
    if (!previous) {
        DeleteDC(memory);
        return kFailed;
    }
    int32 x, y, w, h, sx, sy, sw, sh;
    if (box) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        x = trunc32(box->x);
        y = trunc32(box->y);
        w = trunc32(box->width);
        h = trunc32(box->height);
        sx = 0;
        sy = 0;
        sw = image->getWidth();
        sh = image->getHeight();
    } else {
        x = trunc32(destination->x);
        y = trunc32(destination->y);
        sx = trunc32(source->x);
        sy = trunc32(source->y);
        w = sw = trunc32(source->width);
        h = sh = trunc32(source->height);
    }
    const bool perPixel = image->checkAlpha();
    if (perPixel || alpha != 1.0) {
        prepareTargetAlpha();
        BLENDFUNCTION blend;
        blend.BlendOp = AC_SRC_OVER;
        const double constant = alpha * 255;
        blend.SourceConstantAlpha = BYTE(constant >= 255 ? 255 : constant > 0 ? int32(constant) : 0);
        blend.AlphaFormat = image->hasAlpha() ? AC_SRC_ALPHA : 0;
        AlphaBlend(dc, x, y, w, h, memory, sx, sy, sw, sh, blend);
    } else if (box) {
        StretchBlt(dc, x, y, w, h, memory, sx, sy, sw, sh, SRCCOPY);
        markChanged();
    } else {
        BitBlt(dc, x, y, w, h, memory, sx, sy, SRCCOPY);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    return kDone;
}

tresult GdiDrawDevice::clearRect(const Rect* rect) {
    if (IDrawDevice* gdiplus = getCompanion(0)) gdiplus->clearRect(rect);
    if (targetBitmap) targetBitmap->setAlphaFlag(true);
    return kDone;
}

void GdiDrawDevice::setAntialias(bool on) {
    state.antialias = on;
    if (companion) companion->setAntialias(on);
}

void GdiDrawDevice::setStrokeColor(uint32 colour) {
    if (colour != state.strokeColor) {
        state.strokeColor = colour;
        dropPen();
    }
    if (companion) companion->setStrokeColor(colour);
}

void GdiDrawDevice::setStrokeWidth(double width) {
    if (width != state.strokeWidth) {
        state.strokeWidth = width;
        dropPen();
    }
    if (companion) companion->setStrokeWidth(width);
}

void GdiDrawDevice::setStrokeDashes(const penStyleRecord* style) {
    const penStyleRecord record = style ? *style : penStyleRecord{};
    if (!sameGdiDashes(record, state.dashes)) {
        state.dashes = record;
        dropPen();
    }
    if (companion) companion->setStrokeDashes(&state.dashes);
}

void GdiDrawDevice::setFillColor(uint32 colour) {
    if (colour != state.fillColor) {
        state.fillColor = colour;
        dropBrush();
    }
    if (companion) companion->setFillColor(colour);
}

void GdiDrawDevice::concatTransform(const double m[6]) {
    if (!m) return;
    const double* t = state.transform;
    const double next[6] = {m[0] * t[0] + m[1] * t[2],        m[0] * t[1] + m[1] * t[3],
                            m[2] * t[0] + m[3] * t[2],        m[2] * t[1] + m[3] * t[3],
                            m[4] * t[0] + m[5] * t[2] + t[4], m[4] * t[1] + m[5] * t[3] + t[5]};
    std::memcpy(state.transform, next, sizeof next);
    releaseCompanion();
    applyTransform();
}

void GdiDrawDevice::applyTransform() {
    const double* t = state.transform;
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM transform;
    transform.eM11 = gdiplusFloat(t[0]);
    transform.eM12 = gdiplusFloat(t[1]);
    transform.eM21 = gdiplusFloat(t[2]);
    transform.eM22 = gdiplusFloat(t[3]);
    transform.eDx = float(trunc32(t[4]));
    transform.eDy = float(trunc32(t[5]));
    SetWorldTransform(dc, &transform);
    SetMapMode(dc, MM_TEXT);
}

void GdiDrawDevice::setClip(const Rect* rect) {
    releaseCompanion();
    state.clip = rect ? *rect : Rect();
    state.hasClip = rect != nullptr;
    applyClip();
}

void GdiDrawDevice::applyClip() {
    if (!state.hasClip) {
        SelectClipRgn(dc, nullptr);
        return;
    }
    const Rect& clip = state.clip;
    HGDIOBJ region = CreateRectRgn(trunc32(clip.x), trunc32(clip.y), trunc32(clip.x + clip.width),
                                   trunc32(clip.y + clip.height));
    SelectClipRgn(dc, region);
    if (region) DeleteObject(region);
}

void GdiDrawDevice::saveState() {
    savedStates.push_back(state);
}

tresult GdiDrawDevice::restoreState() {
    if (savedStates.empty()) return kFailed;
    const GdiDrawState saved = savedStates.back();
    savedStates.pop_back();
    setStrokeWidth(saved.strokeWidth);
    setStrokeDashes(&saved.dashes);
    setFillColor(saved.fillColor);
    setAntialias(saved.antialias);
    if (!sameTransform(saved.transform, state.transform)) {
        const double identity[6] = {1, 0, 0, 1, 0, 0};
        std::memcpy(state.transform, identity, sizeof identity);
        concatTransform(saved.transform);
    }
    setClip(saved.hasClip ? &saved.clip : nullptr);
    return kDone;
}

IFastLines* GdiDrawDevice::beginFastLines(int32 count) {
    const bool needsGdiPlus = state.strokeWidth > 1 || alphaOf(state.strokeColor) != 255 || state.antialias;
    if (needsGdiPlus)
        if (IDrawDevice* gdiplus = getCompanion(1)) return gdiplus->beginFastLines(count);
    return new (std::nothrow) GdiFastLines;
}

tresult GdiDrawDevice::drawFastLines(IFastLines* lines) {
    if (GdiFastLines* batch = GdiFastLines::fromUnknown(lines)) {
        releaseCompanion();
        if (!ensurePen()) return kFailed;
        const auto& points = batch->getPoints();
        if (points.empty()) return kDone;
        PolyPolyline(dc, points.data(), batch->getCounts().data(), DWORD(points.size() / 2));
        markChanged();
        return kDone;
    }
    if (GdiPlusFastLines::fromUnknown(lines)) {
        IDrawDevice* gdiplus = getCompanion(0);
        return gdiplus ? gdiplus->drawFastLines(lines) : kInvalidArgument;
    }
    return kInvalidArgument;
}

IFastRects* GdiDrawDevice::beginFastRects(int32) {
    return nullptr;
}

tresult GdiDrawDevice::drawFastRects(IFastRects*, int32) {
    return kFailed;
}

GdiDrawDevice* GdiDrawDevice::fromUnknown(FUnknown* unknown) {
    return dynamic_cast<GdiDrawDevice*>(gdiplusObjectOf(unknown, "GdiDrawDevice"));
}

tresult GdiFastLines::queryInterface(const TUID& id, void** obj) {
    if (id == IFastLines::iid) return answerInterface(this, static_cast<IFastLines*>(this), obj);
    return FObject::queryInterface(id, obj);
}

void GdiFastLines::addLine(const Point* from, const Point* to) {
    if (!from || !to) return;
    if (points.size() + 2 > points.capacity()) {
        const size_t wanted = std::max<size_t>(10, 2 * (points.size() + 2));
        try {
            points.reserve(wanted);
            counts.reserve(wanted / 2);
        } catch (...) {
            return;
        }
    }
    POINT start, end;
    GdiDrawDevice::integerLine(*from, *to, start, end);
    points.push_back(start);
    points.push_back(end);
    counts.push_back(2);
}

GdiFastLines* GdiFastLines::fromUnknown(FUnknown* unknown) {
    return dynamic_cast<GdiFastLines*>(gdiplusObjectOf(unknown, "GdiFastLines"));
}

} // namespace Graphics
