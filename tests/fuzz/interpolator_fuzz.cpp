// Curves from outside data, as projects, fades and preferences store them: the first byte
// chooses a curve class (or the point), the second the stored form (interpolatorseeds.h). Whatever
// was read must hold finite points in strictly rising x and finite ranges, find its segments
// inside the list from any hint, and never evaluate to a value that is not finite inside its
// ranges (nor at its points); it is then copied, compared, edited, and written and read again in
// both forms.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/interpolatorseeds.h"

#include <cmath>

namespace {

using interpolatorseeds::CurveForm;

// Reads an object's own form as a given class version wrote it.
class CurveFormReader : public CmBinaryArchive {
public:
    CurveFormReader(FStream* stream, int32 version) : CmBinaryArchive(stream, false), version(version) {}
    int32 getClassVersion(const char8*) override { return version; }

private:
    int32 version;
};

void requireFinite(double value, const char* what) {
    if (!std::isfinite(value)) fuzz::fail(what);
}

void checkCurve(MInterpolator& curve) {
    const int32 n = curve.countPoints();
    for (int32 i = 0; i < n; ++i) {
        const MPoint* point = curve.getPoint(i);
        if (!point) fuzz::fail("a point missing");
        requireFinite(point->x, "point x not finite");
        requireFinite(point->y, "point y not finite");
        if (i > 0 && !(curve.getPoint(i - 1)->x < point->x)) fuzz::fail("points not in rising x");
    }
    const double xMin = curve.getXMin(), xMax = curve.getXMax();
    requireFinite(xMin, "xMin not finite");
    requireFinite(xMax, "xMax not finite");
    requireFinite(curve.getYMin(), "yMin not finite");
    requireFinite(curve.getYMax(), "yMax not finite");

    // Values inside the ranges and at the points, along a sweep with a hint of the caller's, and
    // the curve's own evaluation.
    int32 hint = 0;
    for (int32 step = 0; step <= 32; ++step) {
        const double x = xMin <= xMax ? xMin + (xMax - xMin) * (step / 32.0) : xMin;
        requireFinite(curve.evaluateWithHint(x, hint), "value not finite inside the ranges");
        requireFinite(curve.evaluate(x), "value not finite inside the ranges");
        if (n > 0 && (hint < 0 || hint >= n)) fuzz::fail("hint outside the list");
    }
    for (int32 i = 0; i < n && i < 256; ++i) {
        const double x = curve.getPoint(i)->x;
        if (x >= xMin && x <= xMax) requireFinite(curve.getValue(x), "value not finite at a point");
        int32 start = (i * 37) % (n + 3) - 1;
        if (!curve.findSegment(x, start) || start != i) fuzz::fail("segment of a point's own x");
    }
}

// Copies, compares, edits and writes the curve again in both forms.
void useCurve(MInterpolator& curve) {
    checkCurve(curve);
    MInterpolator* copy = cloneCurve(&curve);
    if (!copy) fuzz::fail("clone of a curve is no curve");
    if (!copy->isEqual(&curve) && curve.getXMax() - curve.getXMin() >= 0.0 &&
        curve.getYMax() - curve.getYMin() >= 0.0)
        fuzz::fail("a clone differs");
    copy->mirror();
    copy->scaleRegion(0.5, copy->getXMin(), copy->getXMax());
    copy->setRange(0.0, 1.0, 0.0, 1.0);
    copy->pointsChanged();
    copy->release();

    fuzz::writeAndReadBack<MInterpolator>(&curve, "MInterpolator", [&curve](MInterpolator& again) {
        checkCurve(again);
        if (again.countPoints() != curve.countPoints()) fuzz::fail("binary form lost points");
    });
    auto* tree = new FAttributes;
    curve.storeAttributes(*tree);
    if (auto* again = castToInterpolator(castToCmObject(curve.getMetaClass()->createInstance()))) {
        again->restoreAttributes(*tree);
        again->pointsChanged();
        checkCurve(*again);
        if (again->countPoints() != curve.countPoints()) fuzz::fail("attribute form lost points");
        again->release();
    }
    tree->release();
}

void useObject(CmObject* object) {
    if (MInterpolator* curve = castToInterpolator(object)) {
        useCurve(*curve);
    } else if (object && object->isTypeOf("MPoint")) {
        auto* point = static_cast<MPoint*>(object);
        auto* copy = static_cast<MPoint*>(point->clone());
        if (!(copy->x == point->x || (std::isnan(copy->x) && std::isnan(point->x)))) fuzz::fail("point copy");
        copy->release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const MetaClass* chosen =
        interpolatorseeds::kCurveClasses[choices.byte() % interpolatorseeds::kCurveClassCount];
    const auto form = CurveForm(choices.byte() % 4);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    switch (form) {
    case interpolatorseeds::kOwnForm:
    case interpolatorseeds::kEarlierOwnForm: {
        CmObject* object = castToCmObject(chosen->createInstance());
        bool read = false;
        {
            CurveFormReader reader(&input, form == interpolatorseeds::kOwnForm ? 1 : 0);
            read = object->load(reader);
        }
        // A record that failed keeps what was read before the failure: it must be sound too.
        if (MInterpolator* curve = castToInterpolator(object)) {
            if (!read) curve->pointsChanged();
            useCurve(*curve);
        } else {
            useObject(object);
        }
        object->release();
        break;
    }
    case interpolatorseeds::kArchivedObject: {
        CmObject* object = fuzz::readObjectOf(input, nullptr);
        useObject(object);
        if (object) object->release();
        break;
    }
    default: {
        FAttributes* tree = fuzz::readAttributeTree(input);
        CmObject* object = castToCmObject(chosen->createInstance());
        object->restoreAttributes(*tree);
        if (MInterpolator* curve = castToInterpolator(object)) curve->pointsChanged();
        useObject(object);
        object->release();
        tree->release();
        break;
    }
    }
    return 0;
}
