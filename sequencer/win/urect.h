// `URect`: the registered, persistent form of a rectangle. The frame window keeps its placement
// in one (the "size" attribute of its settings file) and UI code stores rectangles in attribute
// trees with it.
//
// Its path makers (a rounded rectangle, a pie slice) build back-end paths through a maker the
// graphics layer installs; without one (and without a graphics factory) they answer null.
//
// A reference-counted `CmObject` like any other; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

namespace Graphics {
class IPath;
} // namespace Graphics

class URect : public CmObject {
public:
    CMOBJECT_CLASS(URect, CmObject)

    URect() = default;
    explicit URect(const FRect& rect) : rect(rect) {}

    // Binary form: four int32 in the order top, left, bottom, right.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: the integers "L", "T", "R" and "B"; a missing one leaves its edge alone.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new URect(rect); }

    // A new closed rounded rectangle of the rect (radius -1: a tenth of the width), or null.
    Graphics::IPath* roundRectPath(double radius) const;
    // A new pie slice of the ellipse inscribed in the rect, angles in radians: from the centre to
    // the start point, along the ellipse in one-degree steps, back to the centre, closed. Null
    // for a sweep of 0 or without a maker.
    Graphics::IPath* piePath(float start, float sweep) const;

    // What builds the paths; installed once by the graphics layer, which owns the instance.
    class PathMaker {
    public:
        virtual Graphics::IPath* makeRoundRect(const FRect& rect, double radius) = 0;
        virtual Graphics::IPath* makePie(const FRect& rect, float start, float sweep) = 0;

    protected:
        ~PathMaker() = default;
    };
    // Answers the maker installed before.
    static PathMaker* setPathMaker(PathMaker* maker);

    FRect rect;
};
