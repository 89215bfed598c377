/*
 * Lays out a view's children along a main axis, either in one run or in wrapped lines, and then
 * fits the view to them or them to the view. `layout` picks one algorithm from the style bits; the
 * other entry points lead back to it or to one of its steps. `URowColumn` calls it after every
 * successful child insertion or removal, and its `resized` passes size changes to `onResized`.
 * Resizing views can call back into the same record, so `busy` and `sizingSelf` make nested
 * layouts return at once. `stretch` and `wrap` share `distribute`, which splits free space, and
 * `placeCell`, which turns a running cursor into rectangles.
 */
#include "sequencer/ui/views/urowcolumn.h"

#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontainerelements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(URowColumn, UView, 0)

namespace {

// The cast is unchecked, so the list walked must hold nothing but views.
UView* rowColumnChild(CmObject* object) {
    return static_cast<UView*>(object);
}

// The subviews in list order, without allocating.
class RowColumnChildWalk {
public:
    // The walk keeps its place in the view's live list. `next` must not be called once `done`
    // answers true.
    explicit RowColumnChildWalk(const UView& view) : it(&view.getSubViews()) {}
    bool done() const { return it.isDone(); }
    UView* next() { return rowColumnChild(it.next()); }

private:
    CmDLinkedListIterator it;
};

// Rounds toward zero, so an odd unit stays unused: 7 free units give 3 to each margin.
int32 rowColumnHalf(int32 value) {
    return value / 2;
}

} // namespace

// --- URowColumnLayout ---

uint32 URowColumnLayout::styleOfWord(const char8* word) {
    // A null word and an unknown word both give 0, which adds no bit when the caller combines
    // words.
    if (!word) return 0;
    // The skin format's "rowcol" words, whose values are the bits of `Style`.
    for (const UIKeyword* entry = UIRowColElement::kStyleKeywords; entry->keyword; ++entry)
        if (std::strcmp(entry->keyword, word) == 0) return static_cast<uint32>(entry->value);
    return 0;
}

// `busy` and `sizingSelf` are left out on purpose and start false. Copied while set, nothing would
// clear them in the new record, and its `layout` would return at once from then on.
URowColumnLayout::URowColumnLayout(const URowColumnLayout& other)
    : marginX(other.marginX), marginY(other.marginY), gapX(other.gapX), gapY(other.gapY),
      cellSize(other.cellSize), offset(other.offset.x, other.offset.y), style(other.style) {}

void URowColumnLayout::setMargin(int32 h, int32 v) {
    marginX = gapX = h;
    marginY = gapY = v;
}

// Bounding keeps later sums such as `2 * marginX` inside int32: 2147483647 becomes 1048576, and
// twice that is 2097152. Negative values are bounded the same way.
void URowColumnLayout::setMargins(int32 mx, int32 my, int32 gx, int32 gy) {
    auto bounded = [](int32 v) { return std::clamp(v, -kMaxSpacing, kMaxSpacing); };
    marginX = bounded(mx);
    marginY = bounded(my);
    gapX = bounded(gx);
    gapY = bounded(gy);
}

// The offset is added only here, so the callers' running positions and maxima are without it.
void URowColumnLayout::place(UView& child, FRect rect) const {
    rect.left += offset.x;
    rect.right += offset.x;
    rect.top += offset.y;
    rect.bottom += offset.y;
    child.setSize(URect(rect), true);
}

// Two guards work together. The view's own flag keeps its `resized` from reacting, and
// `sizingSelf` still holds if the parent clears that flag while it takes the new frame. Going
// through the parent lets it lay out its own children around the new size.
void URowColumnLayout::applySelfSize(UView& view, const FRect& frame) {
    // Only the outermost call clears the guard; a nested one that cleared it would leave the rest
    // of the outer resize unprotected.
    const bool outer = !sizingSelf;
    sizingSelf = true;
    view.suspendLayout(true, false);
    if (UView* parent = view.getParent())
        parent->setSubViewSize(&view, URect(frame), true);
    else
        view.setSize(URect(frame), true);
    view.suspendLayout(false, false);
    if (outer) sizingSelf = false;
}

