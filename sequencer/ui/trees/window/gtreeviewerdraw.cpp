// How the tree viewers paint: the column and row lines, the tree lines and expand boxes, each
// cell, the entry with its icon, highlight and focus frame, and the built-in folder icon; and the
// colours and font they paint with.
#include "sequencer/ui/trees/window/gtreeviewer.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/standard/filesystemicons.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The scheme's font for list titles when the informer's appearance sets none.
constexpr int32 kTreeDrawTitleFont = 11;
// Standard palette entries of the built-in folder's outline and edges.
constexpr int32 kFolderOutlineStandard = 10;
constexpr int32 kFolderLightStandard = 1;
constexpr int32 kFolderDarkStandard = 0;
// The expander's sign colour of the scheme's expand box.
constexpr int32 kExpanderSignStandard = 0;
// Bitmap draw mode of system icons: white keyed out.
constexpr int16 kTreeIconDrawMode = 3;

// The appearance's colours of a new informer: focus frame, selection, expander fill, drop target,
// folder fill, lines, disabled text, grid, selected text, full-row selection.
void treeAppearanceDefaults(uint32* colours) {
    // The position in this array is the colour's index, the same number getAppearanceColour passes
    // to getColour, so a value moved here changes the meaning of every index after it.
    const uint32 defaults[GTreeAppearance::kColourCount] = {0xFF000000, 0xFF3875D7, 0xFFFFFFFF, 0xFFA8C4EC,
                                                            0xFFF0D080, 0xFF808080, 0xFF909090, 0xFFD0D0D0,
                                                            0xFFFFFFFF, 0xFF3875D7};
    std::copy(std::begin(defaults), std::end(defaults), colours);
}

// Installed when the program starts, before any informer is made.
const bool treeAppearanceDefaultsInstalled = [] {
    // The call is what matters here; the constant exists so that a namespace-scope initialiser
    // runs it, and the returned true is just its value.
    GTreeAppearance::setDefaultColourSource(&treeAppearanceDefaults);
    return true;
}();

void addTreePoint(UPolygon& polygon, int32 x, int32 y) {
    const double xy[2] = {double(x), double(y)};
    polygon.addPoint(xy);
}

// Draws one segment. The count handed to drawLines is the number of coordinates, 4, not the number
// of points or lines.
void treeLine(UDrawDevice& port, int32 x1, int32 y1, int32 x2, int32 y2) {
    int32 values[4] = {x1, y1, x2, y2};
    port.drawLines(values, 4);
}

// The entry's row cache holds counts up to this; a folder with more visible descendants keeps
// the saturated value there and its exact count here, so its tree line still reaches its last
// child. Written whenever such a count is made (main thread only).
constexpr int32 kTreeCachedCountLimit = 0x7FFF;
// The map is a function-local static, so it is built on first use whatever order the program's
// globals are initialised in. Keys are entry addresses and serve for lookup only; the map neither
// owns nor dereferences an entry.
std::unordered_map<const GTreeEntry*, int32>& treeLargeDescendantCounts() {
    static std::unordered_map<const GTreeEntry*, int32> counts;
    return counts;
}

} // namespace

// --- colours and font -------------------------------------------------------------------------

GTreeAppearance* GTreeViewerBase::getAppearance() const {
    // Null when the viewer has no informer, so callers test the result before they use it and then
    // fall back to fixed values or to the scheme.
    return informer ? &informer->getAppearance() : nullptr;
}

void GTreeViewerBase::getAppearanceColour(int32 index, UColor& out) const {
    GTreeAppearance* appearance = getAppearance();
    out = UColor(appearance ? appearance->getColour(index) : 0xFF000000u);
}

// Tries the appearance's font, then the scheme's, then a default-constructed one. The result is a
// reference, which is why the last resort is a static: a local font would be gone when the caller
// reads it. An appearance object that is not a UFont is passed over.
const UFont& GTreeViewerBase::getTitleFont() const {
    if (GTreeAppearance* appearance = getAppearance())
        if (CmObject* font = appearance->getTextFont())
            if (font->isTypeOf("UFont")) return *static_cast<UFont*>(font);
    if (UScheme* scheme = getScheme()) return scheme->getFont(kTreeDrawTitleFont);
    static const UFont fallback;
    return fallback;
}

