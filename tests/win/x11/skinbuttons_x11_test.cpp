// The buttons of the fixture skin "controls" (template "Buttons") on a real X server, worked by
// xdotool as a user would: the "OK" and "Cancel" row, the system scheme's check box that Space
// toggles only inside a modal dialog, and a colour cell whose click opens the "Color Selector"
// dialog, where a palette click and OK change the cell's colour while Cancel leaves it, and the
// "Value" slider raised after palette black gives a grey (colorselector.png). The same
// template also runs as a modal dialog of the skin manager, where Return presses the default
// "OK" and Escape presses "Cancel".
//
// A modal dialog runs its own loop, so the hand inside it is a script of steps
// (tests/support/ui/modalscript.h) that a timer runs while the dialog is up. Pictures are kept as
// buttons-*.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/colors/ucolorcell.h"
#include "sequencer/ui/controls/colors/ucolorselector.h"
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/modalscript.h"
#include "tests/support/windowpicture.h"
#include "tests/win/x11/spineprogram.h"
#include "tests/win/x11/typedwindow.h"

#include <X11/Xlib.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The controller of the button values: notes the tag of every press and ends the modal dialog
// that is up with it, as a dialog's controller would.
class ButtonAnswers : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        auto* value = static_cast<UValue*>(sender);
        if (message != UValue::kChanged || value->getValue() <= value->getMin()) return;
        tags.push_back(value->getTag());
        if (UWindow* modal = UDesktop::instance()->findWindowOfType(UWindow::kModal))
            if (modal->isTypeOf("UModalDialog"))
                static_cast<UModalDialog*>(modal)->endDialog(value->getTag());
    }
    CmObject* clone() const override { return nullptr; }
    std::vector<int32> tags;
};

// The controller of the cell's colour: a click on the cell opens the colour selector on the
// cell's colour, and the colour chosen there becomes the cell's.
class ColourPicker : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(UColorCell::kSelectedMessage)) return 0;
        CmObject* object = message->getObject(UColorCell::kCellAttribute);
        if (!object || !object->isTypeOf("UColorCell")) return 0;
        auto* cell = static_cast<UColorCell*>(object);
        ++opened;
        const UColor before = cell->getColor();
        auto* selector = new UColorSelector(before, UColorSelector::kOwnDialog);
        selector->run();
        if (!(selector->getColor() == before)) cell->setColor(selector->getColor().getARGB());
        selector->release();
        return 1;
    }
    CmObject* clone() const override { return nullptr; }
    int32 opened = 0;
};

// The first text button below view with that title.
UTextButton* findButton(UView* view, const char16* title) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UTextButton") && static_cast<UTextButton*>(sub)->getTitle() == String(title))
            return static_cast<UTextButton*>(sub);
        if (UTextButton* found = findButton(sub, title)) return found;
    }
    return nullptr;
}

// The first view below view of that class. (A platform control's name is its title, so the
// check box is found by its class.)
UView* findOfClass(UView* view, const char8* className) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf(className)) return sub;
        if (UView* found = findOfClass(sub, className)) return found;
    }
    return nullptr;
}

// The modal dialog that is up and open, or null.
UModalDialog* openDialog() {
    UWindow* modal = UDesktop::instance()->findWindowOfType(UWindow::kModal);
    if (!modal || !modal->isTypeOf("UModalDialog") || !modal->isWindowOpen()) return nullptr;
    return static_cast<UModalDialog*>(modal);
}

class SkinButtons : public seamtest::SkinWindowTest {
protected:
    void SetUp() override {
        // The template asks for the system scheme, whose check box is the platform one.
        system = new USystemScheme;
        system->initColors();
        system->initFonts();
        if (!UControlClass::lookup(UColorCell::kSkinClass)) UColorCell::startUp();
        seamtest::SkinWindowTest::SetUp();
    }
    void TearDown() override {
        // The values go with the controller: they forget the notes first.
        for (UValue* value : std::initializer_list<UValue*>{ok, cancel, colour})
            if (value) value->setController(nullptr, 0, false);
        seamtest::SkinWindowTest::TearDown();
        system->release();
    }
    void publishValues(seamtest::SkinWindowController& values) override {
        loop = values.publish("loopBox", new UValue);
        ok = values.publish("buttonOk", new UValue);
        cancel = values.publish("buttonCancel", new UValue);
        colour = static_cast<UColorValue*>(values.publish("cellColor", new UColorValue(UColor(0))));
        ok->setController(&answers, UModalDialog::kOkTag, false);
        cancel->setController(&answers, UModalDialog::kCancelTag, false);
        colour->setController(&picker, 0, false);
    }

