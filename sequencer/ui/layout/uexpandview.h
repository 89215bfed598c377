// `UExpandView`: a panel with a title bar that the user opens and closes. Open, it shows its
// content (its subviews below the title bar) at its full height; closed, only the title bar.
// A click on the title bar toggles it and tells the rack it lives in ("expandStateChanged").
// It finds its rack by sending "UExpandViewAware" to its ancestors, nearest first, and takes
// the first that answers 1. Its state name keys its open state in the rack's stored state.
//
// This is its least form: the title bar, the two sizes, the plain expand and collapse, the user's
// toggle and the rack. The animated opening and the exclusive (accordion) behaviour come with
// the rest of the layout views. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UExpandView : public UView {
public:
    CMOBJECT_CLASS(UExpandView, UView)

    // Sent to the ancestors to find the rack, and to the rack after the user's toggle.
    static constexpr const char8* kRackAwareMessage = "UExpandViewAware";
    static constexpr const char8* kStateChangedMessage = "expandStateChanged";

    static int32 getTitleBarHeight() { return 18; }

    UExpandView();
    // frame: the open size; the title is the view's name. Closed at once unless expanded.
    UExpandView(const URect& frame, const char16* title, const char16* stateName, bool expanded);
    UExpandView(const UExpandView& other);

    CmObject* clone() const override { return new UExpandView(*this); }

    bool isExpanded() const { return expanded; }
    const String& getStateName() const { return stateName; }
    // The plain operations: the size changes (through the parent), nobody is told.
    void expand();
    void collapse();
    // The user's toggle: expands or collapses, then tells the rack.
    void setExpanded(bool state);
    // The nearest ancestor that answers "UExpandViewAware" with 1; null when none does.
    UView* findRack() const;
    int32 getExpandedHeight() const { return expandedHeight; }

    // A press in the title bar toggles; below it the content gets it.
    bool onMouseDown(const UPoint& where) override;
    // The title bar.
    bool drawSubViews(const URect& update) override;

private:
    void applyHeight(int32 height);

    String stateName;
    int32 expandedHeight = 0;
    bool expanded = true;
};
