/*
 * Holds a counted reference on one cursor from construction to destruction, copies included, and
 * offers that cursor whenever the view is asked to set one.
 */
#include "sequencer/ui/views/ucursorview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"

CMOBJECT_REGISTER(UCursorView, UView, 0)

UCursorView::UCursorView(const URect& size, UCursor* cursor, const char16* name)
    : UView(size, name), cursor(cursor) {
    if (cursor) cursor->addRef();
}

UCursorView::UCursorView(const UCursorView& other) : UView(other), cursor(other.cursor) {
    if (cursor) cursor->addRef();
}

UCursorView::~UCursorView() {
    if (cursor) cursor->release();
}

bool UCursorView::onSetCursor(const UPoint&) {
    return cursor && setCursor(cursor);
}