// --- grid lines -------------------------------------------------------------------------------

void GTreeViewerBase::drawColumnLines(UDrawDevice& port, const URect& update) {
    if (!hasOption(kColumnLines) || !hasColumns()) return;
    UColor colour;
    getAppearanceColour(kGridColour, colour);
    port.setPen(UPen(colour));
    const FRect& area = update.rect;
    const int32 visible = columns->getVisibleColumnCount();
    int32 x = 0;
    for (int32 index = 0; index < visible; ++index) {
        UColumn* column = columns->getVisibleColumn(index);
        if (!column) continue;
        // The running sum is the column's right edge, and its line goes on the last pixel inside
        // it. Widths 100 and 50 give lines at 99 and 149, the second one only with
        // kOpenLastColumn. Columns left of the update are still added up, because later positions
        // depend on them.
        x += column->getWidth();
        const bool last = index == visible - 1;
        if (x >= area.left && (!last || hasOption(kOpenLastColumn)))
            treeLine(port, x - 1, area.top, x - 1, area.bottom);
        if (x > area.right) break;
    }
}

void GTreeViewerBase::drawRowLines(UDrawDevice& port, const URect& update) {
    if (!hasOption(kRowLines) && !hasOption(kFullRowSelect)) return;
    if (!getTree()) return;
    UColor grid;
    getAppearanceColour(kGridColour, grid);
    UColor fill;
    getAppearanceColour(kFullRowColour, fill);
    port.setPen(UPen(grid));
    if (hasOption(kFullRowSelect)) port.setBrush(UBrush(fill));
    const FRect& area = update.rect;
    GTreeIterator it = newRowIterator();
    for (int32 k = 1; !it.done(); ++k) {
        GTreeEntry* above = it.next();
        // k runs one ahead of the iterator: the entry just taken is row k - 1, and y is the top of
        // row k, which is also the bottom of that entry. On the first pass the entry is row 0, its
        // band runs from getRowTop(0) to getRowTop(1), and the line is drawn at getRowTop(1).
        const int32 y = getRowTop(k);
        if (hasOption(kFullRowSelect) && isSelected(above)) {
            // The band starts at 0 and covers the whole row across all columns, then is cut to the
            // update so that nothing outside it is repainted. It has to be filled before the row's
            // line is drawn, and before drawRows puts the titles on top.
            FRect band(0, getRowTop(k - 1), std::min(area.right, getClientWidth()), y);
            FRect clipped;
            if (band.intersection(area, clipped)) port.fillRect(URect(clipped));
        }
        if (hasOption(kRowLines) && y >= area.top) treeLine(port, area.left, y, area.right, y);
        if (y > area.bottom) break;
    }
}

// --- one entry --------------------------------------------------------------------------------

