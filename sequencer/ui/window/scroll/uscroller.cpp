#include "sequencer/ui/window/scroll/uscroller.h"

UScroller::UScroller(const UScroller& other)
    : CmObject(other), scrollView(other.scrollView), margin(other.margin),
      horizontalStep(other.horizontalStep), verticalStep(other.verticalStep) {}

UScroller& UScroller::operator=(const UScroller& other) {
    scrollView = other.scrollView;
    margin = other.margin;
    horizontalStep = other.horizontalStep;
    verticalStep = other.verticalStep;
    return *this;
}

void UScroller::reset() {
    scrollView = nullptr;
    horizontalStep = 0;
    verticalStep = 0;
}

void UScroller::setTarget(UView* view, int32 horizontal, int32 vertical) {
    scrollView = view;
    horizontalStep = horizontal;
    verticalStep = vertical;
}
