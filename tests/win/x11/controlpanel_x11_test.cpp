// The control panel of the fixture skin "valuedialogs" (template "ControlPanel") on a real X
// server: the skin with every family's include file loads, and the panel places each family's
// template at its rectangle of the 1200 x 900 window. A picture of the panel is kept as
// controlpanel.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/ui/views/uview.h"

#include <initializer_list>

namespace {

struct PanelPlace {
    const char8* name;
    plat::Rect frame; // in the window's client area
};

class ControlPanel : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "ControlPanel"; }
};

TEST_F(ControlPanel, everyFamilyOfTheSkinStandsAtItsPlaceInThePanel) {
    const PanelPlace places[] = {
        {"Sliders", {0, 0, 600, 300}},  {"Knobs", {0, 300, 600, 600}},      {"Boxes", {0, 600, 600, 900}},
        {"Lists", {600, 0, 1200, 600}}, {"MenuBar", {600, 600, 1200, 900}},
    };
    for (const PanelPlace& place : places) {
        SCOPED_TRACE(place.name);
        const plat::Rect seen = screenRect(place.name);
        EXPECT_EQ(seen.left, kWindowLeft + place.frame.left);
        EXPECT_EQ(seen.top, kWindowTop + place.frame.top);
        EXPECT_EQ(seen.right, kWindowLeft + place.frame.right);
        EXPECT_EQ(seen.bottom, kWindowTop + place.frame.bottom);
    }
    screenshot("controlpanel");
}

} // namespace
