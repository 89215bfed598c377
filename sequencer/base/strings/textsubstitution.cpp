/*
 * Fills the placeholder in a local String, so the caller's pattern stays untouched.
 */
#include "sequencer/base/strings/textsubstitution.h"

#include "sequencer/base/strings/fstring.h"

String withText(const char16* pattern, const ConstString& value) {
    String text(pattern);
    text.replaceText(u"%s", String(value).text16(), false);
    return text;
}
