// `UTextView`: a static text of several lines: the text is drawn left-aligned from the top, one
// line below the other; line breaks in the text start new lines. With the wrap style the words
// also wrap at the view's width, and the view grows to its text when it is made: wider up to
// the widest line (never beyond the width limit given) and taller to hold every line. Without
// it the view keeps the rectangle it was given.
//
// The alert box shows its message in one (style kWrapLines, limit 800). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"

struct FTranslatedString;

class UTextView : public UView {
public:
    FOBJECT_TYPE(UTextView, UView)

    // "Copy" and "Edit", the texts of the view's context menu (which comes with the full text
    // view); translated on first use.
    static FTranslatedString kCopyText;
    static FTranslatedString kEditText;

    // kMultiLine: line breaks start new lines; kWrap: words wrap at the width and the view
    // fits its text. The alert's style is both.
    enum Style : int32 { kMultiLine = 0x0001, kWrap = 0x4000, kWrapLines = kMultiLine | kWrap };

    // text may be null; maxWidth bounds the width the wrap style grows the view to (at most the
    // rectangle's width when that is wider). The font is the dialog scheme's message font.
    UTextView(const URect& frame, const char16* text, int32 style, int32 maxWidth);
    UTextView(const UTextView& other) = default;

    CmObject* clone() const override { return new UTextView(*this); }

    const String& getText() const { return text; }
    int32 getStyle() const { return style; }
    int32 getMaxWidth() const { return maxWidth; }
    const UFont& getFont() const { return font; }
    // Takes the font (its colour included) and fits the view again under the wrap style.
    void setFont(const UFont& value);

    bool drawSubViews(const URect& update) override;

private:
    // Under the wrap style: the frame grows to the text, from the size it was made with.
    void fitToText();

    String text;
    int32 style;
    int32 maxWidth;
    UFont font;
    FRect madeFrame;
};
