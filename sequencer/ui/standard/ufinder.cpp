/*
 * Searches by drawing candidates one at a time, testing each against a filter and keeping the
 * matches in a locked list. A panel, when present, shows the matches and a line of text. In
 * threaded mode panel changes are posted as messages; otherwise they are made directly and pending
 * events are handled in between. The list lock must be released before the panel is updated, since
 * the update counts the results under the same lock.
 */
#include "sequencer/ui/standard/ufinder.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/standard/ufinderdef.h"
#include "sequencer/ui/standard/ufinderdialog.h"
#include "sequencer/ui/standard/ufinderview.h"
#include "sequencer/ui/standard/ufinderwindow.h"
#include "sequencer/ui/standard/uobjectfilter.h"
#include "sequencer/ui/window/controller/ucontroller.h"

TRANSLATED(UFinder::kFilesFoundText, "%d file(s) found");

namespace {

// Lets the main thread draw and take the Stop button while it searches itself.
void processPendingUIWork() {
    if (UController* ui = UController::instance()) ui->checkEvents();
}

} // namespace

UFinder::UFinder() : results(new CmLinkedList), filters(new CmLinkedList) {
    // The list owns the filters put into it, so releasing it in the destructor disposes of them as
    // well.
    filters->setOwnership(CmContainer::kOwning);
}

UFinder::~UFinder() {
    // Location texts are posted to this object, so waiting messages are cancelled before its
    // members go.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<FObject*>(this));
    {
        ResultsLock lock(*this);
        results->release();
        // Cleared under the lock; countResults tests for null and then answers 0.
        results = nullptr;
    }
    filters->release();
}

int32 UFinder::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kSetSearchLocationMessage)) return 0;
    CmObject* text = message->getObject(kLocationAttribute);
    // The panel is tested again on delivery because it may have changed since the message was
    // posted. The message counts as handled even when no text can be shown.
    if (panel && text && text->isTypeOf("CmString") && panel->hasLocationLabel())
        panel->setLocationText(static_cast<CmString*>(text)->getString().text16());
    return 1;
}

void UFinder::beginSearch(UObjectFilter*) {}

void UFinder::endSearch() {}

void UFinder::clearResults() {
    {
        // The inner block frees the lock before updatePanel, which takes it again through
        // countResults and may also run event handlers.
        ResultsLock lock(*this);
        results->removeAll();
    }
    updatePanel();
    notifyChangedLater(kResultsChanged);
}

bool UFinder::addResult(CmObject* object) {
    {
        ResultsLock lock(*this);
        // A null or refused object leaves early, without a panel update or change notice.
        if (!object || !results->append(object)) return false;
    }
    updatePanel();
    notifyChangedLater(kResultsChanged);
    return true;
}

UFinderDef* UFinder::createMatrixDef() {
    return new UFinderDef(this);
}

UColumnList* UFinder::createColumnList(uint64, uint64) {
    return nullptr;
}

const char16* UFinder::getDisplayText(CmObject*) {
    return nullptr;
}

int32 UFinder::countResults() {
    ResultsLock lock(*this);
    return results ? results->count() : 0;
}

void UFinder::updatePanel() {
    if (!panel) return;
    if (isThreaded()) {
        // The table is not touched from here in threaded mode; the panel's receiver is only told
        // that the list changed.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(panel->getMessageReceiver(), new FMessage(kUpdateListMessage));
        return;
    }
    if (UMatrixView* table = panel->getResultTable()) table->setRowCount(countResults());
    // Comes last because handlers run inside this call and may change the panel.
    processPendingUIWork();
}

// Null clears the line, which find uses at the start of a search. The text is wrapped in an object
// for posting, so that it can travel with the message.
void UFinder::setSearchLocation(const char16* text) {
    if (!panel || !panel->hasLocationLabel()) return;
    if (isThreaded()) {
        if (FMessenger* messenger = FMessenger::instance()) {
            auto* message = new FMessage(kSetSearchLocationMessage);
            message->setObject(kLocationAttribute, new CmString(text ? text : u""), 1);
            messenger->postMessage(static_cast<FObject*>(this), message);
        }
        return;
    }
    panel->setLocationText(text ? text : u"");
    processPendingUIWork();
}

void UFinder::find(UObjectFilter* filter, UView*) {
    if (!filter) return;
    running.store(true);
    // A stop request left from an earlier search would otherwise end this one after its first
    // candidate.
    searchFlags.fetch_and(~kStopRequested);
    setSearchLocation(nullptr);
    clearResults();
    beginSearch(filter);
    // If the second and fourth of five candidates match and a stop is requested during the third,
    // the loop ends with one result. endSearch and the final text still follow, so the panel reads
    // "1 file(s) found".
    for (CmObject* candidate = nextCandidate(); candidate; candidate = nextCandidate()) {
        if (filter->matches(candidate)) addResult(candidate);
        // Tested after each candidate, once it was tested and added.
        if (isStopRequested()) break;
    }
    endSearch();
    String found;
    found.printf(FTranslatedString::get(kFilesFoundText), countResults());
    setSearchLocation(found.text16());
    // Cleared last, so the search counts as running until its closing text has been set or posted.
    running.store(false);
}

CmObject* UFinder::getFirstSelectedResult() {
    if (!panel) return nullptr;
    UMatrixView* table = panel->getResultTable();
    if (!table) return nullptr;
    // Held across the whole loop, so the count and the row indexes stay valid. Table row n stands
    // for list entry n.
    ResultsLock lock(*this);
    const int32 n = results->count();
    for (int32 row = 0; row < n; ++row)
        if (table->isRowSelected(row)) return results->at(row);
    return nullptr;
}

bool UFinder::collectSelectedResults(CmContainer& container) {
    if (!panel) return false;
    UMatrixView* table = panel->getResultTable();
    if (!table) return false;
    bool added = false;
    ResultsLock lock(*this);
    const int32 n = results->count();
    // True needs at least one object the container accepted; a selected row whose object is
    // refused does not count.
    for (int32 row = 0; row < n; ++row)
        if (table->isRowSelected(row) && container.add(results->at(row))) added = true;
    return added;
}

CmObject* UFinder::runDialog(const char16* title, int32 panelFlags) {
    // Without the flag the finder keeps its present mode; nothing here switches threading off.
    if (panelFlags & UFinderView::kThreadedSearch) setThreaded();
    auto* dialog = new UFinderDialog(this, panelFlags, title);
    dialog->run();
    // Read while the dialog and its table still exist.
    CmObject* result = getFirstSelectedResult();
    dialog->release();
    return result;
}

UFinderWindow* UFinder::openWindow(const char16* title, int32 panelFlags) {
    if (panelFlags & UFinderView::kThreadedSearch) setThreaded();
    // A window needs at least one filter, and the caller must expect null; runDialog makes no such
    // test.
    if (filters->count() == 0) return nullptr;
    return new UFinderWindow(this, panelFlags, title);
}
