#include "sequencer/win/window/platformcursor.h"

#include "sequencer/win/plat/desktop.h"

uint32 PlatformCursor::stockIdOf(int32 kind) {
    static constexpr uint32 kStock[] = {
        plat::IDC_ARROW,  plat::IDC_CROSS,  plat::IDC_NO,       plat::IDC_HELP,     plat::IDC_IBEAM,
        plat::IDC_SIZEWE, plat::IDC_SIZENS, plat::IDC_SIZENWSE, plat::IDC_SIZENESW, plat::IDC_SIZEALL,
        plat::IDC_WAIT,   plat::IDC_ARROW,  plat::IDC_HAND,     plat::IDC_HAND,
    };
    if (kind < 0 || kind >= static_cast<int32>(sizeof(kStock) / sizeof(kStock[0]))) return plat::IDC_ARROW;
    return kStock[kind];
}

PlatformCursor* PlatformCursor::createStock(int32 kind) {
    plat::HCursor cursor = plat::stockCursor(stockIdOf(kind));
    if (!cursor) return nullptr;
    return new PlatformCursor(cursor, false);
}

tresult PlatformCursor::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformCursor::iid) {
        addRef();
        *obj = static_cast<IPlatformCursor*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void PlatformCursor::makeCurrent() {
    plat::setCursor(cursor ? cursor : plat::stockCursor(plat::IDC_ARROW));
}

CmObject* PlatformCursor::clone() const {
    // Stock cursors are shared by the seam; a copy names the same one and owns nothing.
    return new PlatformCursor(cursor, false);
}
