// A cell-grid menu on a real X server: the user presses on the menu, moves over the grid that
// pops up below it and lets go over a cell; XTest plays the user with timed events, so the
// whole gesture runs while the popup tracks. The cells draw through the "GDI+" back end, and the
// highlighted cell is read back from the screen while it is highlighted.
#include "tests/win/x11/graphics/onscreenwindowfixture.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/ucellgridmenu.h"
#include "sequencer/ui/controls/menus/ucellgridview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/values/uintvalue.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16 kCellWidth = 20;
constexpr int16 kCellHeight = 10;
constexpr uint32 kPlain = 0xFFFFFFFFu;
constexpr uint32 kLit = 0xFFC00000u;

// A 4 x 3 grid whose cells are white, red while highlighted. It counts its paints, writes down
// what it draws while tracking and, right after lighting a cell, reads that cell's middle pixel
// from the screen.
class ScreenGrid : public UCellGridView {
public:
    explicit ScreenGrid(Display* reader) : UCellGridView(4, 12, kCellWidth, kCellHeight, 0), reader(reader) {}
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++paints;
        painting = true;
        UCellGridView::draw(update);
        painting = false;
        return true;
    }
    void drawCell(int16 index, bool highlighted) override {
        {
            CellPort port(*this, index);
            URect cell;
            layout.getCellRect(cell, index);
            port->setFillColor(UColor(highlighted ? kLit : kPlain));
            port->fillRect(cell);
        }
        if (painting) return;
        drawn.push_back(std::to_string(index) + (highlighted ? " on" : " off"));
        if (!highlighted) return;
        UWindow* popup = getWindow();
        if (!popup) return;
        popupFrame = popup->getFrameRect().rect;
        URect cell;
        layout.getCellRect(cell, index);
        UPoint middle((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
        clientToScreen(middle);
        const std::vector<uint32> pixel =
            seamtest::readPixels(reader, DefaultRootWindow(reader), int32(middle.x), int32(middle.y), 1, 1);
        if (pixel.empty()) return;
        litPixels.push_back(pixel[0]);
    }

    Display* reader;
    int32 paints = 0;
    bool painting = false;
    std::vector<std::string> drawn;
    std::vector<uint32> litPixels;
    FRect popupFrame;
};

class CellGridMenuOnScreen : public seamtest::OnScreenWindowTest {};

} // namespace

TEST_F(CellGridMenuOnScreen, theCellUnderThePointerWhenTheButtonGoesUpBecomesTheValue) {
    // The menu lies at (10, 10) in the window; its grid pops up at its client (0, 18), so cell i
    // has its middle at window (20 + 20 (i mod 4), 33 + 10 (i div 4)).
    auto cellMiddle = [](int32 i) { return FPoint(20 + kCellWidth * (i % 4), 33 + kCellHeight * (i / 4)); };
    struct Case {
        const char* name;
        std::vector<FPoint> moves;
        int32 value;
        std::vector<std::string> drawn;
    };
    // The value is shared: a release outside keeps what the case before chose.
    const Case cases[] = {
        {"over cell 5, released over cell 6", {cellMiddle(5), cellMiddle(6)}, 6, {"5 on", "5 off", "6 on"}},
        {"over cell 1, released outside", {cellMiddle(1), FPoint(250, 150)}, 6, {"1 on", "1 off"}},
        {"released over cell 11", {cellMiddle(11)}, 11, {"11 on"}},
    };
    auto* value = new UIntValue(0, 100);
    value->setValue(2);
    for (const Case& c : cases) {
        auto* grid = new ScreenGrid(reader);
        auto* menu = new UCellGridMenu(URect(FRect(10, 10, 90, 28)), u"Colour", grid, value);
        window->addSubView(menu);
        queueGesture(FPoint(15, 15), c.moves, 250);
        // The press runs the whole tracking inside its dispatch; the gesture ends with the release.
        EXPECT_TRUE(pump([&] { return !grid->drawn.empty() && grid->getParent() == nullptr; }))
            << c.name << ": the grid never popped up";
        EXPECT_EQ(value->getValue(), c.value) << c.name;
        EXPECT_EQ(grid->drawn, c.drawn) << c.name;
        EXPECT_GE(grid->paints, 1) << c.name << ": the popup paints its cells plain";
        EXPECT_EQ(grid->popupFrame.left, origin.x + 10) << c.name << ": the popup opens under the menu";
        EXPECT_EQ(grid->popupFrame.top, origin.y + 28) << c.name;
        EXPECT_EQ(grid->litPixels.size(),
                  static_cast<size_t>(
                      std::count_if(c.drawn.begin(), c.drawn.end(),
                                    [](const std::string& d) { return d.find(" on") != std::string::npos; })))
            << c.name;
        for (uint32 pixel : grid->litPixels)
            EXPECT_EQ(pixel, kLit & 0xFFFFFF) << c.name << ": the lit cell on screen";
        window->removeSubView(menu);
        menu->release();
        grid->release();
    }
    value->release();
}
