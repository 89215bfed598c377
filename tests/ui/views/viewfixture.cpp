/*
 * Records calls to the window and its views around the base class's own handling, so the real
 * behaviour still runs. Drawing, attaching and removal go into one shared journal, which SetUp and
 * TearDown empty. The fixture opens a new window for each case and releases it afterwards.
 */
#include "tests/ui/views/viewfixture.h"

#include "sequencer/base/objects/iupdatehandler.h"
#include "sequencer/base/objects/updatehandler.h"

#include <sstream>

std::vector<std::string> viewJournal;

std::string text(const FRect& r) {
    std::ostringstream out;
    out << r;
    return out.str();
}

ViewChangeRecorder::~ViewChangeRecorder() {
    if (IUpdateHandler* handler = getUpdateHandler()) handler->removeDependent(nullptr, this);
}

bool TestWindow::invalidateRect(const URect& rect) {
    if (!UWindow::invalidateRect(rect)) return false;
    invalidated.push_back(rect.rect);
    return true;
}

bool TestWindow::draw(const URect& update) {
    viewJournal.push_back("window draw " + text(update.rect));
    return UWindow::draw(update);
}

TestView::TestView(const char* label, const FRect& frame, int32 border)
    : UView(URect(frame), nullptr), label(label), border(border) {
    // While the base constructor runs, this class's updateClientRect cannot be reached and border
    // is not yet set, so the client area is computed here.
    updateClientRect();
}

bool TestView::draw(const URect& update) {
    viewJournal.push_back(label + " draw " + text(update.rect));
    return UView::draw(update);
}

void TestView::attached(UView* parent) {
    viewJournal.push_back(label + " attached");
    UView::attached(parent);
}

void TestView::removed(UView* parent) {
    viewJournal.push_back(label + " removed");
    UView::removed(parent);
}

bool TestView::resized(const URect& oldClient) {
    resizedCount++;
    return UView::resized(oldClient);
}

bool TestView::moved() {
    movedCount++;
    return UView::moved();
}

void TestView::updateClientRect() {
    const FRect& frame = getFrameRect().rect;
    // In the view's own coordinates: a 20 x 10 frame with border 2 gives (2, 2, 18, 8).
    clientRect.rect = FRect(border, border, frame.getWidth() - border, frame.getHeight() - border);
}

void ViewTreeTest::SetUp() {
    viewJournal.clear();
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    window = new TestWindow(FRect(300, 200, 500, 400));
    ASSERT_TRUE(window->open());
    // Opening may already have invalidated something; the cases count from here.
    window->invalidated.clear();
}

void ViewTreeTest::TearDown() {
    window->release();
    viewJournal.clear();
}

TestView* ViewTreeTest::add(const char* label, const FRect& frame, UView* parent, int32 border) {
    auto* view = new TestView(label, frame, border);
    EXPECT_TRUE((parent ? parent : window)->addSubView(view));
    return view;
}
