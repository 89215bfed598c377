/*
 * Works out which part of a bitmap falls on a view when the picture is lined up with a reference
 * area. The tiled and scaled kinds first ask referenceOrigin where the client corner lies in that
 * area, and the scaled kind also asks referenceSize for its extent. Each drawing then derives a
 * source rectangle in bitmap pixels and a destination in client coordinates. Nothing is cached, so
 * a moved view is placed anew at its next drawing.
 */
#include "sequencer/ui/layout/utexture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>

UTexture::UTexture(UBitmap* bitmap, int32 reference, int32 alpha)
    : bitmap(bitmap), reference(reference), alpha(static_cast<uint16>(alpha)) {
    if (bitmap) bitmap->addRef();
}

UTexture::~UTexture() {
    if (bitmap) bitmap->release();
}

// Tiling is tested first, so a style with both bits set gives a tiled texture.
UTexture* UTexture::create(UBitmap* bitmap, int32 style, int32 reference, int32 alpha) {
    if (style & kTiled) return new UTiledTexture(bitmap, reference, alpha);
    if (style & kScale) return new UScaledTexture(bitmap, reference, alpha);
    return nullptr;
}

namespace {

// The monitor holding the point (screen coordinates) and its whole rectangle.
bool monitorAt(const UPoint& point, URect& out) {
    const UDesktop* desktop = UDesktop::instance();
    if (!desktop) return false;
    const int32 index = desktop->findMonitor(point);
    return index >= 0 && desktop->getMonitorRect(index, out, false);
}

// The opacity the bitmap is drawn with: the low 8 bits of the texture's.
float drawnAlpha(uint16 alpha) {
    return static_cast<float>(alpha & 0xFF) / 255.0f;
}

} // namespace

// Converts p in place from client coordinates. Reference 3 applies clientToParent three times, or
// fewer if the root is nearer. Where no monitor is found, p stays in screen coordinates and the
// result is still true.
bool UTexture::referenceOrigin(const UView& view, UPoint& p) const {
    switch (reference) {
    case kClient:
        return true;
    case kWindow:
        view.clientToWindow(p);
        return true;
    case kMonitor: {
        view.clientToScreen(p);
        URect monitor;
        if (monitorAt(p, monitor)) {
            p.x -= monitor.rect.left;
            p.y -= monitor.rect.top;
        }
        return true;
    }
    case kGlobal:
        view.clientToScreen(p);
        return true;
    default:
        break;
    }
    if (reference < kParent || reference > kAncestor8) return false;
    // Up that many levels, stopping early at the top of the tree.
    const UView* at = &view;
    for (int32 level = 0; level < reference && at->getParent(); ++level) {
        at->clientToParent(p);
        at = at->getParent();
    }
    return true;
}

// True means only that the reference is known: without a window, desktop, monitor or parent, size
// keeps the caller's values. UScaledTexture::draw starts from 0, 0 and so draws nothing then.
bool UTexture::referenceSize(const UView& view, UPoint& size) const {
    const auto take = [&size](const UView& from) {
        size.x = from.getClientWidth();
        size.y = from.getClientHeight();
    };
    switch (reference) {
    case kClient:
        take(view);
        return true;
    case kWindow:
        if (const UWindow* window = view.getWindow()) take(*window);
        return true;
    case kMonitor: {
        UPoint corner(0, 0);
        view.clientToScreen(corner);
        URect monitor;
        if (monitorAt(corner, monitor)) {
            size.x = monitor.rect.getWidth();
            size.y = monitor.rect.getHeight();
        }
        return true;
    }
    case kGlobal:
        if (UDesktop* desktop = UDesktop::instance()) {
            const FRect& screen = desktop->getScreenRect().rect;
            size.x = screen.getWidth();
            size.y = screen.getHeight();
        }
        return true;
    default:
        break;
    }
    if (reference < kParent || reference > kAncestor8) return false;
    const UView* at = &view;
    for (int32 level = 0; level < reference && at->getParent(); ++level) at = at->getParent();
    if (at != &view) take(*at);
    return true;
}

