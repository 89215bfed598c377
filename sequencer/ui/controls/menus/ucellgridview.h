// The grid of cells that grid menus pop up (the colours of a colour set, say).
//
// `UCellGridLayout`: where each cell of a grid lies: so many cells per line, a count, one cell
// size, and the orientation (1: the cells run down the columns first; otherwise along the rows).
//
// `UCellGridView`: a view whose frame is the union of its cells, at (0, 0); a subclass draws the
// cells (`drawCell`). `trackPopup` shows the grid in a borderless popup at a screen point and
// follows the pointer, highlighting the cell under it, until a mouse button is pressed or
// released; the answer is the cell under the pointer then, or -1 outside the cells.
//
// A cell draws through `CellPort`: inside `draw` the paint's port, while the popup tracks a port
// of its own limited to the cell. Main thread only; `trackPopup` runs its own event loop.
#pragma once

#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/views/uview.h"

#include <optional>

class UCellGridLayout {
public:
    UCellGridLayout() = default;
    // A count of cells per line below 1 is taken as 1.
    UCellGridLayout(int16 cellsPerLine, int16 count, int16 cellWidth, int16 cellHeight, int16 orientation);
    virtual ~UCellGridLayout() = default;

    // The rectangle of cell index (taken as int16).
    virtual void getCellRect(URect& out, int32 index) const;
    // The union of every cell rectangle; empty without cells.
    virtual void getBounds(URect& out) const;

    int16 cellsPerLine = 1;
    int16 count = 0;
    int16 cellWidth = 0;
    int16 cellHeight = 0;
    int16 orientation = 0;
};

class UCellGridView : public UView {
public:
    CMOBJECT_CLASS(UCellGridView, UView)

    UCellGridView() = default;
    UCellGridView(int16 cellsPerLine, int16 count, int16 cellWidth, int16 cellHeight, int16 orientation);
    UCellGridView(const UCellGridView& other) = default;

    // Each subclass copies itself.
    CmObject* clone() const override = 0;

    // Every cell, not highlighted.
    bool draw(const URect& update) override;
    // Draws one cell, highlighted or not.
    virtual void drawCell(int16 index, bool highlighted) = 0;

    // Shows the grid at the screen point p (moved inside the screen when it fits there) and
    // tracks the pointer; the index of the cell chosen, or -1.
    int32 trackPopup(const UPoint& p);

    const UCellGridLayout& getLayout() const { return layout; }
    // The first cell whose rectangle holds the client point, or -1.
    int32 findCell(const UPoint& where) const;

protected:
    // The port a cell draws through.
    class CellPort {
    public:
        CellPort(UCellGridView& view, int16 index);
        UDrawPort* operator->() { return &*port; }
        UDrawPort& operator*() { return *port; }

    private:
        std::optional<UDrawPort> port;
    };

    UCellGridLayout layout;

private:
    // Set while draw paints the cells.
    bool painting = false;
};