int32 GTreeViewerBase::drawEntry(UDrawDevice& port, const URect& cell, GTreeEntry* entry, bool noHighlight,
                                 bool withFocusFrame) {
    // Paints icon, highlight, title and focus frame from back to front and returns the width used
    // from the cell's left edge. The return value is 0 without a tree or an entry.
    GTree* tree = getTree();
    if (!tree || !entry) return 0;
    const FRect& box = cell.rect;
    const int32 iconWidth = getIconWidth(entry);
    const char16* title = tree->getEntryTitle(entry);
    // An entry without a title still shows its icon, but it gets no highlight and no focus frame,
    // and its width is the icon's alone.
    if (!title || !*title) {
        if (iconWidth > 0) drawIcon(port, UPoint(box.left, box.top), entry);
        return iconWidth;
    }
    const bool dropTarget = informer && entry == informer->getDropTarget();
    const bool highlighted = !noHighlight && (isSelected(entry) || dropTarget);

    UBitmapFont* bitmapFont = informer ? informer->getTextFont() : nullptr;
    // A copy, because the highlighted case recolours it; getTitleFont hands out a font shared with
    // other entries and owners. The port gets the font before the title is measured, as the
    // measured width depends on it.
    UFont font(getTitleFont());
    if (highlighted) {
        UColor text;
        getAppearanceColour(kSelectedTextColour, text);
        font.setColor(text);
    }
    port.setFont(font);
    const int32 titleWidth = bitmapFont ? bitmapFont->getStringWidth(title) : port.getStringWidth(title);

    const int32 textLeft = box.left + iconWidth;
    if (highlighted) {
        UColor colour;
        getAppearanceColour(dropTarget ? kDropTargetColour : kSelectionColour, colour);
        port.setBrush(UBrush(colour));
        // The fill starts behind the icon and is one pixel wider than the returned text width, to
        // match the focus frame below. With an icon width of 20 and a title of 60 it spans 20 to
        // 85 from the cell's left, while the method returns 84. A drop target's colour wins over
        // the selection's when an entry is both.
        port.fillRect(URect(FRect(textLeft, box.top, textLeft + titleWidth + 5, box.bottom)));
    }
    if (iconWidth > 0) drawIcon(port, UPoint(box.left, box.top), entry);
    // In a column narrower than the icon the cell's right edge lies left of the text. The maximum
    // then gives an empty box instead of one with its sides swapped.
    const FRect textBox(textLeft, box.top, std::max(textLeft, int32(box.right)), box.bottom);
    if (bitmapFont)
        bitmapFont->drawText(title, &port, URect(textBox), UDrawDevice::kLeft, 2, 0);
    else
        port.drawString(title, URect(textBox), UDrawDevice::kLeft, 2);
    const int32 textWidth = titleWidth + 4;

    if (withFocusFrame && entry == focusEntry && (hasFocus() || hasOption(kFocusAlways))) {
        UColor colour;
        getAppearanceColour(kFocusColour, colour);
        port.setPen(UPen(colour));
        port.frameRect(URect(FRect(textLeft, box.top, textLeft + textWidth + 1, box.bottom)));
    }
    return iconWidth + textWidth;
}

void GTreeViewerBase::drawIcon(UDrawDevice& port, const UPoint& where, GTreeEntry* entry) {
    if (hasOption(kNoIcons) || !entry) return;
    // The entry's own flag decides, except in a GTreeViewer: with everything expanded the closed
    // icon is used throughout, and where leaves are shown an entry with sub-entries looks open
    // exactly while it is expanded.
    bool open = entry->hasFlag(GTreeEntry::kOpen);
    if (isTypeOf("GTreeViewer")) {
        if (hasOption(kAllExpanded))
            open = false;
        else if (showsLeaves() && entry->subEntryCount() > 0)
            open = entry->isExpanded();
    }
    UBitmap* icon = nullptr;
    if (entry->getObject() && informer) {
        const int32 answer = informer->getObjectIcon(entry->getObject(), open, icon);
        // Any answer but "use it" and "ask further" leaves the entry without an icon, as its
        // title starts where an icon would be (getIconWidth answers 0 for it).
        if (answer != 1 && answer != 0) return;
        if (answer == 0) icon = nullptr;
    }
    // Reached when the object's icon was left undecided, or was accepted but came back null. A
    // false answer discards whatever the call may have written to icon, so the appearance's
    // default and then the built-in folder get their turn.
    if (!icon && informer && !informer->getEntryIcon(entry, open, icon)) icon = nullptr;
    if (!icon) {
        if (GTreeAppearance* appearance = getAppearance()) {
            // The open default is optional: an open entry falls back to the closed icon when the
            // appearance has no open one.
            CmObject* fallback = open && appearance->getDefaultIcon(true) ? appearance->getDefaultIcon(true)
                                                                          : appearance->getDefaultIcon(false);
            if (fallback && fallback->isTypeOf("UBitmap")) icon = static_cast<UBitmap*>(fallback);
        }
    }
    if (icon) {
        port.drawBitmapFitted(icon, URect(FRect(where.x, where.y, where.x + kIconWidth, where.y + rowHeight)),
                              false);
        return;
    }
    if (entry->hasSubEntries()) drawFolderIcon(port, where, open);
}

