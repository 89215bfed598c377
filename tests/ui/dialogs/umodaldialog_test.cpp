// The modal dialog's button bar, its default button, the letter shortcuts and the keys that
// press them, and what the window's controller changes about the standard buttons.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/udialogscheme.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/text.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/viewsearch.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ModalDialogButtons = DialogTest;

// A controller that renames the standard buttons when asked and counts the other messages.
class NamingController : public SkinTestController {
public:
    // Both branches test the name as well as the message, so an enquiry whose name is null falls
    // through to the base class like any other message. A return of 1 reports the enquiry as
    // answered.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UModalDialog::kEnquireActionNameMessage) && okName) {
            message->setString(UModalDialog::kActionNameKey, okName);
            return 1;
        }
        if (message->isMessage(UModalDialog::kEnquireCancelNameMessage) && cancelName) {
            message->setString(UModalDialog::kCancelNameKey, cancelName);
            return 1;
        }
        return SkinTestController::handleMessage(message);
    }
    // Null means that the enquiry is left unanswered here. The pointers are borrowed, so a test
    // must give them text that outlives the controller, such as a literal.
    const char16* okName = nullptr;
    const char16* cancelName = nullptr;
};

// Gives null both when no view has the name and when the view found is no UTextButton. The type is
// checked before the cast, so callers need only one null test.
UTextButton* buttonNamed(const UView* root, const char16* name) {
    UView* view = testsupport::findViewNamed(root, name);
    return view && view->isTypeOf("UTextButton") ? static_cast<UTextButton*>(view) : nullptr;
}

// The title doubles as the view's name, so tests can look a button up or compare it by its title.
// The new button is handed to parent and the returned pointer is only borrowed. The check is an
// EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
UTextButton* addButton(UView* parent, const FRect& frame, const char16* title, UValue* value = nullptr) {
    auto* button = new UTextButton(URect(frame), value, title, 0);
    button->setName(title);
    EXPECT_TRUE(parent->addSubView(button));
    return button;
}

// The control bound to value below view, depth first.
UControl* controlOfValue(const UView* view, const UValue* value) {
    // Each control is tested before its own subviews, and the first match ends the search. The
    // view passed in is never tested itself and must not be null. A null value would match the
    // first control that has none.
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->getValue() == value)
            return static_cast<UControl*>(sub);
        if (UControl* found = controlOfValue(sub, value)) return found;
    }
    return nullptr;
}

// Gives 0 for a button without a shortcut, so a string built from several buttons keeps one place
// for each of them.
char16 shortcutOf(const UControl* button) {
    UKeyCode key;
    return button->getKeyCode(key) ? key.character : char16(0);
}

} // namespace

