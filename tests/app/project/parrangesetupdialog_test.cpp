// The project setup dialog's controller over a document with a stand-in system: the pan law shown
// and stored (a -3 dB code and an unchanged choice keep their code), the display format stored,
// the rate menu's titles, order and tags, the length floor, the modified marks and the apply
// messages, the dialog run through the standard dialog's hook, and the frame-rate choice.
#include "sequencer/app/project/parrangesetupdialog.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/app/project/psettimecodedialog.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/app/parrangementfakesystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SetupDialogTest : public FakeSystemDocumentTest {
protected:
    void TearDown() override {
        // The hook is shared by the standard dialogs, and one test installs a lambda that refers
        // to its own local variables. Taking it out here keeps a later test from calling it after
        // those variables are gone.
        UStandardDialog::setHook({});
        FakeSystemDocumentTest::TearDown();
    }
    static std::string text(PArrangeSetupController& c, const char8* name) {
        String out;
        c.findValue(name)->toString(out);
        return out.text8();
    }
};

// Code 3 is a -3 dB law as code 2 is: it shows "-3 dB", and confirming without touching the menu
// keeps every code as stored.
TEST_F(SetupDialogTest, thePanLawShowsItsEntryAndAnUntouchedChoiceKeepsTheStoredCode) {
    struct Case {
        int32 code;
        int32 chosen; // -1: left as shown
        int32 shown;
        int32 stored;
    };
    // Read with the table, entries 0 to 4 store the codes 1, 5, 2, 4 and 6. Two more codes share
    // an entry: 3 shows entry 2 as code 2 does, and 0 shows entry 4 as code 6 does. Choosing entry
    // 2 from code 5 therefore stores 2 and not 3, while code 3 left alone stays 3.
    for (const Case& c :
         {Case{3, -1, 2, 3}, Case{2, -1, 2, 2}, Case{1, -1, 0, 1}, Case{0, -1, 4, 0}, Case{6, -1, 4, 6},
          Case{3, 1, 2, 5}, Case{3, 4, 2, 6}, Case{5, 2, 1, 2}, Case{6, 3, 4, 4}, Case{4, 0, 3, 1}}) {
        SCOPED_TRACE(std::to_string(c.code) + " -> " + std::to_string(c.chosen));
        setup().panLaw = c.code;
        auto* controller = new PArrangeSetupController(document);
        EXPECT_EQ(controller->findValue("panlaw")->getValue(), c.shown);
        // plugSetValueEdited stands for the user's choice in the menu. At -1 it is skipped, so
        // apply has to leave the code as it was instead of turning the shown entry back into one:
        // code 0 shows entry 4, which would come back as 6.
        if (c.chosen >= 0) controller->findValue("panlaw")->plugSetValueEdited(c.chosen);
        controller->apply();
        EXPECT_EQ(setup().panLaw, c.stored);
        controller->release();
    }
}

TEST_F(SetupDialogTest, thePanLawEntriesReadAsTheMenuShowsThem) {
    setup().panLaw = 3;
    auto* controller = new PArrangeSetupController(document);
    EXPECT_EQ(text(*controller, "panlaw"), "-3 dB");
    controller->release();
}

TEST_F(SetupDialogTest, aTimecodeDisplayFormatStoresTheFrameTypeAndOthersTheirOwnType) {
    struct Case {
        int32 format;
        int32 stored;
    };
    // The setup holds 25 frames while the last case picks a 30 frame format, so the two can be
    // told apart: timecode stores the setup's 25, not the 30 of the choice.
    setup().frameType = TTimeDomain::kFrames25;
    for (const Case& c : {Case{TTimeDomain::kSeconds, TTimeDomain::kSeconds},
                          Case{TTimeDomain::kSamples, TTimeDomain::kSamples},
                          Case{TTimeDomain::kFrames30, TTimeDomain::kFrames25}}) {
        SCOPED_TRACE(c.format);
        auto* controller = new PArrangeSetupController(document);
        static_cast<TTimeFormatValue*>(controller->findValue("timeformat"))->setDomainType(c.format);
        controller->apply();
        EXPECT_EQ(setup().timeType, c.stored);
        EXPECT_EQ(setup().frameType, TTimeDomain::kFrames25);
        controller->release();
    }
}

TEST_F(SetupDialogTest, ratesAreTitledInKilohertzWithThreeDecimals) {
    // The rate is divided by 1000 and trailing zeros stay: 352800 gives "352.800 kHz" and 11025
    // gives "11.025 kHz". No controller is needed, as formatRate is static.
    for (const auto& [rate, title] : std::vector<std::pair<double, std::string>>{
             {44100.0, "44.100 kHz"}, {352800.0, "352.800 kHz"}, {11025.0, "11.025 kHz"}}) {
        String out;
        PArrangeSetupController::formatRate(rate, out);
        EXPECT_EQ(std::string(out.text8()), title);
    }
}

