/*
 * Draws the header row over a column list and turns mouse and menu input into changes of that
 * list. Pointer moves run hover, which notes the column under the pointer in resizeColumn or
 * activeColumn; a press then reads these to choose between resizing, sorting and moving. Resizing
 * and moving run their own event loops inside onMouseDown until the button is let go. The header
 * does not repaint itself after a change: the list reports it, and notify redraws. Context menu
 * messages add entries for hideable columns and later carry out the chosen one.
 */
#include "sequencer/ui/controls/lists/ucolumnview.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/displays/usprite.h"
#include "sequencer/ui/controls/lists/ucolumnscontroller.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstdlib>

CMOBJECT_REGISTER_ABSTRACT(UColumnView, UView, 0)

namespace {

// Scheme entries the header uses.
constexpr int32 kColumnFont = 13;          // "column"
constexpr int32 kColumnSpacingMetric = 16; // "columnheaderspacing"
// Scroll view style bits the header asks about: "noscreencopy" and "transparentcontent".
constexpr UScrollView::StyleBits kNoScreenCopy = UScrollView::kRepaintOnScroll;
constexpr UScrollView::StyleBits kTransparentContent = UScrollView::kBackgroundOutsideClient;
// How far the header looks up for its scroll view.
constexpr int32 kScrollViewLevels = 3;
// Lightness (0 to 255) the title must differ from the window background by.
constexpr int32 kMinContrast = 80;
// The title area ends this far before a cell's right edge.
constexpr int32 kTitleRightMargin = 5;

// The header font's measure for column lists' measured titles.
int32 measureColumnTitle(const char16* title) {
    UScheme* scheme = UScheme::getDefaultScheme();
    return scheme && title ? scheme->getFont(kColumnFont).getStringWidth(title) : 0;
}
// The comma expression installs the measure as a side effect of initialising this constant, before
// any header is built; the value itself is just true.
const bool columnTitleMeasureInstalled = (UColumnList::setTitleMeasure(&measureColumnTitle), true);

UFont headerFont(const UView& view) {
    UScheme* scheme = view.getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    return scheme ? scheme->getFont(kColumnFont) : UFont();
}

UScrollView* enclosingScrollView(const UView& view) {
    // The search gives up after kScrollViewLevels levels. The type test guards the cast, and a
    // header outside a scroll view gets null.
    UView* found = view.findParentScrollView(kScrollViewLevels);
    return found && found->isTypeOf("UScrollView") ? static_cast<UScrollView*>(found) : nullptr;
}

bool hasScrollStyle(const UView& view, UScrollView::StyleBits bit) {
    const UScrollView* scroll = enclosingScrollView(view);
    // Without a scroll view any style bit counts as unset, so such a header paints its own
    // background.
    return scroll && (scroll->getStyle() & bit) != 0;
}

// The header's text, translated.
String menuText(const char16* key) {
    const char16* translated = FTranslator::instance()->translate(key);
    return String(translated && translated[0] ? translated : key);
}

// The skin bitmap of a column with a bitmap title: "bmColumn" and the name without spaces.
UBitmap* columnBitmap(const UColumn& column) {
    UIWizard* wizard = UIWizard::instance();
    if (!wizard) return nullptr;
    // A column named "Track Name" looks for "bmColumnTrackName". If the skin has no such bitmap,
    // drawColumn falls back to the title text.
    String name("bmColumn");
    for (const char16* p = column.getName().text16(); p && *p; ++p)
        if (*p != u' ') name.append(*p);
    return wizard->findBitmap(name.text8());
}

// The window the header is in takes the mouse (the desktop's capture window) while a mouse loop
// runs; the previous one gets it back after.
class TrackingWindowScope {
public:
    explicit TrackingWindowScope(UView& view) : desktop(UDesktop::instance()) {
        if (!desktop) return;
        previous = desktop->getCaptureWindow();
        // The reference keeps the earlier capture window alive through the event loop, so that the
        // destructor can hand the capture back to it.
        if (previous) previous->addRef();
        if (UWindow* window = view.getWindow()) desktop->setCaptureWindow(window);
    }
    ~TrackingWindowScope() {
        if (!desktop) return;
        desktop->setCaptureWindow(previous);
        if (previous) previous->release();
    }
    TrackingWindowScope(const TrackingWindowScope&) = delete;
    TrackingWindowScope& operator=(const TrackingWindowScope&) = delete;

private:
    UDesktop* desktop;
    UWindow* previous = nullptr;
};

// The pointer in client coordinates; a position outside the visible part scrolls it into view
// (client coordinates follow the scroll, so no correction is needed after).
bool trackedPointer(UView& view, UPoint& out) {
    // On false the position is unknown, and the tracking loops wait a little and ask again instead
    // of using out.
    if (!view.getMousePosition(out)) return false;
    URect visible;
    // Just the horizontal position counts here; the pointer may leave the header upwards or
    // downwards during a drag without scrolling anything.
    if (view.getVisibleClientRect(visible) && (out.x < visible.rect.left || out.x >= visible.rect.right)) {
        view.makePointVisible(out, 0);
        view.getMousePosition(out);
    }
    return true;
}

// The pressed header cell that floats over the window while a column is dragged.
struct DraggedHeader {
    UColumnView* header;
    UColumn* column;
    bool opaque; // over the window's background
};

void drawDraggedHeader(UDrawPort& port, USprite& sprite) {
    const auto* dragged = static_cast<const DraggedHeader*>(sprite.getUserData());
    if (!dragged) return;
    UColumnView& header = *dragged->header;
    // The cell starts at 0,0 because the sprite draws in its own coordinates; where it floats is
    // set by moveTo in trackMove.
    const URect cell(FRect(0, 0, sprite.getSize().rect.getWidth(), sprite.getSize().rect.getHeight()));
    if (dragged->opaque)
        if (const UBrush* background = header.getBackgroundBrush(&header)) {
            port.setBrush(*background);
            port.fillRect(cell);
        }
    UScheme* scheme = header.getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    if (!scheme) return;
    scheme->drawColumnHeader(port, cell, 1, true);
    port.setFont(header.getHeaderFont());
    scheme->drawColumnHeaderText(port, cell, dragged->column->getTitle().text16(), true);
}

} // namespace