TEST(ModalDialogBar, theBarLiesBelowOrOverTheContentAndKeepsOffTheSizeGrip) {
    struct Case {
        const char* name;
        bool onContent;
        bool sizeGrip;
        FRect bar;
    };
    // In the cases below 8 is kept free at each side, 6 separates the bar from the content's
    // bottom edge, and 18 more is taken from the right for a size grip.
    const UModalDialog::ButtonBarMetrics metrics{8, 6, 18};
    const Case cases[] = {
        {"below the content", false, false, FRect(8, 106, 292, 128)},
        {"over the content's bottom", true, false, FRect(8, 72, 292, 94)},
        {"beside a size grip", false, true, FRect(8, 106, 274, 128)},
        {"over the content beside a size grip", true, true, FRect(8, 72, 274, 94)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a client width of 300, content down to 100 and a row of 22, the bar below runs from
        // 100 + 6 = 106 to 128. On the content it ends at 100 - 6 = 94 and so starts at 72. The
        // right edge is 300 - 8 = 292, or 292 - 18 = 274 beside a grip.
        const URect bar = UModalDialog::getButtonBarRect(300, 100, 22, metrics, c.onContent, c.sizeGrip);
        EXPECT_EQ(bar.rect, c.bar);
    }
}

// At a width of 300 the free space is 284 - 168 = 116, which is not below 32, so the width stays.
// At 100 with both buttons it is -84, and the missing 32 + 84 = 116 gives 216.
TEST_F(ModalDialogButtons, theWindowGrowsForTheBarUnlessTheButtonsLieOnTheContentAndWidensToFitThem) {
    struct Case {
        const char* name;
        bool onContent;
        int32 width;
        int32 cancelTag;
        int32 clientHeight;
        int32 clientWidth;
    };
    // Scheme defaults: buttons 80 x 22, spacing 8, insets 8, margin 8. The content reaches y 100.
    const Case cases[] = {
        {"grows by the row and two insets", false, 300, UModalDialog::kCancelTag, 100 + 22 + 16, 300},
        {"the buttons on the content", true, 300, UModalDialog::kCancelTag, 100, 300},
        // free = (100 - 16) - (80 + 8 + 80) = -84 < 32: widens by 116.
        {"too narrow for both buttons", false, 100, UModalDialog::kCancelTag, 138, 216},
        // free = (100 - 16) - 80 = 4 < 32: widens by 28.
        {"too narrow for OK alone", false, 100, UModalDialog::kNoCancelTag, 138, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so that the style flag is set on a scheme object that lives for
        // one case only. The flag has to be set before the buttons are added, as it decides where
        // they go.
        ScopedDefaultScheme scheme;
        scheme.get().setStyleFlag(UScheme::kButtonsOnContentFlag, c.onContent);
        // The window is made 160 high, yet 138 or 100 is expected below: the final height follows
        // from the content's bottom at 100 and not from the height given here.
        auto dialog =
            SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, c.width, 160)), 0, u"Dialog"));
        auto* content = new UView(URect(FRect(0, 0, c.width, 100)), u"content");
        ASSERT_TRUE(dialog->addSubView(content));
        // The row name becomes the prefix of the button names, which is how row.ok and row.cancel
        // are found below. It is therefore set before the buttons are made.
        dialog->setButtonRowName("row");
        // Starts at a negative point, so a call that left the output unwritten would not pass for
        // a corner inside the window.
        UPoint okCorner(-1, -1);
        ASSERT_TRUE(dialog->addStandardButtons(UModalDialog::kOkTag, c.cancelTag, nullptr, &okCorner));
        // The refused second call comes before the size checks, so they also show that it neither
        // grew nor widened the window again.
        EXPECT_FALSE(dialog->addStandardButtons()) << "one bar only";
        EXPECT_EQ(dialog->getClientHeight(), c.clientHeight);
        EXPECT_EQ(dialog->getClientWidth(), c.clientWidth);
        UTextButton* ok = buttonNamed(dialog.get(), u"row.ok");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(buttonNamed(dialog.get(), u"row.cancel") != nullptr,
                  c.cancelTag != UModalDialog::kNoCancelTag);
        EXPECT_EQ(dialog->getDefaultButton(), ok) << "OK is the default button";
        EXPECT_TRUE(ok->isDefault());
        // The point is converted in place, from the button's own origin to window coordinates, and
        // then compared with what addStandardButtons reported.
        UPoint corner(0, 0);
        ok->frameToWindow(corner);
        EXPECT_EQ(std::make_pair(okCorner.x, okCorner.y), std::make_pair(corner.x, corner.y))
            << "the OK position is the button's corner in the window";
        EXPECT_EQ(UModalDialog::findControlByTag(dialog.get(), UModalDialog::kOkTag), ok)
            << "a button answers the tag of its value";
    }
}