void URowColumnLayout::layout(UView& view) {
    // An empty view is still laid out when its window is open, so that without "clip" it can
    // shrink to its margins after the last child has gone.
    if ((view.countSubViews() == 0 && !view.isWindowOpen()) || busy || sizingSelf) return;
    // The order of these tests is the priority: a view with both "wordwrap" and "table" only
    // wraps. The branches that return also skip the "sizewindow" walk at the end.
    if (style & kWordWrap) {
        wrap(view);
        if (style & kClip) clipChildren(view);
        return;
    }
    if (style & kEqualSizeAttached) {
        distributeEvenly(view);
        return;
    }
    // The cells can be aligned only after `arrange` has placed the rows or columns that hold them.
    if (style & kTable) {
        arrange(view);
        alignTable(view);
        return;
    }
    // Without a parent there is no outer size to fill, so the plain arrangement is used and the
    // view takes its size from its children.
    if (style & kFitInParent) {
        if (view.getParent())
            fitInParent(view);
        else
            arrange(view);
        return;
    }
    if (style & kFitInParentAttached) {
        if (view.getParent())
            fitInParentAttached(view);
        else
            arrange(view);
        return;
    }
    arrange(view);
    if (style & kSizeWindow) {
        // Layouts that the ancestors' resizes start in this view return at once meanwhile.
        busy = true;
        for (UView* ancestor = view.getParent(); ancestor; ancestor = ancestor->getParent()) {
            // The boundary ancestor itself is not resized, and nor is anything above it.
            if (ancestor->getFlags() & UView::kFixedSize) break;
            ancestor->sizeToContent(0, 0);
        }
        busy = false;
    }
}

// Places the children one after another at their own sizes, then either fits the view to them or,
// with "clip", fits them to the view. In a row with marginX 4, gapX 2 and widths 10 and 20, the
// left edges are 4 and 16 and `maxRight` ends at 36.
void URowColumnLayout::arrange(UView& view) {
    const bool row = isRow();
    int32 pos = row ? marginX : marginY;
    int32 maxRight = 0;
    int32 maxBottom = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        FRect r = child->getFrameRect().rect;
        // A skipped child takes neither room nor gap. With "clip" hidden children are still
        // placed, because `clipChildren` needs their position to decide whether they fit again.
        if (r.isEmpty() || (!child->isVisible() && !(style & kClip))) continue;
        const int32 width = r.getWidth();
        const int32 height = r.getHeight();
        r.left = row ? pos : marginX;
        r.top = row ? marginY : pos;
        r.right = r.left + width;
        r.bottom = r.top + height;
        const int32 gap = row ? gapX : gapY;
        // With a cell size the pitch is fixed whatever the child's extent: start 4, cell 40 and
        // gap 2 give starts at 4, 46 and 88.
        if (cellSize >= 0)
            pos = (row ? r.left : r.top) + cellSize + gap;
        else
            pos = (row ? r.right : r.bottom) + gap;
        maxRight = std::max(maxRight, r.right);
        maxBottom = std::max(maxBottom, r.bottom);
        place(*child, r);
    }
    // This needs a second pass, since the largest extent is known only after all children have
    // been placed. The far edge is set and the near edge stays.
    if (style & kEqualSize) {
        for (RowColumnChildWalk walk(view); !walk.done();) {
            UView* child = walk.next();
            FRect r = child->getFrameRect().rect;
            if (row)
                r.bottom = maxBottom;
            else
                r.right = maxRight;
            // Clears the child's sizing flag first, so that a child that is itself a row or column
            // reacts to the new extent instead of ignoring it.
            child->suspendLayout(false, true);
            child->setSize(URect(r), true);
        }
    }
    if (style & kResizeParents) {
        // The flag is set around the parent's fit, so a new size that the parent gives this view
        // meanwhile starts no second layout through `resized`.
        view.suspendLayout(true, false);
        if (UView* parent = view.getParent()) parent->sizeToContent(0, 0);
        view.suspendLayout(false, false);
    }
    if (!(style & kClip)) {
        // The difference between frame and client size is added back, so the client area is what
        // fits the content. With marginX 4 and `maxRight` 36 the client width becomes 40, which
        // leaves the same margin on both sides.
        const FRect& frame = view.getFrameRect().rect;
        FRect next = frame;
        next.right = frame.left + marginX + maxRight + (frame.getWidth() - view.getClientWidth());
        next.bottom = frame.top + marginY + maxBottom + (frame.getHeight() - view.getClientHeight());
        applySelfSize(view, next);
    } else {
        // Clipping comes first because `stretch` counts and places only the children that are
        // showing.
        clipChildren(view);
        stretch(view);
    }
}