// The header is entered as a dependent of both the list and the followed view. That is what brings
// their changes to notify, and the destructor takes both entries out again.
UColumnView::UColumnView(const URect& size, UColumnList* list, UView* followed)
    : UView(size, nullptr), followedView(followed), columnList(list) {
    (void)columnTitleMeasureInstalled;
    font = headerFont(*this);
    if (columnList) {
        columnList->addRef();
        columnList->addDependent(this);
    }
    if (followedView) {
        followedView->addRef();
        followedView->addDependent(this);
    }
}

UColumnView::UColumnView(const UColumnView& other)
    : UView(other), followedView(other.followedView), columnList(other.columnList), font(other.font) {
    // The copy shares the list and the followed view but needs references and dependent entries of
    // its own, since its destructor gives them up separately.
    if (columnList) {
        columnList->addRef();
        columnList->addDependent(this);
    }
    if (followedView) {
        followedView->addRef();
        followedView->addDependent(this);
    }
}

UColumnView::~UColumnView() {
    if (columnList) {
        // The setup is saved while the reference is still held, as the release below may be the
        // last one.
        columnList->saveSetup();
        columnList->removeDependent(this);
        columnList->release();
    }
    if (followedView) {
        followedView->removeDependent(this);
        followedView->release();
    }
}

void UColumnView::setColumnList(UColumnList* list) {
    if (list == columnList) return;
    // The hovered columns belong to the old list and must be forgotten before it is released.
    // Setting the same list again returns earlier and keeps the hover state.
    forgetHover();
    if (list) {
        // The new list is taken before the old one is let go. Null is accepted: the header then
        // draws no columns and ignores presses.
        list->addRef();
        list->addDependent(this);
    }
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    columnList = list;
    if (isWindowOpen()) redraw();
}

bool UColumnView::drawSubViews(const URect& update) {
    {
        // The inner block ends the header's port before the sub views draw, so they come out on
        // top of the header.
        UDrawPort port(this);
        drawHeader(port, update);
    }
    return UView::drawSubViews(update);
}

// Moves the title's lightness to the far side when it is too close to the background. With a
// background of 200 and text of 150 the difference is 50, below 80, so the text becomes 255 - 200
// = 55. The new colour stays in font, so later draws start from it.
void UColumnView::fitContrast(UDrawDevice& port) {
    const UBrush* background = getBackgroundBrush(this);
    if (!background) return;
    int32 hue = 0, saturation = 0, backLightness = 0, textLightness = 0;
    background->getColor().getHLS(hue, saturation, backLightness);
    UColor text = font.getColor();
    // Overwrites the hue and saturation read from the background, so the text keeps its own and
    // changes in lightness alone.
    text.getHLS(hue, saturation, textLightness);
    if (std::abs(backLightness - textLightness) < kMinContrast) {
        text.setHLS(hue, saturation, 255 - backLightness);
        font.setColor(text);
    }
    (void)port;
}

