// `CrossHairCursor`: the two cursor lines over a view, a vertical one through the point's x and a
// horizontal one through its y, each across the view's visible client area. They are drawn on the
// transparent overlay over the view's window, so the view's own pixels are never touched and
// erasing a line is clearing it there.
//
// Which lines show comes from the options (kNoHorizontalLine, kNoVerticalLine) and from the
// settings section "UCrossHairCursor": "Show Cursor V" and "Show Cursor H", both off when
// absent. This form draws thin lines in the standard pen; the colour and mask settings are not
// read.
//
// Main thread only. The view is not held: its owner drops the cursor before the view goes.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"

class UView;

class CrossHairCursor : public CmObject {
public:
    CMOBJECT_CLASS(CrossHairCursor, CmObject)

    enum Options : int32 { kNoHorizontalLine = 0x1, kNoVerticalLine = 0x2 };

    // The settings section and its switches.
    static constexpr const char8* kSettingsSection = "UCrossHairCursor";
    static constexpr const char8* kShowVertical = "Show Cursor V";
    static constexpr const char8* kShowHorizontal = "Show Cursor H";

    CrossHairCursor();
    CrossHairCursor(UView* view, int32 options);
    // Not shown, over the same view.
    CrossHairCursor(const CrossHairCursor& other);
    CrossHairCursor& operator=(const CrossHairCursor&) = delete;
    ~CrossHairCursor() override;

    CmObject* clone() const override { return new CrossHairCursor(*this); }

    // Whether the settings switch either line on.
    static bool isEnabled();
    // Reads the switches again.
    void readPreferences();

    // Draws the lines at the current point; false (nothing shown) when no line is to be drawn.
    bool show();
    // Erases the lines.
    void hide();
    // Moves to where (view coordinates); while shown only the line whose coordinate changed is
    // erased and drawn again.
    void moveTo(const UPoint& where);
    // Draws again the parts of the lines inside update (view coordinates), after the view drew
    // over them.
    void redraw(const URect& update);

    const UPoint& getPoint() const { return point; }
    bool isShown() const { return shown; }
    // After the options and the settings.
    bool drawsVerticalLine() const { return showVertical && !(options & kNoVerticalLine); }
    bool drawsHorizontalLine() const { return showHorizontal && !(options & kNoHorizontalLine); }
    UView* getView() const { return view; }
    int32 getOptions() const { return options; }

private:
    // The line's rect across the visible client area (view coordinates).
    FRect lineRect(bool vertical) const;
    void drawLine(bool vertical, const FRect* clip);
    void eraseLine(bool vertical);

    UView* view = nullptr;
    int32 options = 0;
    UPoint point;
    bool shown = false;
    bool showVertical = false;
    bool showHorizontal = false;
    UOverlayDrawing drawing;
};
