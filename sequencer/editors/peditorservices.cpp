// The editors' services for the live application: installed as its editor hooks and as the
// model's track-limit checker while the program starts.
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/editors/mixer/cbreakpointset.h"
#include "sequencer/editors/mixer/pchannelmeterview.h"
#include "sequencer/editors/mixer/pmeterscale.h"
#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/project/ptracklimitchecker.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>

namespace {

// Keeps no state of its own. Calls that take an editor go through asEditor first, and the
// selection calls that take a root look up the living arrange controller for it.
class EditorServices : public IEditorHooks {
public:
    FController* createProjectEditor(MRoot* root, int32 timeScaleOffset) override {
        if (!root) return nullptr;
        // The creation reference is held until both controllers are made on the context, then
        // released below; the arrange controller adds its own reference in its constructor.
        auto* context = new MEditContext(root);
        auto* editor = new MTimeEditController(context);
        editor->setOption(MTimeEditController::kEmbeddedEditor, true);
        editor->getTimeScale().setOffset(timeScaleOffset);
        auto* arrange = new PArrangeController(context);
        // The main window follows the active project itself.
        arrange->stopListening();
        editor->setContentController(arrange);
        arrange->release();
        context->release();
        return editor;
    }

    void appendTitle(FController* editor, String& title) override {
        if (MTimeEditController* timeEditor = asEditor(editor)) timeEditor->appendTitle(title);
    }

    MRoot* getEditorRoot(FController* editor) override {
        MTimeEditController* timeEditor = asEditor(editor);
        return timeEditor ? timeEditor->getRoot() : nullptr;
    }

    UView* createTrackView(FController* editor, const URect& frame) override {
        MTimeEditController* timeEditor = asEditor(editor);
        return timeEditor ? new PTrackView(frame, timeEditor) : nullptr;
    }

    double meterPositionOfLevel(double decibels) override { return PMeterScale::dbToPosition(decibels); }

    void installMeterColours(const MeterColourBreakpoint* points, int32 count) override {
        CBreakPointSet model;
        // A null table counts as no points, and the count is clamped: -1 gives 0, and anything
        // above kMaxMeterColours gives kMaxMeterColours. With 0 an empty set is still installed.
        const int32 used = points ? std::clamp(count, 0, kMaxMeterColours) : 0;
        for (int32 index = 0; index < used; ++index)
            model.add(points[index].firstColour, points[index].secondColour, points[index].position);
        CBreakPointSet::install(model);
    }

    UView* createChannelMeterView(const URect& frame, UValue* meter) override {
        return new PChannelMeterView(frame, meter);
    }

    void deselectAllTracks(MRoot* root) override {
        // A null root means the active project here. With a root that has no arrange controller, a
        // temporary list does the same work, because the selection lives in the tracks and not in
        // the list.
        if (PArrangeController* arrange = PArrangeController::findForRoot(root)) {
            arrange->getTrackList().deselectAll();
        } else if (root) {
            PTrackList(root).deselectAll();
        }
    }

    void selectTrack(MRoot* root, MTrackEvent* track, bool on) override {
        if (PArrangeController* arrange = PArrangeController::findForRoot(root)) {
            arrange->getTrackList().selectTrack(track, on);
        } else if (root) {
            PTrackList(root).selectTrack(track, on);
        }
    }

    void showTrackSelection(MRoot* root) override {
        // There is no temporary list as a fallback here: it would have no registered views, so
        // nothing could scroll.
        if (PArrangeController* arrange = PArrangeController::findForRoot(root))
            arrange->getTrackList().showSelection();
    }

    bool selectOnlyTrack(FController* editor, MTrackEvent* track) override {
        MTimeEditController* timeEditor = asEditor(editor);
        FController* content = timeEditor ? timeEditor->getContentController() : nullptr;
        // The type is checked before the cast below. The arrange controller comes from the given
        // editor and not from findForRoot, so the call acts on that editor's own content.
        if (!track || !content || !content->isTypeOf("PArrangeController", true)) return false;
        PTrackList& list = static_cast<PArrangeController*>(content)->getTrackList();
        // Tested before anything is deselected, so a track of another root returns false and
        // leaves the selection as it was.
        if (!list.contains(track)) return false;
        if (!track->isSelected()) {
            list.deselectAll();
            list.selectTrack(track, true);
        }
        list.showSelection();
        return true;
    }

private:
    // Checked downcast: a null editor or one of another type gives null, which callers turn into a
    // null result, false or no action.
    static MTimeEditController* asEditor(FController* editor) {
        return editor && editor->isTypeOf("MTimeEditController", true)
                   ? static_cast<MTimeEditController*>(editor)
                   : nullptr;
    }
};

struct Installer {
    Installer() {
        // The hooks are handed the address of this object, so it must outlive the constructor;
        // being static, it does.
        static EditorServices services;
        EditorHooks::install(&services);
        ProjectWindowHooks::setTrackLimitCheckerFactory(&PTrackLimitChecker::make);
    }
} installer;

} // namespace
