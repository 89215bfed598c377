/*
 * Calculates on integer edges: moving and centring keep the size and derive right and bottom from
 * the new left and top, while joining and intersecting take minima and maxima of the edges. Hit
 * tests leave out right and bottom, but the overlap tests count touching edges, so one cannot
 * stand in for the other. Line clipping works in doubles and truncates back to integers at the
 * end.
 */
#include "sequencer/base/values/frect.h"

#include <algorithm>
#include <cmath>

namespace {

// 32-bit integer products wrap around as they do in the stored geometry's original arithmetic,
// instead of overflowing into undefined behaviour.
int32 mul32(int32 a, int32 b) {
    // Unsigned products wrap modulo 2^32: 65536 times 65536 gives 0.
    return int32(uint32(a) * uint32(b));
}
int32 add32(int32 a, int32 b) {
    return int32(uint32(a) + uint32(b));
}

} // namespace

bool FPoint::isInside(const FRect& r) const {
    return r.pointInside(*this);
}

double FPoint::distance(const FPoint& a, const FPoint& b) {
    int32 dy = a.y - b.y;
    double dx = double(a.x) - double(b.x);
    return std::sqrt(double(mul32(dy, dy)) + dx * dx);
}

double FPoint::angle(const FPoint& a, const FPoint& b) {
    // Equal x values divide by a floating zero, which gives plus or minus pi/2, or NaN when the
    // points coincide. Opposite directions share an angle: slopes 1/1 and -1/-1 both give pi/4.
    return std::atan(double(b.y - a.y) / double(b.x - a.x));
}

double FPoint::length(const FPoint& v) {
    return std::sqrt(double(mul32(v.y, v.y)) + double(v.x) * double(v.x));
}

void FPoint::project(const FPoint& p, const FPoint& dir, FPoint& out) {
    int32 squared = add32(mul32(dir.x, dir.x), mul32(dir.y, dir.y));
    // A zero dir divides by 1 and yields (0, 0).
    double n = squared == 0 ? 1.0 : double(squared);
    // Scales dir by (dir . p) / (dir . dir): p (3, 4) on dir (2, 0) gives 6 / 4 = 1.5 and the
    // point (3, 0). The factor is complete before out is written, so out may be p or dir.
    double d = double(add32(mul32(dir.x, p.x), mul32(dir.y, p.y))) / n;
    out.x = int32(dir.x * d);
    out.y = int32(dir.y * d);
}

void FRect::moveTo(const FPoint& topLeft) {
    // Must be read before left and top change, since the size is computed from the edges.
    int32 width = getWidth(), height = getHeight();
    left = topLeft.x;
    top = topLeft.y;
    right = left + width;
    bottom = top + height;
}

void FRect::inset(int32 d) {
    inset(d, d, d, d);
}

void FRect::inset(int32 dx, int32 dy) {
    inset(dx, dy, dx, dy);
}

