// `UFocusNavigator` and `UNearestFocusNavigator`: pick the next control for a focus move among the
// focusable, enabled views of the current view's window, either in reading order (column first:
// left edge, then top edge) for Tab and Shift+Tab or by geometry for the arrow keys (the nearest
// view whose facing edge lies beyond the current view's centre).
//
// A view that steers focus movement (`IFocusNavigation`) hands the desktop's request to
// `moveFromRequest` and `navigate`. Every move collects a fresh candidate list and drops it before
// returning; the navigator keeps only its filters, which it borrows (the caller owns them). Plain
// objects, not reference counted. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"

#include <vector>

class UView;

class UFocusNavigator {
public:
    enum Move : int32 { kPrevious = 0, kNext = 1, kLeft = 2, kRight = 3, kUp = 4, kDown = 5, kNoMove = 6 };
    // The axis of a focus request: 0 order (Tab), 1 horizontal, 2 vertical.
    enum Axis : int32 { kOrderAxis = 0, kHorizontalAxis = 1, kVerticalAxis = 2 };

    // One focusable view and its visible part in window coordinates, grown by 1 pixel on every
    // side; (0, 0, 0, 0) when nothing of it is visible.
    struct Candidate {
        FRect rect;
        UView* view = nullptr;
    };

    // extra (borrowed, may be null) is asked after the navigator's own view filter.
    explicit UFocusNavigator(FObjectFilter* extra = nullptr);
    virtual ~UFocusNavigator();
    UFocusNavigator(const UFocusNavigator&) = delete;
    UFocusNavigator& operator=(const UFocusNavigator&) = delete;

    // The view the focus goes to from view by move, or null (null view, unknown move, nothing
    // found). extra, when given, filters the candidates of this call too.
    UView* navigate(UView* view, int32 move, FObjectFilter* extra = nullptr);
    // The move of a desktop request; restricted (arrow keys) does not change it. kNoMove for an
    // unknown axis.
    static int32 moveFromRequest(bool forward, bool restricted, int32 axis);
    // The accepted views of view's window, depth first in subview order (the window itself is
    // not tested); sorted orders them by left × 65536 + top, equal keys in collection order.
    std::vector<Candidate> collectCandidates(UView* view, bool sorted);

protected:
    virtual UView* previous(UView* view) = 0;
    virtual UView* next(UView* view) = 0;
    virtual UView* left(UView* view) = 0;
    virtual UView* right(UView* view) = 0;
    virtual UView* up(UView* view) = 0;
    virtual UView* down(UView* view) = 0;

private:
    // A view that is focusable and enabled (neither it nor an ancestor disabled).
    class ViewFilter : public FObjectFilter {
    public:
        bool matches(FObject* object) override;
    };
    // Accepts what every filter of the list accepts, asked in order.
    class AllFilters : public FObjectFilter {
    public:
        bool matches(FObject* object) override;
        std::vector<FObjectFilter*> list;
    };

    ViewFilter viewFilter;
    AllFilters filters;
};

// The navigator of option popups: order moves step through the sorted candidates and wrap around
// at the ends; direction moves take the nearest candidate beyond the current one (ties to the one
// collected first). A current view that is not a candidate gives null for order moves and itself
// for direction moves.
class UNearestFocusNavigator : public UFocusNavigator {
public:
    explicit UNearestFocusNavigator(FObjectFilter* extra = nullptr) : UFocusNavigator(extra) {}

protected:
    UView* previous(UView* view) override;
    UView* next(UView* view) override;
    UView* left(UView* view) override;
    UView* right(UView* view) override;
    UView* up(UView* view) override;
    UView* down(UView* view) override;

private:
    UView* inOrder(UView* view, bool forward);
    UView* nearest(UView* view, int32 move);
};
