// `UExtensibleView`: a container that shows a base view and, below it, an extension view that can
// be shown or hidden; its height is the base's, plus the extension's while it is extended. The
// skin's "extensible" element and the tip popups' "More..." part make one.
//
// With a value, the view is extended while the value is not 0 (the skin's expansion box sets it).
//
// With the style "separator" a draggable divider (`USeparatorView`) lies between the two while
// extended, keeping the panes at the skin's minimum sizes ("min-topleft", "min-bottomright"; -1
// keeps the divider's own); a separator value follows the extension's height. The skin manager
// that built the view is kept when it is not the global one.
//
// This is its least form: the two views one below the other, the divider and the extended state.
// The other placements, the remembered rectangles and the stored state come with the rest of the
// layout views. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UIWizard;
class USeparatorView;
class UValue;

class UExtensibleView : public UView {
public:
    CMOBJECT_CLASS(UExtensibleView, UView)

    UExtensibleView();
    explicit UExtensibleView(const URect& frame);
    UExtensibleView(const UExtensibleView& other);
    ~UExtensibleView() override;

    CmObject* clone() const override { return new UExtensibleView(*this); }

    // The view takes over the caller's reference; a previous one is removed.
    void setBaseView(UView* view);
    void setExtensionView(UView* view);
    UView* getBaseView() const { return base; }
    UView* getExtensionView() const { return extension; }

    bool isExtended() const { return extended; }
    // Shows or hides the extension and fits the height.
    void setExtended(bool state);
    // The base at the top, the extension below it, the view as high as what shows.
    void layoutParts();

    // The skin's "extensible" style flags.
    enum Style : int32 { kSeparator = 0x1, kFullSeparator = 0x80 };
    // The style, the divider's thickness (below 1 its default) and the panes' minimum sizes
    // (below 0 the divider's own); applied at the next layout.
    void setSeparatorOptions(int32 style, int32 separatorSize, int32 minTopLeft, int32 minBottomRight);
    int32 getStyle() const { return style; }
    // The divider while extended with kSeparator; null otherwise.
    USeparatorView* getSeparator() const { return separator; }
    // The value set to the extension's height on every layout while extended (null: none); a
    // reference is held.
    void setSeparatorValue(UValue* value);
    UValue* getSeparatorValue() const { return separatorValue; }
    // The skin manager that made the view, when not the global one (null: none); a reference is
    // held.
    void setWizard(UIWizard* wizard);
    UIWizard* getWizard() const { return wizard; }

    // Follows the value (null: none) and takes its state at once; a reference is held.
    void setValue(UValue* value);
    UValue* getValue() const { return value; }
    void notify(CmObject* sender, int32 message) override;

private:
    void replacePart(UView*& part, UView* view);

    UView* base = nullptr;
    UView* extension = nullptr;
    UValue* value = nullptr;
    bool extended = false;
    int32 style = 0;
    int32 separatorSize = 0;
    int32 minTopLeft = -1;
    int32 minBottomRight = -1;
    USeparatorView* separator = nullptr;
    UValue* separatorValue = nullptr;
    UIWizard* wizard = nullptr;
};
