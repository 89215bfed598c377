/*
 * Wraps a seam cursor handle in a counted object. The create functions get a handle from a stock
 * id, from masks or from pixels and answer null when the seam gives none. The owned flag set there
 * decides whether the destructor destroys the handle and whether clone can copy the object.
 */
#include "sequencer/win/window/platformcursor.h"

#include "sequencer/win/plat/cursorfile.h"
#include "sequencer/win/plat/desktop.h"

uint32 PlatformCursor::stockIdOf(int32 kind) {
    static constexpr uint32 kStock[] = {
        plat::IDC_ARROW,  plat::IDC_CROSS,  plat::IDC_NO,       plat::IDC_HELP,     plat::IDC_IBEAM,
        plat::IDC_SIZEWE, plat::IDC_SIZENS, plat::IDC_SIZENWSE, plat::IDC_SIZENESW, plat::IDC_SIZEALL,
        plat::IDC_WAIT,   plat::IDC_ARROW,  plat::IDC_HAND,     plat::IDC_HAND,
    };
    // The table has 14 entries, so kinds 0 to 13 are looked up, and -1 or 14 gives the arrow. Kind
    // 4, for example, is the text beam.
    if (kind < 0 || kind >= static_cast<int32>(sizeof(kStock) / sizeof(kStock[0]))) return plat::IDC_ARROW;
    return kStock[kind];
}

PlatformCursor* PlatformCursor::createStock(int32 kind) {
    plat::HCursor cursor = plat::stockCursor(stockIdOf(kind));
    if (!cursor) return nullptr;
    return new PlatformCursor(cursor, false);
}

PlatformCursor* PlatformCursor::createFromMasks(int32 width, int32 height, const uint8* andPlane,
                                                const uint8* xorPlane, int32 hotX, int32 hotY) {
    plat::HCursor cursor = plat::cursorFromMasks(hotX, hotY, width, height, andPlane, xorPlane);
    if (!cursor) return nullptr;
    return new PlatformCursor(cursor, true);
}

PlatformCursor* PlatformCursor::createFromPixels(int32 width, int32 height, const uint32* premultipliedArgb,
                                                 int32 hotX, int32 hotY) {
    // Either side may be 1 to 256 pixels; this is checked before the buffer is read.
    if (!premultipliedArgb || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    plat::CursorImage image;
    image.hotX = hotX;
    image.hotY = hotY;
    image.width = width;
    image.height = height;
    // The pixels are copied into the image, width * height of them without gaps between rows.
    image.argb.assign(premultipliedArgb, premultipliedArgb + static_cast<size_t>(width) * height);
    plat::HCursor cursor = plat::cursorFromImage(image);
    if (!cursor) return nullptr;
    return new PlatformCursor(cursor, true);
}

PlatformCursor::~PlatformCursor() {
    // A stock handle is shared, so destroying it here would take it from its other users.
    if (owned) plat::destroyCursor(cursor);
}

tresult PlatformCursor::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformCursor::iid) {
        addRef();
        *obj = static_cast<IPlatformCursor*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void PlatformCursor::show() {
    plat::setCursor(cursor ? cursor : plat::stockCursor(plat::IDC_ARROW));
}

// An owned handle gives null, as two objects owning it would both destroy it.
CmObject* PlatformCursor::clone() const {
    // Stock cursors are shared by the seam; a copy names the same one and owns nothing.
    if (owned) return nullptr;
    return new PlatformCursor(cursor, false);
}