    // A screen point of a view of another window (its own client coordinates).
    static plat::Point onScreen(UView* view, int32 x, int32 y) {
        UPoint point(x, y);
        view->clientToScreen(point);
        return {static_cast<int32>(point.x), static_cast<int32>(point.y)};
    }
    static plat::Point centreOnScreen(UView* view) {
        return onScreen(view, view->getClientWidth() / 2, view->getClientHeight() / 2);
    }
    // A click where the pointer may be already (a dialog opened again at the same place): xdotool
    // waits for a pointer move that never comes there, so the pointer leaves the point first.
    bool clickAgainAt(plat::Point where) { return moveTo({where.x + 7, where.y + 7}) && clickAt(where); }
    // Gives the dialog the keyboard focus of the X server, as a click into it would under a
    // window manager.
    bool focusDialog(UModalDialog* dialog) {
        const plat::HWnd handle = seamtest::handleOf(dialog);
        if (!handle) return false;
        XSetInputFocus(tester, handle, RevertToParent, CurrentTime);
        XSync(tester, False);
        return pump([handle] { return plat::getFocus() == handle; }, 2000);
    }
    // Keeps a picture of the dialog (the window's own picture shows only what lies in it).
    void dialogPicture(UModalDialog* dialog, const char* name) {
        dialog->invalidate();
        settle(200);
        std::string error;
        if (saveWindowPicture(seamtest::handleOf(dialog), SEQ_UI_ARTEFACTS_DIR, name, &error).empty())
            ADD_FAILURE() << "no picture " << name << ": " << error;
    }
    // Waits for a dialog of the class to be up and painted; keeps it in found.
    std::function<bool()> waitForDialog(const char8* className, UModalDialog*& found) {
        return [this, className, &found] {
            UModalDialog* dialog = openDialog();
            if (!dialog || !dialog->isTypeOf(className)) return false;
            settle(300);
            found = dialog;
            return true;
        };
    }
    // The point of the colour dialog's palette of the first entry whose colour differs from
    // the cell's, and that entry.
    static plat::Point paletteEntry(UColorSelectorDialog& dialog, uint32 avoid, int32& entry) {
        UColorCellArray* palette = dialog.getPalette();
        const int32 step = palette->getCellWidth() > 0 ? palette->getCellWidth() : 8;
        for (int32 y = 2; y < palette->getClientHeight(); y += step)
            for (int32 x = step / 2; x < palette->getClientWidth(); x += step) {
                entry = palette->indexAt(UPoint(x, y + step / 2));
                if (entry > 0 && UColor(entry).getARGB() != avoid) return onScreen(palette, x, y + step / 2);
            }
        entry = -1;
        return {0, 0};
    }
    // Clicks the cell, picks a palette entry in the dialog and leaves it by the button titled
    // leaveBy; answers the entry picked.
    int32 pickColour(const char16* leaveBy, const char* picture) {
        UColorSelectorDialog* shown = nullptr;
        UModalDialog* dialog = nullptr;
        int32 entry = -1;
        ModalScript script({
            waitForDialog("UColorSelectorDialog", dialog),
            [&] {
                shown = static_cast<UColorSelectorDialog*>(dialog);
                EXPECT_EQ(spineTitleOf(tester, seamtest::handleOf(shown)), "Color Selector")
                    << "the title the window shows";
                const plat::Point where = paletteEntry(*shown, colour->getPackedColor(), entry);
                EXPECT_GE(entry, 0) << "a palette entry of another colour";
                if (entry < 0) {
                    shown->endDialog(UColorSelectorDialog::kCancelTag);
                    return true;
                }
                EXPECT_TRUE(clickAgainAt(where));
                EXPECT_TRUE(pump([&] { return shown->getPaletteValue()->getValue() == entry; }))
                    << "the palette click chose entry " << entry;
                EXPECT_EQ(shown->getChosenColor().getARGB(), UColor(entry).getARGB())
                    << "the dialog shows the entry's colour";
                dialogPicture(shown, picture);
                return true;
            },
            [&] {
                UTextButton* button = findButton(shown, leaveBy);
                EXPECT_NE(button, nullptr) << "the dialog's button";
                if (!button) {
                    shown->endDialog(UColorSelectorDialog::kCancelTag);
                    return true;
                }
                EXPECT_TRUE(clickAgainAt(centreOnScreen(button)));
                return true;
            },
        });
        EXPECT_TRUE(clickView("cellColor"));
        EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
        return entry;
    }

