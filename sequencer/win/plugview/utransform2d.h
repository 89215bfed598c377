// `UTransform2D`: the origin offset and integer scale with which a draw port maps view
// coordinates to window coordinates: forward, x' = x * scale + origin (transform); back,
// (x' - origin) / scale with integer division (toLocal). The plug-in view's older mapping `map`
// divides by the scale, then subtracts the offset.
//
// A plain registered `CmObject`; one thread at a time (the main thread for draw ports).
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

class UPoint;

class UTransform2D : public CmObject {
public:
    CMOBJECT_CLASS(UTransform2D, CmObject)

    // Offset (0, 0), scale (1, 1).
    UTransform2D() = default;
    // Offset origin, scale (1, 1).
    explicit UTransform2D(const FPoint& origin) : offsetX(origin.x), offsetY(origin.y) {}
    explicit UTransform2D(const UPoint& origin);
    UTransform2D(const UTransform2D& other)
        : CmObject(other), offsetX(other.offsetX), offsetY(other.offsetY), scaleX(other.scaleX),
          scaleY(other.scaleY) {}
    UTransform2D& operator=(const UTransform2D& other);

    CmObject* clone() const override { return new UTransform2D(*this); }

    // x / scaleX - offsetX, y / scaleY - offsetY; a scale of 1 leaves the coordinate as it is. A
    // scale of 0 also leaves it undivided, so that a transform multiplied by a zero point never
    // divides by zero. Results wrap at the int32 limits.
    void map(FPoint& point) const;
    // Both corners as points.
    void map(FRect& rect) const;

    // Forward: x * scale x + origin x (no multiplication for a scale of 1); a rectangle maps its
    // two corners. Results wrap at the int32 limits.
    void transform(FPoint& point) const;
    void transform(UPoint& point) const;
    void transform(FRect& rect) const;
    // Back: (x - origin x) / scale x, integer division; a scale of 0 divides by nothing.
    void toLocal(FPoint& point) const;
    void toLocal(UPoint& point) const;
    void toLocal(FRect& rect) const;

    // Adds delta to the offset.
    void translate(const FPoint& delta);
    void translate(const UPoint& delta);
    // Multiplies the scales by factor's x and y.
    void scale(const FPoint& factor);
    void scale(const UPoint& factor);
    // Offset (0, 0), scale (1, 1).
    void reset();

    FPoint getOffset() const { return FPoint(offsetX, offsetY); }
    FPoint getScale() const { return FPoint(scaleX, scaleY); }

private:
    int32 offsetX = 0;
    int32 offsetY = 0;
    int32 scaleX = 1;
    int32 scaleY = 1;
};
