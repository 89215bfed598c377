// Auto-completion as the user meets it in a text field whose value's controller supplies
// candidates: the list opens below the field (above it in the lower third of the screen) once
// the text is not empty and something matches, the arrows move through it and put the selected
// text into the field, Return takes it and tells the source, Escape ends it; a field whose value's
// controller supplies nothing never completes.
#include "sequencer/ui/views/uautocomplete.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fobjectdescription.h"
#include "sequencer/base/strings/fstringmatcher.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/keystrokes.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A value controller whose fields complete from a list of names (with an optional second text).
class CompletingNames : public FController, public IAutoCompleteSource {
public:
    explicit CompletingNames(std::vector<std::pair<const char16*, const char16*>> entries) {
        for (const auto& entry : entries) {
            names.push_back(new UStringValue(entry.first));
            infos.push_back(entry.second);
        }
    }
    ~CompletingNames() override {
        for (UStringValue* name : names) name->release();
    }

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IAutoCompleteSource::iid) {
            addRef();
            *obj = static_cast<IAutoCompleteSource*>(this);
            return kResultOk;
        }
        return FController::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FController::addRef(); }
    uint32 release() override { return FController::release(); }

    void collectCandidates(IObjectDescriptionList* list) override {
        for (size_t i = 0; i < names.size(); ++i)
            list->add(names[i], names[i]->getString().text16(), infos[i]);
        ++collected;
    }
    void candidateChosen(FUnknown* object) override {
        for (UStringValue* name : names)
            if (static_cast<FUnknown*>(static_cast<FObject*>(name)) == object)
                chosen.push_back(utf8(name->getString()));
    }

    std::vector<UStringValue*> names;
    std::vector<const char16*> infos;
    std::vector<std::string> chosen;
    int32 collected = 0;
};

class AutoCompleteTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1280, 1024)});
        source = new CompletingNames({{u"Kick", nullptr}, {u"Kick Room", nullptr}, {u"Snare", nullptr}});
    }
    void TearDown() override {
        UAutoCompleteController::endCompletion(nullptr);
        if (window) window->close();
        if (value) {
            value->setController(nullptr, 0, false);
            value->release();
        }
        source->release();
        DialogTest::TearDown();
    }
    // A window at top (screen coordinates) with a field whose value reports to controller.
    void openField(int32 top, FController* controller) {
        window = new JournalWindow("w", UWindow::kDocument, FRect(100, top, 500, top + 100));
        ASSERT_TRUE(window->open());
        value = new UStringValue(u"Track 001");
        value->setController(controller, 3, false);
        field = new UTextEdit(URect(FRect(10, 10, 200, 30)), value, "name");
        window->addSubView(field);
        field->takeFocus();
        ASSERT_TRUE(field->isEditing());
    }
    // Keys as the program routes them, then the posted updates as the main loop delivers them.
    void type(const std::vector<UKeyCode>& keys) {
        for (const UKeyCode& k : keys) {
            UController::instance()->onKeyDown(k);
            FMessenger::instance()->dispatchMessages();
        }
    }
    UPopupWindow* list() const {
        UAutoCompleteController* running = UAutoCompleteController::getCurrent();
        return running ? running->getListWindow() : nullptr;
    }
    FRect fieldOnScreen() const {
        UPoint origin(0, 0);
        field->clientToScreen(origin);
        return FRect(origin.x, origin.y, origin.x + 190, origin.y + 20);
    }

    CompletingNames* source = nullptr;
    JournalWindow* window = nullptr;
    UStringValue* value = nullptr;
    UTextEdit* field = nullptr;
};

// Value controllers of other components offer the interface by this id; pinned in its registry
// text form so that a slip in the declaration's word order shows.
TEST(AutoCompleteSource, theInterfaceIdReadsAsItsRegistryText) {
    char8 text[40] = {};
    FUID(IAutoCompleteSource::iid).toRegistryString(text);
    EXPECT_STREQ(text, "{EE8DB328-EBD9-4E61-A66A-930FD9A38678}");
}

