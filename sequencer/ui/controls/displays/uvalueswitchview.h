// `UValueSwitchView`: a container that shows one of its subviews by its value: the subview at
// index (value - minimum) is shown and every other one hidden; a value outside the subviews shows
// none. It follows every change of the value (a value that delivers immediately switches at
// once, others at the next idle step) and every subview added.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class UValueSwitchView : public UControl {
public:
    CMOBJECT_CLASS(UValueSwitchView, UControl)

    UValueSwitchView(const URect& frame, UValue* value);
    UValueSwitchView(const UValueSwitchView& other);

    CmObject* clone() const override { return new UValueSwitchView(*this); }

    void notify(CmObject* sender, int32 message) override;
    // Every added subview (addSubView comes here too) is shown or hidden by the value.
    bool insertSubView(int32 index, UView* view) override;
    void setValue(UValue* newValue) override;

    // The index of the subview the value selects; -1 when none.
    int32 getSelectedIndex() const;
    // The subview shown; null when none.
    UView* getSelectedView() const;
    // Shows the selected subview and hides the others.
    void updateSelection();
};
