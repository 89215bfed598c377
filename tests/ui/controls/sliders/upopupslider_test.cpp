// The popup slider, headless on one 1280 x 1024 monitor (work area 994 high): where it opens for
// each orientation and near each edge, the pointer moved onto its handle and back afterwards, a
// drag in it bracketed once, the "popup" slider that opens it, and the skin template that gives
// its look (with the fallback when the template has no "popupSlider"). The platform's flushes run
// the scripted steps of the gesture.
#include "sequencer/ui/controls/sliders/upopupslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/heldsteps.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class PopupSliderTest : public HeldStepsTest {
protected:
    void beforeWindowOpens() override { platform.setMonitors({FRect(0, 0, 1280, 1024)}); }
    void SetUp() override {
        HeldStepsTest::SetUp();
        // Each flush also notes a popup that opened since the last one; the button goes up once
        // the steps are done.
        held.events.onFlush = [this] {
            UPopupSlider* popup = UPopupSlider::getOpenPopup();
            if (popup && popup != lastSeen) {
                lastSeen = popup;
                UPoint at, size;
                popup->getPosition(at);
                popup->getSize(size);
                seen.push_back(FRect(at.x, at.y, at.x + size.x, at.y + size.y));
                pointerOnOpen = held.events.mouse;
                if (USlider* slider = popup->getSlider()) sliderStyle = slider->getStyle();
                subViews = popup->countSubViews();
            }
            if (!runNextStep()) held.events.buttons = 0;
        };
    }
    UIntValue* recordedValue(int32 start) {
        auto* value = new UIntValue(0, 1000);
        value->setValue(start);
        value->setController(&recorder, 7, false);
        value->setFlag(UValue::kSendEditMessages, true);
        return value;
    }
    // Opens a popup at point with the left button held; it goes up at the first flush after the
    // scripted steps.
    void openAt(const UPoint& point, UValue* value, int32 orientation) {
        seen.clear();
        lastSeen = nullptr;
        held.events.buttons = HeldButton::kLeft;
        controller.setMouseEvent(held.events.mouse, HeldButton::kLeft);
        UPopupSlider::open(nullptr, point, value, orientation);
        held.events.buttons = 0;
    }

    std::vector<FRect> seen;
    const UPopupSlider* lastSeen = nullptr;
    UPoint pointerOnOpen;
    uint32 sliderStyle = 0;
    int32 subViews = 0;
};

TEST_F(PopupSliderTest, thePopupOpensBesideThePointAndStaysInsideTheWorkArea) {
    struct Case {
        const char* name;
        UPoint point;
        int32 orientation;
        FRect frame;
    };
    const Case cases[] = {
        {"vertical, centred on the point's height", UPoint(500, 500), UPopupSlider::kVertical,
         FRect(500, 425, 520, 575)},
        {"vertical near the bottom ends at the work area's bottom", UPoint(500, 980), UPopupSlider::kVertical,
         FRect(500, 844, 520, 994)},
        {"vertical near the top starts at it", UPoint(500, 10), UPopupSlider::kVertical,
         FRect(500, 0, 520, 150)},
        {"horizontal, centred on the point's x", UPoint(500, 500), UPopupSlider::kHorizontal,
         FRect(425, 500, 575, 520)},
        {"horizontal near the right ends at the right", UPoint(1270, 500), UPopupSlider::kHorizontal,
         FRect(1130, 500, 1280, 520)},
        {"horizontal near the left starts at it", UPoint(10, 500), UPopupSlider::kHorizontal,
         FRect(0, 500, 150, 520)},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(500);
        openAt(c.point, value, c.orientation);
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen.front(), c.frame) << c.name;
        const uint32 expectedStyle = c.orientation == UPopupSlider::kVertical
                                         ? uint32(USlider::kVertical)
                                         : uint32(USlider::kHorizontal | USlider::kNoReverse);
        EXPECT_EQ(sliderStyle, expectedStyle) << c.name;
        EXPECT_EQ(subViews, 2) << c.name << ": the default slider and its frame";
        EXPECT_EQ(UPopupSlider::getOpenPopup(), nullptr) << c.name;
        value->release();
    }
}

TEST_F(PopupSliderTest, thePointerStandsOnTheHandleWhileOpenAndGoesBackAfterwards) {
    struct Case {
        const char* name;
        int32 start;
        bool reversed;
        int32 orientation;
        UPoint onHandle;
    };
    // Vertical: the popup at (500, 425); its slider (3, 3, 17, 147) has a track of 128 pixels:
    // the pointer goes to x = 3 + 10, y = 3 + 144 - 8 - 1 - 128 p. Horizontal: the popup at
    // (425, 500), its slider (3, 3, 147, 17): x = 3 + 128 p + 8 - 1, y = 3 + 10.
    const Case cases[] = {
        {"maximum: the handle at the top", 1000, false, UPopupSlider::kVertical, UPoint(513, 435)},
        {"minimum: the handle at the bottom", 0, false, UPopupSlider::kVertical, UPoint(513, 563)},
        {"reversed maximum: the handle at the bottom", 1000, true, UPopupSlider::kVertical, UPoint(513, 563)},
        {"horizontal maximum: the handle at the right", 1000, false, UPopupSlider::kHorizontal,
         UPoint(563, 513)},
        {"horizontal minimum: the handle at the left", 0, false, UPopupSlider::kHorizontal, UPoint(435, 513)},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(c.start);
        if (c.reversed) value->setKind(USlider::kReversedDisplay);
        held.events.mouse = UPoint(300, 300);
        openAt(UPoint(500, 500), value, c.orientation);
        EXPECT_EQ(pointerOnOpen.toPoint(), c.onHandle.toPoint()) << c.name;
        EXPECT_EQ(held.events.mouse.toPoint(), FPoint(300, 300)) << c.name;
        EXPECT_EQ(value->getValue(), c.start) << c.name << ": a press on the handle moves nothing";
        value->release();
        recorder.journal.clear();
    }
}

