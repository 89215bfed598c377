// The object filters that view, window and model searches take: by class name, by view (the
// base of view predicates), the focus filter of focus navigation, and a filter that also
// collects what it matched.
//
// Filters are small objects the caller makes on the stack; the searches neither keep nor
// release them. Main thread, like the trees they search.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class UView;

// Matches an object whose type test along its class chain accepts the name. The name is
// borrowed: it must outlive the filter.
class FClassNameFilter : public FObjectFilter {
public:
    explicit FClassNameFilter(const char8* className) : className(className) {}
    bool matches(FObject* object) override;

    const char8* className;
};

// Matches views only, and of those the ones acceptView accepts.
class UViewFilter : public FObjectFilter {
public:
    bool matches(FObject* object) override;
    virtual bool acceptView(UView* view) = 0;
};

// The views that can take the keyboard focus now: focusable, showing, enabled and not clipped
// away entirely. With mask bit 0, views excluded from remote focus navigation are skipped too.
class UFocusFilter : public UViewFilter {
public:
    enum Mask : int32 { kRemoteNavigation = 1 };

    explicit UFocusFilter(int32 mask = 0) : mask(mask) {}
    bool acceptView(UView* view) override;

    int32 mask;
};

// A filter that keeps every object it matched (not referenced), in the order they were seen.
class FObjectCollector : public FObjectFilter {
public:
    bool matches(FObject* object) override;
    virtual bool accept(FObject* object) = 0;

    const std::vector<FObject*>& getObjects() const { return objects; }
    void clear() { objects.clear(); }

private:
    std::vector<FObject*> objects;
};