// Hides the children that end beyond the far margin and shows the others again. In a row 100 wide
// with marginX 4 the limit is 96, so a right edge of 96 stays and 97 is hidden.
void URowColumnLayout::clipChildren(UView& view) {
    if (view.countSubViews() == 0 || busy) return;
    const bool row = isRow();
    const int32 limit = row ? view.getClientWidth() - marginX : view.getClientHeight() - marginY;
    const FRect client(0, 0, view.getClientWidth(), view.getClientHeight());
    bool haveFirst = false;
    int32 first = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        const FRect& r = child->getFrameRect().rect;
        const int32 start = row ? r.left : r.top;
        bool tested = (style & kClipFirst) != 0;
        // Children that start level with the first one are exempt unless "clipfirst" is set. After
        // `wrap` this covers the whole first line, since its children share one main-axis start,
        // and later lines are hidden line by line.
        if (!haveFirst) {
            haveFirst = true;
            first = start;
        } else if (start > first) {
            tested = true;
        }
        bool fits = true;
        if (tested) {
            // With a fixed cell size the whole cell must fit, not just the child inside it.
            if (cellSize >= 0)
                fits = start + cellSize <= limit;
            else
                fits = (row ? r.right : r.bottom) <= limit;
            if (fits && (style & kStretchAny)) {
                // The rectangle without its last column and row must still overlap the client
                // area.
                const FRect inner(r.left, r.top, r.right - 1, r.bottom - 1);
                fits = inner.left < client.right && inner.right > client.left && inner.top < client.bottom &&
                       inner.bottom > client.top;
            }
        }
        if (!fits) {
            if (child->isVisible()) child->hide();
        } else if (!child->isShowing()) {
            child->show();
        }
    }
}

// Splits free space in the order views, gaps, margins, so that the margins take what the divisions
// leave over. With all three bits, free 100 and 3 items there are 4 slots: each view gets 100 / 7
// = 14, each gap 58 / 4 = 14 and each margin 30 / 2 = 15, which adds up to 100. Results that do
// not apply are not written, so the caller must pass them in as 0.
void URowColumnLayout::distribute(int32 free, int32 count, int32& marginExtra, int32& spacingExtra,
                                  int32& viewExtra) const {
    // A shortage can be taken only from the views; margins and gaps do not shrink. Division rounds
    // toward zero, so -7 over 3 views gives -2 each.
    if (free < 0) {
        if ((style & kStretchViews) && count > 0) viewExtra = free / count;
        return;
    }
    if (free == 0) return;
    int32 slots = (style & kStretchMargin) ? 2 : 0;
    if ((style & kStretchSpacing) && count > 1) slots += count - 1;
    if ((style & kStretchViews) && count > 0) {
        viewExtra = free / (slots + count);
        free -= count * viewExtra;
    }
    if ((style & kStretchSpacing) && count > 1) {
        // `slots` is at least 1 here, because more than one item means at least one gap.
        spacingExtra = free / slots;
        free -= (count - 1) * spacingExtra;
    }
    if (style & kStretchMargin) marginExtra = rowColumnHalf(free);
}

// Spreads the difference between the client area inside the margins and the rectangle around the
// showing children, then places those children again with the extras.
void URowColumnLayout::stretch(UView& view) {
    if (!(style & kStretchAny)) return;
    const bool row = isRow();
    const int32 w = view.getClientWidth() - 2 * marginX;
    const int32 h = view.getClientHeight() - 2 * marginY;
    FRect united;
    int32 n = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!child->isShowing()) continue;
        if (n == 0)
            united = child->getFrameRect().rect;
        else
            united.join(child->getFrameRect().rect);
        n++;
    }
    // The children already fill the space on both axes, so repeated layouts leave them alone.
    if (united.getWidth() == w && united.getHeight() == h) return;

    Extras extras;
    int32& mainMargin = row ? extras.marginX : extras.marginY;
    int32& mainSpacing = row ? extras.spacingX : extras.spacingY;
    int32& mainView = row ? extras.viewX : extras.viewY;
    distribute((row ? w : h) - (row ? united.getWidth() : united.getHeight()), n, mainMargin, mainSpacing,
               mainView);

    // The cross axis has no gaps to fill. With both other bits set the views take a third and the
    // two margins share the rest: 30 free units give 10 to the view and 10 to each margin.
    int32 crossFree = (row ? h : w) - (row ? united.getHeight() : united.getWidth());
    int32& crossMargin = row ? extras.marginY : extras.marginX;
    int32& crossView = row ? extras.viewY : extras.viewX;
    if (crossFree < 0) {
        if (style & kStretchViews) crossView = crossFree;
    } else if (crossFree > 0) {
        if (style & kStretchViews) {
            crossView = (style & kStretchMargin) ? crossFree / 3 : crossFree;
            crossFree -= crossView;
        }
        if (style & kStretchMargin) crossMargin = rowColumnHalf(crossFree);
    }

    Cursor cursor{marginX + extras.marginX, marginY + extras.marginY, cellSize};
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!child->isShowing()) continue;
        FRect rect;
        placeCell(*child, cursor, w, h, extras, rect);
        child->setSize(URect(rect), true);
    }
}

