// Modal sections and modal windows give back exactly what they took, also when nested.
#include "sequencer/win/events/modality.h"

#include "tests/win/window/fakemodalitywindows.h"

#include <gtest/gtest.h>

#include <set>

using plat::HWnd;

namespace {

constexpr HWnd kFrame = 1, kDocument = 2, kPanel = 3, kOtherPanel = 4, kDialog = 5, kInner = 6, kHidden = 7;

class Modality : public modalitytest::FakeModalityTest {
protected:
    void SetUp() override {
        FakeModalityTest::SetUp();
        fake.frame = kFrame;
        fake.windows[kFrame] = {true, false, false};
        fake.windows[kDocument] = {};
        fake.windows[kPanel] = {true, true, true};
        fake.windows[kOtherPanel] = {true, true, true};
        fake.windows[kHidden] = {true, false, true};
    }
    // A dialog window that appears now, enabled and visible.
    void open(HWnd hwnd) { fake.windows[hwnd] = {}; }
};

TEST_F(Modality, modalWindowDisablesEveryOtherVisibleEnabledWindowAndGivesThemBack) {
    fake.windows[kOtherPanel].enabled = false; // disabled before: must stay so
    open(kDialog);
    ModalWindowStack::enter(nullptr, kDialog);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kDocument, kPanel, kOtherPanel}));
    EXPECT_EQ(getModalWindow(), kDialog);
    EXPECT_EQ(modalSectionCount(), 1);
    ModalWindowStack::leave(nullptr, kDialog);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    EXPECT_EQ(getModalWindow(), 0u);
    EXPECT_EQ(modalSectionCount(), 0);
}

TEST_F(Modality, nestedModalWindowDisablesThePreviousOneAndHandsBackToIt) {
    open(kDialog);
    ModalWindowStack::enter(nullptr, kDialog);
    open(kInner);
    ModalWindowStack::enter(nullptr, kInner);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kDocument, kPanel, kOtherPanel, kDialog}));
    EXPECT_EQ(ModalWindowStack::topHandle(), kInner);
    EXPECT_EQ(modalSectionCount(), 2);

    ModalWindowStack::leave(nullptr, kInner);
    // The outer dialog is modal again, enabled and active; the rest stays disabled.
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kDocument, kPanel, kOtherPanel}));
    EXPECT_EQ(getModalWindow(), kDialog);
    ASSERT_FALSE(fake.activated.empty());
    EXPECT_EQ(fake.activated.back(), kDialog);

    ModalWindowStack::leave(nullptr, kDialog);
    EXPECT_TRUE(fake.disabled().empty());
    EXPECT_TRUE(ModalWindowStack::remembered().empty());
}

TEST_F(Modality, modalSectionDisablesOnlyVisibleToolWindowsOnceForNestedSections) {
    fake.windows[kOtherPanel].enabled = false;
    HWnd saved = 0, owner = 0;
    beginModalSection(saved, owner);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kPanel, kOtherPanel}));
    // Without a desktop window to own it, the frame owns the native dialog.
    EXPECT_EQ(owner, kFrame);

    HWnd innerSaved = 0, innerOwner = kDocument;
    fake.windows[kPanel].enabled = true; // re-enabled meanwhile: an inner section does not look again
    beginModalSection(innerSaved, innerOwner);
    EXPECT_EQ(innerOwner, kDocument);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    endModalSection(innerSaved);
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));

    endModalSection(saved);
    // Only what the outer section disabled comes back.
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kOtherPanel}));
    EXPECT_EQ(modalSectionCount(), 0);
}

TEST_F(Modality, modalSectionSavesAndRestoresTheModalWindow) {
    setModalWindow(kDialog);
    HWnd saved = 0, owner = 0;
    beginModalSection(saved, owner);
    EXPECT_EQ(saved, kDialog);
    EXPECT_EQ(getModalWindow(), 0u);
    endModalSection(saved);
    EXPECT_EQ(getModalWindow(), kDialog);
}

TEST_F(Modality, enablingInProgressHidesTheModalWindow) {
    setModalWindow(kDialog);
    setEnablingInProgress(1);
    EXPECT_EQ(getModalWindow(), 0u);
    setEnablingInProgress(0);
    EXPECT_EQ(getModalWindow(), kDialog);
}

TEST_F(Modality, frameStaysEnabledAndNoClientBackgroundInSeparateWindows) {
    enableFrame(false);
    EXPECT_TRUE(fake.windows[kFrame].enabled);
    EXPECT_FALSE(setMdiBackground(0x123456));
}

} // namespace
