// Integer geometry of the user interface: `FPoint` and `FRect`.
//
// Plain values copied freely, used by any thread. A rectangle covers left <= x < right and
// top <= y < bottom in hit tests and is empty when left >= right or top >= bottom; nothing keeps it
// normalised, so operations that need a non-empty rectangle test for it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct FRect;

struct FPoint {
    int32 x = 0;
    int32 y = 0;

    constexpr FPoint() = default;
    constexpr FPoint(int32 x, int32 y) : x(x), y(y) {}

    bool isInside(const FRect& r) const;
    bool operator==(const FPoint&) const = default;

    static double distance(const FPoint& a, const FPoint& b);
    // Arc tangent of the slope from a to b in radians, without quadrant correction.
    static double angle(const FPoint& a, const FPoint& b);
    static double length(const FPoint& v);
    // Projects p onto the direction dir.
    static void project(const FPoint& p, const FPoint& dir, FPoint& out);
};

struct FRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    constexpr FRect() = default;
    constexpr FRect(int32 left, int32 top, int32 right, int32 bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }

    void moveTo(const FPoint& topLeft);
    void inset(int32 d);
    void inset(int32 dx, int32 dy);
    void inset(int32 l, int32 t, int32 r, int32 b);
    void centerIn(const FRect& other);
    void centerH(const FRect& other);
    void centerV(const FRect& other);
    // Moves the rectangle the least distance into other; false (unchanged) when it does not fit.
    bool moveInside(const FRect& other);
    // Grows to the union with other; false (unchanged) when other is empty.
    bool join(const FRect& other);
    // Removes the part that other covers as long as the rest stays a rectangle; false when nothing
    // is left.
    bool subtract(const FRect& other);
    bool isEmpty() const { return left >= right || top >= bottom; }
    bool rectInside(const FRect& other) const;
    // Rectangles that only touch intersect.
    bool intersects(const FRect& other) const;
    // A zero-width or zero-height overlap counts; without overlap result becomes (0, 0, 0, 0).
    bool intersection(const FRect& other, FRect& result) const;
    // Shrinks to the overlap in place; false unless the overlap has width and height.
    bool bound(const FRect& other);
    bool overlapsH(const FRect& other) const;
    bool overlapsV(const FRect& other) const;
    int32 overlapWidth(const FRect& other) const;
    int32 overlapHeight(const FRect& other) const;
    bool pointInside(const FPoint& p) const;
    bool pointsInside(const FPoint& a, const FPoint& b) const;
    // Clamps p into the rectangle, right and bottom included.
    void clipPoint(FPoint& p) const;
    // Clips the segment to the rectangle (right and bottom included); false when it lies outside.
    bool clipLine(FPoint& a, FPoint& b) const;

    bool operator==(const FRect&) const = default;
};
