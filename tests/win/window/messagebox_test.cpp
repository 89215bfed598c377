// The message box: the style and caption the file dialog's question asks for, the answers it
// maps, the windows held off while it runs, and the box window's buttons, keys and clicks.
#include "sequencer/win/window/messagebox.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every top-level window enabled until something disables it.
class FakeWindows final : public ModalityWindows {
public:
    std::vector<plat::HWnd> topLevelWindows() override { return {2, 3}; }
    bool isEnabled(plat::HWnd hwnd) override { return enabled[hwnd]; }
    bool isVisible(plat::HWnd) override { return true; }
    bool isToolWindow(plat::HWnd) override { return false; }
    void enable(plat::HWnd hwnd, bool on) override { enabled[hwnd] = on; }
    void activate(plat::HWnd) override {}
    plat::HWnd frameWindow() override { return 1; }
    std::map<plat::HWnd, bool> enabled{{1, true}, {2, true}, {3, true}};
};

struct Asked {
    win32::HWND owner = nullptr;
    std::u16string text;
    bool captionGiven = false;
    std::u16string caption;
    win32::UINT style = 0;
    bool othersDisabled = false;
    int32 sections = 0;
};

Asked asked;
int32 hookAnswer = 0;
FakeWindows* fakeWindows = nullptr;

int32 answerBox(win32::HWND owner, const char16* text, const char16* caption, win32::UINT style) {
    asked.owner = owner;
    asked.text = text ? text : u"";
    asked.captionGiven = caption != nullptr;
    asked.caption = caption ? caption : u"";
    asked.style = style;
    asked.othersDisabled = !fakeWindows->enabled[2] && !fakeWindows->enabled[3];
    asked.sections = modalSectionCount();
    return hookAnswer;
}

class NativeMessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        fakeWindows = &fake;
        setModalityWindows(&fake);
        previous = setMessageBoxHook(&answerBox);
        asked = Asked();
    }
    void TearDown() override {
        setMessageBoxHook(previous);
        setModalityWindows(nullptr);
        fakeWindows = nullptr;
    }
    FakeWindows fake;
    MessageBoxHook previous = nullptr;
};

TEST_F(NativeMessageBox, iconsAndButtonsBecomeATopmostStyle) {
    struct Case {
        int32 icon;
        int32 buttons;
        win32::UINT style;
    };
    const Case cases[] = {
        {0, 2, win32::MB_TOPMOST | win32::MB_ICONWARNING | win32::MB_RETRYCANCEL},
        {0, 0, win32::MB_TOPMOST | win32::MB_ICONWARNING | win32::MB_OK},
        {1, 1, win32::MB_TOPMOST | win32::MB_ICONQUESTION | win32::MB_OKCANCEL},
        {2, 3, win32::MB_TOPMOST | win32::MB_ICONINFORMATION | win32::MB_YESNO},
        {1, 4, win32::MB_TOPMOST | win32::MB_ICONQUESTION | win32::MB_YESNOCANCEL},
        {7, 9, win32::MB_TOPMOST | win32::MB_OK},
        {-1, -1, win32::MB_TOPMOST | win32::MB_OK},
        {3, 5, win32::MB_TOPMOST | win32::MB_OK},
    };
    for (const Case& c : cases) {
        hookAnswer = win32::IDOK;
        showNativeMessageBox(u"Too many files", c.icon, c.buttons);
        EXPECT_EQ(asked.style, c.style) << c.icon << "/" << c.buttons;
        EXPECT_EQ(asked.text, u"Too many files");
    }
}

TEST_F(NativeMessageBox, answersMapToTheCallersFourResults) {
    struct Case {
        int32 answer;
        int32 result;
    };
    const Case cases[] = {
        {win32::IDOK, 0},
        {win32::IDYES, 0},
        {win32::IDRETRY, 2},
        {win32::IDTRYAGAIN, 2},
        {win32::IDNO, 3},
        {win32::IDCANCEL, 1},
        {win32::IDABORT, 1},
        {win32::IDIGNORE, 1},
        {win32::IDCONTINUE, 1},
        {0, 1},
        {-1, 1},
    };
    for (const Case& c : cases) {
        hookAnswer = c.answer;
        EXPECT_EQ(showNativeMessageBox(u"Retry?", 0, 2), c.result) << c.answer;
    }
}

