// Key texts read from key command files, skin shortcuts and menus: the first byte chooses the
// English (0) or localized (1) parser, the rest is UTF-8 text. Whatever was read must write a
// text that reads back as the same stroke, and a stroke must compare equal to its normal form.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const bool namesFilled = (UKeyCode::fillLocalizedNames(), true);
    (void)namesFilled;
    const bool localized = (data[0] & 1) != 0;
    String text;
    text.fromUTF8(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str());
    if (!text.toWideString(0)) return 0;

    UKeyCode key(u'q', 3, 15);
    key.fromString(text.text16(), localized);
    UKeyCode normal = key;
    normal.normalize();
    if (!normal.isEqual(key)) fuzz::fail("a stroke differs from its normal form");

    String written;
    key.toString(written, localized);
    UKeyCode back;
    back.fromString(written.text16(), localized);
    if (!key.isEmpty() && !written.isEmpty() && !back.isEqual(key))
        fuzz::fail("a written key text reads back as another stroke");
    String modifiers;
    key.toString(modifiers, localized, true);
    UKeyCode packed;
    packed.fromInt(key.toInt());
    if (packed.toInt() != key.toInt()) fuzz::fail("the packed form loses a field");
    return 0;
}
