/*
 * Stores points as x, y pairs in one flat array, so count and capacity are in values, two to a
 * point. addPoint makes room and widens the bounds; restart and clear reset the count but keep the
 * memory for the next points. offset shifts the values only, so the bounds then still describe the
 * positions before the move.
 */
#include "sequencer/ui/graphics/drawing/upolygon.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cstring>
#include <new>

CMOBJECT_REGISTER(UPolygon, CmObject, 0)

namespace {

// The array never grows past what a count of int32 values can address.
constexpr int32 kMostValues = 0x7FFFFFFF - UPolygon::kGrowBy;

// Truncated toward zero; points beyond the int32 range are held at its ends, NaN counts as 0.
int32 toInt(double v) {
    // NaN fails both range tests below, so it is caught first; casting it or an out-of-range
    // double to int32 is undefined.
    if (v != v) return 0;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int32>(v);
}

} // namespace

UPolygon::UPolygon(int32 requested) {
    // Taken as a 16-bit count; a negative one makes no room.
    const int16 asked = static_cast<int16>(requested);
    // 40000 becomes -25536 as int16 and so gives capacity 0; the first addPoint then makes the
    // array.
    capacity = asked < 0 ? 0 : asked;
    if (capacity > 0) values = new double[static_cast<size_t>(capacity)];
}

UPolygon::UPolygon(const UPolygon& other)
    : CmObject(other), count(other.count), capacity(other.capacity), bounds(other.bounds.rect) {
    if (capacity > 0) {
        values = new double[static_cast<size_t>(capacity)];
        if (count > 0) std::memcpy(values, other.values, sizeof(double) * static_cast<size_t>(count));
    }
}

UPolygon::~UPolygon() {
    delete[] values;
}

bool UPolygon::addPoint(const double xy[2]) {
    if (count + 2 > capacity) {
        if (capacity > kMostValues) return false;
        const int32 grown = capacity + kGrowBy;
        auto* bigger = new (std::nothrow) double[static_cast<size_t>(grown)];
        if (!bigger) return false;
        if (count > 0) std::memcpy(bigger, values, sizeof(double) * static_cast<size_t>(count));
        delete[] values;
        values = bigger;
        capacity = grown;
    }
    values[count++] = xy[0];
    values[count++] = xy[1];
    widen(xy[0], xy[1]);
    return true;
}

void UPolygon::widen(double x, double y) {
    FRect& b = bounds.rect;
    // Separate tests, not else-if: a first point must set both edges, as 10.7 against 32000 and
    // -32000 makes left and right 10.
    if (x < b.left) b.left = toInt(x);
    if (x > b.right) b.right = toInt(x);
    if (y < b.top) b.top = toInt(y);
    if (y > b.bottom) b.bottom = toInt(y);
}

void UPolygon::restart(const double xy[2]) {
    count = 0;
    // count is already 0, so growing copies no old values; the bounds that addPoint widens are
    // replaced below.
    if (capacity < 2 && !addPoint(xy)) return;
    values[0] = xy[0];
    values[1] = xy[1];
    count = 2;
    bounds.rect = FRect(toInt(xy[0]), toInt(xy[1]), toInt(xy[0]), toInt(xy[1]));
}

void UPolygon::clear() {
    count = 0;
    bounds.rect = kNoBounds;
}

void UPolygon::offset(double dx, double dy) {
    for (int32 i = 0; i + 1 < count; i += 2) {
        values[i] += dx;
        values[i + 1] += dy;
    }
}
