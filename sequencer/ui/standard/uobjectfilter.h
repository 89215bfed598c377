// `UObjectFilter`: a search criterion of a finder (ufinder.h): it tests candidates, has a title
// for the finder panel's criterion menu and makes the view in which the user edits it. The
// controls of that view report their changes to it (notify), and the finder window hands it the
// key commands of its window (handleMessage). Owned by the finder that lists it.
//
// matches runs on the finder's search thread when the finder searches threaded, else on the main
// thread; everything else on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UView;

class UObjectFilter : public CmObject {
public:
    FOBJECT_TYPE(UObjectFilter, CmObject)

    // Whether the candidate satisfies the criterion.
    virtual bool matches(CmObject* candidate) = 0;
    // The criterion's entry in the criterion menu.
    virtual const char16* getTitle() = 0;
    // A new view editing the criterion (the caller's reference), or null.
    virtual UView* createView() = 0;
    // Told with the criterion's view before a search (finished false) and after it (true).
    virtual void searchStateChanged(UView* view, bool finished);
};
