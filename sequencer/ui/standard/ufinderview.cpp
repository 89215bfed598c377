/*
 * Lays out the criteria, the buttons, the result table and the location label, and drives a search
 * from the press of Start to its end. Each search passes through prepareSearch, runSearch and
 * finishSearch, which for an unthreaded finder follow one another inside startPressed. For a
 * threaded finder only runSearch moves to a UFinderThread, and the end returns to the main thread
 * as a numbered message, unless waitForSearchEnd settles it first. The number tells the message of
 * an earlier search from that of the current one.
 */
#include "sequencer/ui/standard/ufinderview.h"

#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/displays/useparator.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/standard/ufinderdef.h"
#include "sequencer/ui/standard/uobjectfilter.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <chrono>
#include <thread>

TRANSLATED(UFinderView::kStartText, "Start");
TRANSLATED(UFinderView::kStopText, "Stop");

namespace {

// The result table's style bits: vertical bar, auto bars, selection, the rows highlighted.
constexpr uint64 kFinderTableStyle = uint64(UMatrixView::kMatrixVScroll) | UMatrixView::kMatrixSelect |
                                     UMatrixView::kMatrixSelectAlways | UScrollView::kFrame;
constexpr int32 kFinderFrameStyle = 2;
constexpr int32 kSeparatorHeight = 2;

int32 finderMetric(UScheme* scheme, int32 index, int32 fallback) {
    return scheme ? scheme->getMetric(index) : fallback;
}

// Tells the panel that its search of that number has ended. The queued message holds the panel
// until it is delivered on the main thread.
void postFindFinished(UFinderView* panel, int32 number) {
    // The message is posted before the end is marked, so a main thread that sees the mark in
    // waitForSearchEnd can rely on the message being queued and holding the panel. Without a
    // messenger the mark is the only signal.
    if (FMessenger* messenger = FMessenger::instance()) {
        auto* finished = new FMessage(UFinderView::kFindFinishedMessage);
        finished->setInt(UFinderView::kSearchAttribute, number);
        messenger->postMessage(panel->getMessageReceiver(), finished);
    }
    panel->setSearchEnded(number);
}

// One search of a threaded finder: holds the panel and the finder while it runs, tells the
// panel by "MsgFindFinished" and deletes itself.
class UFinderThread : public FThread {
public:
    // Built on the thread that starts the search, after searchNumber was raised, so the copy is
    // the number of this search and stays the same when later ones begin.
    explicit UFinderThread(UFinderView* panel)
        : FThread(UFinderView::kThreadName), panel(panel), number(panel->getSearchNumber()) {
        // Both references are taken before the thread starts, so neither object can go while it is
        // still getting under way; finish gives them back.
        panel->addRef();
        panel->getFinder()->addRef();
    }
    uint32 run() override {
        panel->setRunning(true);
        panel->runSearch();
        finish();
        return 0;
    }
    // A thread the system could not make: the search ends as one that found nothing.
    void notStarted() { finish(); }

private:
    // The posted message keeps the panel, so the releases below are never the last ones while
    // the panel waits for it. From here on neither the panel nor the finder is touched but for
    // the releases.
    void finish() {
        // Copied to locals because the members are gone after delete this, while the two releases
        // still need the pointers.
        UFinderView* searched = panel;
        UFinder* finder = searched->getFinder();
        postFindFinished(searched, number);
        delete this;
        finder->release();
        searched->release();
    }

private:
    UFinderView* panel;
    int32 number;
};

} // namespace

