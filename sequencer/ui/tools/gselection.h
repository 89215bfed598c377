// `GSelection`, what a viewer's editor has chosen: either a list of objects (kind kEvents) or a
// time range (kind kRange, `PRangeSelection`, which may list the objects it covers as well). The
// list keeps its order of insertion and holds a reference on each object.
//
// Replacing the content tells the dependents twice: kBeginChange before the first change and
// kEndChange after the last, so that a view redraws once. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class GSelection : public CmObject {
public:
    CMOBJECT_CLASS(GSelection, CmObject)

    enum Kind : int32 { kEvents = 1, kRange = 2 };
    // The messages around a replacement of the content.
    enum Message : int32 { kBeginChange = 0x5E1B, kEndChange = 0x5E1E };

    explicit GSelection(int32 kind = kEvents);
    GSelection(const GSelection& other);
    GSelection& operator=(const GSelection&) = delete;
    ~GSelection() override;

    CmObject* clone() const override { return new GSelection(*this); }

    int32 getKind() const { return kind; }
    bool isRangeSelection() const { return kind == kRange; }

    int32 count() const { return static_cast<int32>(objects.size()); }
    bool isEmpty() const { return objects.empty(); }
    // Null out of range; no reference added.
    CmObject* at(int32 index) const;
    CmObject* getFirst() const { return at(0); }
    bool contains(const CmObject* object) const;

    // With a reference of its own; null and objects already listed are refused.
    bool add(CmObject* object);
    bool remove(CmObject* object);
    void removeAll();

    void beginChange() { notifyChanged(kBeginChange); }
    void endChange() { notifyChanged(kEndChange); }
    // The content becomes replacement, in its order, between the two notices.
    void replace(const std::vector<CmObject*>& replacement);

private:
    int32 kind;
    std::vector<CmObject*> objects;
};

// A time range of the project (seconds) chosen in a viewer.
class PRangeSelection : public GSelection {
public:
    CMOBJECT_CLASS(PRangeSelection, GSelection)

    PRangeSelection(double start = 0.0, double end = 0.0);
    PRangeSelection(const PRangeSelection& other) = default;

    CmObject* clone() const override { return new PRangeSelection(*this); }

    double getStart() const { return start; }
    double getEnd() const { return end; }
    // The two ends in ascending order.
    void setRange(double a, double b);

private:
    double start;
    double end;
};