// Children advance across the main axis first: in a row view they stack downwards and an overflow
// opens the next column; in a column view they run to the right and an overflow opens the next
// row. With marginY 0, h 50, gapY 5 and heights of 20 the tops are 0 and 25, and the third child
// would end at 70, so it goes to the top of a new column.
bool URowColumnLayout::placeCell(const UView& child, Cursor& cursor, int32 w, int32 h, const Extras& extras,
                                 FRect& out) const {
    FRect rect = child.getFrameRect().rect;
    const bool stretchViews = (style & kStretchViews) != 0;
    // With "stretchviews" each child counts as 10 by 10 whatever its frame, so sizes given by an
    // earlier `wrap` do not feed into the next measurement.
    int32 width = stretchViews ? 10 : rect.getWidth();
    int32 height = stretchViews ? 10 : rect.getHeight();
    bool newLine = false;
    if (isRow()) {
        // Without a cell size, the first child placed fixes the pitch for the rest of the walk. It
        // is kept in the cursor, so a copied cursor carries it along.
        if (cursor.pitch == -1) cursor.pitch = width;
        const int32 newHeight = height + extras.viewY;
        const int32 columnStart = marginY + extras.marginY;
        // The first child of a line is never moved on, even when it is too tall; otherwise it
        // would open one line after another without fitting. The limit shifts with the extra
        // margin, as the start of the column does.
        if (cursor.y != columnStart && cursor.y + newHeight > marginY + h + extras.marginY) {
            cursor.x += gapX + cursor.pitch + extras.spacingX + extras.viewX;
            cursor.y = columnStart;
            newLine = true;
        }
        out = FRect(cursor.x, cursor.y, cursor.x + width, cursor.y + height);
        cursor.y += newHeight + gapY + extras.spacingY;
        if (stretchViews) {
            out.right = out.left + cursor.pitch + extras.viewX;
            out.bottom = out.top + newHeight;
        }
    } else {
        // The same steps as above with the axes exchanged: the pitch is now a height and the limit
        // is the right edge.
        if (cursor.pitch == -1) cursor.pitch = height;
        const int32 newWidth = width + extras.viewX;
        const int32 rowStart = marginX + extras.marginX;
        if (cursor.x != rowStart && cursor.x + newWidth > marginX + w + extras.marginX) {
            cursor.y += gapY + cursor.pitch + extras.spacingY + extras.viewY;
            cursor.x = rowStart;
            newLine = true;
        }
        out = FRect(cursor.x, cursor.y, cursor.x + width, cursor.y + height);
        cursor.x += newWidth + gapX + extras.spacingX;
        if (stretchViews) {
            out.right = out.left + newWidth;
            out.bottom = out.top + cursor.pitch + extras.viewY;
        }
    }
    return newLine;
}

// Divides the client area inside the margins into equal parts without gaps. Hidden and empty
// children get a part too.
void URowColumnLayout::distributeEvenly(UView& view) {
    const int32 n = view.countSubViews();
    if (n <= 0) return;
    const bool row = isRow();
    FRect c(0, 0, view.getClientWidth(), view.getClientHeight());
    c.inset(marginX, marginY);
    const double a = double(row ? c.getWidth() : c.getHeight()) / n;
    const double margin = row ? marginX : marginY;
    int32 i = 0;
    for (RowColumnChildWalk walk(view); !walk.done(); i++) {
        UView* child = walk.next();
        // Both edges come from the same formula, so one child's end is exactly the next one's
        // start and rounding does not add up. A width of 110 with marginX 5 and 3 children gives
        // edges 5, 38, 71 and 105, that is widths 33, 33 and 34.
        const int32 from = int32(i * a + margin);
        const int32 to = int32((i + 1) * a + margin);
        FRect r = c;
        if (row) {
            r.left = from;
            r.right = to;
        } else {
            r.top = from;
            r.bottom = to;
        }
        place(*child, r);
    }
}