TEST_F(PopupSliderTest, aDragInThePopupEditsTheValueOnce) {
    UIntValue* value = recordedValue(1000);
    held.events.mouse = UPoint(300, 300);
    // First flush: the popup shows; then the pointer goes 64 pixels down (half the track).
    steps.push_back([] {});
    steps.push_back([this] { held.events.mouse = UPoint(513, 435 + 64); });
    openAt(UPoint(500, 500), value, UPopupSlider::kVertical);
    EXPECT_EQ(value->getValue(), 500);
    EXPECT_EQ(recorder.journal, (Journal{UValue::kBeginEditMessage, "edit 7=500", UValue::kEndEditMessage}));
    EXPECT_EQ(held.events.mouse.toPoint(), FPoint(300, 300));
    value->release();
}

TEST_F(PopupSliderTest, aPopupStyleSliderOpensThePopupBesideItselfInsteadOfDragging) {
    struct Case {
        uint32 style;
        FRect frame;
        int32 width;
    };
    // The slider's client area at screen (110, 110): vertical popups open 10 pixels right of it,
    // horizontal ones 5 pixels below it.
    const Case cases[] = {
        {USlider::kVertical | USlider::kPopup, FRect(10, 10, 30, 126), 20},
        {USlider::kHorizontal | USlider::kPopup, FRect(10, 10, 126, 30), 150},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(200);
        auto* slider = new USlider(URect(c.frame), c.style, value);
        window->addSubView(slider);
        seen.clear();
        lastSeen = nullptr;
        UPoint corner(slider->getClientWidth(), slider->getClientHeight());
        slider->clientToScreen(corner);
        held.moveOver(*slider, UPoint(2, 2));
        EXPECT_TRUE(held.press(*slider, HeldButton::kLeft, UPoint(2, 2)));
        held.events.buttons = 0;
        EXPECT_FALSE(slider->isTracking());
        ASSERT_EQ(seen.size(), 1u) << c.style;
        EXPECT_EQ(seen.front().getWidth(), c.width);
        if (c.width == 20)
            EXPECT_EQ(seen.front().left, corner.x + 10);
        else
            EXPECT_EQ(seen.front().top, corner.y + 5);
        window->removeSubView(slider);
        slider->release();
        value->release();
        recorder.journal.clear();
    }
}

// A wizard whose "PopupSliderVertical" is a 30 x 200 view, with a slider named "popupSlider" or
// (without the name) one the popup does not take.
class PopupTemplateWizard : public UIWizard {
public:
    UView* createView(const char8* templateName, UIViewElement* element, IController* controller) override {
        if (std::string(templateName) != UPopupSlider::kVerticalTemplate || !controller)
            return UIWizard::createView(templateName, element, controller);
        auto* view = new UView(URect(FRect(0, 0, 30, 200)), nullptr);
        UValue* value = controller->findValue(UPopupSlider::kSliderName);
        auto* slider = new USlider(URect(FRect(5, 5, 25, 195)), style, value);
        slider->setName(named ? u"popupSlider" : u"other");
        UView* added = controller->onViewCreated(slider, nullptr);
        if (added) view->addSubView(added);
        return view;
    }
    bool named = true;
    uint32 style = USlider::kVertical;
};

TEST_F(PopupSliderTest, theSkinTemplateGivesThePopupItsLookWhenItNamesTheSlider) {
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    auto* wizard = new PopupTemplateWizard;
    UIWizard::setInstance(wizard);
    for (bool named : {true, false}) {
        wizard->named = named;
        UIntValue* value = recordedValue(500);
        auto* popup = new UPopupSlider(value, UPopupSlider::kVertical);
        URect frame;
        popup->getFrameSize(frame);
        ASSERT_NE(popup->getSlider(), nullptr) << named;
        if (named) {
            EXPECT_EQ(frame.rect, FRect(0, 0, 30, 200));
            EXPECT_EQ(popup->getSlider()->getName(), "popupSlider");
            EXPECT_EQ(popup->getSlider()->getValue(), value) << "bound through the name lookup";
        } else {
            EXPECT_EQ(frame.rect, FRect(0, 0, 20, 150)) << "the default slider and frame";
            EXPECT_EQ(popup->getSlider()->getFrameRect().rect, FRect(3, 3, 17, 147));
            EXPECT_EQ(popup->countSubViews(), 2);
        }
        popup->release();
        value->release();
    }
    UIWizard::setInstance(previous);
}

TEST_F(PopupSliderTest, anInvertedTemplateSliderGetsThePointerOnItsHandle) {
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    auto* wizard = new PopupTemplateWizard;
    wizard->style = USlider::kVertical | USlider::kInvert;
    UIWizard::setInstance(wizard);
    // The 30 x 200 popup at (500, 400); its slider (5, 5, 25, 195) shows the maximum at the
    // bottom: the pointer goes to x = 5 + 15, y = 5 + 190 - 8 - 1.
    UIntValue* value = recordedValue(1000);
    held.events.mouse = UPoint(300, 300);
    openAt(UPoint(500, 500), value, UPopupSlider::kVertical);
    EXPECT_EQ(pointerOnOpen.toPoint(), FPoint(520, 586));
    EXPECT_EQ(value->getValue(), 1000) << "a press on the handle moves nothing";
    EXPECT_EQ(held.events.mouse.toPoint(), FPoint(300, 300));
    value->release();
    UIWizard::setInstance(previous);
}

} // namespace