TEST_F(NativeMessageBox, runsModalToAllWindowsWithAnEmptyCaptionBeforeTheApplication) {
    ASSERT_EQ(UApplication::instance(), nullptr);
    hookAnswer = win32::IDRETRY;
    const int32 sections = modalSectionCount();
    EXPECT_EQ(showNativeMessageBox(u"Names do not fit", 0, 2), 2);
    EXPECT_TRUE(asked.captionGiven) << "the caption is an empty text, never null";
    EXPECT_EQ(asked.caption, u"");
    EXPECT_TRUE(asked.othersDisabled);
    EXPECT_EQ(asked.sections, sections + 1);
    EXPECT_EQ(asked.owner, win32::toHWND(1)) << "without windows of the desktop the frame window owns it";
    // Afterwards every window takes input again.
    EXPECT_TRUE(fake.enabled[2]);
    EXPECT_TRUE(fake.enabled[3]);
    EXPECT_EQ(modalSectionCount(), sections);
}

TEST(MessageBoxW, failsWithoutAWindowSystemWhenNoHookAnswers) {
    const MessageBoxHook previous = setMessageBoxHook(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", win32::MB_OK), 0);
    setMessageBoxHook(previous);
}

// The boxes measure their text with faces of the process-wide cache; each case leaves it empty, as
// the program's shut-down does, which this program never runs.
class UMessageBoxWindow : public ::testing::Test {
protected:
    void TearDown() override { UFontFaceCache::clear(); }
};

std::vector<int32> idsOf(const UMessageBox& box) {
    std::vector<int32> ids;
    for (const UMessageBox::Button& button : box.getButtons()) ids.push_back(button.id);
    return ids;
}

TEST_F(UMessageBoxWindow, theStyleNamesTheButtonsTheDefaultAndTheCancelButton) {
    using namespace win32;
    struct Case {
        UINT style;
        std::vector<int32> ids;
        int32 defaultButton;
        int32 cancelId;
        int32 closedAnswer; // the result before any button
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, 0, 0, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, 0, IDCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | win32::MB_ICONWARNING, {IDRETRY, IDCANCEL}, 0, IDCANCEL, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, 0, 0, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, 2, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, 1, 0, 0},
        {win32::MB_CANCELTRYCONTINUE,
         {IDCANCEL, win32::IDTRYAGAIN, win32::IDCONTINUE},
         0,
         IDCANCEL,
         IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, 0, 0, IDOK}, // a default the box lacks is the first
        {0xE | win32::MB_TOPMOST, {IDOK}, 0, 0, IDOK},
    };
    for (const Case& c : cases) {
        auto* box = new UMessageBox(u"Question", u"Caption", c.style);
        EXPECT_EQ(idsOf(*box), c.ids) << std::hex << c.style;
        EXPECT_EQ(box->getDefaultButton(), c.defaultButton) << std::hex << c.style;
        EXPECT_EQ(box->getCancelId(), c.cancelId) << std::hex << c.style;
        EXPECT_EQ(box->getResult(), c.closedAnswer) << std::hex << c.style;
        EXPECT_EQ((box->getStyle() & UWindow::kAlwaysOnTop) != 0, (c.style & win32::MB_TOPMOST) != 0);
        EXPECT_EQ(box->getName(), String(u"Caption"));
        // The buttons lie inside the box, side by side, without overlapping.
        const FRect& frame = box->getClientRect().rect;
        for (size_t i = 0; i < box->getButtons().size(); i++) {
            const FRect& rect = box->getButtons()[i].rect;
            EXPECT_GE(rect.left, 0);
            EXPECT_LE(rect.right, frame.getWidth());
            EXPECT_LE(rect.bottom, frame.getHeight());
            if (i > 0) {
                EXPECT_GT(rect.left, box->getButtons()[i - 1].rect.right);
            }
            EXPECT_FALSE(box->getButtons()[i].label.isEmpty());
        }
        box->release();
    }
}

