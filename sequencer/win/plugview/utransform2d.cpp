#include "sequencer/win/plugview/utransform2d.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"

CMOBJECT_REGISTER(UTransform2D, CmObject, 0)

namespace {

// Computed in 64 bits: INT32_MIN / -1 and the subtraction cannot overflow there, and the
// conversion back keeps the low 32 bits.
int32 mapCoordinate(int32 value, int32 scale, int32 offset) {
    int64 result = value;
    if (scale != 1 && scale != 0) result /= scale;
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(result - offset)));
}

int32 wrappingProduct(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(static_cast<int64>(a) * b)));
}

int32 wrappingSum(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(static_cast<int64>(a) + b)));
}

} // namespace

void UTransform2D::map(FPoint& point) const {
    point.x = mapCoordinate(point.x, scaleX, offsetX);
    point.y = mapCoordinate(point.y, scaleY, offsetY);
}

void UTransform2D::map(FRect& rect) const {
    FPoint topLeft(rect.left, rect.top);
    FPoint bottomRight(rect.right, rect.bottom);
    map(topLeft);
    map(bottomRight);
    rect = FRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void UTransform2D::translate(const FPoint& delta) {
    offsetX = wrappingSum(offsetX, delta.x);
    offsetY = wrappingSum(offsetY, delta.y);
}

void UTransform2D::scale(const FPoint& factor) {
    scaleX = wrappingProduct(scaleX, factor.x);
    scaleY = wrappingProduct(scaleY, factor.y);
}

void UTransform2D::reset() {
    offsetX = 0;
    offsetY = 0;
    scaleX = 1;
    scaleY = 1;
}

UTransform2D::UTransform2D(const UPoint& origin) : offsetX(origin.x), offsetY(origin.y) {}

UTransform2D& UTransform2D::operator=(const UTransform2D& other) {
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    return *this;
}

namespace {

int32 forward(int32 value, int32 scale, int32 origin) {
    return wrappingSum(scale == 1 ? value : wrappingProduct(value, scale), origin);
}

int32 backward(int32 value, int32 scale, int32 origin) {
    int64 result = static_cast<int64>(value) - origin;
    if (scale != 1 && scale != 0) result /= scale;
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(result)));
}

} // namespace

void UTransform2D::transform(FPoint& point) const {
    point.x = forward(point.x, scaleX, offsetX);
    point.y = forward(point.y, scaleY, offsetY);
}

void UTransform2D::transform(UPoint& point) const {
    point.x = forward(point.x, scaleX, offsetX);
    point.y = forward(point.y, scaleY, offsetY);
}

void UTransform2D::transform(FRect& rect) const {
    rect = FRect(forward(rect.left, scaleX, offsetX), forward(rect.top, scaleY, offsetY),
                 forward(rect.right, scaleX, offsetX), forward(rect.bottom, scaleY, offsetY));
}

void UTransform2D::toLocal(FPoint& point) const {
    point.x = backward(point.x, scaleX, offsetX);
    point.y = backward(point.y, scaleY, offsetY);
}

void UTransform2D::toLocal(UPoint& point) const {
    point.x = backward(point.x, scaleX, offsetX);
    point.y = backward(point.y, scaleY, offsetY);
}

void UTransform2D::toLocal(FRect& rect) const {
    rect = FRect(backward(rect.left, scaleX, offsetX), backward(rect.top, scaleY, offsetY),
                 backward(rect.right, scaleX, offsetX), backward(rect.bottom, scaleY, offsetY));
}

void UTransform2D::translate(const UPoint& delta) {
    translate(FPoint(delta.x, delta.y));
}

void UTransform2D::scale(const UPoint& factor) {
    scale(FPoint(factor.x, factor.y));
}