void UPlainTexture::draw(UDrawDevice& device, UView&, const URect&, const URect& update) {
    if (!bitmap) return;
    const FRect& u = update.rect;
    // The same rectangle serves as source and destination, which keeps the bitmap unscaled. A 100
    // x 50 bitmap with the update (80, 10, 200, 90) draws (80, 10, 100, 50).
    const FRect v(std::max(0, u.left), std::max(0, u.top), std::min(bitmap->getWidth(), u.right),
                  std::min(bitmap->getHeight(), u.bottom));
    if (v.getWidth() <= 0 || v.getHeight() <= 0) return;
    UBitmapAlphaScope scope(bitmap, drawnAlpha(alpha));
    device.drawBitmap(bitmap, URect(v), URect(v), 0);
}

void UTiledTexture::draw(UDrawDevice& device, UView& view, const URect& client, const URect&) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth();
    const int32 bh = bitmap->getHeight();
    // An empty bitmap has no tiles to lay.
    if (bw <= 0 || bh <= 0) return;
    UPoint o(0, 0);
    if (!referenceOrigin(view, o)) return;
    // The offset into the tile at the client corner. With o.x 70 and a bitmap 32 wide, gx is 6 and
    // the first tile starts at -6, which is 64 in the reference area.
    const int32 gx = o.x % bw;
    const int32 gy = o.y % bh;
    const FRect c(0, 0, client.rect.getWidth(), client.rect.getHeight());
    UBitmapAlphaScope scope(bitmap, drawnAlpha(alpha));
    for (int32 top = -gy; top <= c.bottom; top += bh) {
        for (int32 left = -gx; left <= c.right; left += bw) {
            const FRect t(left, top, left + bw, top + bh);
            FRect v;
            if (!t.intersection(c, v)) continue;
            // The loops also reach a tile that starts exactly on the right or bottom edge; it
            // covers nothing.
            if (v.getWidth() <= 0 || v.getHeight() <= 0) continue;
            // Moving the visible part back by the tile's corner gives bitmap coordinates: a 32
            // wide tile at -6 shows its columns 6 to 32.
            const FRect s(v.left - t.left, v.top - t.top, v.right - t.left, v.bottom - t.top);
            device.drawBitmap(bitmap, URect(s), URect(v), 0);
        }
    }
}

void UScaledTexture::draw(UDrawDevice& device, UView& view, const URect& client, const URect&) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth();
    const int32 bh = bitmap->getHeight();
    UPoint o(0, 0);
    UPoint size(0, 0);
    if (!referenceOrigin(view, o) || !referenceSize(view, size)) return;
    // A bitmap or reference area of width or height 0 has no scale factor: nothing is drawn.
    if (bw <= 0 || bh <= 0 || size.x <= 0 || size.y <= 0) return;
    const FRect c(0, 0, client.rect.getWidth(), client.rect.getHeight());
    // The client area in reference coordinates, divided below by the scale to reach bitmap pixels.
    // With a bitmap 100 wide, an area 400 wide and a view 100 wide at 200, fx is 4 and the source
    // runs from 50 to 75.
    FRect s(c.left + o.x, c.top + o.y, c.right + o.x, c.bottom + o.y);
    const float fx = static_cast<float>(size.x) / static_cast<float>(bw);
    const float fy = static_cast<float>(size.y) / static_cast<float>(bh);
    s.left = static_cast<int32>(static_cast<float>(s.left) / fx);
    s.right = static_cast<int32>(static_cast<float>(s.right) / fx);
    s.top = static_cast<int32>(static_cast<float>(s.top) / fy);
    s.bottom = static_cast<int32>(static_cast<float>(s.bottom) / fy);
    s.left = std::max(0, s.left);
    s.top = std::max(0, s.top);
    // A view lying beyond the area gets an empty source, not a reversed one.
    s.right = std::max(s.left, std::min(bw, s.right));
    s.bottom = std::max(s.top, std::min(bh, s.bottom));
    UBitmapAlphaScope scope(bitmap, drawnAlpha(alpha));
    device.drawBitmap(bitmap, URect(s), URect(c), 0);
}