TEST_F(UMessageBoxWindow, enterPressesTheDefaultAndEscapeTheCancelButton) {
    using namespace win32;
    struct Case {
        UINT style;
        UKeyCode key;
        int32 result;
    };
    const UKeyCode enter(0, UKeyCode::kReturn, 0);
    const UKeyCode keypadEnter(0, UKeyCode::kEnter, 0);
    const UKeyCode escape(0, UKeyCode::kEscape, 0);
    const UKeyCode right(0, UKeyCode::kRight, 0);
    const Case cases[] = {
        {MB_RETRYCANCEL, enter, IDRETRY},
        {MB_RETRYCANCEL, escape, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, keypadEnter, IDCANCEL},
        {MB_OK, enter, IDOK},
        {MB_YESNO, escape, 0}, // no Cancel button: Escape answers nothing
        {MB_YESNOCANCEL, escape, IDCANCEL},
    };
    for (const Case& c : cases) {
        auto* box = new UMessageBox(u"Retry?", u"", c.style);
        EXPECT_TRUE(box->onKeyDown(c.key)) << std::hex << c.style;
        EXPECT_EQ(box->getResult(), c.result) << std::hex << c.style;
        box->release();
    }

    auto* box = new UMessageBox(u"Save?", u"", MB_YESNOCANCEL);
    EXPECT_TRUE(box->onKeyDown(right));
    EXPECT_TRUE(box->onKeyDown(right));
    EXPECT_TRUE(box->onKeyDown(right)); // wraps to the first
    EXPECT_TRUE(box->onKeyDown(right));
    EXPECT_EQ(box->getDefaultButton(), 1);
    box->onKeyDown(enter);
    EXPECT_EQ(box->getResult(), IDNO);
    box->release();
}

TEST_F(UMessageBoxWindow, aClickOnAButtonChoosesIt) {
    auto* box = new UMessageBox(u"Line one\nLine two", u"", win32::MB_YESNOCANCEL);
    for (const UMessageBox::Button& button : box->getButtons()) {
        const UPoint inside((button.rect.left + button.rect.right) / 2,
                            (button.rect.top + button.rect.bottom) / 2);
        EXPECT_TRUE(box->onMouseDown(inside));
        EXPECT_EQ(box->getResult(), button.id);
    }
    box->release();
}

TEST_F(UMessageBoxWindow, aLongerTextMakesATallerBox) {
    auto* one = new UMessageBox(u"One line", u"", win32::MB_OK);
    auto* three = new UMessageBox(u"One\nTwo\r\nThree", u"", win32::MB_OK);
    EXPECT_GT(three->getFrameRect().rect.getHeight(), one->getFrameRect().rect.getHeight());
    EXPECT_EQ(three->getText(), String(u"One\nTwo\r\nThree"));
    one->release();
    three->release();
}

class OpenMessageBox : public WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        UFontFaceCache::clear();
    }
};

TEST_F(OpenMessageBox, anOpenBoxClosesWhenAButtonIsChosenAndKeepsTheAnswer) {
    struct Case {
        UKeyCode key;
        bool closes;
        int32 result;
    };
    const Case cases[] = {
        {UKeyCode(0, UKeyCode::kEscape, 0), true, win32::IDCANCEL},
        {UKeyCode(0, UKeyCode::kReturn, 0), true, win32::IDOK},
        {UKeyCode(0, UKeyCode::kRight, 0), false, win32::IDCANCEL},
    };
    for (const Case& c : cases) {
        auto* box = new UMessageBox(u"Continue?", u"Marrick", win32::MB_OKCANCEL);
        box->addRef(); // the test's, as runModal keeps one for its caller
        ASSERT_TRUE(box->open());
        EXPECT_TRUE(box->onKeyDown(c.key));
        deliverPosted();
        EXPECT_EQ(!box->isWindowOpen(), c.closes);
        EXPECT_EQ(box->getResult(), c.result);
        if (box->isWindowOpen()) box->close();
        box->release();
    }
}

TEST_F(OpenMessageBox, escapeClosesABoxWithOKAloneAsOK) {
    struct Case {
        win32::UINT style;
        bool closes;
        int32 result;
    };
    const Case cases[] = {
        {win32::MB_OK, true, win32::IDOK},
        {win32::MB_OK | win32::MB_ICONWARNING, true, win32::IDOK},
        {win32::MB_YESNO, false, 0}, // neither Cancel nor OK alone: Escape is ignored
    };
    for (const Case& c : cases) {
        auto* box = new UMessageBox(u"Done.", u"", c.style);
        box->addRef();
        ASSERT_TRUE(box->open());
        EXPECT_TRUE(box->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0)));
        deliverPosted();
        EXPECT_EQ(!box->isWindowOpen(), c.closes) << std::hex << c.style;
        EXPECT_EQ(box->getResult(), c.result) << std::hex << c.style;
        if (box->isWindowOpen()) box->close();
        box->release();
    }
}