TEST_F(AutoCompleteTest, theListOpensBelowTheFieldOrAboveItNearTheScreensBottom) {
    struct Case {
        const char* name;
        int32 windowTop;
        bool above;
    };
    const Case cases[] = {
        {"in the upper part of the screen: below", 100, false},
        {"just above the lower third: below", 600, false},
        {"in the lower third: above", 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openField(c.windowTop, source);
        type({typed(u'K')});
        ASSERT_NE(list(), nullptr) << "two names match";
        const FRect frame = list()->getFrameRect().rect;
        const FRect place = fieldOnScreen();
        EXPECT_EQ(frame.left, place.left);
        if (c.above)
            EXPECT_EQ(frame.bottom, place.top);
        else
            EXPECT_EQ(frame.top, place.bottom);
        EXPECT_EQ(frame.getHeight(), 2 * UAutoCompleteController::kRowHeight) << "a row per match";
        type({key(UKeyCode::kEscape)});
        EXPECT_EQ(UAutoCompleteController::getCurrent(), nullptr);
        window->close();
        window = nullptr;
        value->setController(nullptr, 0, false);
        value->release();
        value = nullptr;
    }
}

// An open list shrinks to its rows as the text narrows the matches: below the field it keeps
// its top, above it its bottom (at the field's top).
TEST_F(AutoCompleteTest, anOpenListShrinksToItsRowsOnItsSideOfTheField) {
    for (bool above : {false, true}) {
        SCOPED_TRACE(above ? "above the field" : "below the field");
        auto* names = new CompletingNames({{u"Kick", nullptr}, {u"Kit", nullptr}});
        openField(above ? 800 : 100, names);
        type({typed(u'K')});
        ASSERT_NE(list(), nullptr);
        const FRect before = list()->getFrameRect().rect;
        EXPECT_EQ(before.getHeight(), 2 * 20);
        type({typed(u'i'), typed(u'c')});
        ASSERT_NE(list(), nullptr) << "\"Kic\" still matches Kick";
        const FRect after = list()->getFrameRect().rect;
        EXPECT_EQ(after.getHeight(), 20) << "one row";
        if (above)
            EXPECT_EQ(after.bottom, fieldOnScreen().top);
        else
            EXPECT_EQ(after.top, fieldOnScreen().bottom);
        EXPECT_EQ(after.left, before.left);
        UAutoCompleteController::endCompletion(field);
        window->close();
        window = nullptr;
        value->setController(nullptr, 0, false);
        value->release();
        value = nullptr;
        names->release();
    }
}

TEST_F(AutoCompleteTest, theListFollowsTheTextAndClosesWhenNothingMatches) {
    openField(100, source);
    type({typed(u'S')});
    ASSERT_NE(list(), nullptr);
    UMatrixView* rows = UAutoCompleteController::getCurrent()->getListView();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->getRowCount(), 1) << "only Snare";
    type({key(UKeyCode::kBackspace)});
    EXPECT_EQ(list(), nullptr) << "an empty text shows no list";
    type({typed(u'K')});
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(UAutoCompleteController::getCurrent()->getListView()->getRowCount(), 2);
    type({typed(u'x'), typed(u'q')});
    EXPECT_EQ(list(), nullptr) << "nothing matches \"Kxq\"";
    EXPECT_EQ(source->collected, 1) << "the candidates are collected once per completion";
}