void GTreeViewerBase::drawFolderIcon(UDrawDevice& port, const UPoint& where, bool open) {
    const int32 x = where.x;
    const int32 y = where.y;
    if (FileSystemIcons* provider = FileSystemIcons::getInstance()) {
        UBitmap* bitmap =
            provider->getIcon(open ? FileSystemIcons::kOpenFolderIcon : FileSystemIcons::kClosedFolderIcon);
        if (bitmap) {
            const FRect box(x, y, x + kIconWidth, y + rowHeight);
            const int32 width = bitmap->getWidth();
            const int32 height = bitmap->getHeight();
            FRect target(0, 0, width, height);
            // A bitmap that fits keeps its own size and is centred; a larger one is scaled to a
            // square of the shorter cell side. With a cell 20 wide and 16 high, a 32 by 32 bitmap
            // is drawn 16 by 16, while a 16 by 16 one is not scaled.
            if (width > kIconWidth || height > rowHeight) {
                const int32 side = std::min(kIconWidth, rowHeight);
                target = FRect(0, 0, side, side);
            }
            target.centerIn(box);
            port.drawBitmap(bitmap, URect(FRect(0, 0, width, height)), URect(target), kTreeIconDrawMode);
            return;
        }
    }
    UColor fill;
    getAppearanceColour(kFolderColour, fill);
    // Centres the 12 pixel high drawing in the row: with a row height of 18, c is y + 3. In rows
    // lower than 12 pixels the offset is zero or negative and the folder sticks out above and
    // below.
    const int32 c = y + (rowHeight - 12) / 2;
    // Seven points of two coordinates make the 14, and the five points of the flap make its 10.
    // Both outlines end on their first point, so that the frame is closed.
    UPolygon body(14);
    addTreePoint(body, x + 3, c + 12);
    addTreePoint(body, x + 17, c + 12);
    addTreePoint(body, x + 17, c + 3);
    addTreePoint(body, x + 8, c + 3);
    addTreePoint(body, x + 8, c);
    addTreePoint(body, x + 3, c);
    addTreePoint(body, x + 3, c + 12);
    port.setBrush(UBrush(fill));
    port.fillPolygon(body);
    port.setPen(UPen(kFolderOutlineStandard));
    port.framePolygon(body);
    if (!open) {
        port.setPen(UPen(kFolderLightStandard));
        treeLine(port, x + 17, c + 4, x + 4, c + 4);
        treeLine(port, x + 4, c + 4, x + 4, c + 10);
    }
    port.setPen(UPen(kFolderDarkStandard));
    treeLine(port, x + 3, c + 11, x + 16, c + 11);
    treeLine(port, x + 16, c + 11, x + 16, c + 4);
    // The flap comes last because it overlaps the body: it covers the lower part of the body and
    // of the dark edges just drawn, which makes the folder look open.
    if (open) {
        UPolygon flap(10);
        addTreePoint(flap, x + 3, c + 12);
        addTreePoint(flap, x, c + 6);
        addTreePoint(flap, x + 14, c + 6);
        addTreePoint(flap, x + 17, c + 12);
        addTreePoint(flap, x + 3, c + 12);
        port.setBrush(UBrush(fill));
        port.fillPolygon(flap);
        port.setPen(UPen(kFolderOutlineStandard));
        port.framePolygon(flap);
    }
}

// --- the outline ------------------------------------------------------------------------------

bool GTreeViewerBase::draw(const URect& update) {
    {
        // The port lives in its own block so that it is destroyed before the sub views paint. An
        // open in-place edit is such a sub view, and it is painted after the rows and so stays on
        // top of them.
        UDrawPort port(this);
        drawContent(port, update);
    }
    drawSubViews(update);
    return true;
}

void GTreeViewerBase::drawBackdrop(UDrawDevice& port, const URect& update) {
    // A colour from the appearance takes precedence over the inherited background brush; a
    // transparent viewer fills nothing but still draws its lines. The order of fill, column lines
    // and row bands matters, since each is painted over the one before.
    if (!hasOption(kTransparent)) {
        GTreeAppearance* appearance = getAppearance();
        CmObject* colour = appearance ? appearance->getBackground() : nullptr;
        if (colour && colour->isTypeOf("UColor")) {
            port.setBrush(UBrush(*static_cast<UColor*>(colour)));
            port.fillRect(update);
        } else if (const UBrush* background = getBackgroundBrush(this)) {
            port.setBrush(*background);
            port.fillRect(update);
        }
    }
    drawColumnLines(port, update);
    drawRowLines(port, update);
}