// Gives cells with the same index one common extent across all row and column children. Rows with
// cell widths 30, 50 and 40, 20 both end up with 40, 50. Children of another type are left as they
// are.
void URowColumnLayout::alignTable(UView& view) {
    std::vector<int32> sizes;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!child->isTypeOf("URowColumn")) continue;
        const bool childRow = (static_cast<URowColumn*>(child)->getLayout().getStyle() & kHorizontal) != 0;
        size_t i = 0;
        for (RowColumnChildWalk cells(*child); !cells.done(); i++) {
            const FRect& r = cells.next()->getFrameRect().rect;
            const int32 e = childRow ? r.getWidth() : r.getHeight();
            // Rows may have different numbers of cells; a longer one extends the list.
            if (i < sizes.size())
                sizes[i] = std::max(sizes[i], e);
            else
                sizes.push_back(e);
        }
    }
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!child->isTypeOf("URowColumn")) continue;
        const bool childRow = (static_cast<URowColumn*>(child)->getLayout().getStyle() & kHorizontal) != 0;
        // The first pass has visited the same cells, so `sizes[i]` exists for each index as long
        // as resizing a cell adds none.
        size_t i = 0;
        for (RowColumnChildWalk cells(*child); !cells.done(); i++) {
            UView* cell = cells.next();
            FRect r = cell->getFrameRect().rect;
            if (childRow)
                r.right = r.left + sizes[i];
            else
                r.bottom = r.top + sizes[i];
            cell->setSize(URect(r), true);
        }
    }
}