// With the list open the arrows choose and Return takes; Shift+arrows, Escape and a closed list
// leave the keys to the field. After "K" the list holds the two names starting with it, row 0
// selected; rows are named by their place in the list (the matcher's order).
TEST_F(AutoCompleteTest, arrowsChooseReturnTakesAndEscapeEnds) {
    constexpr int32 kTyped = -1;     // the text as typed: "K"
    constexpr int32 kUnchanged = -2; // the value's own text
    struct Case {
        const char* name;
        std::vector<UKeyCode> keys; // after "K"
        int32 text;                 // the field's text afterwards: a row, kTyped or kUnchanged
        int32 value;                // the value's text afterwards: a row or kUnchanged
        bool told;                  // the source heard of the row shown
        bool running;
    };
    const Case cases[] = {
        {"Down selects the next and shows it", {key(UKeyCode::kDown)}, 1, kUnchanged, false, true},
        {"Down then Up comes back", {key(UKeyCode::kDown), key(UKeyCode::kUp)}, 0, kUnchanged, false, true},
        {"Shift+Down is the field's",
         {key(UKeyCode::kDown, UKeyCode::kShift)},
         kTyped,
         kUnchanged,
         false,
         true},
        {"Return takes the selected, tells the source and ends",
         {key(UKeyCode::kDown), key(UKeyCode::kReturn)},
         1,
         1,
         true,
         false},
        {"Escape ends without changing the text",
         {key(UKeyCode::kEscape)},
         kUnchanged,
         kUnchanged,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->chosen.clear();
        openField(100, source);
        type({typed(u'K')});
        ASSERT_NE(list(), nullptr);
        IStringMatchList* shown = UAutoCompleteController::getCurrent()->getCurrentCandidates();
        ASSERT_EQ(shown->count(), 2);
        const std::string rows[2] = {utf8(String(shown->getDescription(0)->getText())),
                                     utf8(String(shown->getDescription(1)->getText()))};
        auto textOf = [&](int32 which) {
            return which >= 0 ? rows[which] : which == kTyped ? std::string("K") : std::string("Track 001");
        };
        type(c.keys);
        EXPECT_EQ(utf8(field->getText()), textOf(c.text));
        EXPECT_EQ(utf8(value->getString()), textOf(c.value));
        EXPECT_EQ(source->chosen,
                  c.told ? std::vector<std::string>{textOf(c.text)} : std::vector<std::string>{});
        EXPECT_EQ(UAutoCompleteController::getCurrent() != nullptr, c.running);
        UAutoCompleteController::endCompletion(field);
        window->close();
        window = nullptr;
        value->setController(nullptr, 0, false);
        value->release();
        value = nullptr;
    }
}

// A click on a row selects it; a double click takes the selected row as Return does.
// A row shows its candidate's text in the first column only, in runs: the characters the typed
// text matched in black, the rest in red, each run starting where the one before ended. "n"
// matches inside "Snare" (a prefix match marks no characters).
TEST_F(AutoCompleteTest, aRowShowsTheMatchedCharactersInBlackAndTheRestInRed) {
    openField(100, source);
    type({typed(u'n')});
    ASSERT_NE(list(), nullptr);
    UMatrixView* rows = UAutoCompleteController::getCurrent()->getListView();
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows->getDefinition(), nullptr);
    const URect cell(FRect(5, 40, 255, 60));
    RecordingDrawDevice other;
    rows->getDefinition()->drawCell(other, cell, 1, 0);
    EXPECT_TRUE(other.strings.empty()) << "the second column stays empty";

    RecordingDrawDevice port;
    rows->getDefinition()->drawCell(port, cell, 0, 0);
    ASSERT_EQ(port.strings, (std::vector<std::u16string>{u"S", u"n", u"are"}));
    const uint32 black = UColor(int32(0)).getARGB(), red = UColor(int32(11)).getARGB();
    ASSERT_NE(black, red);
    EXPECT_EQ(port.stringColors, (std::vector<uint32>{red, black, red}));
    ASSERT_EQ(port.stringBoxes.size(), 3u);
    UScheme* scheme = UScheme::getDefaultScheme();
    const UFont font = scheme ? scheme->getFont(5) : UFont();
    EXPECT_EQ(port.stringBoxes[0].left, 5) << "left-aligned in the cell";
    EXPECT_EQ(port.stringBoxes[1].left, 5 + font.getStringWidth(u"S"));
    EXPECT_EQ(port.stringBoxes[2].left, 5 + font.getStringWidth(u"S") + font.getStringWidth(u"n"));
}

