// A window's paint fills what no view covers with the window's background. The platform window
// paints no background of its own, so a dialog opened over the main window showed the main
// window's menu bar through the transparent label of its first row.
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/views/ulabel.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/windowpaint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class WindowBackground : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
    }
    void TearDown() override {
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
        WindowTest::TearDown();
    }

    UScheme* scheme = nullptr;
};

} // namespace

TEST_F(WindowBackground, whatNoViewCoversShowsTheWindowsBackgroundNotWhatLayBeneath) {
    struct Case {
        const char* name;
        std::function<UWindow*()> make;
    };
    const Case cases[] = {
        {"modal dialog", [] { return new UModalDialog(URect(FRect(100, 100, 400, 250)), 0, u"Folder"); }},
        {"document window", [] { return new JournalWindow("document", UWindow::kDocument); }},
        {"floating window", [] { return new JournalWindow("floating", UWindow::kFloating); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UWindow* window = c.make();
        // A label of the first row: it draws its text only.
        window->addSubView(new ULabel(URect(FRect(10, 2, 200, 20)), u"Folder:", 0, 0));
        ASSERT_TRUE(window->open());
        const UBrush* brush = window->getBackgroundBrush(nullptr);
        ASSERT_NE(brush, nullptr);
        const PaintedPixels pixels = paintWindow(window, brush->getColor().getARGB());
        EXPECT_EQ(pixels.beneath, 0) << "what lay beneath the window shows through";
        EXPECT_GT(pixels.coloured, 0) << "the window's background brush fills what no view covers";
        window->close();
    }
}