TEST_F(ModalDialogButtons, theControllerNamesAndBindsTheStandardButtons) {
    ScopedDefaultScheme scheme;
    auto controller = SharedPtr<NamingController>::adopt(new NamingController);
    // Only the OK name is given. The cancel name stays null, so that enquiry goes to the base
    // class and the Cancel button must keep its standard title.
    controller->okName = u"Export";
    auto* okValue = controller->publish("ok value", new UValue);
    // Offered under the key for the OK object. Nothing is offered for Cancel, so the dialog has to
    // supply that value itself, and the checks below expect it to carry the cancel tag.
    controller->setObject(okValue, UModalDialog::kOkObject, true);
    // This condition concerns Cancel alone: further down Cancel must be excluded from the remote
    // focus while OK is not.
    controller->defineCondition(UModalDialog::kCancelNoRemoteFlag);
    auto dialog =
        SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 300, 100)), 0, u"Dialog"));
    // The controller is set before addStandardButtons, because the titles, the OK value and the
    // remote flag checked below all come from it.
    dialog->setController(static_cast<FObject*>(controller.get()));
    ASSERT_TRUE(dialog->addSubView(new UView(URect(FRect(0, 0, 300, 100)), u"content")));
    dialog->setButtonRowName("row");
    ASSERT_TRUE(dialog->addStandardButtons());
    UTextButton* ok = buttonNamed(dialog.get(), u"row.ok");
    UTextButton* cancel = buttonNamed(dialog.get(), u"row.cancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(utf8(ok->getTitle()), "Export");
    EXPECT_EQ(utf8(cancel->getTitle()), "Cancel") << "not answered: the standard title stays";
    EXPECT_EQ(ok->getValue(), okValue) << "OK binds to the controller's value";
    EXPECT_NE(cancel->getValue(), nullptr);
    EXPECT_EQ(cancel->getValue()->getTag(), UModalDialog::kCancelTag);
    EXPECT_TRUE(cancel->isRemoteFocusExcluded(1));
    EXPECT_FALSE(ok->isRemoteFocusExcluded(1));
    // Detaches the controller while both objects are still alive, instead of leaving it to the
    // order in which the locals are destroyed.
    dialog->setController(nullptr);
}

TEST_F(ModalDialogButtons, whatTheDialogDoesNotHandleGoesOnToItsControllerOnce) {
    // A controller that notes every notification it is passed.
    class NotedController : public SkinTestController {
    public:
        // Only records and does not call the base class, so the list holds exactly what reached
        // this controller. Senders are kept as plain pointers and are only compared by address.
        void notify(CmObject* sender, int32 message) override { noted.emplace_back(sender, message); }
        std::vector<std::pair<CmObject*, int32>> noted;
    };
    ScopedDefaultScheme scheme;
    // The senders are a value that has the dialog as its controller but belongs to no button, the
    // value behind the OK button, and a view that is not tied to the dialog at all.
    enum class Sender { ownValue, okButton, otherObject };
    struct Case {
        const char* name;
        Sender sender;
        int32 message;
        bool passedOn;
        // The expected dialog result. It stays 0 for whatever is passed on, while the press of OK
        // sets it to the OK tag and must not reach the controller.
        int32 result;
    };
    const Case cases[] = {
        {"an edit of a value of the dialog that is no button", Sender::ownValue, UValue::kChanged, true, 0},
        {"another message of such a value", Sender::ownValue, UValue::kEditingChanged, true, 0},
        {"a change of an object the dialog is told of", Sender::otherObject, UValue::kChanged, true, 0},
        {"a press of OK, which the dialog handles itself", Sender::okButton, UValue::kChanged, false,
         UModalDialog::kOkTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = SharedPtr<NotedController>::adopt(new NotedController);
        auto dialog =
            SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 300, 100)), 0, u"Dialog"));
        dialog->setController(static_cast<FObject*>(controller.get()));
        ASSERT_TRUE(dialog->addSubView(new UView(URect(FRect(0, 0, 300, 100)), u"content")));
        ASSERT_TRUE(dialog->addStandardButtons());
        auto own = SharedPtr<UValue>::adopt(new UValue);
        // Makes the dialog this value's controller under tag 7, which is not given to any button
        // here.
        own->setController(dialog.get(), 7, false);
        auto other = SharedPtr<UView>::adopt(new UView(URect(), u"other"));
        // The casts give the branches a common type, as the conditional operator needs one. The OK
        // value is looked up by its tag, which works only after the standard buttons were added.
        CmObject* sender = c.sender == Sender::ownValue   ? static_cast<CmObject*>(own.get())
                           : c.sender == Sender::okButton ? dialog->findButtonValue(UModalDialog::kOkTag)
                                                          : static_cast<CmObject*>(other.get());
        ASSERT_NE(sender, nullptr);
        // The dialog is called directly, so the test covers what it does with a notification and
        // not how a value delivers one.
        dialog->notify(sender, c.message);
        if (c.passedOn) {
            // Exactly one entry is required, so a message passed on twice fails as well. The
            // ASSERT also stops the test before the list is indexed when it is empty.
            ASSERT_EQ(controller->noted.size(), 1u);
            EXPECT_EQ(controller->noted[0].first, sender);
            EXPECT_EQ(controller->noted[0].second, c.message);
        } else {
            EXPECT_TRUE(controller->noted.empty());
        }
        EXPECT_EQ(dialog->getDialogResult(), c.result);
        // Undoes the link with the same tag and flag it was made with, while the dialog still
        // exists.
        own->setController(nullptr, 7, false);
        dialog->setController(nullptr);
    }
    // Without a controller nothing is passed on.
    auto dialog =
        SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 300, 100)), 0, u"Dialog"));
    auto value = SharedPtr<UValue>::adopt(new UValue);
    // The dialog has neither a controller nor buttons here, so the call must cope with having
    // nobody to pass the message to, and must not end the dialog.
    dialog->notify(value.get(), UValue::kChanged);
    EXPECT_FALSE(dialog->hasEnded());
}

