#include "sequencer/model/audio/minterpolator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mtypedreads.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(MInterpolator, CmObject, 0)
CMOBJECT_REGISTER(MLinearInterpolator, MInterpolator, 0)

namespace {

constexpr const char8* kXKey = "X";
constexpr const char8* kYKey = "Y";
// Bytes of one stored point.
constexpr int64 kPointBytes = 16;

// Maps value from [from0, from1] onto [to0, to1]; a source range of one value maps to to0.
double mapLinear(double value, double from0, double from1, double to0, double to1) {
    if (from1 == from0) return to0;
    return to0 + (value - from0) * (to1 - to0) / (from1 - from0);
}

} // namespace

MInterpolator* castToInterpolator(CmObject* object) {
    return object && object->isTypeOf("MInterpolator") ? static_cast<MInterpolator*>(object) : nullptr;
}

MInterpolator* cloneCurve(const MInterpolator* curve) {
    return curve ? castToInterpolator(curve->clone()) : nullptr;
}

MInterpolator* readArchivedCurve(CmArchive& archive) {
    return ModelReads::readTyped<MInterpolator>(archive, "MInterpolator");
}

MInterpolator* readStoredCurve(FAttributes& attributes, const char8* key) {
    return ModelReads::readTyped<MInterpolator>(attributes, key, "MInterpolator");
}

double MInterpolator::evaluate(double position) const {
    if (points.empty()) return 0.0;
    if (position <= points.front().x) return points.front().y;
    if (position >= points.back().x) return points.back().y;
    auto after = std::upper_bound(points.begin(), points.end(), position,
                                  [](double x, const Point& point) { return x < point.x; });
    const Point& right = *after;
    const Point& left = *(after - 1);
    if (right.x == left.x) return right.y;
    return left.y + (position - left.x) * (right.y - left.y) / (right.x - left.x);
}

void MInterpolator::addPoint(double x, double y) {
    auto at = std::upper_bound(points.begin(), points.end(), x,
                               [](double value, const Point& point) { return value < point.x; });
    points.insert(at, Point{x, y});
}

MInterpolator::Point MInterpolator::getPoint(int32 index) const {
    if (index < 0 || index >= countPoints()) return Point{};
    return points[size_t(index)];
}

void MInterpolator::computeRanges() {
    if (points.empty()) {
        minX = maxX = minY = maxY = 0.0;
        return;
    }
    minX = points.front().x;
    maxX = points.back().x;
    minY = maxY = points.front().y;
    for (const Point& point : points) {
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
}

bool MInterpolator::setXRange(double a, double b) {
    bool changed = false;
    for (Point& point : points) {
        const double x = mapLinear(point.x, minX, maxX, a, b);
        if (x != point.x) changed = true;
        point.x = x;
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& l, const Point& r) { return l.x < r.x; });
    if (minX != a || maxX != b) changed = changed || !points.empty();
    computeRanges();
    return changed;
}

bool MInterpolator::setYRange(double a, double b) {
    bool changed = false;
    for (Point& point : points) {
        const double y = mapLinear(point.y, minY, maxY, a, b);
        if (y != point.y) changed = true;
        point.y = y;
    }
    computeRanges();
    return changed;
}

bool MInterpolator::setRanges(double x0, double x1, double y0, double y1) {
    const bool x = setXRange(x0, x1);
    const bool y = setYRange(y0, y1);
    return x || y;
}

int32 MInterpolator::changed() {
    notifyChanged(1);
    return 1;
}

bool MInterpolator::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !classNameIs(getClassName(), other->getClassName())) return false;
    return points == static_cast<const MInterpolator*>(other)->points;
}

bool MInterpolator::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(countPoints());
    for (const Point& point : points) {
        stream->writeDouble(point.x);
        stream->writeDouble(point.y);
    }
    return archive.checkStream() == 0;
}

bool MInterpolator::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0 || count > kMaxStoredPoints) {
        archive.setError(CmArchive::kStreamError, "MInterpolator");
        return false;
    }
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && int64(count) * kPointBytes > remaining) {
        archive.setError(CmArchive::kStreamError, "MInterpolator");
        return false;
    }
    points.clear();
    points.reserve(size_t(count));
    for (int32 i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        if (!stream->readDouble(x) || !stream->readDouble(y)) {
            archive.setError(CmArchive::kStreamError, "MInterpolator");
            return false;
        }
        if (std::isfinite(x) && std::isfinite(y)) addPoint(x, y);
    }
    computeRanges();
    return archive.checkStream() == 0;
}

bool MInterpolator::storeAttributes(FAttributes& attributes) {
    for (const Point& point : points) {
        attributes.addToFloatList(kXKey, point.x);
        attributes.addToFloatList(kYKey, point.y);
    }
    return true;
}

bool MInterpolator::restoreAttributes(FAttributes& attributes) {
    points.clear();
    attributes.rewindList(kXKey);
    attributes.rewindList(kYKey);
    // The lists are as long as the tree holds: the shorter one ends the points.
    for (int32 i = 0; i < kMaxStoredPoints; ++i) {
        double x = 0.0, y = 0.0;
        if (!attributes.getNextFromFloatList(kXKey, x) || !attributes.getNextFromFloatList(kYKey, y)) break;
        if (std::isfinite(x) && std::isfinite(y)) addPoint(x, y);
    }
    computeRanges();
    return true;
}
