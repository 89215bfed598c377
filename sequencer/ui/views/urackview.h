// `URackView`: a row or column of expandable panels. It is a row/column view whose children
// include expand views (`UExpandView`); it lets them find it ("UExpandViewAware"), lists them in
// the order they were added, keeps which of them are open with the window's saved view states
// (one integer per panel, named by the panel's state name) and reports the user's opening and
// closing through its value. Opening, closing and the exclusive behaviour are the panels' own.
//
// The list holds no references; a panel that is destroyed leaves it (the rack watches its
// change 2). Main thread only.
#pragma once

#include "sequencer/ui/views/urowcolumn.h"

#include <vector>

class UExpandView;

class URackView : public URowColumn {
public:
    CMOBJECT_CLASS(URackView, URowColumn)

    URackView();
    // A reference is taken on value (null: none). The rack is persistent.
    URackView(const URect& rect, uint32 style, UValue* value);
    // The row/column part, the list and the value (its own reference).
    URackView(const URackView& other);
    ~URackView() override;

    CmObject* clone() const override { return new URackView(*this); }

    // The panels' open states, 1 open and 0 closed, under their state names; false without
    // attributes.
    bool storeAttributes(FAttributes& attributes) override;
    // Each listed panel opens when its state name holds an integer above 0, else it closes (the
    // plain operations, without the exclusive rule); false without attributes.
    bool restoreAttributes(FAttributes& attributes) override;
    // "UExpandViewAware" answers 1; "expandStateChanged" sets the value to 0 as the user's edit.
    int32 handleMessage(FMessage* message) override;
    // The row/column's add (which lays out again); an expand view not yet listed is appended.
    bool addSubView(UView* view) override;
    void update(FUnknown* changed, int32 message) override;

    int32 countExpandViews() const { return int32(expandViews.size()); }
    // Null out of range.
    UExpandView* getExpandView(int32 index) const;
    UValue* getValue() const { return value; }

private:
    std::vector<UExpandView*> expandViews;
    UValue* value = nullptr;
};