void UColumnView::drawHeader(UDrawDevice& port, const URect& update) {
    if (!columnList) return;
    UScheme* scheme = getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    if (!scheme) return;
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    if (!hasScrollStyle(*this, kNoScreenCopy)) {
        if (const UBrush* background = getBackgroundBrush(this)) {
            port.setBrush(*background);
            port.fillRect(update);
        }
        fitContrast(port);
    }
    // Set after fitContrast, which may just have changed the font's colour.
    port.setFont(font);
    const int32 visible = columnList->getVisibleColumnCount();
    if (visible == 0) {
        scheme->drawColumnHeader(port, URect(FRect(0, 0, width, height)), 0, false);
        return;
    }
    const int32 spacing = scheme->getMetric(kColumnSpacingMetric);
    // A positive spacing is cut from the left of every cell but the first, a negative one from the
    // right of every cell but the last. With widths 100 and 50, spacing 2 gives cells 0 to 100 and
    // 102 to 150; spacing -2 gives 0 to 98 and 100 to 150.
    const int32 gapBefore = spacing > 0 ? spacing : 0;
    const int32 gapAfter = spacing < 0 ? -spacing : 0;
    // Summed in 64 bits and capped when turned into coordinates, so very wide columns cannot
    // overflow.
    int64 x = 0;
    int32 index = 0;
    int32 end = 0;
    for (int32 position = 0; position < columnList->getColumnCount(); ++position) {
        const UColumn* column = columnList->getColumn(position);
        if (!column->isVisible()) continue;
        const bool last = index == visible - 1;
        int32 left = int32(std::min<int64>(x, INT32_MAX)) + (index > 0 ? gapBefore : 0);
        int32 right = int32(std::min<int64>(x + column->getWidth(), INT32_MAX)) - (last ? 0 : gapAfter);
        // A single visible column fills the whole header, whatever its own width.
        if (visible == 1) {
            left = 0;
            right = width;
        }
        drawColumn(port, *column, URect(FRect(left, 0, right, height)), false);
        x += column->getWidth();
        end = right;
        ++index;
        // Cells further right lie outside the update, and so does the filler after the last
        // column, so the return may skip both.
        if (right > update.rect.right) return;
    }
    // The stretch right of the last column is drawn as an empty header cell.
    if (end < width) scheme->drawColumnHeader(port, URect(FRect(end, 0, width, height)), 0, false);
}

void UColumnView::drawColumn(UDrawDevice& port, const UColumn& column, const URect& cell, bool pressed) {
    UScheme* scheme = getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    if (!scheme) return;
    scheme->drawColumnHeader(port, cell, pressed ? 1 : 0, pressed);
    URect title = cell;
    if ((columnList->getFlags() & UColumnList::kSortColumns) &&
        column.getNumber() == columnList->getSortingColumn()) {
        // The marker takes a square as wide as the cell is high, and the title starts after it: in
        // a cell 18 high starting at 100, the marker covers 100 to 118 and the title begins at
        // 118.
        const int32 side = cell.rect.getHeight();
        const URect marker(FRect(cell.rect.left, cell.rect.top, cell.rect.left + side, cell.rect.bottom));
        scheme->drawSortMarker(port, marker, (columnList->getFlags() & UColumnList::kDescending) != 0);
        title.rect.left += side;
    }
    URect saved;
    // The port goes on to draw the next cells, so the narrowed clip must be undone after the
    // title.
    port.getClipRect(saved);
    URect clip = cell;
    clip.rect.right -= kTitleRightMargin;
    port.setClipRect(clip);
    UBitmap* bitmap = (column.getFlags() & UColumn::kBitmapTitle) ? columnBitmap(column) : nullptr;
    if (bitmap)
        port.drawBitmapAt(bitmap, UPoint(title.rect.left, title.rect.top), 0);
    else
        scheme->drawColumnHeaderText(port, title, column.getTitle().text16(), pressed);
    port.setClipRect(saved);
}

void UColumnView::forgetHover() {
    // The cursor is reset when a column was noted, and left alone otherwise.
    if (resizeColumn || activeColumn) resetCursor();
    resizeColumn = nullptr;
    activeColumn = nullptr;
}