// Supported rates first, then the separator and the rest; every item's tag is its table index,
// so choosing an item from the second group stores that item's rate.
TEST_F(SetupDialogTest, theRateMenuListsSupportedRatesFirstAndChoosesByTag) {
    // The supported rates and the setup's rate are set before the constructor runs, which fills
    // the menu from the one and selects the other in it.
    system.supportedRates = {44100.0, 48000.0};
    setup().sampleRate = 48000.0f;
    auto* controller = new PArrangeSetupController(document);
    UMenu* menu = controller->getRateMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    std::vector<int32> tags;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        titles.emplace_back(String(menu->getItem(i)->getTitle()).text8());
        tags.push_back(menu->getItem(i)->getTag());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"44.100 kHz", "48.000 kHz", "~-~", "11.025 kHz", "22.050 kHz",
                                                "32.000 kHz", "64.000 kHz", "88.200 kHz", "96.000 kHz",
                                                "176.400 kHz", "192.000 kHz", "352.800 kHz", "384.000 kHz"}));
    // The separator's tag is -1, which no table index can be. 44.1 kHz is item 0 but has tag 3,
    // its place in the ascending table.
    EXPECT_EQ(tags, (std::vector<int32>{3, 4, -1, 0, 1, 2, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(controller->findValue("samplerate")->getValue(), 4) << "48 kHz by its tag";

    // 7 is a tag, not a position: index 7 of the table is 96 kHz, while item 7 of this menu is
    // 88.2 kHz.
    controller->findValue("samplerate")->plugSetValueEdited(7);
    EXPECT_FALSE(controller->comparesWithHardwareRate()) << "a chosen rate clears the hardware comparison";
    controller->apply();
    EXPECT_EQ(setup().sampleRate, 96000.0f);
    controller->release();
}

TEST_F(SetupDialogTest, withoutAnAudioDeviceTheRateMenuIsEmptyAndTheRateStays) {
    system.hasDevice = false;
    setup().sampleRate = 48000.0f;
    auto* controller = new PArrangeSetupController(document);
    EXPECT_EQ(controller->getRateMenu()->countItems(), 0);
    // With no item to choose, the value rests at 0. In a filled menu 0 is the tag of 11.025 kHz,
    // so apply must not take a rate from an empty menu; the setup's 48 kHz stays.
    EXPECT_EQ(controller->findValue("samplerate")->getValue(), 0);
    controller->apply();
    EXPECT_EQ(setup().sampleRate, 48000.0f);
    controller->release();
}

TEST_F(SetupDialogTest, applyCopiesNamesAndTimesRaisesAShortLengthAndMarksTheDocument) {
    setup().length = TTime(gSecondsDomain, 600.0);
    auto* controller = new PArrangeSetupController(document);
    controller->setStringValue("authorname", u"Ada");
    controller->setStringValue("companyname", u"Tolvane");
    auto* length = static_cast<TTimeValue*>(controller->findValue("length"));
    EXPECT_DOUBLE_EQ(length->getMinTime().convertTo(gSecondsDomain), PArrangeSetupController::kMinLength);
    // 3 s is below the floor, so the stored length must come out as 15 s, neither the 3 typed nor
    // the 600 from before.
    length->setSeconds(3.0, false);
    // Cleared just before apply, so that the mark found afterwards can only come from apply
    // itself.
    document->setModified(false);
    controller->apply();
    EXPECT_EQ(std::string(String(document->getAuthor()).text8()), "Ada");
    EXPECT_EQ(std::string(String(document->getCompany()).text8()), "Tolvane");
    EXPECT_DOUBLE_EQ(setup().length.convertTo(gSecondsDomain), 15.0);
    EXPECT_TRUE(document->isModified());
    controller->release();
}

// The modified marks: the first edit sets "usermodified" and enables "applychanges"; "apply" only
// applies then, and every apply clears both again.
TEST_F(SetupDialogTest, theApplyMessageAppliesOnlyAfterAnEditAndClearsTheMarks) {
    setup().volumeMax = 0;
    auto* controller = new PArrangeSetupController(document);
    EXPECT_EQ(controller->getIntValue("usermodified"), 0);
    EXPECT_FALSE(controller->isValueEnabled("applychanges"));

    // setValue changes the value as the program does, without raising the modified mark, so the
    // value now holds 1 while the setup still has 0.
    controller->findValue("volumeMax")->setValue(1); // not an edit
    FMessage apply("apply");
    EXPECT_EQ(controller->handleMessage(&apply), 1);
    EXPECT_EQ(setup().volumeMax, 0) << "nothing edited, nothing applied";

    // The value was set to 1 above, so this edit brings no new number; being an edit is enough to
    // set the marks.
    controller->findValue("volumeMax")->plugSetValueEdited(1);
    EXPECT_EQ(controller->getIntValue("usermodified"), 1);
    EXPECT_TRUE(controller->isValueEnabled("applychanges"));
    FMessage upper("Apply");
    EXPECT_EQ(controller->handleMessage(&upper), 1);
    EXPECT_EQ(setup().volumeMax, 1);
    EXPECT_EQ(controller->getIntValue("usermodified"), 0);
    EXPECT_FALSE(controller->isValueEnabled("applychanges"));

    FMessage tip("GetToolTip");
    EXPECT_EQ(controller->handleMessage(&tip), 1);
    for (const char8* name :
         {"PROJECT_BAR_OFFSET", "PROJECT_DISPLAY_OFFSET", "GET_FRAMERATE_FROM_VIDEO", "PLUX_PULLUP_PULLDOWN"})
        EXPECT_FALSE(controller->checkCondition(name)) << name;
    controller->release();
}

// A control asks for its tooltip with itself in the message, not its value: the control of the
// sample rate gets the deck's check of the rate shown, any other control nothing.
TEST_F(SetupDialogTest, theSampleRateControlsTooltipIsTheDecksCheckOfTheRate) {
    // The deck is not handed to the controller, which has to reach it by itself. It is made first
    // and released last so that it is there for the controller's whole life.
    auto* deck = new PluxDeck;
    auto* controller = new PArrangeSetupController(document);
    UValue* rate = controller->findValue("samplerate");
    ASSERT_NE(rate, nullptr);
    String expected;
    // The expected text is worked out from what the controller shows: the rate behind the shown
    // tag, and whether that rate is compared with the hardware. The test so holds no wording of
    // its own.
    deck->checkSampleRate(standardSampleRate(rate->getValue()), controller->comparesWithHardwareRate(),
                          &expected);
    auto* onRate = new UControl(URect(), u"rate", rate, 0);
    auto* onOther = new UControl(URect(), u"other", controller->findValue("volumeMax"), 0);
    for (UControl* control : std::vector<UControl*>{onRate, onOther}) {
        FMessage tip(UControl::kGetToolTipMessage);
        tip.setObject(UControl::kToolTipControlKey, control, 0);
        EXPECT_EQ(controller->handleMessage(&tip), 1);
        const char16* text = tip.getString(UControl::kToolTipResultKey);
        if (control == onRate) {
            ASSERT_NE(text, nullptr) << "the sample rate's control gets the check's text";
            EXPECT_EQ(String(text), expected);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
    // The controls show values that belong to the controller, so they go before it.
    onRate->release();
    onOther->release();
    controller->release();
    deck->release();
}

TEST_F(SetupDialogTest, theDialogAppliesOnlyWhenConfirmed) {
    struct Case {
        bool confirm;
        const char8* author;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "Grace"}}) {
        SCOPED_TRACE(c.confirm);
        document->setAuthor(String(""));
        std::string title;
        // The hook takes the place of the window: it gets the template name, the controller and
        // the title, edits the author as a user would, and its return value decides between OK and
        // cancel. The edit is made in both passes, so on cancel the typed "Grace" must be dropped.
        UStandardDialog::setHook([&](const char8* name, FController* controller, const char16* text) {
            EXPECT_STREQ(name, PArrangeSetupController::kTemplateName);
            title = String(text).text8();
            controller->findValue("authorname")->plugSetText(u"Grace");
            return c.confirm;
        });
        EXPECT_EQ(PArrangeSetupController::runProjectSetupDialog(document), c.confirm);
        EXPECT_EQ(title, "Project Setup");
        EXPECT_EQ(std::string(String(document->getAuthor()).text8()), c.author);
    }
}

TEST(FrameRateValue, showsItsTypeAsAnIndexIntoTheListInForce) {
    // The list of frame rates is shared by the TFrameRateValue objects and depends on the loaded
    // edition table. Emptying the table first gives the short list of six rates, independent of
    // what ran before.
    EditionStore::clear();
    ASSERT_TRUE(TFrameRateValue::chooseFrameRates());
    TFrameRateValue value(TTimeDomain::kFrames25);
    EXPECT_STREQ(value.getClassName(), "UValue");
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(value.getMax(), 5);
    String name;
    value.toString(name);
    EXPECT_EQ(std::string(name.text8()), "25 fps");
    value.setValue(99);
    EXPECT_EQ(value.getType(), TTimeDomain::kFrames30Drop) << "clamped to the last entry";
    // 60 frames is not in the short list; the value keeps the type all the same and reports
    // kMissingIndex in place of a position.
    TFrameRateValue missing(TTimeDomain::kFrames60);
    EXPECT_EQ(missing.getValue(), TFrameRateValue::kMissingIndex);

    const EditionStore::Row hdtv[] = {{"HDTV_FRAMERATES", 1.0f}};
    EditionStore::loadEditionTable(hdtv, 1);
    ASSERT_TRUE(TFrameRateValue::chooseFrameRates());
    // The same object now has index 9: the position follows the list in force and is not fixed
    // when the value is made.
    EXPECT_EQ(missing.getValue(), 9);
    EXPECT_EQ(value.getMax(), 9);
    // Puts the short list back, since the choice outlives this test.
    EditionStore::clear();
    TFrameRateValue::chooseFrameRates();
}

// An option menu shows every choice through textForValue: the project's frame rate stays as it
// was (it moved to the last entry shown).
TEST(FrameRateValue, showingEachChoicesTextKeepsTheHeldType) {
    EditionStore::clear();
    ASSERT_TRUE(TFrameRateValue::chooseFrameRates());
    TFrameRateValue value(TTimeDomain::kFrames25);
    std::vector<std::string> shown;
    for (int32 index = 0; index <= value.getMax(); ++index) {
        String text;
        value.textForValue(index, text);
        shown.emplace_back(text.text8());
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"24 fps", "25 fps", "29.97 fps", "29.97 dfps", "30 fps", "30 dfps"}));
    EXPECT_EQ(value.getType(), TTimeDomain::kFrames25);
    EXPECT_EQ(value.getValue(), 1);
}

} // namespace