TEST_F(AutoCompleteTest, aDoubleClickOnARowTakesIt) {
    FakeEventHandler events;
    openField(100, source);
    type({typed(u'K')});
    ASSERT_NE(list(), nullptr);
    UAutoCompleteController* running = UAutoCompleteController::getCurrent();
    UMatrixView* rows = running->getListView();
    ASSERT_NE(rows, nullptr);
    const std::string second = utf8(String(running->getCurrentCandidates()->getDescription(1)->getText()));
    URect cell;
    rows->getCellRect(0, 1, cell);
    const UPoint where((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
    // Taking the candidate closes the list: the window is kept for the release that follows.
    UPopupWindow* window = list();
    window->addRef();
    window->handleMouseEvent(UWindow::kMouseDown, where, 1, 0);
    window->handleMouseEvent(UWindow::kMouseUp, where, 1, 0);
    EXPECT_EQ(rows->getFirstSelectedRow(), 1) << "a click selects its row";
    EXPECT_EQ(utf8(value->getString()), "Track 001") << "and takes nothing";
    events.doubleClick = true;
    window->handleMouseEvent(UWindow::kMouseDown, where, 1, 0);
    window->handleMouseEvent(UWindow::kMouseUp, where, 1, 0);
    EXPECT_EQ(utf8(value->getString()), second);
    EXPECT_EQ(source->chosen, std::vector<std::string>{second});
    EXPECT_EQ(UAutoCompleteController::getCurrent(), nullptr) << "taking a candidate ends the completion";
    EXPECT_FALSE(window->isWindowOpen());
    window->release();
}

TEST_F(AutoCompleteTest, returnWithoutAListIsTheFields) {
    openField(100, source);
    type({typed(u'Z'), key(UKeyCode::kReturn)});
    EXPECT_EQ(utf8(value->getString()), "Z") << "the field committed its own text";
    EXPECT_TRUE(source->chosen.empty());
}

TEST_F(AutoCompleteTest, aControllerWithoutASourceNeverCompletes) {
    auto* plain = new FController;
    openField(100, plain);
    type({typed(u'K'), key(UKeyCode::kDown)});
    EXPECT_EQ(UAutoCompleteController::getCurrent(), nullptr);
    EXPECT_EQ(utf8(field->getText()), "K") << "the keys went to the field unchanged";
    window->close();
    window = nullptr;
    value->setController(nullptr, 0, false);
    plain->release();
}

// The first column is as wide as the longest text plus room, the second likewise for the second
// texts, or 0 when no candidate has one.
TEST_F(AutoCompleteTest, theColumnsFitTheLongestTexts) {
    for (bool withInfo : {false, true}) {
        SCOPED_TRACE(withInfo ? "with second texts" : "without second texts");
        auto* names =
            new CompletingNames({{u"Kick", withInfo ? u"Drums" : nullptr}, {u"Kick Room", nullptr}});
        openField(100, names);
        type({typed(u'K')});
        ASSERT_NE(UAutoCompleteController::getCurrent(), nullptr);
        int32 first = 0, second = 0;
        UAutoCompleteController::getCurrent()->getColumnWidths(first, second);
        // The list's font is the default scheme's font 5; the longest text by characters.
        UScheme* scheme = UScheme::getDefaultScheme();
        const UFont font = scheme ? scheme->getFont(5) : UFont();
        EXPECT_EQ(first, font.getStringWidth(u"Kick Room") + 60);
        EXPECT_EQ(second, withInfo ? font.getStringWidth(u"Drums") + 60 : 0);
        if (list()) {
            EXPECT_EQ(list()->getFrameRect().rect.getWidth(), first + second);
        }
        UAutoCompleteController::endCompletion(field);
        window->close();
        window = nullptr;
        value->setController(nullptr, 0, false);
        value->release();
        value = nullptr;
        names->release();
    }
}

} // namespace