// Flows the children in lines using `placeCell`. `perLine` 0 means that a line ends where the
// space does; a positive value comes from "wrapkeepsaspect" and fixes the count. When stretching,
// the space across the lines is shared out first, then the space along each line.
void URowColumnLayout::wrap(UView& view) {
    const int32 n = view.countSubViews();
    if (n == 0 || busy) return;
    const bool row = isRow();
    const int32 w = view.getClientWidth() - 2 * marginX;
    const int32 h = view.getClientHeight() - 2 * marginY;
    Extras extras;
    int32 perLine = 0;

    if (style & kWrapKeepsAspect) {
        const UView* first = view.getFirstSubView();
        const int32 cellW = first->getClientWidth() + gapX;
        const int32 cellH = first->getClientHeight() + gapY;
        // If the first child has no extent the count stays 0 and the lines wrap by space instead.
        if (cellW > 0 && cellH > 0) {
            // The last cell needs no gap after it, so one gap is added to the space: width 98 with
            // cells of 48 and gap 2 gives 100 / 50 = 2. At least 1 is assumed, which keeps the
            // divisions below valid.
            const int32 fitX = w + gapX > cellW ? (w + gapX) / cellW : 1;
            const int32 fitY = h + gapY > cellH ? (h + gapY) / cellH : 1;
            const int32 alongLine = row ? fitY : fitX;
            const int32 across = row ? fitX : fitY;
            // Picks a count whose ratio to the number of lines is close to that of the view. In a
            // column view where 8 cells fit across and 4 down, 5 children give sqrt(5 * 8 / 4) =
            // 3.16, rounded up to 4.
            perLine = std::min(alongLine, int32(std::ceil(std::sqrt(double(n) * alongLine / across))));
            perLine = std::max(perLine, 1);
            // The count is then lowered as long as the number of lines stays the same. 5 children
            // at 4 per line need 2 lines and so do 3 per line, while 2 per line would need 3, so
            // the result is 3.
            const int32 lines = int32(std::ceil(double(n) / perLine));
            while (perLine > 1 && int32(std::ceil(double(n) / (perLine - 1))) == lines) perLine--;
        }
    }

    // Along the line: y in a row view (children stack downwards), x in a column view.
    int32& acrossMargin = row ? extras.marginX : extras.marginY;
    int32& acrossSpacing = row ? extras.spacingX : extras.spacingY;
    int32& acrossView = row ? extras.viewX : extras.viewY;
    // These references alias `extras`, so each value that `distribute` writes reaches `placeCell`
    // without further copying.
    int32& alongMargin = row ? extras.marginY : extras.marginX;
    int32& alongSpacing = row ? extras.spacingY : extras.spacingX;
    int32& alongView = row ? extras.viewY : extras.viewX;
    const bool stretching = (style & kStretchAny) != 0;

    if (stretching) {
        int32 lines = 0;
        int32 extent = 0;
        if (perLine == 0) {
            // A trial run without extras finds the number of lines and their total extent before
            // anything is moved.
            Cursor probe{marginX, marginY, cellSize};
            const Extras none;
            int32 previousFar = 0;
            for (RowColumnChildWalk walk(view); !walk.done();) {
                FRect rect;
                placeCell(*walk.next(), probe, w, h, none, rect);
                const int32 far = row ? rect.bottom : rect.right;
                // Within a line the far edge grows; when it does not, a new line has begun.
                if (lines == 0 || far <= previousFar) lines++;
                previousFar = far;
                extent = row ? rect.right : rect.bottom;
            }
        } else {
            // The lines are not measured: all of them are as wide as the first child's cell.
            lines = int32(std::ceil(double(n) / perLine));
            const UView* first = view.getFirstSubView();
            const int32 size =
                (style & kStretchViews) ? 10 : (row ? first->getClientWidth() : first->getClientHeight());
            const int32 step = cellSize >= 0 ? cellSize : size;
            const int32 gap = row ? gapX : gapY;
            // With margin 4, 3 lines, size 20 and gap 5 this is 4 + 2 * 25 + 20 = 74.
            extent = (row ? marginX : marginY) + (lines - 1) * (step + gap) + size;
        }
        // `extent` is measured from the client edge while w and h exclude the margins, so the
        // leading margin is taken off again.
        const int32 free = (row ? w : h) - (extent - (row ? marginX : marginY));
        distribute(free, lines, acrossMargin, acrossSpacing, acrossView);
    }

    Cursor cursor{marginX + extras.marginX, marginY + extras.marginY, cellSize};
    // These alias the cursor too, so they move whenever `placeCell` advances it.
    int32& alongCursor = row ? cursor.y : cursor.x;
    int32& acrossCursor = row ? cursor.x : cursor.y;
    const int32 alongBase = row ? marginY : marginX;
    const int32 alongExtent = row ? h : w;
    const int32 acrossGap = row ? gapX : gapY;

    CmDLinkedListIterator it(&view.getSubViews());
    bool firstLine = true;
    int32 lineStart = acrossCursor;
    while (!it.isDone()) {
        // With a fixed count only the first line is measured, and later lines reuse its extras so
        // that their children align. Without one, a stretching wrap measures each line on its own.
        if (firstLine || perLine == 0) {
            if (stretching) {
                if (!firstLine)
                    acrossCursor = lineStart + acrossGap + acrossSpacing + cursor.pitch + acrossView;
                // Measure the line with no extras along it.
                alongMargin = alongSpacing = alongView = 0;
                alongCursor = alongBase;
                Cursor probe = cursor;
                // A copy of the iterator looks ahead, so `it` still stands at the line's first
                // child when the placing begins.
                CmDLinkedListIterator scan = it;
                int32 count = 0;
                int32 far = alongBase;
                while (!scan.isDone() && (perLine == 0 || count < perLine)) {
                    FRect rect;
                    Cursor before = probe;
                    const bool opened = placeCell(*rowColumnChild(scan.current()), probe, w, h, extras, rect);
                    // A child that would open a new line belongs to the next one, so the probe is
                    // put back to its state before that child. The first child is always accepted,
                    // which guarantees that each turn of the outer loop makes progress.
                    if (opened && count > 0) {
                        probe = before;
                        break;
                    }
                    scan.next();
                    count++;
                    far = row ? rect.bottom : rect.right;
                }
                // The probe may have fixed the pitch from the line's first child; the real cursor
                // needs the same value to find the next line.
                cursor.pitch = probe.pitch;
                // In a column view with w 100, marginX 0, gapX 5 and three children of 20, `far`
                // is 70 and 30 units are free. "stretchmargin" alone then starts the line at 15.
                distribute(alongExtent - (far - alongBase), count, alongMargin, alongSpacing, alongView);
                alongCursor = alongBase + alongMargin;
                lineStart = acrossCursor;
                for (int32 i = 0; i < count && !it.isDone(); i++) {
                    UView* child = rowColumnChild(it.next());
                    FRect rect;
                    placeCell(*child, cursor, w, h, extras, rect);
                    place(*child, rect);
                }
            } else {
                lineStart = acrossCursor;
                // Without a fixed count this one pass takes all the children, and `placeCell`
                // opens the new lines itself.
                for (int32 i = 0; !it.isDone() && (perLine == 0 || i < perLine); i++) {
                    UView* child = rowColumnChild(it.next());
                    FRect rect;
                    placeCell(*child, cursor, w, h, extras, rect);
                    place(*child, rect);
                }
            }
            firstLine = false;
            continue;
        }
        // A later line of a fixed count: from the previous line's start.
        acrossCursor = lineStart + acrossGap + acrossSpacing + cursor.pitch + acrossView;
        alongCursor = alongBase + alongMargin;
        lineStart = acrossCursor;
        for (int32 i = 0; !it.isDone() && i < perLine; i++) {
            UView* child = rowColumnChild(it.next());
            FRect rect;
            placeCell(*child, cursor, w, h, extras, rect);
            place(*child, rect);
        }
    }
}