void UColumnView::hover(const UPoint& where) {
    // While a press is handled the noted columns must not change, though the tracking loops go on
    // pumping events that can lead back here.
    if (mouseDownActive || !columnList) return;
    // With fewer than two columns there is nothing to resize or move here, so just the tooltip is
    // set. It falls back to the title when the column has no tooltip text.
    if (columnList->getColumnCount() < 2) {
        const UColumn* first = columnList->getColumn(0);
        if (first && first->isVisible())
            setTooltip((first->getTooltip().isEmpty() ? first->getTitle() : first->getTooltip()).text16());
        return;
    }
    // The earlier state is kept so that the cursor is changed when the kind of target changes, not
    // on every pointer move.
    const bool hadResize = resizeColumn != nullptr;
    const bool hadMovable = activeColumn && activeColumn->isMovable();
    resizeColumn = nullptr;
    activeColumn = nullptr;
    const int32 listFlags = columnList->getFlags();
    const UColumn* tipColumn = nullptr;
    int64 left = 0;
    for (int32 position = 0; position < columnList->getColumnCount(); ++position) {
        UColumn* column = columnList->getColumn(position);
        if (!column->isVisible()) continue;
        const int64 right = left + column->getWidth();
        if (where.x >= left && where.x <= right) tipColumn = column;
        // The edge is tested before the cell's body and reaches kEdgeZone to both sides. For a
        // column ending at 100, a pointer just past 100 still resizes this column instead of
        // picking the next one, because the walk runs left to right and stops here.
        if ((listFlags & UColumnList::kSizeColumns) && !(column->getFlags() & UColumn::kFixedWidth) &&
            where.x >= right - kEdgeZone && where.x <= right + kEdgeZone) {
            resizeColumn = column;
            break;
        }
        // A column is noted when it can be moved or sorted; the list must allow the action as well
        // as the column.
        if (where.x > left && where.x < right &&
            (((listFlags & UColumnList::kMoveColumns) && column->isMovable()) ||
             ((listFlags & UColumnList::kSortColumns) && column->isSortable()))) {
            activeColumn = column;
            break;
        }
        if (where.x < right + kEdgeZone) break;
        left = right;
    }
    if (resizeColumn) {
        if (!hadResize) setCursor("split-horizontal");
    } else if (activeColumn && activeColumn->isMovable()) {
        if (!hadMovable) setCursor("movehand");
    } else if (hadResize || hadMovable) {
        resetCursor();
    }
    if (tipColumn)
        setTooltip(
            (tipColumn->getTooltip().isEmpty() ? tipColumn->getTitle() : tipColumn->getTooltip()).text16());
}

bool UColumnView::onMouseMove(const UPoint& where) {
    hover(where);
    return true;
}

bool UColumnView::onMouseEnter(const UPoint& where) {
    hover(where);
    return true;
}

bool UColumnView::onMouseExit(const UPoint&) {
    // A drag may leave the header, and its column must stay noted until the button is let go.
    if (!mouseDownActive) forgetHover();
    return true;
}

bool UColumnView::onMouseDown(const UPoint& where) {
    if (!columnList) return true;
    mouseDownActive = true;
    // The list and the header may go while the loops pump events.
    addRef();
    columnList->addRef();
    // The reference taken above is given back through this local, as columnList may point to
    // another list once the loops have run.
    UColumnList* list = columnList;
    UController* ui = UController::instance();
    if (resizeColumn) {
        // A double click on an edge does not start a resize.
        if (!(ui && ui->isDoubleClick())) trackResize(*resizeColumn, where);
    } else if (list->getFlags() & (UColumnList::kMoveColumns | UColumnList::kSortColumns)) {
        onHeaderClick(where);
    }
    list->release();
    // Cleared before release, since that call may destroy the header.
    mouseDownActive = false;
    release();
    return true;
}

