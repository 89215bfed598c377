#include "sequencer/ui/dialogs/unumericinput.h"

#include <algorithm>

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