TEST_F(ModalDialogButtons, openingChoosesTheDefaultButtonAndGivesEveryButtonItsOwnLetter) {
    struct Case {
        const char* name;
        // Titles and frames in tree order; the mark names the standard default, -1 none.
        std::vector<std::pair<const char16*, FRect>> buttons;
        // An index into buttons, so the order of that list matters both here and for the shortcuts
        // string.
        int32 marked;
        const char16* expectedDefault;
        // One character for each button in tree order, in lower case, with 0 for a button that
        // gets none. Skip finds s taken by Save and moves on to k. The title 1 has no letter at
        // all, so its place holds 0, while og can still use o because Go took g.
        std::u16string shortcuts;
    };
    // In the second case Later and Now share the lowest row, from 60 to 84, and Now wins with its
    // left edge at 10 against 100. In the third, Yes lies above No and is chosen only because of
    // its mark.
    const Case cases[] = {
        {"Save and Skip share their first letter",
         {{u"Save", FRect(10, 60, 90, 84)}, {u"Skip", FRect(100, 60, 180, 84)}},
         -1,
         u"Save",
         u"sk"},
        {"the lowest button wins, then the leftmost",
         {{u"Apply", FRect(100, 10, 180, 34)},
          {u"Later", FRect(100, 60, 180, 84)},
          {u"Now", FRect(10, 60, 90, 84)}},
         -1,
         u"Now",
         u"aln"},
        {"the marked default wins over the lowest",
         {{u"Yes", FRect(10, 10, 90, 34)}, {u"No", FRect(10, 60, 90, 84)}},
         0,
         u"Yes",
         u"yn"},
        {"a button without a free letter gets none",
         {{u"Go", FRect(10, 60, 90, 84)}, {u"og", FRect(100, 60, 180, 84)}, {u"1", FRect(100, 10, 180, 34)}},
         -1,
         u"Go",
         std::u16string(u"go") + char16(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog");
        // The buttons lie in a group below the dialog and not directly in it, so both the choice
        // of the default and the handing out of letters have to search deeper than the first
        // level.
        auto* group = new UView(URect(FRect(0, 0, 200, 100)), nullptr);
        ASSERT_TRUE(dialog->addSubView(group));
        std::vector<UTextButton*> buttons;
        for (const auto& [title, frame] : c.buttons) buttons.push_back(addButton(group, frame, title));
        // Must come before open(), which makes the choice and clears the mark again, as the check
        // further down shows.
        if (c.marked >= 0) buttons[c.marked]->setStdDefault(true);
        ASSERT_TRUE(dialog->open());
        ASSERT_NE(dialog->getDefaultButton(), nullptr);
        EXPECT_EQ(dialog->getDefaultButton()->getName(), String(c.expectedDefault));
        EXPECT_TRUE(dialog->getDefaultButton()->isDefault());
        EXPECT_FALSE(dialog->getDefaultButton()->isStdDefault()) << "the mark is used up";
        EXPECT_EQ(desktop->getFocusView(), dialog->getDefaultButton()) << "the default button has the focus";
        std::u16string shortcuts;
        for (UTextButton* button : buttons) shortcuts += shortcutOf(button);
        EXPECT_EQ(shortcuts, c.shortcuts);
        dialog->close();
        // Closing may leave messages queued. They are worked off here, before the next case opens
        // its dialog and before the window count is checked at the end. The dialog pointer is not
        // used after close().
        FMessenger::instance()->dispatchMessages();
    }
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

// A dialog opens centred on the screen, also when it is shown without a modal loop; a place its
// owner gives it before it opens wins.
TEST_F(ModalDialogButtons, aDialogOpensCentredUnlessItsOwnerPlacesIt) {
    struct Case {
        const char* name;
        bool placed;
        bool centred;
    };
    const Case cases[] = {
        {"shown as it was made", false, true},
        {"moved by its owner first", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog");
        // The position counts as the owner's choice only when it is given before open().
        if (c.placed) dialog->setPosition(UPoint(40, 30));
        ASSERT_TRUE(dialog->open());
        // The platform window is asked for after open(). It keeps a record of its calls, which is
        // where the centring shows.
        FakePlatformWindow* fake = user.fakeOf(dialog);
        ASSERT_NE(fake, nullptr);
        // Checks both directions: a centred dialog must have made at least one call starting with
        // center, and a placed one none.
        EXPECT_EQ(fake->callsStartingWith("center").empty(), !c.centred);
        dialog->close();
        FMessenger::instance()->dispatchMessages();
    }
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

TEST_F(ModalDialogButtons, returnPressesTheDefaultButtonAndALetterItsButton) {
    struct Case {
        const char* name;
        // The arguments are the character, the virtual key and the modifiers. A letter comes as a
        // character with no virtual key, Return and Escape the other way round.
        UKeyCode key;
        bool cancelIsDefault;
        int32 result;
    };
    // The letter o is tried with Cancel as the default, so a result of OK can come only from the
    // letter and not from the default button.
    const Case cases[] = {
        {"Return presses OK", UKeyCode(0, UKeyCode::kReturn, 0), false, UModalDialog::kOkTag},
        {"Enter with a modifier still presses it", UKeyCode(0, UKeyCode::kEnter, 4), false,
         UModalDialog::kOkTag},
        {"Return presses Cancel made the default", UKeyCode(0, UKeyCode::kReturn, 0), true,
         UModalDialog::kCancelTag},
        {"Escape cancels", UKeyCode(0, UKeyCode::kEscape, 0), false, UModalDialog::kCancelTag},
        {"c presses Cancel", UKeyCode(u'c', 0, 0), false, UModalDialog::kCancelTag},
        {"o presses OK", UKeyCode(u'o', 0, 0), true, UModalDialog::kOkTag},
    };
    ScopedDefaultScheme scheme;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new UModalDialog(URect(FRect(0, 0, 300, 100)), 0, u"Dialog");
        ASSERT_TRUE(dialog->addSubView(new UView(URect(FRect(0, 0, 300, 100)), u"content")));
        ASSERT_TRUE(dialog->addStandardButtons());
        if (c.cancelIsDefault) {
            // No row name is set in this test, so the Cancel button is found through the value it
            // is bound to instead of by its name.
            UControl* cancel = controlOfValue(dialog, dialog->findButtonValue(UModalDialog::kCancelTag));
            ASSERT_NE(cancel, nullptr);
            dialog->setDefaultButton(cancel);
            EXPECT_TRUE(cancel->isDefault());
        }
        // The action is set before run() and sends the key while the dialog is running. It
        // captures the case by reference, which is sound because run() returns within the same
        // pass of the loop.
        user.action = [&](UModalDialog&) { UController::instance()->onKeyDown(c.key); };
        EXPECT_EQ(dialog->run(), c.result);
        // The dialog is still owned here after run() has returned, so this test gives up its
        // reference itself.
        dialog->release();
    }
}

TEST_F(ModalDialogButtons, theFocusedButtonShowsTheDefaultLookAndGivesItBackWhenItLosesTheFocus) {
    auto dialog =
        SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog"));
    UTextButton* ok = addButton(dialog.get(), FRect(100, 60, 180, 84), u"OK");
    UTextButton* other = addButton(dialog.get(), FRect(10, 60, 90, 84), u"Other");
    auto* label = new UView(URect(FRect(0, 0, 50, 20)), u"label");
    ASSERT_TRUE(dialog->addSubView(label));
    dialog->setDefaultButton(ok);
    // Hands the focus message straight to the dialog, so neither an open window nor a real change
    // of focus is needed. The view travels under the focus key, and a result of 1 means that the
    // dialog handled the message.
    auto focus = [&](const char8* id, UView* view) {
        FMessage message(id);
        message.setObject(UDesktop::kFocusViewKey, view, 0);
        EXPECT_EQ(dialog->handleMessage(&message), 1);
    };
    // The look moves to the focused button, so two buttons never show it at once, although OK
    // remains the default button.
    focus(UDesktop::kViewTakeFocusMessage, other);
    EXPECT_TRUE(other->isDefault());
    EXPECT_FALSE(ok->isDefault());
    focus(UDesktop::kViewLooseFocusMessage, other);
    EXPECT_FALSE(other->isDefault());
    // A plain view cannot show the default look, so the look has to return to the button that is
    // still the default.
    focus(UDesktop::kViewTakeFocusMessage, label);
    EXPECT_TRUE(ok->isDefault()) << "anything else focused: the default button shows it again";
    EXPECT_EQ(dialog->getDefaultButton(), ok);
    // With the label focused last, changing the default button moves the look at once, without
    // another focus message.
    dialog->setDefaultButton(other);
    EXPECT_FALSE(ok->isDefault());
    EXPECT_TRUE(other->isDefault());
}

TEST(ModalDialogCopy, aCopyKeepsTheDefaultButtonWithoutTakingItsLookFromTheSource) {
    // What the copy does with its default button before it goes away.
    enum class Then { nothing, newDefault, noDefault };
    // In each case the source's button must end with the same reference count and the same look,
    // whichever way the copy lets go of it.
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"the copy is released", Then::nothing},
        {"the copy makes a button of its own the default", Then::newDefault},
        {"the copy drops its default button", Then::noDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog =
            SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog"));
        UTextButton* ok = addButton(dialog.get(), FRect(100, 60, 180, 84), u"OK");
        dialog->setDefaultButton(ok);
        // Taken after the button became the default, so the count already includes whatever the
        // source dialog holds. Only the copy's share is measured from here on.
        const int32 references = ok->getRefCount();
        // The clone belongs to the test and is released by hand below, at the point where the
        // count has to fall back.
        auto* copy = static_cast<UModalDialog*>(dialog->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getDefaultButton(), ok) << "the copy refers to the same default button";
        EXPECT_EQ(ok->getRefCount(), references + 1) << "with a reference of its own";
        // Gives the copy a button of its own. Making it the default must light this button without
        // putting out the source's.
        auto* own = new UTextButton(URect(FRect(10, 60, 90, 84)), nullptr, u"Other", 0);
        ASSERT_TRUE(copy->addSubView(own));
        if (c.then == Then::newDefault) {
            copy->setDefaultButton(own);
            EXPECT_TRUE(own->isDefault());
        }
        if (c.then == Then::noDefault) copy->setDefaultButton(nullptr);
        copy->release();
        // Dropping or replacing the default gives the copy's reference back early, and releasing
        // the copy must then not give it back a second time.
        EXPECT_EQ(ok->getRefCount(), references);
        EXPECT_TRUE(ok->isDefault()) << "the source's button keeps its default look";
        EXPECT_EQ(dialog->getDefaultButton(), ok);
    }
}

// Two buttons share tag 7. The one in the group is deeper but comes first in the walk, so it wins
// over the later one that lies directly below the root.
TEST(ModalDialogSearch, findControlByTagSearchesTheWholeTreeDepthFirst) {
    auto root = SharedPtr<UView>::adopt(new UView(URect(FRect(0, 0, 200, 100)), nullptr));
    auto* group = new UView(URect(FRect(0, 0, 200, 50)), nullptr);
    ASSERT_TRUE(root->addSubView(group));
    auto* deep = addButton(group, FRect(0, 0, 50, 20), u"deep");
    deep->setTag(7);
    auto* later = addButton(root.get(), FRect(0, 60, 50, 80), u"later");
    later->setTag(7);
    auto* other = addButton(root.get(), FRect(60, 60, 110, 80), u"other");
    // Shows that -1 is searched for like any other tag and does not stand for no tag. An unknown
    // tag and a null root both give null.
    other->setTag(-1);
    EXPECT_EQ(UModalDialog::findControlByTag(root.get(), 7), deep);
    EXPECT_EQ(UModalDialog::findControlByTag(root.get(), -1), other);
    EXPECT_EQ(UModalDialog::findControlByTag(root.get(), 3), nullptr);
    EXPECT_EQ(UModalDialog::findControlByTag(nullptr, 7), nullptr);
}

namespace {

// A plain document window.
class PlainWindow : public UWindow {
public:
    PlainWindow() : UWindow(URect(FRect(0, 0, 200, 100)), 0, u"w") {}
    int32 getWindowType() const override { return 1; }
};

// The colour a window's background brush fills with; a grey of 1 for no brush.
UColor backgroundOf(const UWindow& window) {
    // The fallback differs from the three colours used in the test below, so a window without a
    // brush fails the comparison instead of matching by chance.
    const UBrush* brush = window.getBackgroundBrush(nullptr);
    return brush ? brush->getColor() : UColor(1, 1, 1, 0xFFFF);
}

} // namespace

TEST(ModalDialogLook, aDialogIsFilledWithTheDialogBackgroundAndDrawsWithTheDialogScheme) {
    const UColor windowBack(0x1000, 0x2000, 0x3000, 0xFFFF);
    const UColor dialogBack(0xA000, 0xB000, 0xC000, 0xFFFF);
    const UColor own(0x4000, 0x4000, 0x4000, 0xFFFF);
    struct Case {
        const char* name;
        bool dialog;
        bool ownBackground;
        bool dialogSchemeInstalled;
        // Points to one of the three colours above, which outlive the cases.
        const UColor* filled;
    };
    const Case cases[] = {
        {"a plain window takes windowback", false, false, false, &windowBack},
        {"a dialog takes dialogback", true, false, false, &dialogBack},
        {"a dialog takes dialogback through the dialog scheme", true, false, true, &dialogBack},
        {"a plain window keeps the default scheme", false, false, true, &windowBack},
        {"a dialog's own background wins", true, true, true, &own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDefaultScheme scheme;
        scheme.get().setColor(UScheme::getColorIndex("windowback"), windowBack);
        // Both colours are set on the default scheme only. The dialog scheme is built on top of
        // that one, so the third case shows that dialogback is still found through it.
        scheme.get().setColor(UScheme::getColorIndex(UModalDialog::kBackgroundColor), dialogBack);
        auto dialogScheme = SharedPtr<UScheme>::adopt(new UDialogScheme(&scheme.get()));
        // Installed before the window is made, and for all windows alike. It is the window's kind
        // that decides whether it is used.
        if (c.dialogSchemeInstalled) UScheme::setDialogScheme(dialogScheme.get());
        auto window = SharedPtr<UWindow>::adopt(
            c.dialog ? static_cast<UWindow*>(new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"d"))
                     : new PlainWindow);
        if (c.ownBackground) window->setBackground(UBrush(own));
        EXPECT_TRUE(backgroundOf(*window) == *c.filled);
        // Only a dialog draws with the dialog scheme, and only while one is installed. A
        // background of its own changes the fill but not the scheme, as the last case checks.
        UScheme* expected = c.dialog && c.dialogSchemeInstalled ? dialogScheme.get() : &scheme.get();
        EXPECT_EQ(window->getScheme(), expected);
        // The installed scheme is shared by all cases, so it is taken out before dialogScheme goes
        // out of scope. The checks above are EXPECTs, which do not return early, so a failed one
        // still reaches this line.
        UScheme::setDialogScheme(nullptr);
    }
}
