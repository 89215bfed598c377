// `UScrollView`: a view that scrolls the content inside it. It holds two scroll position values,
// one per axis, and is their dependent; their changes reach its other dependents (scroll bars,
// headers, views that follow the position) as change message 1. It answers the scroll interface
// (`IScrollView`) in its interface query, so that views inside it find it.
//
// This is its least form: the position values and the interface. Moving the content, the bars,
// the header and the make-visible requests come with the rest of the scroll view; until then
// `makeVisible` scrolls nothing. Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/scroll/iscrollview.h"

class UScrollView : public UView, public IScrollView {
public:
    CMOBJECT_CLASS(UScrollView, UView)

    UScrollView();
    // Both positions start at 0.
    explicit UScrollView(const URect& frame);
    // Copies the view and gives the copy values of its own at the same positions.
    UScrollView(const UScrollView& other);
    UScrollView& operator=(const UScrollView&) = delete;
    ~UScrollView() override;

    CmObject* clone() const override { return new UScrollView(*this); }

    // Also answers IScrollView.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UView::addRef(); }
    uint32 release() override { return UView::release(); }

    // False: nothing scrolls yet.
    bool makeVisible(const URect& rect, int32 flags) override;

    // The position values; no reference added.
    UValue* getHScrollValue() const { return hValue; }
    UValue* getVScrollValue() const { return vValue; }
    // Nothing for the current value; otherwise the view lets the old one go and takes a
    // reference on the new one (null keeps the current).
    void setHScrollValue(UValue* value);
    void setVScrollValue(UValue* value);

private:
    void replaceValue(UValue*& slot, UValue* value);

    UValue* hValue = nullptr;
    UValue* vValue = nullptr;
};
