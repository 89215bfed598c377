// `ULabeledTextEdit`: a text edit that shows a hint while its text is empty and it has no focus:
// a label text at the left of the text area (the default scheme's font 5, standard colour 8)
// and a bitmap at its right end. With the style exactly kHover the hint shows only while the
// pointer is over the control. The skin class "ULabeledTextEdit" is registered at start-up (the
// procedure "TextControls"): "style" ("hover"), "labelBitmap" (a bitmap of the skin's
// resources; without one no view is made), "labelString" and "just" (alignment).
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/utextedit.h"

class UBitmap;
class UIViewElement;
class IController;

class ULabeledTextEdit : public UTextEdit {
public:
    CMOBJECT_CLASS(ULabeledTextEdit, UTextEdit)

    // The skin's "hover" style word.
    static constexpr uint32 kHover = 0x1000000;
    static constexpr const char8* kSkinClass = "ULabeledTextEdit";

    ULabeledTextEdit();
    // labelBitmap: referenced (may be null); labelText: capitals with kAllCaps.
    ULabeledTextEdit(const URect& frame, uint32 style, UValue* value, const char16* name, int32 textWidth,
                     UBitmap* labelBitmap, const char16* labelText);
    ULabeledTextEdit(const ULabeledTextEdit& other);
    ~ULabeledTextEdit() override;

    CmObject* clone() const override { return new ULabeledTextEdit(*this); }

    void setLabelText(const char16* text);
    const String& getLabelText() const { return labelText; }
    UBitmap* getLabelBitmap() const { return labelBitmap; }
    int32 getLabelTextWidth() const { return labelTextWidth; }
    // Whether the hint shows now (empty text, no focus, the mouse-over flag when it asks for it).
    bool showsHint() const;

    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool drawSubViews(const URect& update) override;

    // Registers the skin class (what the start-up procedure "TextControls" does).
    static bool registerSkinClass();
    // The skin's factory of "ULabeledTextEdit".
    static UView* createFromSkin(const UIViewElement& element, UValue* value, IController* controller);

private:
    UBitmap* labelBitmap = nullptr;
    String labelText;
    int32 bitmapWidth = 0;
    int32 labelTextWidth = 0;
};
