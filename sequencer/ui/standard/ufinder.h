// `UFinder`: the search engine behind the finder panels. A finder walks a stream of candidates
// (`nextCandidate`), tests each against the criterion the user chose (a `UObjectFilter` of its
// `filters`) and collects the matches in `results`, which the panel's result table shows through
// a `UFinderDef` (ufinderdef.h).
//
// A concrete finder adds its criteria in its constructor (the finder owns them), sets the
// ownership mode of the results (shared when they live elsewhere, owning when it makes them),
// implements `nextCandidate` (usually with `beginSearch`/`endSearch` making and dropping its
// candidate iterator), overrides `addResult` to store copies of transient candidates, and supplies
// the table (`createMatrixDef`, `createColumnList`, `getDisplayText`). It may rely on:
// `clearResults` before `beginSearch`; one `beginSearch` with the criterion before the first
// candidate; `nextCandidate` until it answers null or a stop is requested; one `endSearch` after
// the loop, also after a stop; `setSearchLocation` from inside `nextCandidate`.
//
// Threads. A threaded finder (kThreaded, set once and never cleared) searches on the "Finder"
// thread: there it only appends results and posts messages ("MsgUpdateList" to the panel,
// "MsgSetSearchLocation" to itself), which the main thread receives. The result list is guarded by
// one lock (`ResultsLock`) that the search thread holds while it appends or clears and the main
// thread holds while it counts, draws and selects. The stop request and the running mark are
// atomics. The finder cancels the messages still queued for it when it goes. Everything else on
// the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>
#include <mutex>

struct FTranslatedString;
class CmContainer;
class CmLinkedList;
class UColumnList;
class UFinderDef;
class UFinderWindow;
class UMatrixView;
class UObjectFilter;
class UView;

// The panel that shows a finder: what the finder updates while it searches.
class IFinderPanel {
public:
    // Where the panel's messages are posted ("MsgUpdateList").
    virtual FUnknown* getMessageReceiver() = 0;
    // The result table, or null.
    virtual UMatrixView* getResultTable() = 0;
    // The location label: whether there is one, and its text.
    virtual bool hasLocationLabel() = 0;
    virtual void setLocationText(const char16* text) = 0;

protected:
    ~IFinderPanel() = default;
};

class UFinder : public CmObject {
public:
    FOBJECT_TYPE(UFinder, CmObject)

    // Bits of the search flags.
    enum SearchFlags : int32 {
        kStopRequested = 0x1,
        // Searches run on the search thread; set by the finder dialog and window, never cleared.
        kThreaded = 0x2,
    };
    // The messages of a threaded search.
    static constexpr const char8* kUpdateListMessage = "MsgUpdateList";
    static constexpr const char8* kSetSearchLocationMessage = "MsgSetSearchLocation";
    // The location text of kSetSearchLocationMessage, a `CmString` owned by the message.
    static constexpr const char8* kLocationAttribute = "Loc";
    // The deferred change the dependents hear when the results changed ("changed").
    static constexpr int32 kResultsChanged = 1;
    // The location after a search, with the number of results.
    static FTranslatedString kFilesFoundText; // "%d file(s) found"

    UFinder();
    UFinder(const UFinder&) = delete;
    UFinder& operator=(const UFinder&) = delete;
    // Cancels the messages queued for it; releases the results as their mode says and the criteria.
    ~UFinder() override;

    // kSetSearchLocationMessage: shows its text (1); any other message: 0.
    int32 handleMessage(FMessage* message) override;

    // Prepares the candidates for the criterion.
    virtual void beginSearch(UObjectFilter* filter);
    // Frees what beginSearch prepared.
    virtual void endSearch();
    // The next candidate (no reference taken), null when there are no more.
    virtual CmObject* nextCandidate() = 0;
    // Empties the results, updates the panel and tells the dependents (deferred).
    virtual void clearResults();
    // Appends the object; false (nothing else) when the list refuses it, else the panel is
    // updated and the dependents told (deferred).
    virtual bool addResult(CmObject* object);
    // A new table definition for the results.
    virtual UFinderDef* createMatrixDef();
    // The result table's columns for its flag words without and with the drag bit; none in the base.
    virtual UColumnList* createColumnList(uint64 flags, uint64 dragFlags);
    // The text shown for a result; none in the base.
    virtual const char16* getDisplayText(CmObject* result);

    // One search with the criterion (the view is the criterion's, not used by the loop): the
    // stop request cleared, the location emptied, the results cleared, then every candidate
    // tested and the matches added; a stop request ends the loop after the current candidate.
    // The location then shows "%d file(s) found". Nothing at all for a null criterion.
    void find(UObjectFilter* filter, UView* filterView);
    // Shows the text (null: empty) in the panel's location label.
    void setSearchLocation(const char16* text);
    // Runs the modal finder dialog (ufinderdialog.h) with the panel flags (0x2 makes the finder
    // threaded) and answers the first selected result, or null. The result is not referenced for
    // the caller: it lives while the finder keeps its results.
    CmObject* runDialog(const char16* title, int32 panelFlags);
    // A new non-modal finder window (ufinderwindow.h) for the caller to open, or null when the
    // finder has no criteria; 0x2 makes the finder threaded.
    UFinderWindow* openWindow(const char16* title, int32 panelFlags);
    // The first result whose row the panel's table shows selected; null without a panel.
    CmObject* getFirstSelectedResult();
    // Adds every selected result to the container; true when one was added.
    bool collectSelectedResults(CmContainer& container);

    // Asks a running search to stop after its current candidate (any thread).
    void requestStop() { searchFlags.fetch_or(kStopRequested); }
    bool isStopRequested() const { return (searchFlags.load() & kStopRequested) != 0; }
    void setThreaded() { searchFlags.fetch_or(kThreaded); }
    bool isThreaded() const { return (searchFlags.load() & kThreaded) != 0; }
    int32 getSearchFlags() const { return searchFlags.load(); }
    // True while find runs.
    bool isRunning() const { return running.load(); }

    // The panel (no reference); set and cleared by the panel.
    void setPanel(IFinderPanel* newPanel) { panel = newPanel; }
    IFinderPanel* getPanel() const { return panel; }

    // The results; read them only under a ResultsLock.
    CmLinkedList& getResults() { return *results; }
    int32 countResults();
    CmLinkedList& getFilters() { return *filters; }

    // The result list's lock across calls (a drawing pass); may be taken again on the same thread.
    void lockResults() { resultsMutex.lock(); }
    void unlockResults() { resultsMutex.unlock(); }
    // Holds the result list's lock for its lifetime; may be taken again on the same thread.
    class ResultsLock {
    public:
        explicit ResultsLock(UFinder& finder) : guard(finder.resultsMutex) {}

    private:
        std::lock_guard<std::recursive_mutex> guard;
    };

protected:
    CmLinkedList* results;
    CmLinkedList* filters;

private:
    void updatePanel();

    std::atomic<int32> searchFlags{0};
    std::atomic<bool> running{false};
    std::recursive_mutex resultsMutex;
    IFinderPanel* panel = nullptr;
};
