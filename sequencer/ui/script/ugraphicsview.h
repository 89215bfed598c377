// `UGraphicsView`: the view of the skin's "graphics" element, drawn by a skin script: before its
// subviews are drawn the script runs for it. The skin makes one only when the element's script
// exists, which needs the global UI script context; the program never makes that context, so a
// "graphics" element makes no view. Holds one reference on its script. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UIScript;

class UGraphicsView : public UView {
public:
    FOBJECT_TYPE(UGraphicsView, UView)

    // Takes a reference on script (not null).
    UGraphicsView(const URect& frame, const char16* name, UIScript* script);
    UGraphicsView(const UGraphicsView& other);
    ~UGraphicsView() override;
    CmObject* clone() const override { return new UGraphicsView(*this); }

    bool drawSubViews(const URect& update) override;
    UIScript* getScript() const { return script; }

private:
    UIScript* script;
};
