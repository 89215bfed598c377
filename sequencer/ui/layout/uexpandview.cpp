#include "sequencer/ui/layout/uexpandview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"

#include <algorithm>

CMOBJECT_REGISTER(UExpandView, UView, 0)

UExpandView::UExpandView() = default;

UExpandView::UExpandView(const URect& frame, const char16* title, const char16* stateName, bool expanded)
    : UView(frame, title), stateName(stateName ? stateName : u""),
      expandedHeight(std::max(frame.rect.getHeight(), getTitleBarHeight())) {
    if (!expanded) collapse();
}

UExpandView::UExpandView(const UExpandView& other)
    : UView(other), stateName(other.stateName), expandedHeight(other.expandedHeight),
      expanded(other.expanded) {}

void UExpandView::applyHeight(int32 height) {
    FRect frame = frameRect.rect;
    if (frame.getHeight() == height) return;
    frame.bottom = frame.top + height;
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

void UExpandView::expand() {
    expanded = true;
    applyHeight(expandedHeight);
}

void UExpandView::collapse() {
    if (expanded) expandedHeight = std::max(frameRect.rect.getHeight(), getTitleBarHeight());
    expanded = false;
    applyHeight(getTitleBarHeight());
}

void UExpandView::setExpanded(bool state) {
    if (state)
        expand();
    else
        collapse();
    if (UView* rack = findRack()) {
        FMessage changed(kStateChangedMessage);
        rack->handleMessage(&changed);
    }
    invalidate();
}

UView* UExpandView::findRack() const {
    FMessage ask(kRackAwareMessage);
    for (UView* view = parent; view; view = view->getParent())
        if (view->handleMessage(&ask) == 1) return view;
    return nullptr;
}

bool UExpandView::onMouseDown(const UPoint& where) {
    if (!isEnabled()) return false;
    if (where.y >= 0 && where.y < getTitleBarHeight()) {
        setExpanded(!expanded);
        return true;
    }
    return UView::onMouseDown(where);
}

bool UExpandView::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        const URect bar(FRect(0, 0, getClientWidth(), std::min(getClientHeight(), getTitleBarHeight())));
        port.setStandardBrush(UScheme::kButtonFace);
        port.fillRect(bar);
        if (UScheme* scheme = getScheme()) port.setFont(scheme->getFont(UScheme::kLabelFont));
        // An open panel shows "-" before its title, a closed one "+".
        String title(expanded ? u"- " : u"+ ");
        title.append(name);
        port.drawString(title.text16(), bar, UDrawPort::kLeft, 4);
    }
    return UView::drawSubViews(update);
}
