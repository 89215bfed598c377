// `PlatformCursor`: the native mouse cursor behind the window system's cursors. So far only the
// stock cursors by kind exist, made through the seam's stock cursors; making one current sets
// the seam's cursor (the arrow when it has none).
//
// Reference counted; the stock cursors themselves live until the seam closes. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPlatformCursor : public FUnknown {
public:
    // {E6F7A48D-D8B6-4DB5-B421-442ACCE06277}
    static constexpr TUID iid = makeTUID(0xE6F7A48D, 0xD8B64DB5, 0xB421442A, 0xCCE06277);

    virtual void makeCurrent() = 0;

protected:
    ~IPlatformCursor() = default;
};

class PlatformCursor : public CmObject, public IPlatformCursor {
public:
    FOBJECT_TYPE(PlatformCursor, CmObject)

    // The cursor kinds: 0 arrow, 1 cross, 2 no, 3 help, 4 beam, 5 size horizontal, 6 size
    // vertical, 7 size nw-se, 8 size sw-ne, 9 size all, 10 wait, 11 copy, 12 point hand,
    // 13 move hand; any other kind is the arrow.
    // The stock cursor of a kind as a new object (not owning its cursor); null when the seam has
    // no cursor (headless).
    static PlatformCursor* createStock(int32 kind);
    // The seam's stock cursor id of a kind.
    static uint32 stockIdOf(int32 kind);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void makeCurrent() override;
    uint32 getHandle() const { return cursor; }

    CmObject* clone() const override;

protected:
    PlatformCursor(uint32 cursor, bool owned) : cursor(cursor), owned(owned) {}

private:
    uint32 cursor = 0;
    bool owned = false;
};