    ButtonAnswers answers;
    ColourPicker picker;
    USystemScheme* system = nullptr;
    UValue* loop = nullptr;
    UValue* ok = nullptr;
    UValue* cancel = nullptr;
    UColorValue* colour = nullptr;
};

} // namespace

TEST_F(SkinButtons, theRowTheCheckBoxAndTheColourCellAreBuiltAtTheirPlaces) {
    struct Case {
        const char8* name;
        const char8* className;
    };
    const Case cases[] = {
        {"buttonOk", "UTextButton"},
        {"buttonCancel", "UTextButton"},
        {"Loop recording", "UPlatformCheckBox"},
        {"cellColor", "UColorCell"},
    };
    for (const Case& c : cases) {
        UView* found = view(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(found->isTypeOf(c.className)) << c.name << " is a " << found->getClassName();
        EXPECT_GT(found->getFrameRect().rect.getWidth(), 0) << c.name;
    }
    auto* okButton = static_cast<UTextButton*>(view("buttonOk"));
    EXPECT_TRUE(okButton->isDefault()) << "OK is the default button";
    EXPECT_FALSE(static_cast<UTextButton*>(view("buttonCancel"))->isDefault());
    EXPECT_EQ(pixelAt(centreOf("cellColor")), UColor(0).getARGB() & 0xFFFFFF) << "the cell shows its colour";
    screenshot("buttons-built");
}

TEST_F(SkinButtons, aClickPressesAButtonAndSpaceLeavesTheCheckBoxInThePlainWindow) {
    ASSERT_TRUE(clickView("buttonOk"));
    ASSERT_TRUE(pump([this] { return answers.tags.size() == 1; })) << "the press of OK was reported";
    EXPECT_EQ(answers.tags, std::vector<int32>{UModalDialog::kOkTag});
    ASSERT_TRUE(clickView("buttonCancel"));
    ASSERT_TRUE(pump([this] { return answers.tags.size() == 2; }));
    EXPECT_EQ(answers.tags.back(), UModalDialog::kCancelTag);

    UView* box = findOfClass(view("Buttons"), "UPlatformCheckBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickAt(centreOnScreen(box)));
    ASSERT_TRUE(pump([this] { return loop->getValue() == 1; })) << "a click checks the box";
    EXPECT_TRUE(box->hasFocus()) << "and gives it the focus";
    ASSERT_TRUE(pressKey("space"));
    settle(200);
    EXPECT_EQ(loop->getValue(), 1) << "Space does not toggle the box outside a modal dialog";
    screenshot("buttons-plain-window");
}

TEST_F(SkinButtons, inTheTemplatesModalDialogSpaceTogglesTheBoxReturnPressesOkAndEscapeCancel) {
    struct Case {
        const char* key;
        int32 pressed;
        const char* picture;
    };
    const Case cases[] = {
        {"Return", UModalDialog::kOkTag, "buttons-dialog-return"},
        {"Escape", UModalDialog::kCancelTag, "buttons-dialog-escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        answers.tags.clear();
        loop->setValue(0);
        UModalDialog* dialog = nullptr;
        int32 toggled = -1;
        ModalScript script({
            waitForDialog("UModalDialog", dialog),
            [&] {
                EXPECT_TRUE(focusDialog(dialog));
                UView* box = findOfClass(dialog, "UPlatformCheckBox");
                EXPECT_NE(box, nullptr);
                if (!box) {
                    dialog->endDialog(UModalDialog::kCancelTag);
                    return true;
                }
                EXPECT_TRUE(box->isTypeOf("UPlatformCheckBox"));
                EXPECT_TRUE(clickAgainAt(centreOnScreen(box)));
                EXPECT_TRUE(pump([&] { return loop->getValue() == 1; })) << "a click checks the box";
                EXPECT_TRUE(pressKey("space"));
                EXPECT_TRUE(pump([&] { return loop->getValue() == 0; })) << "Space toggles it in the dialog";
                EXPECT_TRUE(pressKey("space"));
                EXPECT_TRUE(pump([&] { return loop->getValue() == 1; }));
                toggled = loop->getValue();
                dialogPicture(dialog, c.picture);
                return true;
            },
            [&] {
                EXPECT_TRUE(pressKey(c.key));
                return true;
            },
        });
        EXPECT_TRUE(wizard().runDialog("Buttons", controller().getController(), 0, nullptr, -1));
        EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
        EXPECT_EQ(toggled, 1);
        EXPECT_EQ(answers.tags, std::vector<int32>{c.pressed}) << "the key pressed that button";
        EXPECT_EQ(openDialog(), nullptr) << "the dialog has gone";
    }
}

TEST_F(SkinButtons, aPaletteClickAndOkChangeTheCellsColourWhileCancelLeavesIt) {
    const uint32 start = colour->getPackedColor();
    const int32 cancelled = pickColour(u"Cancel", "buttons-colour-cancel");
    ASSERT_GE(cancelled, 0);
    EXPECT_EQ(picker.opened, 1) << "the click opened the Color Selector";
    EXPECT_EQ(colour->getPackedColor(), start) << "Cancel leaves the cell's colour";

    const int32 chosen = pickColour(u"OK", "buttons-colour-ok");
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(picker.opened, 2);
    EXPECT_EQ(colour->getPackedColor(), UColor(chosen).getARGB()) << "OK gives the cell the palette's colour";
    settle(200);
    EXPECT_EQ(pixelAt(centreOf("cellColor")), UColor(chosen).getARGB() & 0xFFFFFF) << "and the cell shows it";
    screenshot("buttons-colour-changed");
}

TEST_F(SkinButtons, raisingTheValueSliderAfterPaletteBlackGivesAGrey) {
    UColorSelectorDialog* shown = nullptr;
    UModalDialog* dialog = nullptr;
    ModalScript script({
        waitForDialog("UColorSelectorDialog", dialog),
        [&] {
            shown = static_cast<UColorSelectorDialog*>(dialog);
            // Entry 0 (black) is the first cell of the upper row.
            UColorCellArray* palette = shown->getPalette();
            const int32 cell = palette->getCellWidth();
            EXPECT_TRUE(clickAgainAt(onScreen(palette, cell / 3, palette->getClientHeight() / 4)));
            EXPECT_TRUE(pump([&] { return shown->getPaletteValue()->getValue() == 0; })) << "palette black";
            EXPECT_EQ(shown->getBrightnessValue()->getValue(), 0);

            // The "Value" slider's handle dragged from 0 to about two thirds of the track.
            USlider* slider = shown->getBrightnessSlider();
            URect handle;
            slider->getHandleRect(handle, 0.f);
            const int32 y = static_cast<int32>(handle.rect.top + handle.rect.getHeight() / 2);
            const plat::Point from =
                onScreen(slider, static_cast<int32>(handle.rect.left + handle.rect.getWidth() / 2), y);
            const plat::Point to = onScreen(slider, slider->getClientWidth() * 2 / 3, y);
            EXPECT_TRUE(dragFromTo(from, to));
            EXPECT_TRUE(pump([&] { return shown->getBrightnessValue()->getValue() > 0; }))
                << "the value rose";
            const int32 grey = shown->getBrightnessValue()->getValue();
            EXPECT_GT(grey, 100);
            for (int32 channel :
                 {UColorSelectorDialog::kRed, UColorSelectorDialog::kGreen, UColorSelectorDialog::kBlue})
                EXPECT_EQ(shown->getChannelValue(channel)->getValue(), grey) << channel;
            settle(200);
            const uint32 seen = pixelAt(centreOnScreen(shown->getPreview()));
            const uint32 red = (seen >> 16) & 0xFF;
            EXPECT_GT(red, 0u) << std::hex << seen;
            EXPECT_EQ(seen, red << 16 | red << 8 | red) << "the preview shows a grey, 0x" << std::hex << seen;
            dialogPicture(shown, "colorselector");
            return true;
        },
        [&] {
            UTextButton* button = findButton(shown, u"Cancel");
            EXPECT_NE(button, nullptr) << "the dialog's Cancel";
            if (!button) {
                shown->endDialog(UColorSelectorDialog::kCancelTag);
                return true;
            }
            EXPECT_TRUE(clickAgainAt(centreOnScreen(button)));
            return true;
        },
    });
    EXPECT_TRUE(clickView("cellColor"));
    EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
}
