#include "sequencer/ui/layout/ufocusnavigator.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cmath>

namespace {

// Column first: the left edge weighs 65536 times the top edge, in 32-bit arithmetic.
int32 focusOrderKey(const FRect& rect) {
    return static_cast<int32>(static_cast<uint32>(rect.left) * 65536u + static_cast<uint32>(rect.top));
}

struct FocusPoint {
    int32 x;
    int32 y;
};

FocusPoint focusCentre(const FRect& rect) {
    return {(rect.right - rect.left) / 2 + rect.left, (rect.bottom - rect.top) / 2 + rect.top};
}

// The midpoint of the edge that faces the move.
FocusPoint facingEdge(const FRect& rect, int32 move) {
    const FocusPoint centre = focusCentre(rect);
    switch (move) {
    case UFocusNavigator::kLeft:
        return {rect.right, centre.y};
    case UFocusNavigator::kRight:
        return {rect.left, centre.y};
    case UFocusNavigator::kUp:
        return {centre.x, rect.bottom};
    default:
        return {centre.x, rect.top};
    }
}

bool liesBeyond(const FocusPoint& point, const FocusPoint& from, int32 move) {
    switch (move) {
    case UFocusNavigator::kLeft:
        return point.x < from.x;
    case UFocusNavigator::kRight:
        return point.x > from.x;
    case UFocusNavigator::kUp:
        return point.y < from.y;
    default:
        return point.y > from.y;
    }
}

} // namespace

bool UFocusNavigator::ViewFilter::matches(FObject* object) {
    if (!object || !object->isTypeOf("UView", true)) return false;
    auto* view = static_cast<UView*>(object);
    return (view->getFlags() & UView::kFocusable) != 0 && view->isEnabled();
}

bool UFocusNavigator::AllFilters::matches(FObject* object) {
    for (FObjectFilter* filter : list)
        if (!filter->matches(object)) return false;
    return true;
}

UFocusNavigator::UFocusNavigator(FObjectFilter* extra) {
    filters.list.push_back(&viewFilter);
    if (extra) filters.list.push_back(extra);
}

UFocusNavigator::~UFocusNavigator() = default;

UView* UFocusNavigator::navigate(UView* view, int32 move, FObjectFilter* extra) {
    if (!view) return nullptr;
    if (extra) filters.list.push_back(extra);
    UView* answer = nullptr;
    switch (move) {
    case kPrevious:
        answer = previous(view);
        break;
    case kNext:
        answer = next(view);
        break;
    case kLeft:
        answer = left(view);
        break;
    case kRight:
        answer = right(view);
        break;
    case kUp:
        answer = up(view);
        break;
    case kDown:
        answer = down(view);
        break;
    default:
        break;
    }
    if (extra) filters.list.pop_back();
    return answer;
}

int32 UFocusNavigator::moveFromRequest(bool forward, bool /*restricted*/, int32 axis) {
    switch (axis) {
    case kOrderAxis:
        return forward ? kNext : kPrevious;
    case kHorizontalAxis:
        return forward ? kRight : kLeft;
    case kVerticalAxis:
        return forward ? kDown : kUp;
    default:
        return kNoMove;
    }
}

std::vector<UFocusNavigator::Candidate> UFocusNavigator::collectCandidates(UView* view, bool sorted) {
    std::vector<Candidate> list;
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window) return list;
    CmArray collected;
    window->collectSubViews(filters, collected, true);
    for (int32 i = 0; i < collected.count(); ++i) {
        Candidate candidate;
        candidate.view = static_cast<UView*>(collected.at(i));
        URect visible;
        if (candidate.view->getWindow() && candidate.view->getVisibleClientRect(visible)) {
            URect client;
            candidate.view->getClientSize(client);
            UPoint origin(0, 0);
            candidate.view->clientToWindow(origin);
            FRect a = client.rect;
            FRect b = visible.rect;
            a = FRect(a.left + origin.x, a.top + origin.y, a.right + origin.x, a.bottom + origin.y);
            b = FRect(b.left + origin.x, b.top + origin.y, b.right + origin.x, b.bottom + origin.y);
            FRect both(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
            both.right = std::max(both.right, both.left);
            both.bottom = std::max(both.bottom, both.top);
            candidate.rect = FRect(both.left - 1, both.top - 1, both.right + 1, both.bottom + 1);
        }
        if (sorted) {
            const int32 key = focusOrderKey(candidate.rect);
            auto place = std::upper_bound(list.begin(), list.end(), key, [](int32 k, const Candidate& c) {
                return k < focusOrderKey(c.rect);
            });
            list.insert(place, candidate);
        } else {
            list.push_back(candidate);
        }
    }
    return list;
}

UView* UNearestFocusNavigator::inOrder(UView* view, bool forward) {
    const std::vector<Candidate> list = collectCandidates(view, true);
    const auto count = static_cast<int32>(list.size());
    if (forward) {
        for (int32 i = 0; i < count; ++i)
            if (list[i].view == view) return list[i + 1 < count ? i + 1 : 0].view;
    } else {
        for (int32 i = count - 1; i >= 0; --i)
            if (list[i].view == view) return list[i > 0 ? i - 1 : count - 1].view;
    }
    return nullptr;
}

UView* UNearestFocusNavigator::nearest(UView* view, int32 move) {
    const std::vector<Candidate> list = collectCandidates(view, false);
    auto current =
        std::find_if(list.begin(), list.end(), [view](const Candidate& c) { return c.view == view; });
    if (current == list.end()) return view;
    const FocusPoint from = focusCentre(current->rect);
    UView* best = nullptr;
    double bestDistance = 2147483647.0;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it == current) continue;
        const FocusPoint point = facingEdge(it->rect, move);
        if (!liesBeyond(point, from, move)) continue;
        const double dx = static_cast<double>(point.x) - from.x;
        const double dy = static_cast<double>(point.y) - from.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = it->view;
        }
    }
    return best;
}

UView* UNearestFocusNavigator::previous(UView* view) {
    return inOrder(view, false);
}
UView* UNearestFocusNavigator::next(UView* view) {
    return inOrder(view, true);
}
UView* UNearestFocusNavigator::left(UView* view) {
    return nearest(view, kLeft);
}
UView* UNearestFocusNavigator::right(UView* view) {
    return nearest(view, kRight);
}
UView* UNearestFocusNavigator::up(UView* view) {
    return nearest(view, kUp);
}
UView* UNearestFocusNavigator::down(UView* view) {
    return nearest(view, kDown);
}
