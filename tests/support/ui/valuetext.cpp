/*
 * Each function asks the value for its text afresh through `toString` and converts the resulting
 * `String`, so the three forms differ only in encoding.
 */
#include "tests/support/ui/valuetext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/text.h"

namespace {

String shownText(UValue& value) {
    String text;
    value.toString(text);
    return text;
}

} // namespace

std::string valueText8(UValue& value) {
    return shownText(value).text8();
}

std::u16string valueText16(UValue& value) {
    return shownText(value).text16();
}

std::string valueUtf8(UValue& value) {
    return utf8(shownText(value));
}
