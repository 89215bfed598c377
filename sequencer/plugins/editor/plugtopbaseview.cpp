#include "sequencer/plugins/editor/plugtopbaseview.h"

#include "sequencer/base/objects/metaclass.h"

#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(PlugTopBaseView, UBaseView, 0)

UView* PlugTopBaseView::getEditor() const {
    const int32 count = countSubViews();
    if (count == 0) return nullptr;
    return getSubViewAt(count >= 2 ? 1 : 0);
}

void PlugTopBaseView::layoutContent() {
    if (layingOut) return;
    layingOut = true;
    UView* editor = getEditor();
    UView* header = getHeader();
    if (header && editor) {
        const FRect& e = editor->getFrameRect().rect;
        FRect h = header->getFrameRect().rect;
        if (h.getWidth() != e.getWidth()) {
            h.right = h.left + e.getWidth();
            header->setSize(URect(h), true);
        }
    }
    // The size of the content: as wide and as high as the subviews reach.
    int32 right = 0, bottom = 0;
    for (int32 i = 0; i < countSubViews(); ++i) {
        const FRect& r = getSubViewAt(i)->getFrameRect().rect;
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    const FRect& own = getFrameRect().rect;
    if (own.getWidth() != right || own.getHeight() != bottom) setSize(UPoint(right, bottom));
    layingOut = false;
}

bool PlugTopBaseView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    const bool done = UBaseView::setSubViewSize(subView, frame, invalidate);
    if (subView == getEditor() && !layingOut) layoutContent();
    return done;
}