namespace {

// The cursor at 10 s and the typed time 01:00:00:00: the project starts at 3590 s. Cancel and a
// value that is no button change nothing.
TEST_F(SetupDialogTest, settingTheTimecodeAtTheCursorMovesTheProjectStart) {
    struct Case {
        int32 tag;
        double start;
        bool modified;
    };
    // The same time is typed in both cases. OK takes the cursor off it: 3600 s minus 10 s is a
    // start of 3590 s. Cancel leaves the start at 0 and the document unmarked.
    for (const Case& c : {Case{PArrangeSetTimecodeDialog::kCancelTag, 0.0, false},
                          Case{PArrangeSetTimecodeDialog::kOkTag, 3590.0, true}}) {
        SCOPED_TRACE(c.tag);
        setup().start = TTime(gSecondsDomain, 0.0);
        setup().frameType = TTimeDomain::kFrames25;
        document->setModified(false);
        system.position = 10.0;
        auto* dialog = new PArrangeSetTimecodeDialog(document);
        EXPECT_TRUE(dialog->isTypeOf("UModalDialog"));
        EXPECT_DOUBLE_EQ(dialog->getTimeValue()->getSeconds(), 10.0) << "start plus cursor";
        EXPECT_EQ(dialog->getTimeValue()->getDomain().type, TTimeDomain::kFrames25);
        dialog->getTimeValue()->setSeconds(3600.0, false);
        UValue other;
        other.setTag(7);
        dialog->notify(&other, UValue::kChanged);
        EXPECT_FALSE(dialog->hasEnded());
        UValue* button = dialog->findButtonValue(c.tag);
        ASSERT_NE(button, nullptr);
        button->plugSetValueEdited(1);
        EXPECT_TRUE(dialog->hasEnded());
        EXPECT_EQ(dialog->getDialogResult(), c.tag);
        EXPECT_DOUBLE_EQ(setup().start.convertTo(gSecondsDomain), c.start);
        EXPECT_EQ(document->isModified(), c.modified);
        dialog->release();
    }
}

} // namespace

