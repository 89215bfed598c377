// `FakePoolWindows`: a stand-in for the pool's windows (`IPoolWindows`) in the model's headless
// tests. It installs itself while it lives (putting back what was there) and records what the pool
// opens:
//   - progress links: the title of each (`getProgressTitles`), plain or with steps; a test makes
//     every link made from now on report a cancel at once, or after its n-th position
//     (`cancelProgressAt`);
//   - the missing-files panel: the paths of each run; a test gives answers per missing path
//     (`relinkInPanel`: the panel relinks it through the pool to the new path);
//   - the convert options and time dialogs: the answers a test set (cancel by default).
// Main thread; one at a time.
#pragma once

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "tests/support/text.h"

#include <map>
#include <string>
#include <vector>

class FakePoolWindows : public IPoolWindows {
public:
    // A progress link that counts the positions it is given and cancels after a number of them.
    template <class Base> class Progress : public Base {
    public:
        explicit Progress(int32 cancelAfter) : cancelAfter(cancelAfter) {}
        void setValue(int32 position) override {
            Base::setValue(position);
            ++positions;
        }
        bool isCancelled() const override {
            return (cancelAfter >= 0 && positions >= cancelAfter) || Base::isCancelled();
        }

    private:
        int32 cancelAfter;
        int32 positions = 0;
    };

    FakePoolWindows() { previous = IPoolWindows::install(this); }
    ~FakePoolWindows() {
        IPoolWindows::install(previous);
        for (FNPath* path : relinks) path->release();
    }
    FakePoolWindows(const FakePoolWindows&) = delete;
    FakePoolWindows& operator=(const FakePoolWindows&) = delete;

    // Links made from now on cancel once they were given n positions (0: at once; -1: never).
    void cancelProgressAt(int32 n) { cancelAfter = n; }
    const std::vector<std::string>& getProgressTitles() const { return progressTitles; }
    int32 countStepProgresses() const { return stepProgresses; }

    // The panel relinks missing (full native path) to found.
    void relinkInPanel(const std::string& missing, const FNPath& found) {
        relinkTargets[missing] = int32(relinks.size());
        relinks.push_back(new FNPath(found));
    }
    // The paths shown by each run of the panel, in their order.
    const std::vector<std::vector<std::string>>& getPanelRuns() const { return panelRuns; }

    // The answers of the two dialogs; null: cancelled.
    void answerConvertOptions(const PConvertOptions* options) {
        convertAnswered = options != nullptr;
        if (options) convertAnswer = *options;
    }
    void answerTime(const TTime* time) {
        timeAnswered = time != nullptr;
        if (time) timeAnswer = *time;
    }
    int32 countConvertDialogs() const { return convertDialogs; }
    int32 countTimeDialogs() const { return timeDialogs; }

    UProgressNotifier* createProgress(const char16* title, const char16* text, bool withCancel) override {
        (void)text;
        (void)withCancel;
        progressTitles.push_back(text8(title));
        return new Progress<UProgressNotifier>(cancelAfter);
    }
    PStepProgress* createStepProgress(const char16* title, bool withCancel) override {
        (void)withCancel;
        progressTitles.push_back(text8(title));
        ++stepProgresses;
        return new Progress<PStepProgress>(cancelAfter);
    }
    bool runMissingFilesPanel(IMissingFilesPool& pool, const FNPath* const* paths, int32 count) override {
        std::vector<std::string> shown;
        bool allFound = true;
        for (int32 i = 0; i < count; ++i) {
            shown.push_back(nativeText(*paths[i]));
            auto target = relinkTargets.find(shown.back());
            if (target == relinkTargets.end() || pool.relinkMedia(*paths[i], *relinks[target->second]) == 2)
                allFound = false;
        }
        panelRuns.push_back(shown);
        return allFound;
    }
    bool runConvertOptions(PConvertOptions& options) override {
        ++convertDialogs;
        if (!convertAnswered) return false;
        options = convertAnswer;
        return true;
    }
    bool runTimeDialog(const TTime* start, const char16* title, TTime& chosen) override {
        (void)start;
        (void)title;
        ++timeDialogs;
        if (!timeAnswered) return false;
        chosen = timeAnswer;
        return true;
    }

private:
    IPoolWindows* previous = nullptr;
    int32 cancelAfter = -1;
    std::vector<std::string> progressTitles;
    int32 stepProgresses = 0;
    std::map<std::string, int32> relinkTargets;
    std::vector<FNPath*> relinks;
    std::vector<std::vector<std::string>> panelRuns;
    bool convertAnswered = false;
    PConvertOptions convertAnswer;
    bool timeAnswered = false;
    TTime timeAnswer;
    int32 convertDialogs = 0;
    int32 timeDialogs = 0;
};
