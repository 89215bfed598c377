// Modal sections and modal windows give back exactly what they took, also when nested.
#include "sequencer/win/events/modality.h"

#include "tests/win/window/fakemodalitywindows.h"

#include <gtest/gtest.h>

#include <set>

using plat::HWnd;

namespace {

constexpr HWnd kModalityFrame = 1, kModalityDocument = 2, kModalityPanel = 3, kOtherPanel = 4,
               kModalityDialog = 5, kInner = 6, kModalityHidden = 7;

class Modality : public modalitytest::FakeModalityTest {
protected:
    void SetUp() override {
        FakeModalityTest::SetUp();
        fake.frame = kModalityFrame;
        fake.windows[kModalityFrame] = {true, false, false};
        fake.windows[kModalityDocument] = {};
        fake.windows[kModalityPanel] = {true, true, true};
        fake.windows[kOtherPanel] = {true, true, true};
        fake.windows[kModalityHidden] = {true, false, true};
    }
    // A dialog window that appears now, enabled and visible.
    void open(HWnd hwnd) { fake.windows[hwnd] = {}; }
};

TEST_F(Modality, modalWindowDisablesEveryOtherVisibleEnabledWindowAndGivesThemBack) {
    fake.windows[kOtherPanel].enabled = false; // disabled before: must stay so
    open(kModalityDialog);
    ModalWindowStack::enter(nullptr, kModalityDialog);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel}));
    EXPECT_EQ(getModalWindow(), kModalityDialog);
    EXPECT_EQ(modalSectionCount(), 1);
    ModalWindowStack::leave(nullptr, kModalityDialog);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    EXPECT_EQ(getModalWindow(), 0u);
    EXPECT_EQ(modalSectionCount(), 0);
}

TEST_F(Modality, nestedModalWindowDisablesThePreviousOneAndHandsBackToIt) {
    open(kModalityDialog);
    ModalWindowStack::enter(nullptr, kModalityDialog);
    open(kInner);
    ModalWindowStack::enter(nullptr, kInner);
    EXPECT_EQ(fake.disabled(),
              (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel, kModalityDialog}));
    EXPECT_EQ(ModalWindowStack::topHandle(), kInner);
    EXPECT_EQ(modalSectionCount(), 2);

    ModalWindowStack::leave(nullptr, kInner);
    // The outer dialog is modal again, enabled and active; the rest stays disabled.
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel}));
    EXPECT_EQ(getModalWindow(), kModalityDialog);
    ASSERT_FALSE(fake.activated.empty());
    EXPECT_EQ(fake.activated.back(), kModalityDialog);

    ModalWindowStack::leave(nullptr, kModalityDialog);
    EXPECT_TRUE(fake.disabled().empty());
    EXPECT_TRUE(ModalWindowStack::remembered().empty());
}

// The outer dialog ends while the inner one still runs: it stays disabled under the inner one,
// which stays the modal window and gives everything back when it ends.
TEST_F(Modality, anOuterModalWindowThatEndsUnderAnInnerOneStaysDisabledUntilTheInnerEnds) {
    open(kModalityDialog);
    ModalWindowStack::enter(nullptr, kModalityDialog);
    open(kInner);
    ModalWindowStack::enter(nullptr, kInner);
    ModalWindowStack::leave(nullptr, kModalityDialog);
    EXPECT_EQ(fake.disabled(),
              (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel, kModalityDialog}));
    EXPECT_EQ(getModalWindow(), kInner);
    EXPECT_EQ(ModalWindowStack::topHandle(), kInner);
    EXPECT_EQ(modalSectionCount(), 1);

    ModalWindowStack::leave(nullptr, kInner);
    EXPECT_TRUE(fake.disabled().empty());
    EXPECT_EQ(getModalWindow(), 0u);
    EXPECT_EQ(modalSectionCount(), 0);
}

// Three deep, the middle one ends first: the outermost stays disabled and inactive until the
// innermost ends, then it is the modal window again, enabled and active.
TEST_F(Modality, aMiddleModalWindowThatEndsFirstLeavesTheOuterOneToTheInnermost) {
    constexpr HWnd kInnermost = 8;
    open(kModalityDialog);
    ModalWindowStack::enter(nullptr, kModalityDialog);
    open(kInner);
    ModalWindowStack::enter(nullptr, kInner);
    open(kInnermost);
    ModalWindowStack::enter(nullptr, kInnermost);
    fake.activated.clear();

    ModalWindowStack::leave(nullptr, kInner);
    EXPECT_EQ(fake.disabled(),
              (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel, kModalityDialog, kInner}));
    EXPECT_EQ(getModalWindow(), kInnermost);
    EXPECT_TRUE(fake.activated.empty());

    ModalWindowStack::leave(nullptr, kInnermost);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kModalityDocument, kModalityPanel, kOtherPanel}));
    EXPECT_EQ(getModalWindow(), kModalityDialog);
    ASSERT_FALSE(fake.activated.empty());
    EXPECT_EQ(fake.activated.back(), kModalityDialog);

    ModalWindowStack::leave(nullptr, kModalityDialog);
    EXPECT_TRUE(fake.disabled().empty());
}

TEST_F(Modality, modalSectionDisablesOnlyVisibleToolWindowsOnceForNestedSections) {
    fake.windows[kOtherPanel].enabled = false;
    HWnd saved = 0, owner = 0;
    beginModalSection(saved, owner);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kModalityPanel, kOtherPanel}));
    // Without a desktop window to own it, the frame owns the native dialog.
    EXPECT_EQ(owner, kModalityFrame);

    HWnd innerSaved = 0, innerOwner = kModalityDocument;
    fake.windows[kModalityPanel].enabled = true; // re-enabled meanwhile: an inner section does not look again
    beginModalSection(innerSaved, innerOwner);
    EXPECT_EQ(innerOwner, kModalityDocument);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    endModalSection(innerSaved);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));

    endModalSection(saved);
    // Only what the outer section disabled comes back.
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    EXPECT_EQ(modalSectionCount(), 0);
}

TEST_F(Modality, modalSectionSavesAndRestoresTheModalWindow) {
    setModalWindow(kModalityDialog);
    HWnd saved = 0, owner = 0;
    beginModalSection(saved, owner);
    EXPECT_EQ(saved, kModalityDialog);
    EXPECT_EQ(getModalWindow(), 0u);
    endModalSection(saved);
    EXPECT_EQ(getModalWindow(), kModalityDialog);
}

TEST_F(Modality, enablingInProgressHidesTheModalWindow) {
    setModalWindow(kModalityDialog);
    setEnablingInProgress(1);
    EXPECT_EQ(getModalWindow(), 0u);
    setEnablingInProgress(0);
    EXPECT_EQ(getModalWindow(), kModalityDialog);
}

TEST_F(Modality, frameStaysEnabledAndNoClientBackgroundInSeparateWindows) {
    enableFrame(false);
    EXPECT_TRUE(fake.windows[kModalityFrame].enabled);
    EXPECT_FALSE(setMdiBackground(0x123456));
}

} // namespace