namespace {

// The time values follow the chosen frame rate's domain, keeping their times.
TEST_F(SetupDialogTest, choosingAFrameRateGivesTheTimeValuesItsDomain) {
    // The index 4 used below is a position in the list in force, so a list is chosen first.
    TFrameRateValue::chooseFrameRates();
    setup().frameType = TTimeDomain::kFrames25;
    setup().start = TTime(gSecondsDomain, 2.0);
    auto* controller = new PArrangeSetupController(document);
    auto* start = static_cast<TTimeValue*>(controller->findValue("start"));
    EXPECT_EQ(start->getDomain().type, TTimeDomain::kFrames25);
    controller->findValue("framerate")->plugSetValueEdited(4); // "30 fps"
    for (const char8* name : {"start", "length", "displayoffset"})
        EXPECT_EQ(static_cast<TTimeValue*>(controller->findValue(name))->getDomain().type,
                  TTimeDomain::kFrames30)
            << name;
    // Only the way of counting changed: the start stays at 2 s. Keeping the frame count instead
    // would turn its 50 frames at 25 fps into 50 at 30 fps, about 1.67 s.
    EXPECT_DOUBLE_EQ(start->getSeconds(), 2.0);
    controller->apply();
    EXPECT_EQ(setup().frameType, TTimeDomain::kFrames30);
    controller->release();
}

} // namespace
