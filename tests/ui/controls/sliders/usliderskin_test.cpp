// The skin's "slider" element built from skin text: the scheme's slider without bitmaps, a bitmap
// slider when a handle or background is named (with no track image when the background does not
// resolve), the multi-handle slider for "multi-handle", the element's handle size and colours,
// and the popup slider taking its look from a "PopupSliderVertical" template of the skin.
#include "sequencer/ui/controls/sliders/usliderskin.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/controls/sliders/ubitmapslider.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests publish their values on the controller first, then load a one-template skin and let
// the wizard build the page from it. That order matters because a slider looks its value up by
// name while it is being built. The views handed out belong to `page`, so a pointer from one build
// must not be used after the next load.
class SkinSliderBuild : public ::testing::Test {
protected:
    void load(const std::string& templates) {
        // The old page goes before its wizard is replaced, so the views never outlive the wizard
        // that built them.
        page = static_cast<UView*>(nullptr);
        wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        wizard->addDescription(("<skin><templates>" + templates + "</templates></skin>").c_str());
    }
    // The first view of the template "Page" (kept alive by the fixture).
    UView* firstOf() {
        // `createView` hands over a reference and `adopt` keeps it without adding another. The
        // pointer returned below is borrowed from the page.
        page = SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
        if (!page || page->countSubViews() == 0) return nullptr;
        return page->getSubViewAt(0);
    }
    // The attributes are pasted into the element as they stand, so they must bring their own
    // quotes. The name is fixed to "gain", which is why the tests publish a value under that name.
    UView* buildSlider(const std::string& attributes) {
        load("<template name=\"Page\" size=\"0,0,200,40\"><slider name=\"gain\" size=\"0,0,116,20\" " +
             attributes + "/></template>");
        return firstOf();
    }

    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    // Declared last and therefore destroyed first, while the controller and the wizard still
    // exist.
    SharedPtr<UView> page;
};

TEST_F(SkinSliderBuild, theElementMakesTheSliderClassItsBitmapsAsk) {
    struct Case {
        const char* attributes;
        const char* className;
        uint32 style;
    };
    // The handle names resolve to nothing on purpose: naming a handle is already enough to choose
    // the bitmap class, whether or not its image is found.
    const Case cases[] = {
        {"style=\"horizontal ramp\"", "USlider", USlider::kHorizontal | USlider::kRamp},
        {"style=\"vertical\" handle=\"noSuchHandle\"", "UBitmapSlider", USlider::kVertical},
        {"style=\"horizontal multi-handle\" handle=\"noSuchHandle\"", "UMultiHandleBitmapSlider",
         USlider::kHorizontal | USlider::kMultiHandle},
    };
    // Published once for all cases, since the controller stays while each build replaces the
    // wizard and the page.
    UValue* gain = controller->publish("gain", new UIntValue(0, 100));
    for (const Case& c : cases) {
        UView* made = buildSlider(c.attributes);
        ASSERT_NE(made, nullptr) << c.attributes;
        EXPECT_STREQ(made->getClassName(), c.className) << c.attributes;
        // The class check stops the test before the cast below; passing true lets the classes
        // derived from USlider match as well.
        ASSERT_TRUE(made->isTypeOf("USlider", true));
        auto* slider = static_cast<USlider*>(made);
        EXPECT_EQ(slider->getStyle(), c.style) << c.attributes;
        EXPECT_EQ(slider->getValue(), gain) << c.attributes << ": bound by its name";
    }
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kSlider));
}

TEST_F(SkinSliderBuild, aBackgroundThatDoesNotResolveDrawsNoTrackImage) {
    controller->publish("gain", new UIntValue(0, 100));
    UView* made = buildSlider("style=\"horizontal\" background=\"noSuchBackground\"");
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UBitmapSlider");
    auto* slider = static_cast<UBitmapSlider*>(made);
    EXPECT_EQ(slider->getBackground(), nullptr);
    RecordingDrawDevice device;
    // The track is drawn directly, without the rest of the view, so both empty lists speak for the
    // track alone: no image and no plain fill in its place.
    slider->drawTrack(device, URect(FRect(0, 0, 116, 20)));
    EXPECT_TRUE(device.bitmaps.empty());
    EXPECT_TRUE(device.fills.empty());
}

