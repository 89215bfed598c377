// `URect`: the registered, persistent form of a rectangle. The frame window keeps its placement
// in one (the "size" attribute of its settings file) and UI code stores rectangles in attribute
// trees with it.
//
// A reference-counted `CmObject` like any other; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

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

    FRect rect;
};
