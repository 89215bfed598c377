// The project window's arrangement: the arrange controller's registration with the project
// manager and the lookups of the project window of a root or a window, the track list's
// selection, and the track-limit checker that counts tracks per kind against the edition.
#include "tests/editors/project/projecttesting.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/project/ptracklimitchecker.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>

using namespace projecttest;

namespace {

class Arrangement : public ProjectTest {};

// A controller that offers a project editor as its "project" object, as the main window's does.
class MainLike : public FController {
public:
    FUnknown* getObject(const char8* name) override {
        if (project && FObject::classNameIs(name, "project")) return project->getController();
        return FController::getObject(name);
    }
    FController* project = nullptr;
};

// A window that is never shown.
class PlainWindow : public UWindow {
public:
    PlainWindow() : UWindow(URect(FRect(0, 0, 400, 300)), 0, u"Marrick Live") {}
    CmObject* clone() const override { return nullptr; }
    int32 getWindowType() const override { return 0; }
};

TEST_F(Arrangement, anArrangeControllerListensToTheProjectManagerUntilItGoes) {
    auto* arrange = new PArrangeController(context);
    EXPECT_TRUE(arrange->isListening());
    EXPECT_EQ(arrange->getRoot(), root);
    arrange->stopListening();
    EXPECT_FALSE(arrange->isListening());
    arrange->stopListening();
    arrange->release();

    // Its removal from the manager must leave no listener behind that points at it.
    auto* second = new PArrangeController(context);
    second->release();
    auto* probe = new MRoot(nullptr);
    manager->addProject(probe);
    EXPECT_TRUE(manager->removeProject(probe));
    probe->release();

    MProject::setInstance(nullptr);
    auto* alone = new PArrangeController(context);
    EXPECT_FALSE(alone->isListening()) << "no manager, nothing to register with";
    alone->release();
    MProject::setInstance(manager);
}

TEST_F(Arrangement, theProjectWindowOfARootOrOfAWindowsControllerIsFound) {
    auto* other = new MRoot(nullptr);
    auto* otherContext = new MEditContext(other);
    auto* arrange = new PArrangeController(context);
    auto* otherArrange = new PArrangeController(otherContext);
    EXPECT_EQ(PArrangeController::findForRoot(root), arrange);
    EXPECT_EQ(PArrangeController::findForRoot(other), otherArrange);
    EXPECT_EQ(PArrangeController::findForRoot(nullptr), nullptr) << "no active project";
    manager->addProject(root);
    ASSERT_TRUE(manager->setActiveProject(root));
    EXPECT_EQ(PArrangeController::findForRoot(nullptr), arrange) << "the active project's";

    auto* editor = new MTimeEditController(context);
    editor->setContentController(arrange);
    auto* main = new MainLike;
    main->project = editor;
    struct Case {
        const char* name;
        FUnknown* controller;
        PArrangeController* found;
    } cases[] = {
        {"itself", arrange->getController(), arrange},
        {"an editor's content", editor->getController(), arrange},
        {"the main window's project", main->getController(), arrange},
        {"none", nullptr, nullptr},
        {"no controller", otherContext->getContextObject(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PArrangeController::findInController(c.controller), c.found);
    }
    EXPECT_EQ(PArrangeController::findInWindow(nullptr), nullptr);
    auto* window = new PlainWindow;
    EXPECT_EQ(PArrangeController::findInWindow(window), nullptr) << "a window without a controller";
    window->setController(main->getController());
    EXPECT_EQ(PArrangeController::findInWindow(window), arrange) << "the main window shows the project";
    window->setController(nullptr);
    window->release();

    main->release();
    editor->release();
    manager->removeProject(root);
    otherArrange->release();
    arrange->release();
    EXPECT_EQ(PArrangeController::findForRoot(root), nullptr);
    otherContext->release();
    other->release();
}

TEST_F(Arrangement, theTrackListSelectsOnlyItsOwnTracksAndShowsTheFirstSelected) {
    MTrackEvent* kick = addTrack(u"Kick");
    MTrackEvent* snare = addTrack(u"Snare");
    MTrackEvent* bass = addTrack(u"Bass");
    auto* stranger = new MTrackEvent;
    auto* arrange = new PArrangeController(context);
    PTrackList& tracks = arrange->getTrackList();
    EXPECT_EQ(tracks.collectTracks(), (std::vector<MTrackEvent*>{kick, snare, bass}));

    tracks.selectTrack(snare, true);
    tracks.selectTrack(bass, true);
    tracks.selectTrack(stranger, true);
    tracks.selectTrack(nullptr, true);
    EXPECT_FALSE(stranger->isSelected()) << "a track of another project is left alone";
    EXPECT_EQ(tracks.getFirstSelected(), snare);
    tracks.deselectAll();
    for (MTrackEvent* track : {kick, snare, bass}) EXPECT_FALSE(track->isSelected());
    EXPECT_FALSE(tracks.showSelection()) << "nothing selected, nothing shown";

    // Through the hooks: the selection is the one track, shown in the registered views.
    auto* editor = new MTimeEditController(context);
    editor->setContentController(arrange);
    auto* view = new PTrackView(URect(FRect(0, 0, 600, 200)), editor);
    EXPECT_EQ(tracks.countViews(), 1);
    kick->setSelected(true);
    IEditorHooks* hooks = EditorHooks::get();
    ASSERT_NE(hooks, nullptr);
    EXPECT_TRUE(hooks->selectOnlyTrack(editor, bass));
    EXPECT_FALSE(kick->isSelected());
    EXPECT_TRUE(bass->isSelected());
    EXPECT_FALSE(hooks->selectOnlyTrack(editor, stranger));
    EXPECT_TRUE(bass->isSelected());
    hooks->deselectAllTracks(root);
    EXPECT_FALSE(bass->isSelected());
    hooks->selectTrack(root, kick, true);
    EXPECT_TRUE(kick->isSelected());
    hooks->showTrackSelection(root);
    view->release();
    EXPECT_EQ(tracks.countViews(), 0) << "a view leaves the list when it goes";
    editor->release();
    arrange->release();
    hooks->selectTrack(root, snare, true);
    EXPECT_TRUE(snare->isSelected()) << "without a project window the tracks are still selected";
    stranger->release();
}

class TrackLimits : public ProjectTest {
protected:
    void load(float audio, float markers) {
        EditionStore::clear();
        const EditionStore::Row rows[] = {{"kMaxAudioChannels", audio}, {"kMaxMarkerTracks", markers}};
        EditionStore::loadEditionTable(rows, 2);
    }
    void TearDown() override {
        EditionStore::clear();
        ProjectTest::TearDown();
    }
};

// Tracks of each kind count against their own edition maximum; kinds without one never run out.
TEST_F(TrackLimits, tracksCountPerKindAgainstTheEditionsMaxima) {
    struct Case {
        const char* name;
        float audioLimit;
        float markerLimit;
        std::vector<bool> accepted; // audio, audio, audio, marker, marker, plain
    } cases[] = {
        {"live edition", -1.f, 1.f, {true, true, true, true, false, true}},
        {"two audio tracks", 2.f, 1.f, {true, true, false, true, false, true}},
        {"no markers", -1.f, 0.f, {true, true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.audioLimit, c.markerLimit);
        std::vector<MTrackEvent*> tracks = {new MAudioTrackEvent,  new MAudioTrackEvent,
                                            new MAudioTrackEvent,  new MMarkerTrackEvent,
                                            new MMarkerTrackEvent, new MTrackEvent};
        ITrackLimitChecker* checker = ProjectWindowHooks::makeTrackLimitChecker(root);
        ASSERT_NE(checker, nullptr) << "the editors install the checker";
        for (size_t i = 0; i < tracks.size(); ++i) {
            const bool accepted = checker->accepts(tracks[i]);
            EXPECT_EQ(accepted, c.accepted[i]) << i;
            if (accepted) checker->count(tracks[i]);
        }
        delete checker;
        for (MTrackEvent* track : tracks) track->release();
    }
    EXPECT_EQ(PTrackLimitChecker::kindOf(nullptr), PTrackLimitChecker::kUnlimited);
    EXPECT_STREQ(PTrackLimitChecker::limitName(PTrackLimitChecker::kMarker), "kMaxMarkerTracks");
}

// A missing edition value allows none, as the application reads limits.
TEST_F(TrackLimits, aMissingLimitAllowsNoTrackOfThatKind) {
    EditionStore::clear();
    PTrackLimitChecker checker(root);
    auto* audio = new MAudioTrackEvent;
    EXPECT_EQ(checker.getLimit(PTrackLimitChecker::kAudio), 0);
    EXPECT_FALSE(checker.accepts(audio));
    checker.count(audio);
    EXPECT_EQ(checker.getCount(PTrackLimitChecker::kAudio), 0) << "a refused track is not counted";
    audio->release();
}

} // namespace