void GTreeViewer::drawContent(UDrawDevice& port, const URect& update) {
    const FRect& area = update.rect;
    drawBackdrop(port, update);
    const int32 clientWidth = getClientWidth();
    // Without columns there is one band over the full width, and its column number -1 tells
    // drawRows to treat it as the name column.
    if (!hasColumns()) {
        drawRows(port, URect(FRect(0, area.top, std::max(clientWidth, int32(area.right)), area.bottom)),
                 update, -1);
        return;
    }
    const int32 visible = columns->getVisibleColumnCount();
    int32 x = 0;
    for (int32 index = 0; index < visible; ++index) {
        UColumn* column = columns->getVisibleColumn(index);
        if (!column) continue;
        const int32 width = column->getWidth();
        int32 right = x + width;
        // Leaves the column's last pixel to the line that drawColumnLines has already put there;
        // otherwise a highlight or a long title would paint over it.
        if (hasOption(kColumnLines)) right--;
        if (x + width >= area.left)
            drawRows(port, URect(FRect(x, area.top, right, area.bottom)), update, column->getNumber());
        x += width;
        if (x > clientWidth || x > area.right) break;
    }
}

void GTreeViewer::drawExpander(UDrawDevice& port, int32 depth, int32 x, int32 y, bool expanded) {
    GTreeAppearance* appearance = getAppearance();
    CmObject* closedBox = appearance ? appearance->getExpandBox(false) : nullptr;
    CmObject* openBox = appearance ? appearance->getExpandBox(true) : nullptr;
    // Both bitmaps must be present and of the right type, even though one is drawn. With just one
    // of them, the scheme's box is used for both states, so the two looks are not mixed.
    if (closedBox && openBox && closedBox->isTypeOf("UBitmap") && openBox->isTypeOf("UBitmap")) {
        auto* bitmap = static_cast<UBitmap*>(expanded ? openBox : closedBox);
        port.drawBitmap(bitmap, URect(FRect(0, 0, bitmap->getWidth(), bitmap->getHeight())),
                        URect(FRect(x - indent, y, x, y + rowHeight)), 0);
        return;
    }
    UScheme* scheme = getScheme();
    if (!scheme) return;
    URect box;
    getExpanderRect(depth, y, box);
    // getExpanderRect places the box in the name column; the band's x has that offset already.
    const int32 shift = x - getDepthX(depth) - getNameColumnOffset();
    box.rect.left += shift;
    box.rect.right += shift;
    UColor frame;
    getAppearanceColour(kLinesColour, frame);
    UColor fill;
    getAppearanceColour(kExpanderFillColour, fill);
    scheme->drawExpander(port, box, expanded, frame, fill,
                         UColor(UColor::getStandardColor(kExpanderSignStandard)));
}

