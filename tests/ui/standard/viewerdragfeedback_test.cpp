// The viewer's drag feedback: the grab point's offsets from the dragged objects' corner (the
// vertical one only for viewers whose objects move vertically; none for a drag from elsewhere),
// the label of the viewer's drag info, and the feedback a viewer installs when a drag enters it.
#include "sequencer/ui/standard/viewerdragfeedback.h"

#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

// Drag info "Moving" for every drag; the cross-hair during drags on request.
class LabelledBoxViewer : public BoxViewer {
public:
    using BoxViewer::BoxViewer;
    bool getDragInfo(const UPoint&, UDragPack*, String& text) override {
        text.assign(u"Moving");
        return true;
    }
    bool crossHairDuringDrag() override { return crossHairWanted; }
    bool crossHairWanted = false;
};

// A viewer of 200 x 200 in the window with one selected box (40, 40, 60, 60), dragged from
// (50, 50).
class ViewerDragFeedbackTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        viewer = new LabelledBoxViewer(FRect(0, 0, 200, 200));
        viewer->getSelection()->add(viewer->addBox(FRect(40, 40, 60, 60)));
        ASSERT_TRUE(window->addSubView(viewer));
        UPoint screen(50, 50);
        viewer->clientToScreen(screen);
        events.mouse = screen;
        ui.setMouseEvent(screen, 1);
    }
    void TearDown() override {
        window->removeAllSubViews();
        ViewTreeTest::TearDown();
    }

    UController ui;
    FakeEventHandler events;
    LabelledBoxViewer* viewer = nullptr;
};

TEST_F(ViewerDragFeedbackTest, theOffsetsLeadFromTheCornerToTheGrabPoint) {
    struct Case {
        const char* what;
        int32 flags;
        bool own;
        int32 horizontal;
        int32 vertical;
    };
    const Case cases[] = {
        {"own selection", 0, true, 10, 0},
        {"own selection moving vertically", GViewer::kMovesVertically, true, 10, 10},
        {"a drag from elsewhere", GViewer::kMovesVertically, false, 0, 0},
    };
    UView* elsewhere = add("elsewhere", FRect(0, 0, 10, 10));
    for (const Case& c : cases) {
        viewer->setViewerFlags(c.flags);
        UDragPack pack(viewer->getSelection(), c.own ? static_cast<UView*>(viewer) : elsewhere, 0);
        ViewerDragFeedback feedback(viewer, &pack);
        EXPECT_EQ(feedback.getViewer(), viewer) << c.what;
        EXPECT_EQ(feedback.getHorizontalOffset(), c.horizontal) << c.what;
        EXPECT_EQ(feedback.getVerticalOffset(), c.vertical) << c.what;
    }
    UDragPack pack(viewer->getSelection(), viewer, 0);
    ViewerDragFeedback none(nullptr, &pack);
    EXPECT_EQ(none.getViewer(), nullptr);
}

TEST_F(ViewerDragFeedbackTest, aDragEnteringTheViewerGetsTheFeedbackWithTheLabel) {
    for (bool crossHair : {false, true}) {
        viewer->crossHairWanted = crossHair;
        UDragPack pack(viewer->getSelection(), viewer, 0);
        EXPECT_TRUE(viewer->onDragEnter(UPoint(50, 50), &pack));
        auto* feedback = dynamic_cast<ViewerDragFeedback*>(pack.getFeedback());
        ASSERT_NE(feedback, nullptr);
        EXPECT_EQ(feedback->getOptions(), crossHair ? ViewerDragFeedback::kShowCrossHair : 0);
        UPoint screen(70, 60);
        viewer->clientToScreen(screen);
        feedback->move(&pack, viewer, screen);
        EXPECT_EQ(feedback->getLabel(), String(u"Moving"));
        feedback->hide(&pack, viewer);
        EXPECT_EQ(viewer->getCrossHair(), nullptr);
        EXPECT_TRUE(viewer->onDragLeave(UPoint(70, 60), &pack));
    }
}

} // namespace