// Fits the view only across its lines: the width of a row view, whose lines are columns, or the
// height of a column view. The other extent decides where lines wrap and stays as it is.
void URowColumnLayout::sizeWrappedToContent(UView& view) {
    if (view.countSubViews() == 0 || busy) return;
    int32 maxRight = 0;
    int32 maxBottom = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        // Children hidden by "clip" are shown again, because the new size is meant to hold all of
        // them.
        if (!child->isShowing()) child->show();
        maxRight = std::max(maxRight, child->getFrameRect().rect.right);
        maxBottom = std::max(maxBottom, child->getFrameRect().rect.bottom);
    }
    FRect frame = view.getFrameRect().rect;
    if (isRow())
        frame.right = frame.left + marginX + maxRight;
    else
        frame.bottom = frame.top + marginY + maxBottom;
    applySelfSize(view, frame);
}

// Scales the far-attached children by one common factor so that the run fills the view; the others
// keep their size. Empty children are left out, and so are hidden ones unless "clip" is set.
void URowColumnLayout::fitInParent(UView& view) {
    const bool row = isRow();
    const int32 gap = row ? gapX : gapY;
    const uint32 farEdge = row ? UView::kAttachRight : UView::kAttachBottom;
    const int32 s = row ? view.getFrameRect().rect.getWidth() : view.getFrameRect().rect.getHeight();
    auto counts = [this](const UView& child) {
        return !child.getFrameRect().rect.isEmpty() && (child.isVisible() || (style & kClip));
    };
    int32 sum = 0;
    int32 total = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!counts(*child)) continue;
        const FRect& r = child->getFrameRect().rect;
        const int32 extent = row ? r.getWidth() : r.getHeight();
        sum += gap + extent;
        if (child->getAttach() & farEdge) total += extent;
    }
    // One gap is counted per child, so the leading margin is covered when it equals the gap. A row
    // 190 wide with margin and gap 10, a fixed child of 50 and an attached one of 60 gives (190 +
    // 60 - 130) / 60 = 2, so the second becomes 120 and ends at 190. At width 100 the factor is
    // 0.5 and it shrinks to 30. With nothing attached the factor stays 1.
    const float factor = total > 0 ? float(s + total - sum) / float(total) : 1.0f;
    int32 pos = row ? marginX : marginY;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        if (!counts(*child)) continue;
        FRect r = child->getFrameRect().rect;
        int32 width = r.getWidth();
        int32 height = r.getHeight();
        if (child->getAttach() & farEdge) {
            if (row)
                width = int32(factor * float(width));
            else
                height = int32(factor * float(height));
        }
        r.left = row ? pos : marginX;
        r.top = row ? marginY : pos;
        r.right = r.left + width;
        r.bottom = r.top + height;
        pos = (row ? r.right : r.bottom) + gap;
        place(*child, r);
    }
}

// Places the children edge to edge without gaps. Those attached at both ends share what the ones
// attached at a single end leave, and every child takes the full cross extent inside the margins.
// The view's sizing flag is set throughout, so its own `resized` starts nothing.
void URowColumnLayout::fitInParentAttached(UView& view) {
    const bool row = isRow();
    view.suspendLayout(true, false);
    FRect c(0, 0, view.getClientWidth(), view.getClientHeight());
    c.inset(marginX, marginY);
    const uint32 nearEdge = row ? UView::kAttachLeft : UView::kAttachTop;
    const uint32 farEdge = row ? UView::kAttachRight : UView::kAttachBottom;
    int32 avail = row ? c.getWidth() : c.getHeight();
    int32 stretchable = 0;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        const bool atNear = (child->getAttach() & nearEdge) != 0;
        const bool atFar = (child->getAttach() & farEdge) != 0;
        if (atNear && atFar)
            stretchable++;
        else if (atNear || atFar)
            avail -= row ? child->getClientWidth() : child->getClientHeight();
    }
    // With 300 units inside the margins, one fixed child of 60 and two attached at both ends, each
    // of the two gets 120. The zero case avoids a division by zero.
    const int32 share = stretchable > 0 ? avail / stretchable : 0;
    int32 start = row ? c.left : c.top;
    for (RowColumnChildWalk walk(view); !walk.done();) {
        UView* child = walk.next();
        const bool both = (child->getAttach() & (nearEdge | farEdge)) == (nearEdge | farEdge);
        const FRect& old = child->getFrameRect().rect;
        FRect r;
        if (row) {
            const int32 extent = both ? share : old.getWidth();
            r = FRect(start, c.top, start + extent, c.bottom);
            start += extent;
        } else {
            const int32 extent = both ? share : old.getHeight();
            r = FRect(c.left, start, c.right, start + extent);
            start += extent;
        }
        child->setSize(URect(r), true);
    }
    view.suspendLayout(false, false);
}

