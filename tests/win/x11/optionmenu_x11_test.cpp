// Option menus on a real X server, driven by the user's clicks and keys from a second connection:
// a click on the control pops up its choices below it (a list value's texts, a menu value's
// entries), a click on a row or Down and Return choose, Escape leaves the value alone, and the
// control then shows the chosen text. A picture of the window after the choices is kept as
// optionmenu-chosen.png in <build>/test-artefacts/ui.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/text.h"
#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A list value that counts the choices reported to it as the user's edits.
class CountedChoices : public UStringListValue {
public:
    explicit CountedChoices(const char16** texts) : UStringListValue(texts) {}
    void valueEdited() override {
        ++edits;
        UStringListValue::valueEdited();
    }
    int32 edits = 0;
};

// What the user does once the popup shows: run by a timer from inside the popup's loop (which
// runs inside the click on the control), so that nothing is sent before the popup takes it.
std::function<void()> optionActions;
// The rows the popup offered, read while it showed.
std::vector<std::string> offeredRows;

UMenuPopupView* runningPopupList() {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    if (!popup) return nullptr;
    for (int32 i = 0; i < popup->countSubViews(); ++i)
        if (popup->getSubViewAt(i)->isTypeOf("UMenuPopupView"))
            return static_cast<UMenuPopupView*>(popup->getSubViewAt(i));
    return nullptr;
}

int32 optionActorTicks = 0;

void actOnOptionPopup(plat::HWnd, uint32, uint64, uint32) {
    ++optionActorTicks;
    if (!optionActions || !seamtest::runningPopupShows()) return;
    offeredRows.clear();
    if (UMenuPopupView* list = runningPopupList())
        for (int32 row = 0; row < list->countRows(); ++row) {
            UMenuItem* item = list->getRowItem(row);
            offeredRows.push_back(item ? (item->isSeparator() ? "-" : utf8(item->getTitle())) : "?");
        }
    const std::function<void()> actions = std::move(optionActions);
    optionActions = nullptr;
    actions();
}

class OptionMenuOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        const char16* rates[] = {u"44.1 kHz", u"48 kHz", u"96 kHz", nullptr};
        rate = new CountedChoices(rates);
        modes = new UMenu(String(u"Mode"));
        for (const char16* title : {u"Off", u"Mono", u"Stereo"}) modes->addItem(String(title), 0, nullptr);
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 400, 300));
        rateMenu = new UOptionMenu(URect(FRect(20, 20, 180, 40)), UOptionMenu::kFramed, rate, nullptr, 0);
        window->addSubView(rateMenu);
        modeMenu = new UOptionMenu(URect(FRect(20, 60, 180, 80)), UOptionMenu::kFramed, modes, nullptr, 0, 0);
        window->addSubView(modeMenu);
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));
        popupTimers.start(10000, &actOnOptionPopup);
    }
    void TearDown() override {
        popupTimers.stop();
        optionActions = nullptr;
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (rate) rate->release();
        if (modes) modes->release();
        delete controller;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        ModalWindowStack::reset();
        UFontFaceCache::clear();
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    // A click on the control; its popup's loop runs inside the click, which the pump sees handled
    // once the popup closed.
    void clickControl(UOptionMenu* control) {
        UPoint p(10, control->getFrameRect().rect.getHeight() / 2);
        control->frameToScreen(p);
        click(p.x, p.y);
    }
    // The screen point in the middle of a popup row: the popup opens below the control.
    UPoint rowPoint(UOptionMenu* control, int32 row) {
        UPoint p(20, control->getFrameRect().rect.getHeight() + row * UMenuPopupView::kRowHeight +
                         UMenuPopupView::kRowHeight / 2);
        control->frameToScreen(p);
        return p;
    }
    std::string shownText(UOptionMenu* control) {
        String text;
        control->getText(text);
        return utf8(text);
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    CountedChoices* rate = nullptr;
    UMenu* modes = nullptr;
    seamtest::TypedWindow* window = nullptr;
    UOptionMenu* rateMenu = nullptr;
    UOptionMenu* modeMenu = nullptr;
    plat::HWnd hwnd = 0;
    seamtest::PopupTimers popupTimers;
};

} // namespace

TEST_F(OptionMenuOnX, popsUpItsChoicesAndShowsTheChosenText) {
    struct Case {
        const char* what;
        bool rateControl;                // else the mode control
        std::vector<unsigned long> keys; // typed once the popup shows
        int32 clickRow;                  // -1: no click
        std::vector<std::string> offered;
        int32 value;
        const char* shown;
        uint32 extraStyle = 0; // added to the control's style for the case
        int32 edits = 1;       // the choices reported as edits
    };
    const std::vector<std::string> rates = {"44.1 kHz", "48 kHz", "96 kHz"};
    const std::vector<std::string> modeRows = {"Off", "Mono", "Stereo"};
    const Case cases[] = {
        {"a click on a list value's third row", true, {}, 2, rates, 2, "96 kHz"},
        {"Escape leaves the value", true, {XK_Up, XK_Escape}, -1, rates, 2, "96 kHz", 0, 0},
        {"the current choice again is no change", true, {}, 2, rates, 2, "96 kHz", 0, 0},
        {"unless the style sets it again", true, {}, 2, rates, 2, "96 kHz", UOptionMenu::kReselect, 1},
        {"Down and Return on a menu value", false, {XK_Down, XK_Return}, -1, modeRows, 1, "Mono"},
        {"a click on the menu value's last row", false, {}, 2, modeRows, 2, "Stereo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UOptionMenu* control = c.rateControl ? rateMenu : modeMenu;
        const uint32 style = control->getStyle();
        control->setStyle(style | c.extraStyle);
        const int32 edits = rate->edits;
        offeredRows.clear();
        optionActions = [this, &c, control] {
            for (unsigned long keysym : c.keys) {
                key(keysym, true);
                key(keysym, false);
            }
            if (c.clickRow >= 0) {
                const UPoint p = rowPoint(control, c.clickRow);
                moveMouse(p.x, p.y);
                click(p.x, p.y);
            }
        };
        const int32 turns = optionActorTicks;
        ASSERT_TRUE(pump([turns] { return optionActorTicks >= turns + 2; }));
        clickControl(control);
        ASSERT_TRUE(pump([] { return !optionActions && UPopupWindow::getRunningPopup() == nullptr; }))
            << "the popup never opened or never closed";
        EXPECT_EQ(offeredRows, c.offered);
        EXPECT_EQ(control->getValue()->getValue(), c.value);
        EXPECT_EQ(shownText(control), c.shown);
        if (c.rateControl) {
            EXPECT_EQ(rate->edits - edits, c.edits);
        }
        control->setStyle(style);
    }
    const int32 draws = window->draws;
    window->invalidate();
    pump([this, draws] { return window->draws > draws; }, 1000);
    const uint32 end = plat::getTickCount() + 150;
    pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, 300);
    std::string error;
    saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "optionmenu-chosen", &error);
}
