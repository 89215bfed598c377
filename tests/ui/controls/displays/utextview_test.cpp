// The text view: how it sizes itself to its text, when it redraws, how it follows its value,
// what it draws (shortened, anchored), its "Copy" entry and the editor behind a click. Fonts are
// the recording factory's fake faces: 7.5 pixels a character, extent 13 high (lines of 14).
#include "sequencer/ui/controls/displays/utextview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kTextViewLine = 14;

// Counts the redraws a text view asks for.
class CountingTextView : public UTextView {
public:
    using UTextView::UTextView;
    bool redrawRect(const URect& rect) override {
        redraws++;
        return UTextView::redrawRect(rect);
    }
    int32 redraws = 0;
};

class TextViewTest : public RecordingTest {
protected:
    // The texts one draw of view sent, with the top of each box.
    struct DrawnText {
        std::string text;
        int32 top;
    };
    std::vector<DrawnText> drawnTexts(UTextView& view) {
        auto* device = new UPhysicalDrawDevice(recorder);
        view.setDrawDevice(device);
        device->release();
        recorder->take();
        view.drawSubViews(URect(FRect(0, 0, view.getClientWidth(), view.getClientHeight())));
        view.setDrawDevice(nullptr);
        std::vector<DrawnText> texts;
        for (const std::string& call : recorder->take()) {
            if (call.rfind("drawText \"", 0) != 0) continue;
            const size_t end = call.find('"', 10);
            DrawnText drawn{call.substr(10, end - 10), 0};
            // The box follows as x y width height.
            double x = 0, y = 0;
            sscanf(call.c_str() + end + 1, "%lf %lf", &x, &y);
            drawn.top = int32(y);
            texts.push_back(drawn);
        }
        return texts;
    }
};

