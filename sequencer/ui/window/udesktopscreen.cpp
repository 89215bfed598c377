/*
 * Answers the desktop's cursor and screen questions from constants and stored rectangles, with a
 * single monitor at index 0 that covers the desktop's frame.
 */
#include "sequencer/ui/window/busycursorguard.h"
#include "sequencer/ui/window/capturewindowguard.h"
#include "sequencer/ui/window/udesktop.h"

bool UDesktop::setCursor(UCursor*, UView*) {
    return true;
}
bool UDesktop::pushCursor(UCursor*, UView*) {
    return true;
}
bool UDesktop::popCursor() {
    return false;
}
void UDesktop::setBusyCursor(bool, UCursor*) {}
void UDesktop::updateCursor() {}
void UDesktop::showCursor(bool) {}
int32 UDesktop::getMonitorCount() const {
    return 1;
}
int32 UDesktop::getPrimaryMonitor() const {
    return 0;
}
bool UDesktop::getMonitorRect(int32, URect& out, bool) const {
    // The index is not checked: 0 and 3 both give the frame rectangle and true.
    out = URect(frameRect.rect);
    return true;
}
int32 UDesktop::findMonitor(const UPoint&) const {
    // -1 lies outside the index range, so test for it before using the answer as a monitor index.
    return -1;
}
bool UDesktop::moveIntoMonitor(const UPoint&, URect&, int32) const {
    return false;
}
const URect& UDesktop::getScreenRect() {
    // A reference to the member itself: it follows later frame changes, so copy it to keep a
    // value.
    return frameRect;
}
void UDesktop::updateScreenRect() {}
const URect& UDesktop::getMainScreenArea() {
    return mainScreenArea;
}
URect& UDesktop::centerWindowRect(URect& r) {
    return r;
}
const URect& UDesktop::getDocumentArea() {
    return documentArea;
}
void UDesktop::setMousePosition(const UPoint&) {}
UBitmap* UDesktop::grabScreen(const URect&) {
    return nullptr;
}

BusyCursorGuard::BusyCursorGuard() {}
void BusyCursorGuard::restoreBusyCursor() {}
CaptureWindowGuard::~CaptureWindowGuard() {}