TEST_F(SkinSliderBuild, theElementsHandleSizeAndColoursReachTheSlider) {
    controller->publish("gain", new UIntValue(0, 100));
    UView* made = buildSlider("style=\"horizontal\" handlesize=\"7\" fgcolor=\"#FF0000\" bgcolor=\"#00FF00\" "
                              "handlecolor=\"#0000FF\"");
    ASSERT_NE(made, nullptr);
    auto* slider = static_cast<USlider*>(made);
    EXPECT_EQ(slider->getHandleSize(), 7);
    // A six-digit colour comes out opaque: "#FF0000" becomes 0xFFFF0000, with alpha in the top
    // byte.
    EXPECT_EQ(slider->getValueBarColor().getARGB(), 0xFFFF0000u);
    EXPECT_EQ(slider->getValueBarBackColor().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(slider->getValueBarHandleColor().getARGB(), 0xFF0000FFu);
    // The strip colour is read from a UBitmapSlider, so this build names a handle to get that
    // class. It also discards the first page, and the earlier slider with it.
    made = buildSlider("style=\"horizontal\" handle=\"noSuchHandle\" stripcolor=\"#102030\"");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<UBitmapSlider*>(made)->getStripColor().getARGB(), 0xFF102030u);
}

TEST_F(SkinSliderBuild, thePopupSliderTakesTheSkinsTemplate) {
    load("<template name=\"PopupSliderVertical\" size=\"0,0,30,200\">"
         "<slider name=\"popupSlider\" size=\"5,5,20,190\" style=\"vertical\"/></template>");
    // Both references are added by hand and not released here, so the counts balance only if
    // `setInstance` takes over the reference it is given and drops the one it held.
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    wizard->addRef();
    UIWizard::setInstance(wizard.get());
    auto* value = new UIntValue(0, 100);
    auto* popup = new UPopupSlider(value, UPopupSlider::kVertical);
    URect frame;
    popup->getFrameSize(frame);
    EXPECT_EQ(frame.rect, FRect(0, 0, 30, 200));
    ASSERT_NE(popup->getSlider(), nullptr);
    EXPECT_EQ(popup->getSlider()->getValue(), value);
    // The skin text gives left, top, width and height, while FRect holds edges: "5,5,20,190"
    // becomes 5, 5, 5 + 20, 5 + 190.
    EXPECT_EQ(popup->getSlider()->getFrameRect().rect, FRect(5, 5, 25, 195));
    // The popup goes first, while the value its slider shows and the wizard it was built from are
    // both still in place.
    popup->release();
    value->release();
    UIWizard::setInstance(previous);
}

TEST_F(SkinSliderBuild, aMultiHandleSliderFollowsEverySelectorTheElementNames) {
    controller->publish("gain", new UIntValue(0, 100));
    controller->publish("mute", new UIntValue(0, 1));
    controller->publish("solo", new UIntValue(0, 1));
    // `handle` and `selector` are repeated within one element, which strict XML would refuse; the
    // skin reader has to keep each occurrence for the counts below to hold.
    UView* made =
        buildSlider("style=\"horizontal multi-handle\" handle=\"noSuchHandle\" "
                    "handle=\"noOtherHandle\" selector=\"mute\" selector=\"solo\" selector=\"none\"");
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->getClassName(), "UMultiHandleBitmapSlider");
    auto* slider = static_cast<UMultiHandleBitmapSlider*>(made);
    // Three selectors are named, but no value was published as "none", so "mute" and "solo"
    // remain.
    EXPECT_EQ(slider->countSelectors(), 2) << "a name that stands for no value adds none";
    EXPECT_EQ(slider->countHandles(), 0) << "handle names that do not resolve add nothing";
}

} // namespace
