// The key input field of the key-command editor: which strokes it takes, that it stores letters in
// upper case and tells its dependents, and that it leaves the keys that move the focus alone.
#include "sequencer/ui/standard/ukeycodeedit.h"

#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

class CaptureCounter : public CmObject {
public:
    void notify(CmObject*, int32 message) override { count += message == UKeyCodeEdit::kKeyCaptured; }
    CmObject* clone() const override { return nullptr; }
    int32 count = 0;
};

TEST(UKeyCodeEdit, refusesTheReservedKeysAndTakesTheirModifiedForms) {
    struct Case {
        UKeyCode stroke;
        bool taken;
    };
    const uint8 ctrl = UKeyCode::kControl;
    const uint8 shift = UKeyCode::kShift;
    const Case cases[] = {
        {{0, UKeyCode::kTab, 0}, false},
        {{0, UKeyCode::kTab, shift}, false},
        {{0, UKeyCode::kPageUp, 0}, false},
        {{0, UKeyCode::kPageDown, 0}, false},
        {{0, UKeyCode::kF1, 0}, false},
        {{0, UKeyCode::kShiftKey, 0}, false},
        {{0, UController::kControlKey, 0}, false},
        {{0, UKeyCode::kAlt, 0}, false},
        // A modifier key alone is refused whatever the modifier bits say.
        {{0, UKeyCode::kShiftKey, shift}, false},
        {{0, UController::kControlKey, ctrl}, false},
        {{0, UKeyCode::kAlt, UKeyCode::kAlternate | shift}, false},
        {{0, UKeyCode::kTab, ctrl}, true},
        {{0, UKeyCode::kPageUp, shift}, true},
        {{0, UKeyCode::kF1, shift}, true},
        {{0, UKeyCode::kF1 + 1, 0}, true},
        {{'k', 0, ctrl | shift}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stroke.virtualKey) * 100 + c.stroke.modifiers);
        auto* field = new UKeyCodeEdit(URect(FRect(0, 0, 120, 20)), 1);
        CaptureCounter counter;
        field->addDependent(&counter);
        EXPECT_EQ(field->onKeyDown(c.stroke), c.taken);
        EXPECT_EQ(counter.count, c.taken ? 1 : 0);
        EXPECT_EQ(field->getKey().isEmpty(), !c.taken);
        field->removeDependent(&counter);
        field->release();
    }
}

TEST(UKeyCodeEdit, storesALetterInUpperCaseAndShowsItsText) {
    auto* field = new UKeyCodeEdit(URect(FRect(0, 0, 120, 20)), 1);
    EXPECT_TRUE(field->isFocusable());
    ASSERT_TRUE(field->onKeyDown(UKeyCode('k', 0, UKeyCode::kControl | UKeyCode::kShift)));
    EXPECT_EQ(field->getKey().character, u'K');
    String shown;
    field->getText(shown);
    EXPECT_EQ(utf8(shown), utf8(UKeyCodeEdit::keyText(field->getKey())));
    EXPECT_NE(utf8(shown).find('K'), std::string::npos) << utf8(shown);
    field->clearText();
    field->getText(shown);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(field->getKey().character, u'K') << "clearing the text keeps the stroke";
    field->release();
}

} // namespace