void URowColumnLayout::onResized(UView& view, const URect& oldClient) {
    // These styles compute positions from the view's size, so any change needs a full layout.
    if (style & (kWordWrap | kEqualSizeAttached | kStretchAny)) {
        layout(view);
        return;
    }
    // Other styles need nothing more here, since the attach layout has already run. With "clip"
    // only a change along the main axis can alter which children fit.
    if (!(style & kClip)) return;
    const bool row = isRow();
    const int32 before = row ? oldClient.rect.getWidth() : oldClient.rect.getHeight();
    const int32 now = row ? view.getClientWidth() : view.getClientHeight();
    if (before != now) clipChildren(view);
}

void URowColumnLayout::sizeToContent(UView& view, int32 dx, int32 dy) {
    if (style & kWordWrap)
        sizeWrappedToContent(view);
    else
        view.UView::sizeToContent(dx + marginX, dy + marginY);
}

// --- URowColumn ---

URowColumn::URowColumn(const URect& size, uint32 style) : UView(size, nullptr), layoutRecord(style) {}

// The record's own copy constructor runs here, so the new view starts with no layout in progress.
URowColumn::URowColumn(const URowColumn& other) : UView(other), layoutRecord(other.layoutRecord) {}

URowColumn::~URowColumn() = default;

void URowColumn::setMargin(int32 h, int32 v) {
    layoutRecord.setMargin(h, v);
    layoutRecord.layout(*this);
}

void URowColumn::setMargins(int32 mx, int32 my, int32 gx, int32 gy) {
    layoutRecord.setMargins(mx, my, gx, gy);
    layoutRecord.layout(*this);
}

bool URowColumn::addSubView(UView* view) {
    // The base's add goes through the virtual insert; this lays out once.
    if (!UView::insertSubView(countSubViews(), view)) return false;
    layoutRecord.layout(*this);
    return true;
}

// A refused insertion leaves the list as it was, so there is nothing to lay out again.
bool URowColumn::insertSubView(int32 index, UView* view) {
    if (!UView::insertSubView(index, view)) return false;
    layoutRecord.layout(*this);
    return true;
}

bool URowColumn::addSubView(UView* view, UView* before) {
    int32 index = before ? indexOfSubView(before) : -1;
    // A null `before` and one that is not found both end up as -1 and mean append.
    if (index < 0) index = countSubViews();
    if (!UView::insertSubView(index, view)) return false;
    layoutRecord.layout(*this);
    return true;
}

bool URowColumn::removeSubView(UView* view) {
    if (!UView::removeSubView(view)) return false;
    layoutRecord.layout(*this);
    return true;
}

bool URowColumn::resized(const URect& oldClient) {
    if (getFlags() & kLayoutSuspended) return true;
    // The base must run first, so that `onResized` clips or stretches children already moved by
    // their attachments.
    UView::resized(oldClient);
    layoutRecord.onResized(*this, oldClient);
    return true;
}

bool URowColumn::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    UView::setSubViewSize(subView, frame, invalidate);
    // The child's sizing flag shows that it chose this frame itself. A new attached fit would
    // assign its extent again at once, so here the frame is left to stand.
    const bool sizingInAttachedFit = (layoutRecord.getStyle() & URowColumnLayout::kFitInParentAttached) &&
                                     subView && (subView->getFlags() & kLayoutSuspended);
    if (!sizingInAttachedFit) layoutRecord.layout(*this);
    return true;
}

void URowColumn::sizeToContent(int32 marginX, int32 marginY) {
    layoutRecord.sizeToContent(*this, marginX, marginY);
}

void URowColumn::attached(UView* parent) {
    layoutRecord.layout(*this);
    UView::attached(parent);
}
