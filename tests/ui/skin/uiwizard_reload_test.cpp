// Reloading the skin in use: what draws with the skin's colours and bitmaps by name follows the
// re-read files and the windows on the screen are drawn again, and a file that no longer parses
// leaves the look as it was.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/window/windows/uschemecolor.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A skin whose scheme colour "back" and bitmap "knob" the test changes.
std::string reloadedSkin(const char* colour, const char* knob) {
    // Both arguments go into the attributes unescaped, so a quote or an angle bracket in either
    // would change the markup itself.
    return std::string("<skin><scheme><color name=\"back\" value=\"") + colour +
           "\"/></scheme><resources><bitmap name=\"knob\" path=\"" + knob + "\"/></resources></skin>";
}

class SkinReload : public skintest::SkinPackTest {
protected:
    void SetUp() override {
        skintest::SkinPackTest::SetUp();
        // loadSkin in the test replaces the description of the program-wide skin manager, so the
        // old one is kept alive by an extra reference until TearDown has put it back. It may be
        // null.
        previous = UIWizard::instance()->getDescription();
        if (previous) previous->addRef();
    }
    void TearDown() override {
        // The description goes back while the fixture's reference still holds it, and only then is
        // that reference given up.
        UIWizard::instance()->setDescription(previous);
        if (previous) previous->release();
        skintest::SkinPackTest::TearDown();
    }

    UIDescription* previous = nullptr;
};

} // namespace

TEST_F(SkinReload, theSkinsColoursAndBitmapsFollowAReloadAndStayWhenTheFileNoLongerParses) {
    // The widths differ, 3 against 5, so the width alone tells which file the bitmap was read
    // from.
    writePatternedImage("images/small.png", 3, 2);
    writePatternedImage("images/large.png", 5, 4);
    UIWizard* global = UIWizard::instance();
    writePackFile("skin.xml", reloadedSkin("#102030", "images/small.png"));
    ASSERT_TRUE(global->loadSkin(temp.path(std::string(kPack) + "/skin.xml")))
        << global->getErrorText().text8();
    // Opaque black is neither of the skin's colours, so reading 0xFF102030 below shows that the
    // value came by the name. The six digits of #102030 gain a full alpha.
    USchemeColor back("back", UColor(0xFF000000u));
    auto* knob = new USkinBitmap("knob");
    EXPECT_EQ(back.getARGB(), 0xFF102030u);
    EXPECT_EQ(knob->getWidth(), 3);

    struct Step {
        const char* what;
        std::string text;
        uint32 colour;
        int32 width;
    };
    // The second step expects the values of the first, so the order counts: its #000000 would read
    // as 0xFF000000 had the refused file been taken.
    const Step steps[] = {
        {"a new colour and image", reloadedSkin("#405060", "images/large.png"), 0xFF405060u, 5},
        {"a file that does not parse",
         "<skin><resources><color name=\"back\" value=\"#000000\"/></resources></skin>", 0xFF405060u, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        writePackFile("skin.xml", step.text);
        FMessage reload(UIWizard::kReloadDescription);
        global->handleMessage(&reload);
        EXPECT_EQ(back.getARGB(), step.colour);
        EXPECT_EQ(knob->getWidth(), step.width);
    }
    knob->release();
}

namespace {

// A window on the (headless) screen while a skin of a temporary folder is reloaded.
class SkinReloadDrawing : public WindowTest {
protected:
    TempFolder temp{"skinredraw"};
};

} // namespace

TEST_F(SkinReloadDrawing, aReloadDrawsEveryWindowAgainAndAFailedOneDrawsNothing) {
    JournalWindow* window = openWindow("w");
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    // The window was opened before this skin manager existed, so a redraw shows that a reload
    // reaches windows it did not make.
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    // knob.png is never written to the folder, and the load still has to succeed.
    temp.writeFile("skin.xml", reloadedSkin("#102030", "knob.png"));
    ASSERT_TRUE(wizard->loadSkin(temp.path("skin.xml"))) << wizard->getErrorText().text8();

    struct Case {
        const char* what;
        std::string text;
        bool drawn;
    };
    const Case cases[] = {
        {"a new colour", reloadedSkin("#405060", "knob.png"), true},
        {"a file that does not parse", "<skin><resources><color name=\"back\"/></resources></skin>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the window, or the case before, may have left areas here; those of this reload
        // alone may count.
        fake->invalidated.clear();
        temp.writeFile("skin.xml", c.text);
        FMessage reload(UIWizard::kReloadDescription);
        wizard->handleMessage(&reload);
        EXPECT_EQ(fake->invalidated.empty(), !c.drawn);
    }
    window->close();
}
