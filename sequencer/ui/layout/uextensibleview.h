// `UExtensibleView`: a container that shows a base view and, below it, an extension view that can
// be shown or hidden; its height is the base's, plus the extension's while it is extended. The
// skin's "extensible" element and the tip popups' "More..." part make one.
//
// With a value, the view is extended while the value is not 0 (the skin's expansion box sets it).
//
// This is its least form: the two views one below the other and the extended state. The
// separator between them and the stored state come with the rest of the layout views. Main
// thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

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
};