// The criterion views are made first, because their largest size decides whether the panel has to
// grow; the buttons, frame, table and label are placed only after that. The panel may therefore
// end up larger than the frame passed in, and its creator has to read the size back. The finder
// must not be null.
UFinderView::UFinderView(const URect& frame, UFinder* finder, int32 flags)
    : UView(frame, nullptr), finder(finder), flags(flags) {
    finder->addRef();
    finder->setPanel(this);
    setAttach(kAttachAll);
    // A view not yet in a window takes the default scheme.
    UScheme* scheme = getScheme() ? getScheme() : UScheme::getDefaultScheme();
    margin = finderMetric(scheme, UScheme::kMargin, 8);
    const int32 buttonHeight = finderMetric(scheme, UScheme::kButtonHeight, 20);
    const int32 buttonWidth = finderMetric(scheme, UScheme::kButtonWidth, 80);
    const int32 rowHeight = finderMetric(scheme, UScheme::kDataFieldHeight, 18);

    // The criteria and their views.
    CmLinkedList& filters = finder->getFilters();
    const int32 count = filters.count();
    int32 widest = 0;
    int32 tallest = 0;
    for (int32 i = 0; i < count; ++i) {
        auto* criterion = static_cast<UObjectFilter*>(filters.at(i));
        UView* view = criterion ? criterion->createView() : nullptr;
        if (view) {
            const FRect& own = view->getFrameRect().rect;
            view->setSize(URect(FRect(margin, margin, margin + own.getWidth(), margin + own.getHeight())),
                          false);
            view->setAttach(kAttachLeft | kAttachTop | kAttachRight);
            widest = std::max(widest, own.getWidth());
            tallest = std::max(tallest, own.getHeight());
        }
        // Stored even when null, so that an index into criterionViews is also the index of the
        // criterion in the finder's filters.
        criterionViews.push_back(view);
    }
    // With fewer than two criteria there is nothing to choose: criterionValue stays null, no menu
    // is made, and getCurrentCriterionIndex answers 0.
    if (count >= 2) {
        criterionValue = new UStringListValue;
        for (int32 i = 0; i < count; ++i)
            if (auto* criterion = static_cast<UObjectFilter*>(filters.at(i)))
                criterionValue->append(criterion->getTitle());
        criterionValue->setController(this, kCriterionMenuTag, false);
    }

    // The button column, then the frame: the panel grows when the largest criterion view does
    // not fit.
    FRect inner = getClientRect().rect;
    inner = FRect(inner.left + margin, inner.top + margin, inner.right - margin, inner.bottom - margin);
    int32 top = inner.top;
    if (criterionValue) top += rowHeight + margin;
    // The frame is at least as high as the button column beside it. With button height 20 and
    // margin 8 the column takes 48; a menu row of 18 above it adds 26, which makes 74.
    const int32 stopBottom = top + buttonHeight + margin + buttonHeight;
    const int32 frameWidth = inner.right - buttonWidth - margin - inner.left;
    const int32 frameHeight = stopBottom - inner.top;
    // The view needs a margin on both sides within the frame. With margin 8, a view 200 wide needs
    // 216, so a frame of 180 makes the panel grow by 36.
    const int32 missingWidth = std::max(0, widest + 2 * margin - frameWidth);
    const int32 missingHeight = std::max(0, tallest + 2 * margin - frameHeight);
    if (missingWidth > 0 || missingHeight > 0) {
        const FRect& own = getFrameRect().rect;
        setSize(URect(FRect(own.left, own.top, own.right + missingWidth, own.bottom + missingHeight)), false);
        // Everything below is placed by the enlarged client area, so the inner rectangle is worked
        // out again.
        inner = getClientRect().rect;
        inner = FRect(inner.left + margin, inner.top + margin, inner.right - margin, inner.bottom - margin);
    }
    const int32 column = inner.right - buttonWidth;
    top = inner.top;
    if (criterionValue) {
        criterionMenu = new UOptionMenu(URect(FRect(column, top, inner.right, top + rowHeight)), 1,
                                        criterionValue, u"", 0);
        criterionMenu->setAttach(kAttachRight | kAttachTop);
        addSubView(criterionMenu);
        top += rowHeight + margin;
    }
    // Stacks the buttons downwards by moving top on after each one. The value is made even when
    // there is no scheme to make a button, because prepareSearch and finishSearch use both values
    // unchecked.
    auto makeButton = [&](int32 tag, FTranslatedString& title, UValue*& value) {
        value = new UValue;
        value->setController(this, tag, false);
        const URect rect(FRect(column, top, inner.right, top + buttonHeight));
        UView* button = scheme ? scheme->createControl(UScheme::kTextButton, rect, 0, value,
                                                       FTranslatedString::get(title))
                               : nullptr;
        if (button) {
            button->setAttach(kAttachRight | kAttachTop);
            addSubView(button);
        }
        top += buttonHeight + margin;
        return button;
    };
    startButton = makeButton(kStartTag, kStartText, startValue);
    stopButton = makeButton(kStopTag, kStopText, stopValue);
    // Stop is enabled only between prepareSearch and finishSearch.
    stopValue->getPlug()->setEnabled(false);

    const int32 frameRight = std::max(inner.left + widest + 2 * margin, column - margin);
    // frameHeight still holds the height of the button column, so the frame reaches at least to
    // the lower edge of Stop, and further when the tallest view needs it.
    const int32 frameBottom = std::max(inner.top + tallest + 2 * margin, inner.top + frameHeight);
    criterionFrame =
        new UFrame(URect(FRect(inner.left, inner.top, frameRight, frameBottom)), kFinderFrameStyle, nullptr);
    criterionFrame->setAttach(kAttachLeft | kAttachTop | kAttachRight);
    addSubView(criterionFrame);
    // Comes after the frame is in place, since the view is sized by the frame's client area.
    showCriterion(0);

    // The result table.
    if (UFinderDef* definition = finder->createMatrixDef()) {
        uint64 style = kFinderTableStyle;
        if (flags & kConfirmOnDoubleClick) style |= UMatrixView::kMatrixClose;
        if (!(flags & kMultipleSelection)) style |= UMatrixView::kMatrixExclusive;
        definition->setDragsResults((flags & kDragResults) != 0);
        // The finder gets the flag words before the title bit is added; the table has a title row
        // only when the finder supplies columns.
        UColumnList* columns = finder->createColumnList(style, style | UMatrixView::kMatrixClickSelect);
        if (columns) style |= UMatrixView::kMatrixTitle;
        // The location takes one row height off the table. With row height 18, margin 8 and an
        // inner bottom of 300, the table ends at 282, the separator covers 288 to 290 and the
        // label 290 to 308, using up the lower margin.
        const int32 bottom = (flags & kShowLocation) ? inner.bottom - rowHeight : inner.bottom;
        resultTable = new UMatrixView(URect(FRect(inner.left, frameBottom + margin, inner.right, bottom)),
                                      style, definition, columns);
        resultTable->setAttach(kAttachAll);
        addSubView(resultTable);
    }
    if (flags & kShowLocation) {
        const int32 labelTop = inner.bottom - rowHeight + margin;
        locationLabel =
            new ULabel(URect(FRect(inner.left, labelTop, inner.right, labelTop + rowHeight)), u"", 1, 0);
        locationLabel->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
        addSubView(locationLabel);
        auto* separator =
            new USeparator(URect(FRect(inner.left, labelTop - kSeparatorHeight, inner.right, labelTop)));
        separator->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
        addSubView(separator);
    }
    // Starting through the message queue lets the constructor return before the search begins.
    if (flags & kStartAtOnce)
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(getMessageReceiver(), new FMessage(kStartMessage), false, 1);
}

