// `UFrame`: the framed group view. It groups other views inside a frame that the view's scheme
// draws (`UScheme::drawElement` with the frame style as element type), optionally with a title
// in the frame's top edge, and fills its background with its own brush. The title is the view's
// name. A few negative styles make it an invisible container:
//
//   -7 swallows "Wheel" messages      -6 swallows mouse-down events (its subviews get none)
//   -5 draws nothing (insets stay 2)  -4 .. -1 no insets (-4 and -3 also set a pen)
//    2, 3 framed with room for a title  17, 18 a pen of the brush colour before drawing
//
// Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/views/uview.h"

class UColor;

class UFrame : public UView {
public:
    CMOBJECT_CLASS(UFrame, UView)

    // The frame styles are the scheme's element types: the frame hands its style to
    // UScheme::drawElement. These are the ones the frame itself interprets.
    using Style = UScheme::ElementType;
    using Style::kWheelMoveTrue, Style::kMouseDownTrue, Style::kInvisible, Style::kFrameRoundRect,
        Style::kFrameRect, Style::kSolidRoundRect, Style::kSolidRect, Style::kDialogFrame, Style::kGroupFrame,
        Style::kSeparator, Style::kMenuArrow;

    // The scheme colour of the default brush ("windowback").
    static constexpr int32 kDefaultBrushIndex = 17;

    // Default brush, style 0, no title.
    UFrame();
    // Brush of the scheme's "windowback" colour.
    UFrame(const URect& rect, int32 style, const char16* title);
    // Brush of that colour of the view's scheme.
    UFrame(const URect& rect, int32 style, int32 schemeColorIndex, const char16* title);
    // Brush of that colour; a standard colour is `UColor(index)`.
    UFrame(const URect& rect, int32 style, const UColor& colour, const char16* title);
    // Copies the style and the brush.
    UFrame(const UFrame& other);
    ~UFrame() override;

    CmObject* clone() const override { return new UFrame(*this); }

    int32 getStyle() const { return style; }
    const UBrush& getBrush() const { return brush; }
    void setBrush(const UBrush& newBrush);

    // Recomputes the insets for the style and the title; the layout hook of the view.
    void updateInsets() { updateClientRect(); }
    // Resizes the frame so that its client area gets client's width and height.
    void setClientSize(const URect& client, bool redraw);

    // Client insets: none for styles -4 .. -1; with a title, styles 2 and 3 leave the title's
    // height (scheme font 1) plus 2 on top; 2 on every other side and style.
    void updateClientRect() override;
    void setName(const char16* text) override;
    // A style of 0 or more inside a parent answers the parent's background, else the own brush.
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool onMouseDown(const UPoint& where) override;
    // "Wheel" is handled (1) with style -7; nothing else is.
    int32 handleMessage(FMessage* message) override;
    // The frame element of the scheme over the whole frame, in the frame's brush.
    bool drawFrame(const URect& update) override;

private:
    int32 style = 0;
    UBrush brush;
};
