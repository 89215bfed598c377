// The scope around a native modal box: it picks the owner, disables every other enabled window of
// ours for as long as it lasts, counts as a modal section and gives back exactly what it took.
#include "sequencer/win/window/modalwindowscope.h"

#include "sequencer/win/events/modality.h"
#include "tests/win/window/fakemodalitywindows.h"

#include <gtest/gtest.h>

#include <set>

using plat::HWnd;

namespace {

constexpr HWnd kScopeFrame = 1, kScopeDocument = 2, kScopePanel = 3, kDisabledPanel = 4, kScopeDialog = 5,
               kScopeHidden = 6, kBox = 7;

class ModalWindowScopeTest : public modalitytest::FakeModalityTest {
protected:
    void SetUp() override {
        FakeModalityTest::SetUp();
        fake.frame = kScopeFrame;
        fake.windows[kScopeFrame] = {true, false};
        fake.windows[kScopeDocument] = {};
        fake.windows[kScopePanel] = {};
        fake.windows[kDisabledPanel] = {false, true};
        fake.windows[kScopeHidden] = {true, false};
    }
};

TEST_F(ModalWindowScopeTest, disablesEveryOtherEnabledWindowWhileItLastsAndGivesBackWhatItTook) {
    const int32 sections = modalSectionCount();
    {
        ModalWindowScope scope;
        EXPECT_EQ(fake.disabled(),
                  (std::set<HWnd>{kScopeDocument, kScopePanel, kDisabledPanel, kScopeHidden}));
        EXPECT_EQ(std::set<HWnd>(scope.getDisabled().begin(), scope.getDisabled().end()),
                  (std::set<HWnd>{kScopeDocument, kScopePanel, kScopeHidden}))
            << "a window disabled before is not the scope's to enable";
        EXPECT_EQ(modalSectionCount(), sections + 1);
        // The box appears while the scope lasts; it is no window the scope took.
        fake.windows[kBox] = {};
    }
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kDisabledPanel}));
    EXPECT_TRUE(fake.windows[kBox].enabled);
    EXPECT_EQ(modalSectionCount(), sections);
}

TEST_F(ModalWindowScopeTest, picksTheOwnerOnlyWhenNoneIsGiven) {
    struct Case {
        bool pass; // hand an owner variable to the scope
        HWnd given;
        HWnd owner;
    };
    // Without any window of the desktop the frame window is the owner.
    const Case cases[] = {{true, 0, kScopeFrame}, {true, kScopePanel, kScopePanel}, {false, 0, kScopeFrame}};
    for (const Case& c : cases) {
        HWnd owner = c.given;
        ModalWindowScope scope(c.pass ? &owner : nullptr);
        EXPECT_EQ(scope.getOwner(), c.owner) << c.given;
        if (c.pass) {
            EXPECT_EQ(owner, c.owner) << "the chosen owner is written back";
        }
    }
}

TEST_F(ModalWindowScopeTest, alsoDisablesTheCurrentModalWindowAndNestsCleanly) {
    fake.windows[kScopeDialog] = {};
    setModalWindow(kScopeDialog);
    {
        ModalWindowScope outer;
        EXPECT_FALSE(fake.windows[kScopeDialog].enabled)
            << "the modal dialog under the box takes no input either";
        const int32 changesBefore = fake.changes;
        {
            ModalWindowScope inner;
            EXPECT_TRUE(inner.getDisabled().empty()) << "everything is disabled already";
            EXPECT_EQ(fake.changes, changesBefore);
        }
        EXPECT_FALSE(fake.windows[kScopeDocument].enabled)
            << "the inner scope gives back nothing the outer took";
        EXPECT_FALSE(fake.windows[kScopeDialog].enabled);
    }
    EXPECT_EQ(fake.disabled(), (std::set<HWnd>{kDisabledPanel}));
    EXPECT_EQ(getModalWindow(), kScopeDialog);
}

} // namespace
