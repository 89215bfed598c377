// `UPoint`: the registered, persistent form of an integer point. Views pass positions and sizes
// by reference in one, and stored layouts keep points in attribute trees and archives with it.
//
// A reference-counted `CmObject` like any other; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

class UPoint : public CmObject {
public:
    CMOBJECT_CLASS(UPoint, CmObject)

    UPoint() = default;
    UPoint(int32 x, int32 y) : x(x), y(y) {}
    explicit UPoint(const FPoint& point) : x(point.x), y(point.y) {}
    UPoint(const UPoint& other) : CmObject(other), x(other.x), y(other.y) {}
    UPoint& operator=(const UPoint& other) {
        x = other.x;
        y = other.y;
        return *this;
    }

    // Binary form: int32 x, then int32 y. A short read fails and leaves the point as it was.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: x under "H", y under "V"; a missing key leaves its coordinate alone.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new UPoint(*this); }

    FPoint toPoint() const { return FPoint(x, y); }
    void set(int32 newX, int32 newY) {
        x = newX;
        y = newY;
    }
    void offset(int32 dx, int32 dy) {
        x += dx;
        y += dy;
    }

    int32 x = 0;
    int32 y = 0;
};
