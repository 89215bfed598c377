#include "sequencer/ui/dialogs/unumericinput.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"

#include <algorithm>
#include <string>

namespace {

bool answerConfirmed = false;
int32 answerNumber = 0;
int32 askedCount = 0;

String& lastTitle() {
    static String title;
    return title;
}

} // namespace

bool askNumberPopup(int32& value, const char16* title, int32 minimum, int32 maximum, int32) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    if (!answerConfirmed) return false;
    if (maximum < minimum) std::swap(minimum, maximum);
    value = std::clamp(answerNumber, minimum, maximum);
    return true;
}

void UNumericInput::setAnswer(bool confirmed, int32 number) {
    answerConfirmed = confirmed;
    answerNumber = number;
}

const String& UNumericInput::getLastTitle() {
    return lastTitle();
}

int32 UNumericInput::countAsked() {
    return askedCount;
}

int32 UNumericInput::numberOfText(const char16* text, int32 fallback, int32 minimum, int32 maximum) {
    if (maximum < minimum) std::swap(minimum, maximum);
    // An optional sign and digits, blanks around them; anything else is no number. Digits beyond
    // what any range holds saturate instead of overflowing.
    const std::u16string typed(text ? text : u"");
    size_t begin = typed.find_first_not_of(u" \t");
    size_t end = typed.find_last_not_of(u" \t");
    if (begin == std::u16string::npos) return std::clamp(fallback, minimum, maximum);
    bool negative = false;
    if (typed[begin] == u'-' || typed[begin] == u'+') negative = typed[begin++] == u'-';
    if (begin > end) return std::clamp(fallback, minimum, maximum);
    int64 number = 0;
    for (size_t i = begin; i <= end; i++) {
        if (typed[i] < u'0' || typed[i] > u'9') return std::clamp(fallback, minimum, maximum);
        number = std::min<int64>(number * 10 + (typed[i] - u'0'), int64(1) << 40);
    }
    if (negative) number = -number;
    return int32(std::clamp<int64>(number, minimum, maximum));
}

int32 askNumber(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum) {
    ++askedCount;
    lastTitle().assign(title ? title : u"");
    if (maximum < minimum) std::swap(minimum, maximum);
    if (!UModalDialog::showsWindows()) {
        if (!answerConfirmed) return 0;
        return std::clamp(answerNumber, minimum, maximum);
    }
    constexpr int32 kWidth = 280;
    constexpr int32 kMargin = UModalDialog::kButtonMargin;
    auto* dialog = new UModalDialog(URect(FRect(0, 0, kWidth, 3 * kMargin + 40)), UWindow::kDialogStyle,
                                    title ? title : u"");
    dialog->addSubView(
        new ULabel(URect(FRect(kMargin, kMargin, kWidth - kMargin, kMargin + 16)), label, ULabel::kLeft, 0));
    String start;
    start.printf(u"%d", std::clamp(value, minimum, maximum));
    auto* text = new UStringValue(start.text16());
    auto* field = new UTextEdit(URect(FRect(kMargin, 2 * kMargin + 16, kWidth - kMargin, 2 * kMargin + 40)),
                                text, "number");
    text->release();
    field->setMaxLength(16);
    field->setPassesDialogKeys(true);
    dialog->addSubView(field);
    dialog->addStandardButtons();
    dialog->setFocusView(field);
    dialog->center();
    const int32 result = dialog->run();
    int32 number = 0;
    if (dialog->hasEnded() && result == UModalDialog::kOkTag)
        number = UNumericInput::numberOfText(field->getText().text16(), value, minimum, maximum);
    dialog->release();
    return number;
}