void UColumnView::trackResize(UColumn& column, const UPoint& where) {
    UController* ui = UController::instance();
    TrackingWindowScope tracking(*this);
    // Keeps the column alive while events are pumped, as the list could drop it meanwhile.
    column.addRef();
    const int32 startWidth = column.getWidth();
    const int32 startX = where.x;
    while (getMouseButtons() != 0 && ui && ui->flushEvents()) {
        UPoint mouse;
        if (!trackedPointer(*this, mouse)) {
            UController::sleep(5);
            continue;
        }
        // Measured from the width and pointer at the press, not from the last step, so a width
        // held at its limit picks up again at the right pointer position. With width 100 pressed
        // at x 98, a pointer at 118 gives 120; at 10 it gives 12, which a minimum width of 40
        // raises to 40.
        const int64 wanted = int64(startWidth) + mouse.x - startX;
        const int32 width = int32(std::clamp<int64>(wanted, column.getMinWidth(), UColumn::kMaxWidth));
        // Nothing to change, so the loop sleeps briefly instead of spinning.
        if (width == column.getWidth()) {
            UController::sleep(5);
            continue;
        }
        column.setWidth(width);
        UWindow* window = getWindow();
        // Updates are collected while the list tells its dependents, and deferred changes are
        // delivered inside the same bracket. The window is then redrawn once, with header and list
        // at the same width.
        if (window) window->collectUpdates(true);
        columnList->columnsChanged();
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
        if (window) {
            window->collectUpdates(false);
            window->redraw();
        }
    }
    column.release();
}

void UColumnView::onHeaderClick(const UPoint& where) {
    if (!columnList || columnList->getColumnCount() == 0) return;
    UColumn* column = activeColumn;
    // hover notes no active column in a list of one, so the click takes the visible column itself.
    // That makes a lone column sortable.
    if (!column && columnList->getColumnCount() == 1) column = columnList->getVisibleColumn(0);
    if (!column) return;
    UController* ui = UController::instance();
    const int32 listFlags = columnList->getFlags();
    // The same press can mean sorting or moving; whether a drag has started decides. A drag never
    // sorts, even on a column that cannot be moved.
    const bool dragged = ui && ui->isDragStarted();
    if ((listFlags & UColumnList::kSortColumns) && column->isSortable() && !dragged) {
        int32 flags = columnList->getFlags();
        // A click on the column already sorted by reverses the direction; a click on another one
        // makes it the sorting column, with kDescending cleared. kSortChanged is set either way.
        if (column->getNumber() == columnList->getSortingColumn()) {
            flags ^= UColumnList::kDescending;
            flags |= UColumnList::kDirectionChanged;
        } else {
            columnList->setSortingColumn(column->getNumber());
            flags &= ~UColumnList::kDescending;
        }
        columnList->setFlags(flags | UColumnList::kSortChanged);
        columnList->columnsChanged();
        return;
    }
    if (dragged && column == activeColumn && column->isMovable() && (listFlags & UColumnList::kMoveColumns))
        trackMove(*column, where);
}

void UColumnView::trackMove(UColumn& column, const UPoint& where) {
    // The column's number is turned into its present position, which earlier moves may have
    // changed.
    const int32 from = columnList->getPosition(column.getNumber());
    int32 left = 0, right = 0;
    if (from < 0 || !columnList->getColumnExtent(from, left, right)) return;
    UController* ui = UController::instance();
    TrackingWindowScope tracking(*this);
    column.addRef();
    // The dragged cell floats over the window from the cell's place.
    DraggedHeader dragged{this, &column, !hasScrollStyle(*this, kTransparentContent)};
    auto* sprite = new USprite(this, URect(FRect(left, 0, right, getClientHeight())), &drawDraggedHeader,
                               UPoint(left, 0), &dragged);
    // The list stays untouched while the cell floats; the order changes once, after the button is
    // let go.
    sprite->show();
    int32 offset = 0;
    bool cancelled = false;
    while (getMouseButtons() != 0 && ui && ui->flushEvents()) {
        if (ui->isEscapePressed()) {
            cancelled = true;
            break;
        }
        UPoint mouse;
        if (!trackedPointer(*this, mouse)) {
            UController::sleep(5);
            continue;
        }
        // The offset is the pointer's distance from the press, so the floating cell keeps its
        // place under the pointer.
        if (mouse.x - where.x == offset) {
            UController::sleep(5);
            continue;
        }
        offset = mouse.x - where.x;
        sprite->moveTo(UPoint(left + offset, 0));
    }
    // The sprite points at the local dragged, so it must be hidden and released before this method
    // returns.
    sprite->hide();
    sprite->release();
    // A zero offset skips the move below, so Escape leaves the order as it was.
    if (cancelled) offset = 0;
    if (offset != 0) {
        // Counts the columns that start at or before the dropped left edge. Hidden ones add to the
        // count but not to the sum, because moveColumn works on positions.
        const int64 newLeft = int64(left) + offset;
        int64 sum = 0;
        int32 count = 0;
        for (int32 position = 0; position < columnList->getColumnCount() && sum <= newLeft; ++position) {
            ++count;
            const UColumn* each = columnList->getColumn(position);
            if (each->isVisible()) sum += each->getWidth();
        }
        // When the count runs past the column's old position, one is taken off for the column
        // itself. With A, B, C each 100 wide, dragging A by 120 counts 2 and moves it to 1: B, A,
        // C. Dragging C by -150 drops it at 50, counts 1 and gives A, C, B.
        const int32 to = count > from ? count - 1 : count;
        columnList->moveColumn(from, to);
    }
    column.release();
}

