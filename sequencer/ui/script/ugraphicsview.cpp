/*
 * Runs a script for the view on each drawing pass, ahead of the subviews; both constructors take a
 * script reference, which the destructor gives back.
 */
#include "sequencer/ui/script/ugraphicsview.h"

#include "sequencer/ui/script/uiscriptcontext.h"

UGraphicsView::UGraphicsView(const URect& frame, const char16* name, UIScript* script)
    : UView(frame, name), script(script) {
    script->addRef();
}

UGraphicsView::UGraphicsView(const UGraphicsView& other) : UView(other), script(other.script) {
    script->addRef();
}

UGraphicsView::~UGraphicsView() {
    script->release();
}

bool UGraphicsView::drawSubViews(const URect& update) {
    script->runForView(this);
    return UView::drawSubViews(update);
}
