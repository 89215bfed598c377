// The curve classes a stored project can name and the seeds of the curve harness, written with
// the program's own writers. An input of the harness is one byte choosing the class, one byte
// choosing the stored form (CurveForm) and the record.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/audio/mspline.h"
#include "sequencer/model/audio/mwaveinterpolators.h"

#include <cstdint>
#include <string>

namespace interpolatorseeds {

// Every curve class that can be created by name, and the point, in the order the first input byte
// chooses from.
inline const MetaClass* const kCurveClasses[] = {
    &MConstantInterpolator::metaClass,
    &MLinearInterpolator::metaClass,
    &MStepInterpolator::metaClass,
    &MPowerInterpolator::metaClass,
    &MEqualPowerInterpolator::metaClass,
    &MSincInterpolator::metaClass,
    &MSpline::metaClass,
    &MFramedSpline::metaClass,
    &MConstrainedSpline::metaClass,
    &MSineInterpolator::metaClass,
    &MSquareInterpolator::metaClass,
    &MTriangleInterpolator::metaClass,
    &MParabolaInterpolator::metaClass,
    &MPoint::metaClass,
};
constexpr size_t kCurveClassCount = sizeof(kCurveClasses) / sizeof(kCurveClasses[0]);

// The second input byte.
enum CurveForm : uint8_t {
    kOwnForm = 0,        // the object's own binary form, as the current class version reads it
    kEarlierOwnForm = 1, // the same, as class version 0 (points without ranges) reads it
    kArchivedObject = 2, // an object of the binary archive (any class; a curve or point is used)
    kAttributeTree = 3,  // an attribute tree in binary form, restored into the chosen class
};

inline std::string curveBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string curveInput(size_t classIndex, CurveForm form, const std::string& record) {
    return std::string{char(classIndex), char(form)} + record;
}

template <class Write> void write(Write seed) {
    for (size_t i = 0; i < kCurveClassCount; ++i) {
        CmObject* object = castToCmObject(kCurveClasses[i]->createInstance());
        if (!object) continue;
        if (MInterpolator* curve = castToInterpolator(object)) {
            // A fade-like curve of three points in a range of its own.
            const double points[][2] = {{0.0, 0.0}, {0.25, 0.5}, {2.0, 1.0}};
            for (const auto& p : points) {
                MPoint point(p[0], p[1]);
                curve->addPoint(&point);
            }
            curve->fitRangeToPoints();
            curve->setYRange(0.0, 2.0);
            curve->pointsChanged();
        } else if (auto* point = static_cast<MPoint*>(object)) {
            point->x = 0.5;
            point->y = 0.25;
        }
        const std::string name = kCurveClasses[i]->getClassName();
        FMemoryStream own;
        {
            CmBinaryArchive writer(&own, true);
            object->save(writer);
        }
        seed("interpolator", name + "-own", curveInput(i, kOwnForm, curveBytes(own)));
        FMemoryStream archived;
        {
            CmBinaryArchive writer(&archived, true);
            writer.writeObject(object);
        }
        seed("interpolator", name + "-archived", curveInput(i, kArchivedObject, curveBytes(archived)));
        auto* tree = new FAttributes;
        object->storeAttributes(*tree);
        FMemoryStream stored;
        {
            CmBinaryArchive writer(&stored, true);
            tree->save(writer);
        }
        tree->release();
        seed("interpolator", name + "-tree", curveInput(i, kAttributeTree, curveBytes(stored)));
        object->release();
    }
    // Curves whose formulas meet their corners: an equal-power curve whose middle point lies at
    // the end of its x range, and a linear curve with two points at one x (as an outside writer
    // may append them).
    auto* corner = new MEqualPowerInterpolator;
    for (const double x : {-1.0, 1.0, 2.0}) {
        MPoint point(x, x < 0.0 ? 0.0 : 1.0);
        corner->addPoint(&point);
    }
    FMemoryStream cornerBytes;
    {
        CmBinaryArchive writer(&cornerBytes, true);
        writer.writeObject(corner);
    }
    corner->release();
    seed("interpolator", "corner-archived", curveInput(4, kArchivedObject, curveBytes(cornerBytes)));
    auto* twice = new MLinearInterpolator;
    for (const double x : {0.0, 1.0, 1.0, 2.0}) {
        MPoint point(x, x);
        twice->appendPoint(&point);
    }
    auto* twiceTree = new FAttributes;
    twice->storeAttributes(*twiceTree);
    FMemoryStream twiceBytes;
    {
        CmBinaryArchive writer(&twiceBytes, true);
        twiceTree->save(writer);
    }
    twiceTree->release();
    twice->release();
    seed("interpolator", "one-x-twice-tree", curveInput(1, kAttributeTree, curveBytes(twiceBytes)));

    // The earlier form of this program: points only, and the float lists "X" and "Y".
    FMemoryStream earlier;
    earlier.writeInt32(2);
    for (double value : {0.0, 1.0, 0.5, 0.0}) earlier.writeDouble(value);
    seed("interpolator", "earlier-own", curveInput(1, kEarlierOwnForm, curveBytes(earlier)));
    auto* lists = new FAttributes;
    for (double value : {0.0, 0.5}) lists->addToFloatList(MInterpolator::kEarlierXListKey, value);
    for (double value : {1.0, 0.0}) lists->addToFloatList(MInterpolator::kEarlierYListKey, value);
    FMemoryStream listBytes;
    {
        CmBinaryArchive writer(&listBytes, true);
        lists->save(writer);
    }
    lists->release();
    seed("interpolator", "earlier-tree", curveInput(1, kAttributeTree, curveBytes(listBytes)));
}

} // namespace interpolatorseeds