// A device that records the discs and texts it is asked to draw.
class ShapeDevice : public UPhysicalDrawDevice {
public:
    void fillArc(const URect& bounds, float, float sweep) override {
        discs.push_back({bounds.rect, getBrush().getColor().getARGB(), sweep});
    }
    void drawString(const char16* text, const URect& box, int32, int32) override {
        texts.push_back({String(text).text8(), box.rect});
    }
    struct Disc {
        FRect rect;
        uint32 colour;
        float sweep;
    };
    struct Text {
        std::string text;
        FRect box;
    };
    std::vector<Disc> discs;
    std::vector<Text> texts;
};

TEST_F(UMessageBoxWindow, theStyleIconIsDrawnLeftOfTheText) {
    using namespace win32;
    struct Case {
        UINT style;
        const char* sign; // null: no icon
    };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, "!"},
        {MB_RETRYCANCEL | MB_ICONQUESTION, "?"},
        {MB_YESNO | MB_ICONINFORMATION, "i"},
        {MB_OK | MB_ICONHAND, "\xD7"}, // the program code page
        {MB_OK, nullptr},
        {MB_OK | 0x70, nullptr}, // no icon of that number
    };
    for (const Case& c : cases) {
        auto* box = new UMessageBox(u"Names do not fit", u"", c.style);
        auto* device = new ShapeDevice;
        box->setDrawDevice(device);
        box->drawFrame(URect(box->getClientRect().rect));
        const FRect& icon = box->getIconRect();
        const FRect& text = box->getTextRect();
        if (!c.sign) {
            EXPECT_TRUE(icon.isEmpty()) << std::hex << c.style;
            EXPECT_TRUE(device->discs.empty()) << std::hex << c.style;
            ASSERT_FALSE(device->texts.empty());
            EXPECT_EQ(device->texts[0].text, "Names do not fit");
        } else {
            EXPECT_EQ(icon.getWidth(), 32) << std::hex << c.style;
            EXPECT_EQ(icon.getHeight(), 32) << std::hex << c.style;
            EXPECT_GT(text.left, icon.right) << "the text starts right of the icon";
            ASSERT_EQ(device->discs.size(), 1u) << std::hex << c.style;
            EXPECT_EQ(device->discs[0].rect, icon);
            EXPECT_GT(device->discs[0].sweep, 6.28f) << "a whole disc";
            ASSERT_GE(device->texts.size(), 2u);
            EXPECT_EQ(device->texts[0].text, c.sign);
            EXPECT_EQ(device->texts[0].box, icon);
            EXPECT_EQ(device->texts[1].text, "Names do not fit");
            EXPECT_EQ(device->texts[1].box.left, text.left);
            // The buttons stay below the icon.
            for (const UMessageBox::Button& button : box->getButtons()) {
                EXPECT_GT(button.rect.top, icon.bottom);
            }
        }
        device->release();
        box->release();
    }
}

// Records the elements the box asks the scheme for.
class ElementScheme : public UScheme {
public:
    bool drawElement(UDrawDevice&, const URect& rect, int32 type, const char16* argument) override {
        drawn.push_back({type, argument ? String(argument).text8() : "", rect.rect});
        return true;
    }
    struct Drawn {
        int32 type;
        std::string title;
        FRect rect;
    };
    std::vector<Drawn> drawn;
};

TEST_F(UMessageBoxWindow, drawsEachButtonAsTheSchemesButtonElement) {
    auto* scheme = new ElementScheme;
    UScheme::setDefaultScheme(scheme);
    auto* box = new UMessageBox(u"Retry?", u"", win32::MB_RETRYCANCEL);
    auto* device = new UPhysicalDrawDevice;
    box->setDrawDevice(device);
    device->release();
    box->drawFrame(URect(box->getClientRect().rect));
    ASSERT_EQ(scheme->drawn.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        EXPECT_EQ(scheme->drawn[i].type, UScheme::kButton);
        EXPECT_EQ(scheme->drawn[i].title, std::string(String(box->getButtons()[i].label).text8()));
        EXPECT_EQ(scheme->drawn[i].rect, box->getButtons()[i].rect);
    }
    box->release();
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

} // namespace
