// Row and column layout.
//
// `URowColumnLayout`: a small layout record (margins, gaps, cell size, style bits) with the layout
// operations. It is embedded by value in every view that lays its children out one after another
// along a main axis (a row with "horizontal", a column otherwise); such a view calls the
// operations with itself as the view. Children are the view's subviews in list order; every child
// a step places gets its new frame through its own setSize(rect, true).
//
// `URowColumn`: a view owning one layout record; it runs the layout again whenever its subviews
// or its size change. The rack view derives from it.
//
// The view's sizing flag (`UView::kLayoutSuspended`) marks a view that is resizing itself: the
// layout sets it around every self-resize, so the view's own resized starts no second layout.
// The layout-boundary flag (`UView::kFixedSize`) stops the "sizewindow" walk up the ancestors.
//
// Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"

class URowColumnLayout {
public:
    // Style bits; the words are the skins' style words for these views.
    enum Style : uint32 {
        kHorizontal = 0x1,          // "horizontal": the main axis is x; without it the main axis is y
        kVertical = 0x2,            // "vertical": never tested (the absence of kHorizontal counts)
        kSizeWindow = 0x4,          // "sizewindow": the ancestors up to a layout boundary fit their content
        kWordWrap = 0x10,           // "wordwrap": children flow in lines that wrap
        kClip = 0x20,               // "clip": the view keeps its size; children that do not fit are hidden
        kClipFirst = 0x40,          // "clipfirst": with "clip", the first child may be hidden too
        kEqualSize = 0x100,         // "equalsize": every child gets the largest cross-axis extent
        kEqualSizeAttached = 0x200, // "equalsizeattached": equal parts of the main-axis extent
        kTable = 0x400,             // "table": row/column children get aligned cells
        kWrapKeepsAspect = 0x800,   // "wrapkeepsaspect": lines keep the view's aspect
        kStretchMargin = 0x1000,    // "stretchmargin": free space into the two margins
        kStretchSpacing = 0x2000,   // "stretchspacing": free space into the gaps
        kStretchViews = 0x4000,     // "stretchviews": free space into the children
        kFitInParent = 0x8000,      // "fitinparent": far-attached children fill the view
        kFitInParentAttached = 0x10000, // "fitinparentattached": both-attached children share
        kResizeParents = 0x20000,       // "resizeParents": the parent fits its content after
        kStretchAny = kStretchMargin | kStretchSpacing | kStretchViews,
    };

    // The bit of a style word (exact, as the skins write them); 0 for an unknown word. The skin
    // reader splits an element's word list (`UIViewClasses::rowColumnStyleOf`).
    static uint32 styleOfWord(const char8* word);

    explicit URowColumnLayout(uint32 style = 0) : style(style) {}
    // The copy is not busy.
    URowColumnLayout(const URowColumnLayout& other);
    URowColumnLayout& operator=(const URowColumnLayout&) = delete;

    // Plain access; the caller starts a new layout itself.
    void setStyle(uint32 value) { style = value; }
    uint32 getStyle() const { return style; }
    // marginX = gapX = h, marginY = gapY = v.
    void setMargin(int32 h, int32 v);
    // Margins and gaps beyond this (a skin's "*" is 2147483647) are taken as this, so that the
    // edges laid out stay inside int32.
    static constexpr int32 kMaxSpacing = 1 << 20;

    void setMargins(int32 mx, int32 my, int32 gx, int32 gy);
    void setCellSize(int32 size) { cellSize = size; }

    int32 getMarginX() const { return marginX; }
    int32 getMarginY() const { return marginY; }
    int32 getGapX() const { return gapX; }
    int32 getGapY() const { return gapY; }
    int32 getCellSize() const { return cellSize; }
    bool isBusy() const { return busy; }
    bool isSizingSelf() const { return sizingSelf; }

    // The entry point: chooses the algorithm from the style ("wordwrap" first, then
    // "equalsizeattached", "table", "fitinparent", "fitinparentattached", else the plain row or
    // column with the optional "sizewindow" walk).
    void layout(UView& view);
    // After the view's size changed from oldClient.
    void onResized(UView& view, const URect& oldClient);
    // The view's size to content: wrapped with "wordwrap", else the view base's with the margins
    // enlarged by (marginX, marginY).
    void sizeToContent(UView& view, int32 dx, int32 dy);

    // The steps, for the views that embed the record and for tests.
    void arrange(UView& view);
    // Shows or hides the children by the space available along the main axis.
    void clipChildren(UView& view);
    // Distributes the free space by the stretch bits.
    void stretch(UView& view);
    void distributeEvenly(UView& view);
    void alignTable(UView& view);
    void wrap(UView& view);
    void sizeWrappedToContent(UView& view);
    void fitInParent(UView& view);
    void fitInParentAttached(UView& view);

private:
    // The space added by the stretch bits, per axis.
    struct Extras {
        int32 marginX = 0, marginY = 0;
        int32 spacingX = 0, spacingY = 0;
        int32 viewX = 0, viewY = 0;
    };
    // The cursor of a placement walk.
    struct Cursor {
        int32 x = 0, y = 0;
        int32 pitch = -1;
    };

    bool isRow() const { return (style & kHorizontal) != 0; }
    // The rectangle of child at the cursor; moves the cursor on. Answers whether the child opened
    // a new line (column in a row view, row in a column view).
    bool placeCell(const UView& child, Cursor& cursor, int32 w, int32 h, const Extras& extras,
                   FRect& out) const;
    // The extras that free space of count items gives along one axis.
    void distribute(int32 free, int32 count, int32& marginExtra, int32& spacingExtra, int32& viewExtra) const;
    // Gives the view the frame with its sizing flag set, through the parent when there is one.
    // Layouts of the view that the parent's reaction starts return at once meanwhile.
    void applySelfSize(UView& view, const FRect& frame);
    void place(UView& child, FRect rect) const;

    int32 marginX = 0;
    int32 marginY = 0;
    int32 gapX = 0;
    int32 gapY = 0;
    int32 cellSize = -1;
    UPoint offset;
    uint32 style = 0;
    bool busy = false;
    // Set while the view applies its own new size: a parent that clears the view's sizing flag
    // ("equalsize") and resizes it would otherwise start a layout that resizes the view again,
    // without end when the two sizes differ.
    bool sizingSelf = false;
};

class URowColumn : public UView {
public:
    CMOBJECT_CLASS(URowColumn, UView)

    URowColumn(const URect& size, uint32 style);
    // The frame and the layout record; no subviews.
    URowColumn(const URowColumn& other);
    ~URowColumn() override;

    CmObject* clone() const override { return new URowColumn(*this); }

    // Each sets the record's values and lays out again.
    void setMargin(int32 h, int32 v);
    void setMargins(int32 mx, int32 my, int32 gx, int32 gy);

    // The view base's operation, then a new layout.
    bool addSubView(UView* view) override;
    bool insertSubView(int32 index, UView* view) override;
    // Adds view just ahead of before (appends without before or when before is no subview).
    bool addSubView(UView* view, UView* before);
    bool removeSubView(UView* view) override;
    // Nothing while the view resizes itself; else the attach layout, then the record's reaction.
    bool resized(const URect& oldClient) override;
    // The child takes the frame; then a new layout, unless a child sizing itself inside an
    // attached fit ("fitinparentattached").
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    void sizeToContent(int32 marginX, int32 marginY) override;
    // Lays out first, then attaches.
    void attached(UView* parent) override;

    URowColumnLayout& getLayout() { return layoutRecord; }
    const URowColumnLayout& getLayout() const { return layoutRecord; }

protected:
    URowColumnLayout layoutRecord;
};