void GTreeViewer::drawRows(UDrawDevice& port, const URect& band, const URect& update, int32 column) {
    GTree* tree = getTree();
    if (!tree) return;
    const FRect& area = update.rect;
    const bool hideRoot = hasOption(kHideRoot);
    const bool lines = !hasOption(kNoTreeLines);
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    const bool isNameColumn = column < 0 || column == nameColumn;
    // Passed to hasChildren below, so that with leaves hidden an entry whose children are all
    // leaves counts as having none, and gets neither a tree line nor an expand box.
    const bool foldersOnly = !showsLeaves();
    UColor lineColour;
    getAppearanceColour(kLinesColour, lineColour);
    const UPen linePen(lineColour);

    // A hidden root is still walked, one row above the first visible one. With a top margin of 2
    // and a row height of 18 it sits at -16 as row -1, and its first child lands at 2 as row 0.
    int32 y = topMargin - (hideRoot ? rowHeight : 0);
    GTreeIterator it(tree, rowFlags());
    // The walk starts at the first row even when the update lies far below, because an entry above
    // the update can have a vertical tree line that runs down into it. Rows outside the update
    // skip their cell, expand box and horizontal line.
    for (int32 row = hideRoot ? -1 : 0; !it.done(); ++row) {
        // The depth has to be read before next(), which moves the iterator past the entry it
        // belongs to.
        const int32 depth = it.getDepth();
        GTreeEntry* entry = it.next();
        const bool inUpdate = y + rowHeight > area.top && y < area.bottom;
        const bool hiddenRoot = hideRoot && entry == tree->getRoot();
        int32 x = band.rect.left;
        if (isNameColumn) {
            x = getDepthX(depth) + band.rect.left;
            const bool shows = tree->hasChildren(entry, foldersOnly);
            if (lines) {
                port.setPen(linePen);
                if (inUpdate && depth > 0) {
                    const int32 half = rowHeight / 2;
                    // The horizontal stub begins where the parent's vertical line stands: a parent
                    // one indent to the left draws it at its own x + 10. With an indent of 20 and
                    // x at 40 that is 30. When y + half is odd, the start moves one pixel to the
                    // right.
                    const int32 start = x - (indent - 10) + (((y & 1) != (half & 1)) ? 1 : 0);
                    treeLine(port, start, y + half, x, y + half);
                }
                if (shows) {
                    int32 count = entry->getCachedRow();
                    if (count < 0) {
                        count = countVisibleDescendants(entry, true);
                        // The cache is an int16 and a negative value means not counted yet.
                        // Without the cap a count of 40000 would wrap to a negative number and be
                        // counted again on every paint.
                        entry->setCachedRow(int16(std::min(count, kTreeCachedCountLimit)));
                        if (count >= kTreeCachedCountLimit)
                            treeLargeDescendantCounts()[entry] = count;
                        else
                            treeLargeDescendantCounts().erase(entry);
                    } else if (count == kTreeCachedCountLimit) {
                        // The limit in the cache stands for 32767 or more, so the table is asked
                        // for the exact number.
                        auto known = treeLargeDescendantCounts().find(entry);
                        if (known != treeLargeDescendantCounts().end()) {
                            count = known->second;
                        } else {
                            // Saturated by a viewer before this table knew it: counted again.
                            count = countVisibleDescendants(entry, true);
                            treeLargeDescendantCounts()[entry] = count;
                        }
                    }
                    if (count > 0) {
                        // The line starts under the entry's own row, or at the top of the update
                        // if that is lower, which spares drawing a long invisible part. Under a
                        // hidden root it starts at the root's own y, so that it also reaches above
                        // the first visible row.
                        int32 top = (hideRoot && depth == 0) ? y : std::max(y + rowHeight, int32(area.top));
                        // Ends in the middle of the row that lies count rows below the entry. With
                        // y 0, a row height of 18 and a count of 3 this is 18 + 54 - 9 = 63, which
                        // the rounding to even values turns into 62.
                        int32 bottom = y + rowHeight + count * rowHeight - rowHeight / 2;
                        top &= ~1;
                        bottom &= ~1;
                        if (top < bottom) treeLine(port, x + 10, top, x + 10, bottom);
                    }
                }
            }
            // Drawn after the lines so that the box covers them where they cross. Entries at depth
            // 0 get no box, nor do any when everything is permanently expanded.
            if (shows && inUpdate && depth > 0 && !hasOption(kAllExpanded))
                drawExpander(port, depth, x, hasOption(kRowLines) ? y + 1 : y, entry->isExpanded());
        }
        if (inUpdate && !hiddenRoot) {
            FRect cell(x, y, band.rect.right, y + rowHeight);
            // With row lines the row's top pixel belongs to the line, so the cell keeps its height
            // but moves down by one.
            if (hasOption(kRowLines)) {
                cell.top++;
                cell.bottom++;
            }
            // An empty clip rectangle is taken to mean that no clip is set, and the cell itself
            // becomes the clip. Otherwise the cell is cut to the existing clip, so drawing stays
            // within what the caller allowed. The old clip is put back after each cell, or the
            // next row would be cut by this one.
            URect saved;
            port.getClipRect(saved);
            FRect clip;
            if (cell.intersection(saved.rect, clip) || saved.rect.isEmpty()) {
                port.setClipRect(URect(saved.rect.isEmpty() ? cell : clip));
                // The other columns are painted by the informer, which takes a UDrawPort; the type
                // test protects the cast, and on another kind of device those cells stay blank.
                if (isNameColumn)
                    drawEntry(port, URect(cell), entry, false, true);
                else if (informer && port.isTypeOf("UDrawPort"))
                    informer->drawCell(entry, static_cast<UDrawPort&>(port), URect(cell), column, row);
                port.setClipRect(saved);
            }
        }
        y += rowHeight;
        // y already points to the next row, hence the subtraction: the walk ends after the first
        // row that begins below the update. Later rows lie lower still, and so do their tree
        // lines.
        if (y - rowHeight > area.bottom) break;
    }
}