void FRect::inset(int32 l, int32 t, int32 r, int32 b) {
    // Negative amounts grow the rectangle. Edges may cross: 6 on both sides of a width of 10
    // leaves -2, which isEmpty() reports.
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

void FRect::centerIn(const FRect& other) {
    centerH(other);
    centerV(other);
}

void FRect::centerH(const FRect& other) {
    int32 width = getWidth();
    // The halved gap is truncated: a width of 4 centred in 0..9 lands on 2..6, with the spare unit
    // on the right.
    left = other.left + (other.getWidth() - width) / 2;
    right = left + width;
}

void FRect::centerV(const FRect& other) {
    int32 height = getHeight();
    top = other.top + (other.getHeight() - height) / 2;
    bottom = top + height;
}

bool FRect::moveInside(const FRect& other) {
    if (getWidth() > other.getWidth() || getHeight() > other.getHeight()) return false;
    // Once the size fits, at most one side per axis can stick out, so one move per axis is enough.
    if (left < other.left)
        moveTo(FPoint(other.left, top));
    else if (right > other.right)
        moveTo(FPoint(other.right - getWidth(), top));
    if (top < other.top)
        moveTo(FPoint(left, other.top));
    else if (bottom > other.bottom)
        moveTo(FPoint(left, other.bottom - getHeight()));
    return true;
}

bool FRect::join(const FRect& other) {
    if (other.isEmpty()) return false;
    // The edges of an empty rectangle must stay out of the minima, or joining (0, 0, 0, 0) with a
    // distant one would stretch to the origin.
    if (isEmpty()) {
        *this = other;
        return true;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return true;
}

bool FRect::subtract(const FRect& other) {
    if (other.rectInside(*this)) {
        *this = FRect();
        return false;
    }
    int32 oLeft = std::max(left, other.left);
    int32 oRight = std::min(right, other.right);
    int32 oTop = std::max(top, other.top);
    // Held at oTop or below it, so a vertical miss gives height 0.
    int32 oBottom = std::max(oTop, std::min(bottom, other.bottom));
    if (oLeft < oRight && oTop < oBottom) {
        // A strip can go only when the overlap spans the full width; cutting a corner would leave
        // an L shape, so nothing changes then. If the overlap lies in the middle, the upper part
        // is kept: 0..100 without 40..60 becomes 0..40.
        if (oRight - oLeft >= getWidth()) {
            if (top < oTop)
                bottom = oTop;
            else if (oBottom < bottom)
                top = oBottom;
        }
        // If the step above has cut, oLeft and oRight already equal the edges, and neither branch
        // below applies.
        if (oBottom - oTop >= getHeight()) {
            if (left < oLeft)
                right = oLeft;
            else if (oRight < right)
                left = oRight;
        }
    }
    return !isEmpty();
}

bool FRect::rectInside(const FRect& other) const {
    // Shared edges count as inside, so a rectangle contains itself.
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
}

bool FRect::intersects(const FRect& other) const {
    return std::max(left, other.left) <= std::min(right, other.right) &&
           std::max(top, other.top) <= std::min(bottom, other.bottom);
}

bool FRect::intersection(const FRect& other, FRect& result) const {
    // The new rectangle is complete before it is assigned, so result may be either input.
    result = FRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                   std::min(bottom, other.bottom));
    if (result.right >= result.left && result.bottom >= result.top) return true;
    result = FRect();
    return false;
}

bool FRect::bound(const FRect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Crossed edges are pulled together, so a miss leaves a size of 0, not a negative one.
    if (bottom < top) bottom = top;
    if (right < left) right = left;
    return left < right && top < bottom;
}

bool FRect::overlapsH(const FRect& other) const {
    return std::min(right, other.right) >= std::max(left, other.left);
}

bool FRect::overlapsV(const FRect& other) const {
    return std::min(bottom, other.bottom) >= std::max(top, other.top);
}

int32 FRect::overlapWidth(const FRect& other) const {
    return std::max(0, std::min(right, other.right) - std::max(left, other.left));
}

int32 FRect::overlapHeight(const FRect& other) const {
    return std::max(0, std::min(bottom, other.bottom) - std::max(top, other.top));
}

bool FRect::pointInside(const FPoint& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool FRect::pointsInside(const FPoint& a, const FPoint& b) const {
    return pointInside(a) && pointInside(b);
}

void FRect::clipPoint(FPoint& p) const {
    // std::clamp needs its lower bound first, hence the sorting for rectangles with crossed edges.
    p.x = std::clamp(p.x, std::min(left, right), std::max(left, right));
    p.y = std::clamp(p.y, std::min(top, bottom), std::max(top, bottom));
}

bool FRect::clipLine(FPoint& a, FPoint& b) const {
    if (pointInside(a) && pointInside(b)) return true;
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    double t0 = 0.0, t1 = 1.0;
    // Liang-Barsky clipping: a point is a + t * (dx, dy), and each edge demands p * t <= q. A
    // negative p raises the entry t0, a positive one lowers the exit t1. From (-10, 5) to (10, 5)
    // with left at 0, p is -20 and q is -10, so t0 is 0.5 and a moves to (0, 5).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.x) - left, double(right) - a.x, double(a.y) - top, double(bottom) - a.y};
    for (int edge = 0; edge < 4; edge++) {
        if (p[edge] < 0) {
            double t = q[edge] / p[edge];
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else if (p[edge] > 0) {
            double t = q[edge] / p[edge];
            if (t < t0) return false;
            if (t < t1) t1 = t;
        } else if (q[edge] < 0) {
            // The segment runs parallel to this edge, on its outer side.
            return false;
        }
    }
    // Both t values are measured from the original a, so both ends are computed from this copy.
    const FPoint start = a;
    if (t1 < 1.0) b = FPoint(start.x + int32(std::trunc(dx * t1)), start.y + int32(std::trunc(dy * t1)));
    if (t0 > 0.0) a = FPoint(start.x + int32(std::trunc(dx * t0)), start.y + int32(std::trunc(dy * t0)));
    return true;
}
