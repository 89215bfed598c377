// `PlatformCursor`: the native mouse cursor behind the window system's cursors, in three forms:
// a stock cursor by kind (shared by the seam, never destroyed), a cursor made from Windows AND
// and XOR masks, and one made from premultiplied ARGB pixels (both owned and destroyed with
// the object). Showing one sets the seam's cursor (the arrow when it has none).
//
// Reference counted; whoever stores one adds a reference. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPlatformCursor : public FUnknown {
public:
    // {E6F7A48D-D8B6-4DB5-B421-442ACCE06277}
    static constexpr TUID iid = makeTUID(0xE6F7A48D, 0xD8B64DB5, 0xB421442A, 0xCCE06277);

    virtual void show() = 0;

protected:
    ~IPlatformCursor() = default;
};

class PlatformCursor : public CmObject, public IPlatformCursor {
public:
    FOBJECT_TYPE(PlatformCursor, CmObject)

    // The cursor kinds: 0 arrow, 1 cross, 2 no, 3 help, 4 beam, 5 size horizontal, 6 size
    // vertical, 7 size nw-se, 8 size sw-ne, 9 size all, 10 wait, 11 copy (the arrow: there is
    // no stock copy cursor), 12 point hand, 13 move hand; any other kind is the arrow.
    // The stock cursor of a kind as a new object (not owning its cursor); null when the seam has
    // none (headless).
    static PlatformCursor* createStock(int32 kind);
    // The seam's stock cursor id of a kind.
    static uint32 stockIdOf(int32 kind);
    // A cursor of width x height from Windows planes (rows padded to 16 bits, most significant
    // bit leftmost): AND 1 is transparent, XOR picks white over black, the inverting pixels
    // show black. Null when the seam cannot make it (headless, no planes, a side above 256).
    static PlatformCursor* createFromMasks(int32 width, int32 height, const uint8* andPlane,
                                           const uint8* xorPlane, int32 hotX, int32 hotY);
    // A cursor of premultiplied ARGB pixels (rows of width values): in colour where the server
    // can, else from masks (alpha below 128 transparent, light pixels white). Null when the
    // seam cannot make it (headless, no pixels, a side above 256).
    static PlatformCursor* createFromPixels(int32 width, int32 height, const uint32* premultipliedArgb,
                                            int32 hotX, int32 hotY);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void show() override;
    uint32 getHandle() const { return cursor; }
    bool isOwned() const { return owned; }

    // A stock cursor is copied; an owned one is shared by reference, never copied (null).
    CmObject* clone() const override;

protected:
    PlatformCursor(uint32 cursor, bool owned) : cursor(cursor), owned(owned) {}
    ~PlatformCursor() override;

private:
    uint32 cursor = 0;
    bool owned = false;
};
