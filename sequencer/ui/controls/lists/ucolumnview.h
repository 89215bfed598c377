// `UColumnView`: the column header of list and table views. It draws a column list
// (`UColumnList`) in the look of the scheme (cells, titles, the sort marker of the sorting
// column), shows each column's tooltip, and lets the user edit the list with the mouse:
// - a drag of a column's right edge (within 3 pixels; not for fixed-width columns, only with the
//   list's "size" option) resizes it, never below its minimum width;
// - a click on a sortable header (list option "sort") makes it the sorting column, ascending, or
//   flips the direction when it already is (change bits 0x40, and 0x80 for a flip);
// - a drag of a movable header (list option "move") moves the column; Escape held cancels, and a
//   column that cannot move refuses moves across it;
// - its context menu lists the hideable columns to show or hide, with "Show All", "Hide All" and
//   "More..." (the "Choose Columns" dialog) when there are several.
// With fewer than two columns nothing is resized or moved.
//
// A followed view (the list's cell grid) gives the header its width whenever it is resized. The
// header is a dependent of its list and of the followed view, holding a reference on both; when
// it goes it stores the list's arrangement (`UColumnList::saveSetup`).
//
// The view also installs the header font's measure that column lists use for columns added with
// a negative width. Main thread only.
#pragma once

#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"

struct FTranslatedString;

class UColumn;
class UColumnList;
class UDrawDevice;

class UColumnView : public UView {
public:
    CMOBJECT_CLASS(UColumnView, UView)

    // The context menu's tags: the columns' entries are kColumnTag + id.
    enum MenuTags : int32 { kShowAllTag = 100, kHideAllTag = 101, kMoreTag = 102, kColumnTag = 103 };
    // How near a right edge the pointer must be to resize (both sides, inclusive).
    static constexpr int32 kEdgeZone = 3;
    // Added to the followed view's width while fewer than two columns are visible.
    static constexpr int32 kSingleColumnExtra = 30;
    // The texts of the context menu: "Show All", "Hide All" and "More...", translated on first use.
    static FTranslatedString kShowAllText;
    static FTranslatedString kHideAllText;
    static FTranslatedString kMoreText;

    // list and followedView may be null; the header holds a reference on each and depends on it.
    UColumnView(const URect& size, UColumnList* list, UView* followedView);
    // A header on the same list and followed view with its own references and dependencies.
    UColumnView(const UColumnView& other);
    UColumnView& operator=(const UColumnView&) = delete;
    // Stores the list's arrangement, then leaves and releases the list and the followed view.
    ~UColumnView() override;

    CmObject* clone() const override { return new UColumnView(*this); }

    void setColumnList(UColumnList* list);
    UColumnList* getColumnList() const { return columnList; }
    UView* getFollowedView() const { return followedView; }
    // The columns under the pointer since the last hover: the one whose right edge it is on, and
    // the movable or sortable one it is inside; null for none.
    UColumn* getResizeColumn() const { return resizeColumn; }
    UColumn* getActiveColumn() const { return activeColumn; }
    const UFont& getHeaderFont() const { return font; }

    bool drawSubViews(const URect& update) override;
    // The header into a device in client coordinates, for the update area.
    void drawHeader(UDrawDevice& port, const URect& update);
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    void notify(CmObject* sender, int32 message) override;
    // "ContextMenu" ("Menu") and "MenuSelect" ("Tag", "MenuItem"), offered whenever the list has
    // a hideable column.
    int32 handleMessage(FMessage* message) override;
    // A press on a header that is no resize edge: sorts on a click, moves on a drag.
    virtual void onHeaderClick(const UPoint& where);

private:
    void drawColumn(UDrawDevice& port, const UColumn& column, const URect& cell, bool pressed);
    void fitContrast(UDrawDevice& port);
    void hover(const UPoint& where);
    void forgetHover();
    void trackResize(UColumn& column, const UPoint& where);
    void trackMove(UColumn& column, const UPoint& where);
    bool hasHideableColumn() const;
    int32 addMenuEntries(FMessage& message);
    int32 selectMenuEntry(FMessage& message);

    UView* followedView;
    UColumn* resizeColumn = nullptr;
    UColumn* activeColumn = nullptr;
    UColumnList* columnList;
    UFont font;
    bool mouseDownActive = false;
};
