// Seeds of the key text harness (keytext_fuzz.cpp), written by `UKeyCode::toString`: every
// named key, letters, digits and signs under several modifier sets, in English and through the
// localized names. The first byte is the harness's choice (1: localized). Included by the seed
// generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <string>

namespace keytextseeds {

template <typename Seed> void write(Seed&& seed) {
    const uint8 modifierSets[] = {0, UKeyCode::kControl, UKeyCode::kShift | UKeyCode::kAlternate,
                                  UKeyCode::kControl | UKeyCode::kMeta | UKeyCode::kAlternate |
                                      UKeyCode::kShift};
    int32 count = 0;
    const auto add = [&](const UKeyCode& key, bool localized) {
        String text;
        key.toString(text, localized);
        if (text.isEmpty()) return;
        seed("keytext", "key-" + std::to_string(count++),
             std::string(1, char(localized ? 1 : 0)) + text.text8());
    };
    for (uint8 modifiers : modifierSets) {
        for (int32 key = 1; key <= UKeyCode::kKeyNameCount; key += 5)
            add(UKeyCode(0, uint8(key), modifiers), false);
        for (char16 c : std::u16string(u"aZ7+,% \u00e4")) add(UKeyCode(c, 0, modifiers), false);
    }
    add(UKeyCode(0, UKeyCode::kDelete, UKeyCode::kControl), true);
    add(UKeyCode(u'+', 0, UKeyCode::kControl), true);
}

} // namespace keytextseeds