UFinderView::~UFinderView() {
    // Done first, so that no queued start or list update reaches a panel that is being taken
    // apart.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(getMessageReceiver());
    // The link is cleared only while it still points here; a panel set on the finder later keeps
    // its own.
    if (finder->getPanel() == this) finder->setPanel(nullptr);
    finder->release();
    // Gives back the creation reference of each view, shown or not. The view in the frame has a
    // second one, taken in showCriterion.
    for (UView* view : criterionViews)
        if (view) view->release();
    if (startValue) startValue->release();
    if (stopValue) stopValue->release();
    if (criterionValue) criterionValue->release();
}

UObjectFilter* UFinderView::getCurrentCriterion() const {
    return static_cast<UObjectFilter*>(finder->getFilters().at(getCurrentCriterionIndex()));
}

int32 UFinderView::getCurrentCriterionIndex() const {
    return criterionValue ? criterionValue->getValue() : 0;
}

UView* UFinderView::getCriterionView(int32 index) const {
    return index >= 0 && index < int32(criterionViews.size()) ? criterionViews[size_t(index)] : nullptr;
}

// A disabled Start doubles as the sign of a search under way; UFinderDialog relies on it to decide
// whether it may act or close.
bool UFinderView::isStartEnabled() const {
    return startValue && startValue->getPlug()->isEnabled();
}

bool UFinderView::isStopEnabled() const {
    return stopValue && stopValue->getPlug()->isEnabled();
}

// The shown view has a reference for the frame besides the one criterionViews holds, so it can be
// taken out and shown again later. After a successful removal that extra reference is released
// here. An index without a view leaves the frame empty.
void UFinderView::showCriterion(int32 index) {
    if (!criterionFrame) return;
    if (shownCriterionView && criterionFrame->removeSubView(shownCriterionView))
        shownCriterionView->release();
    shownCriterionView = nullptr;
    UView* view = getCriterionView(index);
    if (!view) return;
    const FRect& frame = criterionFrame->getClientRect().rect;
    // Fitted at each switch, because the frame may have been resized while this view was out of
    // it. With margin 8, a client area of 200 by 100 gives the view 8, 8, 192, 92.
    view->setSize(URect(FRect(margin, margin, frame.getWidth() - margin, frame.getHeight() - margin)), false);
    view->addRef();
    if (criterionFrame->addSubView(view))
        shownCriterionView = view;
    else
        view->release();
}

void UFinderView::setLocationText(const char16* text) {
    if (locationLabel) locationLabel->setName(text ? text : u"");
}

