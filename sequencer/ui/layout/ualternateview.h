// `UAlternateView`: holds several subviews and shows exactly one of them, the one whose position
// matches its value (value minus minimum, or with "useNormalized" the normalised position spread
// over the subviews); the others are hidden and disabled. The focus, when it was inside a subview
// being hidden, moves to the first focusable view of the one shown. It can follow the shown
// subview's size ("resizeToChild", "resizeParents"), ask its parent to apply it
// ("requestParentResize"), and, with "resize-sets-value", choose on a resize the subview that fits
// best and set its value to match. The skin's "alternative" element makes one.
//
// Without "alwaysActive" the view is enabled while its value is (as every control). Main thread
// only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

#include <vector>

class UAlternateView : public UControl {
public:
    CMOBJECT_CLASS(UAlternateView, UControl)

    // The style bits (the skin's alternative words).
    enum Style : uint32 {
        kResizeToChild = 0x1,
        kResizeParents = 0x2,
        kRequestParentResize = 0x4,
        kAlwaysActive = 0x8,
        kLimitLast = 0x10,
        kUseNormalized = 0x20,
        kResizeSetsValue = 0x40,
        kAnimated = 0x80,
    };
    // The bit of `getState` set once the value was applied after the view became part of a window.
    static constexpr int32 kInitialised = 0x1;
    // How long an animated switch fades the old picture out.
    static constexpr int32 kTransitionMs = 400;

    UAlternateView();
    UAlternateView(const URect& frame, UValue* value, uint32 style);
    UAlternateView(const UAlternateView& other);
    ~UAlternateView() override;

    CmObject* clone() const override { return new UAlternateView(*this); }

    // A change of the own value switches (and, without "alwaysActive", follows its enabled state).
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" is not handled (it reaches the ancestors); everything else goes to the subview
    // shown, else to the control.
    int32 handleMessage(FMessage* message) override;
    // Every added subview applies the value again.
    bool insertSubView(int32 index, UView* view) override;
    bool removeSubView(UView* view) override;
    bool resized(const URect& oldClient) override;
    // Asks the subview shown, else the base.
    bool constrainSize(URect& client) override;
    // The first attach applies the value once more.
    void attached(UView* parent) override;
    // With "alwaysActive", enabled whatever the value says.
    bool isEnabled() const override;
    // The desktop's search for the value under the mouse passes over the view.
    bool isValueTarget() const override { return false; }

    // The switch: shows the subview the value chooses and hides the others.
    void applyValue();
    // The subview the value chooses (the one applyValue shows); null when none.
    UView* currentChild() const;
    // Sets the value from a subview position (normalised index / (n - 1)), as an edit when
    // edited; false with fewer than two subviews.
    bool setIndex(int32 index, bool edited);

    int32 getState() const { return state; }
    UView* getSmallestChild() const { return smallestChild; }
    // The frame each subview had when it was added (kept with "resize-sets-value" only).
    const std::vector<FRect>& getSavedFrames() const { return savedFrames; }

private:
    // The position applyValue shows, before "limitLast"; -1 for none.
    int32 chosenIndex() const;
    void noteChild(UView* view, int32 index, bool record);

    std::vector<FRect> savedFrames;
    UView* smallestChild = nullptr; // not referenced
    int32 state = 0;
};