TEST_F(TextViewTest, fitsItsFrameToItsTextUnderAutoSize) {
    struct Case {
        const char* name;
        const char16* text;
        int32 style;
        FRect made;
        int32 maxWidth;
        FRect frame;
    };
    const char16* longText = u"one two three four five six seven eight nine ten"; // 48 characters
    const Case cases[] = {
        {"never below the size it was made with", u"Level", UTextView::kAutoSize, FRect(10, 20, 110, 40), 200,
         FRect(10, 20, 110, 40)},
        {"a long line wraps at the maximum width, to its widest line", longText, UTextView::kAutoSize,
         FRect(0, 0, 50, 10), 200, FRect(0, 0, 181, 2 * kTextViewLine)},
        {"without a maximum width one line", longText, UTextView::kAutoSize, FRect(5, 5, 10, 10), 0,
         FRect(5, 5, 5 + 361, 5 + kTextViewLine)},
        {"line ends make lines, the widest sets the width", u"ab\ncdef", UTextView::kAutoSize,
         FRect(0, 0, 10, 10), -1, FRect(0, 0, 31, 2 * kTextViewLine)},
        {"higher than wrapped", longText, UTextView::kAutoSize, FRect(0, 0, 300, 50), 200,
         FRect(0, 0, 300, 50)},
        {"without auto size the frame stays", longText, UTextView::kAlignLeft, FRect(0, 0, 50, 10), 200,
         FRect(0, 0, 50, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextView view(URect(c.made), c.text, c.style, c.maxWidth);
        EXPECT_EQ(view.getFrameRect().rect, c.frame);
        EXPECT_EQ(view.getMinWidth(), c.made.getWidth());
        EXPECT_EQ(view.getMinHeight(), c.made.getHeight());
    }
}

TEST_F(TextViewTest, aNewFontFitsTheViewAgain) {
    UTextView view(URect(FRect(0, 0, 10, 10)), u"abcd", UTextView::kAutoSize, 0);
    EXPECT_EQ(view.getFrameRect().rect.getHeight(), kTextViewLine);
    view.setText(u"ab\ncd");
    EXPECT_EQ(view.getFrameRect().rect.getHeight(), kTextViewLine) << "a new text alone does not resize";
    view.setFont(UFont(u"Other", 20, 0, 0, 1.0f));
    EXPECT_EQ(view.getFrameRect().rect.getHeight(), 2 * kTextViewLine);
}

TEST_F(TextViewTest, aChangedWidthUnderAutoSizeSetsTheHeight) {
    UTextView view(URect(FRect(0, 0, 10, 10)), u"one two three", UTextView::kAutoSize, 0);
    EXPECT_EQ(view.getFrameRect().rect, FRect(0, 0, 99, kTextViewLine));
    view.setSize(URect(FRect(0, 0, 40, kTextViewLine)), false);
    EXPECT_EQ(view.getFrameRect().rect, FRect(0, 0, 40, 3 * kTextViewLine)) << "a word a line";
    view.setSize(URect(FRect(0, 0, 200, 3 * kTextViewLine)), false);
    EXPECT_EQ(view.getFrameRect().rect, FRect(0, 0, 200, kTextViewLine));
    view.setSize(URect(FRect(0, 0, 200, 5)), false);
    EXPECT_EQ(view.getFrameRect().rect, FRect(0, 0, 200, 5)) << "the same width keeps the height given";
}

TEST_F(TextViewTest, redrawsForANewTextAndForTheResizesThatMoveTheText) {
    CountingTextView view(URect(FRect(0, 0, 100, 40)), u"Take 1", UTextView::kAlignLeft, 0);
    view.setText(u"Take 1");
    EXPECT_EQ(view.redraws, 0) << "the same text again";
    view.setText(u"take 1");
    EXPECT_EQ(view.redraws, 1) << "case counts";
    EXPECT_EQ(view.getText(), ConstString(u"take 1"));
    EXPECT_EQ(view.getName(), ConstString(u"take 1")) << "the text is the view's name";

    struct Case {
        const char* name;
        const char16* text;
        int32 style;
        FRect newFrame;
        int32 redraws;
    };
    const Case cases[] = {
        {"wider", u"ab", UTextView::kAlignLeft, FRect(0, 0, 120, 40), 1},
        {"wider without a text", u"", UTextView::kAlignLeft, FRect(0, 0, 120, 40), 0},
        {"higher", u"ab", UTextView::kAlignLeft, FRect(0, 0, 100, 60), 0},
        {"higher, bottom anchored", u"ab", UTextView::kBottomAnchored, FRect(0, 0, 100, 60), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingTextView resized(URect(FRect(0, 0, 100, 40)), c.text, c.style, 0);
        resized.setSize(URect(c.newFrame), false);
        EXPECT_EQ(resized.redraws, c.redraws);
    }
}

TEST_F(TextViewTest, followsItsValue) {
    auto* value = new UStringValue(u"Kick");
    value->setImmediateNotification(true);
    auto* view = new UTextView(URect(FRect(0, 0, 100, 20)), u"ignored", UTextView::kAlignLeft, value, 0);
    EXPECT_EQ(view->getText(), ConstString(u"Kick")) << "the value's text, not the one given";
    EXPECT_EQ(value->getRefCount(), 2);
    value->setString(u"Snare");
    EXPECT_EQ(view->getText(), ConstString(u"Snare"));

    auto* copy = static_cast<UTextView*>(view->clone());
    EXPECT_EQ(value->getRefCount(), 3) << "the copy holds its own reference";
    view->release();
    EXPECT_EQ(value->getRefCount(), 2);
    value->setString(u"Hat");
    EXPECT_EQ(copy->getText(), ConstString(u"Hat")) << "the copy depends on the value";
    copy->release();
    EXPECT_EQ(value->getRefCount(), 1);
    value->setString(u"Tom"); // nobody left to hear it
    value->release();
}

TEST_F(TextViewTest, drawsItsLinesShortenedOrAnchoredByItsStyle) {
    struct Case {
        const char* name;
        const char16* text;
        int32 style;
        FRect frame;
        std::vector<std::string> texts;
        std::vector<int32> tops;
    };
    const Case cases[] = {
        {"top left",
         u"ab\ncd",
         UTextView::kAlignLeft | 0x10,
         FRect(0, 0, 100, 60),
         {"ab", "cd"},
         {0, kTextViewLine}},
        {"centred",
         u"ab\ncd",
         UTextView::kAlignLeft,
         FRect(0, 0, 100, 60),
         {"ab", "cd"},
         {16, 16 + kTextViewLine}},
        {"bottom anchored",
         u"ab\ncd",
         UTextView::kBottomAnchored,
         FRect(0, 0, 100, 60),
         {"cd", "ab"},
         {60 - kTextViewLine, 60 - 2 * kTextViewLine}},
        {"shortened below 90 pixels: the vowels go",
         u"Recording level",
         UTextView::kShortenToFit | 0x11,
         FRect(0, 0, 60, 20),
         {"Rcrdngl"},
         {0}},
        {"shortened from 90 pixels: the middle goes",
         u"Recording level and more",
         UTextView::kShortenToFit | 0x11,
         FRect(0, 0, 100, 20),
         {"Reco...dmore"},
         {0}},
        {"not shortened without the style",
         u"Recording level",
         0x11,
         FRect(0, 0, 60, 20),
         {"Recording", "level"},
         {0, kTextViewLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextView view(URect(c.frame), c.text, c.style, 0);
        const std::vector<DrawnText> drawn = drawnTexts(view);
        ASSERT_EQ(drawn.size(), c.texts.size());
        for (size_t i = 0; i < drawn.size(); i++) {
            EXPECT_EQ(drawn[i].text, c.texts[i]) << i;
            EXPECT_NEAR(drawn[i].top, c.tops[i], 1) << i;
        }
        EXPECT_EQ(view.getText(), ConstString(c.text)) << "the view keeps its whole text";
    }
}

TEST_F(TextViewTest, anEditableViewOffersCopyInItsContextMenu) {
    struct Case {
        const char* name;
        int32 style;
        int32 menuAnswer;
        int32 items;
        int32 copyAnswer;
    };
    const Case cases[] = {
        {"editable: one entry, the ancestors add theirs", UTextView::kEditable | 1, 2, 1, 1},
        {"not editable: nothing", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextView view(URect(FRect(0, 0, 100, 20)), u"Take 12", c.style, 0);
        auto* menu = new UMenu;
        auto* ask = new FMessage(kContextMenuMessage);
        ask->setObject(kContextMenuKey, menu, 0);
        EXPECT_EQ(view.handleMessage(ask), c.menuAnswer);
        ask->release();
        ASSERT_EQ(menu->countItems(), c.items);
        if (c.items) {
            UMenuItem* item = menu->getItem(0);
            EXPECT_EQ(item->getTitle(), ConstString(u"Copy"));
            EXPECT_EQ(item->getTag(), UTextView::kCopyTag);
            EXPECT_EQ(item->getTarget(), &view);
        }
        menu->release();

        auto* select = new FMessage(UMenuItem::kSelectMessage);
        select->setInt(UMenuItem::kTagAttribute, UTextView::kCopyTag);
        EXPECT_EQ(view.handleMessage(select), c.copyAnswer);
        select->setInt(UMenuItem::kTagAttribute, 2);
        EXPECT_EQ(view.handleMessage(select), 0) << "another tag";
        select->release();
    }
}

// The editor a test installs: answers as told and notes what it was shown.
struct FakeTextViewEditor {
    static bool run(String& text, const UFont&, const FRect& size, const char16* title) {
        calls++;
        shownText = std::u16string(text.text16());
        shownSize = size;
        shownTitle = title;
        if (confirm) text = u"Edited";
        return confirm;
    }
    static inline int32 calls = 0;
    static inline bool confirm = false;
    static inline std::u16string shownText;
    static inline FRect shownSize;
    static inline std::u16string shownTitle;
};

// Hears "Text Edit".
class TextViewEditListener : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UTextView::kTextEditMessage)) return 0;
        heard.push_back(message->getObject(UTextView::kTextViewKey));
        return 1;
    }
    std::vector<CmObject*> heard;
};

TEST_F(TextViewTest, aClickOnAnEditableViewEditsItsTextInTheEditor) {
    UTextView::Editor before = UTextView::installEditor(&FakeTextViewEditor::run);
    struct Case {
        const char* name;
        int32 style;
        bool confirm;
        FRect editRect;
        int32 calls;
        const char16* text;
        size_t heard;
        FRect size;
    };
    const Case cases[] = {
        {"confirmed", UTextView::kEditable, true, FRect(), 1, u"Edited", 1, FRect(0, 0, 100, 20)},
        {"cancelled", UTextView::kEditable, false, FRect(), 1, u"Take 12", 0, FRect(0, 0, 100, 20)},
        {"the edit rectangle sizes the editor", UTextView::kEditable, true, FRect(0, 0, 400, 300), 1,
         u"Edited", 1, FRect(0, 0, 400, 300)},
        {"not editable", 1, true, FRect(), 0, u"Take 12", 0, FRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTextViewEditor::calls = 0;
        FakeTextViewEditor::confirm = c.confirm;
        FakeTextViewEditor::shownSize = FRect();
        TextViewEditListener listener;
        UTextView view(URect(FRect(10, 10, 110, 30)), u"Take 12", c.style, 0);
        view.setEditListener(&listener);
        view.setEditRect(c.editRect);
        view.onMouseDown(UPoint(5, 5));
        EXPECT_EQ(FakeTextViewEditor::calls, c.calls);
        EXPECT_EQ(view.getText(), ConstString(c.text));
        EXPECT_EQ(listener.heard.size(), c.heard);
        if (!listener.heard.empty()) {
            EXPECT_EQ(listener.heard[0], &view);
        }
        EXPECT_EQ(FakeTextViewEditor::shownSize, c.size);
        if (c.calls) {
            EXPECT_EQ(FakeTextViewEditor::shownText, u"Take 12");
            EXPECT_EQ(FakeTextViewEditor::shownTitle, u"Edit");
        }
    }
    UTextView::installEditor(nullptr);
    UTextView view(URect(FRect(0, 0, 100, 20)), u"Take 12", UTextView::kEditable, 0);
    FakeTextViewEditor::calls = 0;
    view.onMouseDown(UPoint(5, 5));
    EXPECT_EQ(FakeTextViewEditor::calls, 0) << "no editor, no editing";
    UTextView::installEditor(before);
}

} // namespace