// Without a criterion it answers false and changes nothing, so the caller can simply give up.
// After true, the search has to reach finishSearch, or Start stays disabled.
bool UFinderView::prepareSearch() {
    UObjectFilter* criterion = getCurrentCriterion();
    if (!criterion) return false;
    startValue->getPlug()->setEnabled(false);
    stopValue->getPlug()->setEnabled(true);
    criterion->searchStateChanged(getCriterionView(getCurrentCriterionIndex()), false);
    return true;
}

// Runs on the search thread for a threaded finder, else on the main thread, and returns when the
// finder's loop is over or was stopped.
void UFinderView::runSearch() {
    if (UObjectFilter* criterion = getCurrentCriterion())
        finder->find(criterion, getCriterionView(getCurrentCriterionIndex()));
}

// Undoes prepareSearch. It touches buttons and criterion views, so it belongs on the main thread;
// the search thread posts a message instead of calling it.
void UFinderView::finishSearch() {
    UObjectFilter* criterion = getCurrentCriterion();
    if (!criterion) return;
    criterion->searchStateChanged(getCriterionView(getCurrentCriterionIndex()), true);
    startValue->getPlug()->setEnabled(true);
    stopValue->getPlug()->setEnabled(false);
}

void UFinderView::pressStart() {
    // Goes through the value, so that notify handles it like a click on the button.
    startValue->setValueWith(1, true);
}

void UFinderView::startPressed() {
    if (finder->isThreaded()) {
        // The running check comes first, so a second press during a search changes nothing, not
        // even the buttons.
        if (running.load() || !prepareSearch()) return;
        // Set before the thread exists, so that a waitForSearchEnd straight after the press
        // already sees a search to wait for.
        running.store(true);
        ++searchNumber;
        auto* thread = new UFinderThread(this);
        // A failed start still posts the end message, so the buttons are restored along the same
        // path as after a real search. The thread object deletes itself in either case and must
        // not be used after this.
        if (!thread->start()) thread->notStarted();
        return;
    }
    if (!prepareSearch()) return;
    runSearch();
    finishSearch();
}

void UFinderView::waitForSearchEnd() {
    if (!running.load()) return;
    finder->requestStop();
    UController* ui = UController::instance();
    // Two signs end the loop. running turns false when the end message is delivered inside it;
    // endedSearch reaches searchNumber when the thread has finished but its message is still
    // queued. For search 3, the loop also ends once the thread has marked 3 as ended. Events and
    // messages are served meanwhile, since the end message could not arrive otherwise.
    while (running.load() && endedSearch.load() != searchNumber) {
        if (ui) ui->checkEvents();
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        if (running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread is done with the panel, but its message may not be delivered yet (a suspended
    // messenger): the search ends here; the message, still queued, finds the panel idle.
    if (running.load()) {
        finishSearch();
        running.store(false);
    }
}

void UFinderView::notify(CmObject* sender, int32 message) {
    auto* value = dynamic_cast<UValue*>(sender);
    if (!value) {
        UView::notify(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kStartTag:
        // Only a value other than 0 is a press, so the reset below cannot start a search.
        if (value->getValue() == 0) return;
        // Back to 0 so that the next press is a change again.
        value->setValue(0);
        startPressed();
        return;
    case kStopTag:
        if (value->getValue() == 0) return;
        value->setValue(0);
        // This only asks; the buttons change back in finishSearch, once the loop has ended.
        finder->requestStop();
        return;
    case kCriterionMenuTag:
        // A change that comes before the menu exists is ignored; the constructor shows the first
        // criterion itself.
        if (criterionMenu) showCriterion(value->getValue());
        return;
    default:
        UView::notify(sender, message);
    }
}

int32 UFinderView::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kStartMessage)) {
        pressStart();
        return 1;
    }
    if (message->isMessage(UFinder::kUpdateListMessage)) {
        // The count is read on delivery, not carried by the message, so a late update still shows
        // the current number of rows.
        if (resultTable) resultTable->setRowCount(finder->countResults());
        return 1;
    }
    if (message->isMessage(kFindFinishedMessage)) {
        // A wait that could not deliver this message has already ended its search, and a newer
        // search may run by now: only the end of the running search finishes it.
        if (!running.load() || message->getInt(kSearchAttribute) != searchNumber) return 0;
        // Reached only by the message of the running search: one from search 3 that arrives while
        // search 4 runs fails the comparison above and is dropped.
        finishSearch();
        // Cleared last, so that a threaded start attempted from within finishSearch is still
        // refused.
        running.store(false);
        return 0;
    }
    return 0;
}
