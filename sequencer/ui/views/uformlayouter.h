// `UFormLayouter`: builds the content of simple dialogs and panels in code. Given a view, it keeps
// an insertion point that moves along lines from the top of the view (or from its bottom), places
// labels, buttons and other items one after another with the alignment in force, adds them to
// the view, and reports the area left free for the main content. It owns nothing it creates:
// every item becomes a subview of the view. Usually made on the stack while a dialog is built.
//
// Measures come from the view's scheme: metric 0 is the margin (also the gap between items and
// lines), 1 the button line height, 2 the standard button width, 3 the text line height; texts
// are measured in the scheme's font 1. Without a scheme every measure is 0.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

class CmContainer;
class UFrame;
class ULabel;
class UStringList;
class UTextEdit;
class UValue;
class UView;

class UFormLayouter : public CmObject {
public:
    CMOBJECT_CLASS(UFormLayouter, CmObject)

    enum Alignment : int16 { kCenter = 0, kLeft = 1, kRight = 2, kSpread = 3 };
    // The style of the string lists the layouter adds.
    static constexpr uint32 kStringListStyle = 0x200010;

    // view is required (not referenced): the area is its client size.
    explicit UFormLayouter(UView& view);
    UFormLayouter(const UFormLayouter& other) = default;

    CmObject* clone() const override { return new UFormLayouter(*this); }

    // 0 to 3 set the alignment and move the insertion point to the line start; others are
    // ignored.
    void setAlignment(int16 value);
    int16 getAlignment() const { return alignment; }

    // Line moves; each puts the insertion point at the line start.
    void newLine();
    void lineUp();
    void halfLineDown();
    void halfLineUp();
    void moveDown(int32 d);
    void moveUp(int32 d);
    void startFromTop();
    // Keeps the top of the free area and goes to the bottom line: h -1 makes it one line of the
    // current line height high.
    void startFromBottom(int32 h);

    // The rectangle of an item of that width on the current line; the insertion point moves on
    // (left and right alignment).
    void placeItem(int32 width, FRect& out);
    void placeFullWidth(int32 height, FRect& out);
    // From the insertion point to the far margin (left alignment) or from the near margin to it
    // (right); false (nothing) for the other alignments.
    bool placeRest(FRect& out);
    // The same width for count rectangles on the current line.
    void placeRow(int32 width, FRect* rects, int32 count);
    void getFreeArea(FRect& out) const;

    // The items; each is added to the view and answered (null when it could not be made).
    ULabel* addText(const char16* text, uint32 attach);
    ULabel* addLabel(int32 width, const char16* text, uint32 attach);
    UView* addButton(const char16* title, uint32 attach, int32 tag);
    UView* addButtonWithWidth(int32 width, const char16* title, uint32 attach, int32 tag);
    // On value when given, else on a new value holding text; then a new line.
    UTextEdit* addTextEdit(int32 width, UValue* value, const char16* text, const char16* name, uint32 attach);
    UTextEdit* addFullWidthTextEdit(UValue* value, const char16* text, const char16* name, uint32 attach);
    UView* addSeparatorLine();
    UStringList* addStringList(int32 width, int32 height);
    UStringList* addFullWidthStringList(int32 height);
    UFrame* addFrame(int32 width, int32 height, int32 style, const char16* title);
    UFrame* addFullWidthFrame(int32 height, int32 style, const char16* title);

    // Gives every view of the list the largest of minimum and their widths (left kept, no
    // update) and adds each to target when given; answers the largest right edge.
    static int32 equalizeWidths(const CmContainer& views, UView* target, int32 minimum);

    const FRect& getArea() const { return area; }
    int32 getX() const { return x; }
    int32 getY() const { return y; }
    int32 getLineHeight() const { return lineHeight; }
    int32 getMargin() const { return margin; }

private:
    int32 metric(int32 index) const;
    int32 lineStart() const;
    int32 fullWidth() const { return area.right - area.left - 2 * margin; }
    // Adds the view to the form's view with the attach flags (when not 0).
    void adopt(UView* item, uint32 attach);
    // Moves down past an item of that height.
    void passItem(int32 height);

    FRect area;
    int32 x = 0;
    int32 y = 0;
    int32 lineHeight = 0;
    int32 margin = 0;
    int32 savedTop = -1;
    int16 alignment = kLeft;
    UView* view;
};