void UColumnView::notify(CmObject* sender, int32 message) {
    if (sender && sender == followedView && message == UView::kResized) {
        // The header keeps its place and height and takes the followed view's width, plus
        // kSingleColumnExtra when fewer than two columns are visible.
        URect frame = getFrameRect();
        const int32 visible = columnList ? columnList->getVisibleColumnCount() : 0;
        frame.rect.right = frame.rect.left + followedView->getFrameRect().rect.getWidth() +
                           (visible < 2 ? kSingleColumnExtra : 0);
        setSize(frame, true);
        return;
    }
    if (sender && sender == columnList) {
        // The whole header is invalidated, because one column's new width, place or visibility
        // shifts the cells after it.
        invalidate();
        if (isWindowOpen()) redraw();
        return;
    }
    UView::notify(sender, message);
}

bool UColumnView::hasHideableColumn() const {
    if (!columnList) return false;
    for (int32 position = 0; position < columnList->getColumnCount(); ++position)
        if (columnList->getColumn(position)->isHideable()) return true;
    return false;
}

int32 UColumnView::addMenuEntries(FMessage& message) {
    CmObject* object = message.getObject(kContextMenuKey);
    if (!object || !object->isTypeOf("UMenu")) return 0;
    auto* menu = static_cast<UMenu*>(object);
    int32 added = 0;
    for (int32 position = 0; position < columnList->getColumnCount(); ++position) {
        const UColumn* column = columnList->getColumn(position);
        if (!column->isHideable()) continue;
        // The tag carries the column's number, not its position, so selectMenuEntry gets the
        // column back by subtracting kColumnTag. The entries themselves follow the present order.
        if (UMenuItem* item = menu->addItem(column->getTitle(), kColumnTag + column->getNumber(), this)) {
            item->setChecked(column->isVisible());
            ++added;
        }
    }
    if (added == 0) return 2;
    // With a single hideable column its own entry is enough, so the entries for all columns and
    // the dialog are left out.
    if (added > 1) {
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        menu->addItem(menuText(kShowAllText), kShowAllTag, this);
        menu->addItem(menuText(kHideAllText), kHideAllTag, this);
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        menu->addItem(menuText(kMoreText), kMoreTag, this);
    }
    return 1;
}

int32 UColumnView::selectMenuEntry(FMessage& message) {
    const int32 tag = int32(message.getInt(UMenuItem::kTagAttribute));
    if (tag >= kColumnTag && tag < kColumnTag + columnList->getColumnCount()) {
        CmObject* object = message.getObject(UMenuItem::kItemAttribute);
        const bool checked =
            object && object->isTypeOf("UMenuItem") && static_cast<UMenuItem*>(object)->isChecked();
        // The new visibility is the opposite of the item's check mark. A message without an item
        // counts as unchecked and shows the column.
        columnList->setColumnVisible(tag - kColumnTag, !checked);
        return 1;
    }
    if (tag == kShowAllTag || tag == kHideAllTag) {
        BitSet ids(0);
        // The set is filled from the list before all bits are set or cleared, as it starts out
        // knowing nothing of the list's columns.
        columnList->getVisibleColumns(ids);
        if (tag == kShowAllTag)
            ids.setAll();
        else
            ids.clearAll();
        columnList->setVisibleColumns(ids);
        return 1;
    }
    if (tag == kMoreTag) {
        // The dialog works on the list itself and puts it back on Cancel.
        auto* chooser = new UColumnsController(columnList, true);
        chooser->runDialog();
        // runDialog returns after the dialog has closed, so the chooser is no longer needed here.
        chooser->release();
        return 1;
    }
    return 0;
}

int32 UColumnView::handleMessage(FMessage* message) {
    // Without a list or a hideable column both menu messages go to the base class. The two helpers
    // use columnList unchecked and rely on this test.
    if (message && columnList && hasHideableColumn()) {
        if (message->isMessage(kContextMenuMessage)) return addMenuEntries(*message);
        if (message->isMessage(UMenuItem::kSelectMessage))
            if (int32 handled = selectMenuEntry(*message)) return handled;
    }
    return UView::handleMessage(message);
}
