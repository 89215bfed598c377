// The "scrollbar" kind over the skin's bitmaps: a film strip with a frame for each part of the
// bar (named by "bitmaps" directly or through a bitmap collection holding it) makes a bitmap
// scroll bar in the element's orientation; a strip with too few frames, or none, the scheme's
// scroll bar.
#include "tests/ui/skin/skinpackfixture.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/controls/ubitmapscrollbar.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SkinScrollBars : public skintest::SkinPackTest {};

} // namespace

TEST_F(SkinScrollBars, aStripWithAFrameForEachPartMakesABitmapScrollBar) {
    // Frames of 16 x 16, stacked.
    writePatternedImage("images/bar.png", 16, 16 * UBitmapScrollBar::kMinFrames);
    writePatternedImage("images/short.png", 16, 16 * (UBitmapScrollBar::kMinFrames - 1));
    writePackFile("skin.xml",
                  "<skin><resources>"
                  "<filmstrip name=\"bar\" path=\"images/bar.png\" framecount=\"12\"/>"
                  "<filmstrip name=\"short\" path=\"images/short.png\" framecount=\"11\"/>"
                  "<bitmapcollection name=\"bars\"><filmstrip name=\"inside\" path=\"images/bar.png\" "
                  "framecount=\"12\"/></bitmapcollection>"
                  "</resources><templates><template name=\"Page\" size=\"0,0,200,200\">"
                  "<scrollbar name=\"level\" size=\"0,0,16,120\" style=\"vertical\" bitmaps=\"bar\"/>"
                  "<scrollbar name=\"level\" size=\"20,0,120,16\" bitmaps=\"bars\" title=\"Zoom\"/>"
                  "<scrollbar name=\"level\" size=\"40,20,16,120\" style=\"vertical\" bitmaps=\"short\"/>"
                  "<scrollbar name=\"level\" size=\"60,20,16,120\" style=\"vertical\"/>"
                  "</template></templates></skin>");
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    ASSERT_TRUE(wizard->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << wizard->getErrorText().text8();
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    UValue* level = controller->publish("level", new UIntValue(0, 100));
    auto page = SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
    ASSERT_NE(page.get(), nullptr);
    struct Case {
        const char* label;
        const char* className;
        uint32 style;     // the control's style: its orientation
        const char* name; // the title, else the element's name
    };
    const Case cases[] = {
        {"a strip of twelve frames", "UBitmapScrollBar", UBitmapScrollBar::kVertical, "level"},
        {"a collection holding it", "UBitmapScrollBar", 0, "Zoom"},
        {"eleven frames", "UScrollBar", UScrollBar::kVertical, "level"},
        {"no bitmaps", "UScrollBar", UScrollBar::kVertical, "level"},
    };
    ASSERT_EQ(page->countSubViews(), 4);
    for (int32 i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        UView* made = page->getSubViewAt(i);
        EXPECT_STREQ(made->getClassName(), c.className);
        ASSERT_TRUE(made->isTypeOf("UControl"));
        auto* bar = static_cast<UControl*>(made);
        EXPECT_EQ(bar->getValue(), level);
        EXPECT_EQ(bar->getStyle(), c.style);
        EXPECT_EQ(skintest::utf8Of(made->getName()), c.name);
    }
}
