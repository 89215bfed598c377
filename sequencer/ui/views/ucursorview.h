// `UCursorView`: a view that shows a given cursor while the pointer is over its area. The skin
// places one under a view that names a cursor, with the view's frame and attachment.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UCursor;

class UCursorView : public UView {
public:
    CMOBJECT_CLASS(UCursorView, UView)

    UCursorView() = default;
    // Keeps a reference on the cursor (which may be null).
    UCursorView(const URect& size, UCursor* cursor, const char16* name);
    UCursorView(const UCursorView& other);
    UCursorView& operator=(const UCursorView&) = delete;
    ~UCursorView() override;

    CmObject* clone() const override { return new UCursorView(*this); }

    // With a cursor: sets it through the desktop (UView::setCursor) and answers its result;
    // without one: false.
    bool onSetCursor(const UPoint& where) override;

    UCursor* getCursor() const { return cursor; }

private:
    UCursor* cursor = nullptr;
};
