// `UFinderView`: the finder panel that shows a finder (ufinder.h): the current criterion's view in
// a frame, a criterion menu when there are two or more criteria, the Start and Stop buttons, the
// result table and, on request, the search location under it. The modal finder dialog
// (ufinderdialog.h) and the non-modal finder window (ufinderwindow.h) show one.
//
// Start runs one search with the current criterion: on the main thread inside the Start handler,
// or, for a threaded finder, on a thread named "Finder" made for that search (at most one at a
// time), which reports back only through posted messages ("MsgUpdateList" and
// "MsgSetSearchLocation" from the finder, "MsgFindFinished" from the thread). The thread holds a
// reference on the panel and on the finder while it runs and deletes itself at its end; a window
// that closes the panel during a search first asks it to stop and waits for "MsgFindFinished"
// (`waitForSearchEnd`). Stop only asks the finder to stop after its current candidate.
//
// States: idle (Start enabled, Stop disabled), searching (after `prepareSearch`: Start disabled,
// Stop enabled; threaded also `isRunning`), idle again after `finishSearch`.
//
// Panel flags (`Flags`): start at once, threaded, results can be dragged, a double click or Return
// confirms the dialog, the location label, several selected results.
//
// The panel holds a reference on its finder and registers itself as the finder's panel; it owns
// the criterion views not shown in the frame. Not copied: a finder has one panel. Main thread
// only, but for `isRunning`, which the search thread sets.
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/ui/standard/ufinder.h"
#include "sequencer/ui/views/uview.h"

#include <atomic>
#include <vector>

class UFrame;
class ULabel;
class UObjectFilter;
class UOptionMenu;
class UStringListValue;
class UValue;

class UFinderView : public UView, public IFinderPanel {
public:
    FOBJECT_TYPE(UFinderView, UView)

    enum Flags : int32 {
        kStartAtOnce = 0x1,
        kThreadedSearch = 0x2,
        kDragResults = 0x4,
        kConfirmOnDoubleClick = 0x8,
        kShowLocation = 0x10,
        kMultipleSelection = 0x20,
    };
    enum Tag : int32 { kStartTag = 2000, kStopTag = 2001, kCriterionMenuTag = 2002 };
    static constexpr const char8* kStartMessage = "MsgStart";
    static constexpr const char8* kFindFinishedMessage = "MsgFindFinished";
    // The attribute of "MsgFindFinished": the number of the search that ended.
    static constexpr const char8* kSearchAttribute = "Search";
    // The name of the search thread.
    static constexpr const char8* kThreadName = "Finder";
    static FTranslatedString kStartText;
    static FTranslatedString kStopText;

    UFinderView(const URect& frame, UFinder* finder, int32 flags);
    UFinderView(const UFinderView&) = delete;
    UFinderView& operator=(const UFinderView&) = delete;
    // Cancels the messages queued for the panel, leaves the finder and releases it.
    ~UFinderView() override;

    CmObject* clone() const override { return nullptr; }

    // Start, Stop and the criterion menu.
    void notify(CmObject* sender, int32 message) override;
    // "MsgStart" (1), "MsgUpdateList" (1), "MsgFindFinished" (0); others 0.
    int32 handleMessage(FMessage* message) override;

    // Takes the current criterion: false without one; else Start is disabled, Stop enabled and the
    // criterion told (not finished).
    bool prepareSearch();
    // One search with the current criterion.
    void runSearch();
    // The criterion told (finished), Start enabled, Stop disabled.
    void finishSearch();
    // A press of Start, as the user makes it.
    void pressStart();
    // Asks a running search to stop and processes events and messages until "MsgFindFinished"
    // has arrived; at once when none runs.
    void waitForSearchEnd();

    // True while a threaded search runs (set by the search thread, cleared by "MsgFindFinished"
    // of that search; the late end of a search a wait has already settled changes nothing).
    bool isRunning() const { return running.load(); }
    // The number of the latest threaded search (main thread).
    int32 getSearchNumber() const { return searchNumber; }
    void setRunning(bool on) { running.store(on); }
    // Set by the search thread once it no longer uses the panel: the number of its search.
    void setSearchEnded(int32 number) { endedSearch.store(number); }

    UFinder* getFinder() const { return finder; }
    int32 getFlags() const { return flags; }
    UObjectFilter* getCurrentCriterion() const;
    int32 getCurrentCriterionIndex() const;
    // The view of criterion index (null when it has none).
    UView* getCriterionView(int32 index) const;
    UFrame* getCriterionFrame() const { return criterionFrame; }
    UOptionMenu* getCriterionMenu() const { return criterionMenu; }
    UValue* getStartValue() const { return startValue; }
    UValue* getStopValue() const { return stopValue; }
    UView* getStartButton() const { return startButton; }
    bool isStartEnabled() const;
    bool isStopEnabled() const;
    ULabel* getLocationLabel() const { return locationLabel; }

    // The panel the finder updates.
    FUnknown* getMessageReceiver() override { return static_cast<FObject*>(this); }
    UMatrixView* getResultTable() override { return resultTable; }
    bool hasLocationLabel() override { return locationLabel != nullptr; }
    void setLocationText(const char16* text) override;

private:
    void showCriterion(int32 index);
    void startPressed();

    UFinder* finder;
    int32 flags;
    int32 margin = 0;
    UMatrixView* resultTable = nullptr;
    UView* startButton = nullptr;
    UView* stopButton = nullptr;
    UValue* startValue = nullptr;
    UValue* stopValue = nullptr;
    UStringListValue* criterionValue = nullptr;
    ULabel* locationLabel = nullptr;
    std::vector<UView*> criterionViews; // the panel's reference on each, null for none
    UOptionMenu* criterionMenu = nullptr;
    UFrame* criterionFrame = nullptr;
    UView* shownCriterionView = nullptr;
    std::atomic<bool> running{false};
    std::atomic<int32> endedSearch{0};
    int32 searchNumber = 0;
};
