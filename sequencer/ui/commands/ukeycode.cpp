/*
 * Turns key strokes into text and back, and reduces strokes that mean the same to one form.
 * Comparison, normalize and toString go through effectiveForm, while fromString stores what it
 * reads, so a parsed letter keeps both its character and its virtual key. The wide names come from
 * two tables held in function-local statics: the localized ones, which fillLocalizedNames writes,
 * and the English ones, built on first use. Until the localized table is filled, its names are
 * empty, and localized text can be neither written nor matched with them.
 */
#include "sequencer/ui/commands/ukeycode.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <iterator>

namespace {

// Virtual keys are numbered from 1 in this order.
const char8* const kKeyNames[UKeyCode::kKeyNameCount] = {
    "Backspace", "Tab",    "Clear",      "Return",       "Pause",       "Esc",        "Space", "Next",
    "End",       "Home",   "Left Arrow", "Up Arrow",     "Right Arrow", "Down Arrow", "PgUp",  "PgDown",
    "Select",    "Print",  "Enter",      "Print Screen", "Insert",      "Del",        "Help",  "Pad0",
    "Pad1",      "Pad2",   "Pad3",       "Pad4",         "Pad5",        "Pad6",       "Pad7",  "Pad8",
    "Pad9",      "Pad *",  "Pad +",      "Separator",    "Pad -",       "Pad .",      "Pad /", "F1",
    "F2",        "F3",     "F4",         "F5",           "F6",          "F7",         "F8",    "F9",
    "F10",       "F11",    "F12",        "NumLock",      "Scroll",      "Shift",      "Ctrl",  "Alt",
    "Equals",    "AppKey", "Play",       "Stop",         "Prev",        "Next",       "VolUp", "VolDown",
    "F13",       "F14",    "F15",        "F16",          "F17",         "F18",        "F19",
};

constexpr auto& kModifierWords = UKeyCode::kModifierWords;

// The virtual key a typed character stands for: a letter or digit its upper-case code + 80, a
// space the space key; 0 for any other character.
uint8 virtualKeyOfCharacter(char16 c) {
    // Upper-casing first gives "a" and "A" the same key: "a" becomes 65, and 65 + 80 is 145. The
    // largest result, 90 + 80 = 170 for "Z", still fits in uint8.
    const char16 upper = toUpper(c);
    if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z'))
        return static_cast<uint8>(upper + UKeyCode::kCharacterKeyOffset);
    return upper == u' ' ? UKeyCode::kSpace : 0;
}

// Accepts upper case alone: toString passes in a virtual key less 80, and a number such as 177
// would give 97, a lower-case "a", which is no letter key.
bool isLetterOrDigit(char16 c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The modifiers in the order their names are written in a key text.
constexpr uint8 kWrittenModifiers[] = {UKeyCode::kControl, UKeyCode::kMeta, UKeyCode::kAlternate,
                                       UKeyCode::kShift};
// Must equal the length of kWrittenModifiers, because the loops over that array and over the
// localized modifier names run to it.
constexpr int32 kModifierCount = 4;

// The form in which strokes compare and are written: a character that has a virtual key is
// that key, the character is upper case, and Shift alone on a character without letter case
// belongs to the character.
UKeyCode effectiveForm(const UKeyCode& key) {
    const char16 upper = toUpper(key.character);
    const char16 lower = toLower(key.character);
    uint8 virtualKey = key.virtualKey;
    // A virtual key already given wins over the character, which is dropped below in either case:
    // character "a" without a key becomes key 145 with character 0.
    if (virtualKey == 0) virtualKey = virtualKeyOfCharacter(key.character);
    const char16 character = virtualKey == 0 ? upper : 0;
    uint8 modifiers = key.modifiers;
    // "%" with modifiers 1 ends with modifiers 0. Ctrl+Shift, value 5, fails the equality test and
    // stays, and a shifted letter or digit keeps Shift because it has a virtual key by now.
    if (modifiers == UKeyCode::kShift && virtualKey == 0 && upper == lower && character != 0) modifiers = 0;
    return UKeyCode(character, virtualKey, modifiers);
}

// Both arrays are read by position: virtual key n is at keys[n - 1], and the modifiers follow
// kWrittenModifiers, so index 0 is Ctrl.
struct LocalizedNames {
    String keys[UKeyCode::kKeyNameCount];
    String modifiers[kModifierCount];
};

// The table is built by the first call, so it exists for a start-up procedure whatever the order
// in which globals are set up. The name getters return references into it, and a later fill
// changes the text behind them.
LocalizedNames& localizedNames() {
    static LocalizedNames names;
    return names;
}

const String& emptyName() {
    static const String empty;
    return empty;
}

// A plain function, because the Translate pointer type cannot hold the translator's member
// function.
const char16* translateWithTranslator(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// The translation of name + "[Key]" with the marker and what follows it cut off.
void localize(const char8* name, UKeyCode::Translate translate, String& out) {
    String key(name);
    key.append("[Key]");
    const char16* translated = translate(key.text16());
    // Without a translation the key itself is used: "Tab" is looked up as "Tab[Key]", a null
    // answer keeps that text, the marker is found at 3 and "Tab" remains.
    out.assign(translated ? translated : key.text16());
    // The search starts at 1, so a marker at the very beginning does not cut the name down to
    // nothing.
    const int32 marker = out.findNext(1, ConstString("[Key]"));
    if (marker > 0) out.remove(static_cast<uint32>(marker));
}

// Needed as a wrapper: a default argument is not part of a function's type, so fillLocalizedNames
// itself cannot be passed as a procedure without parameters.
bool fillNamesAtStartUp() {
    UKeyCode::fillLocalizedNames();
    return true;
}

// The English key names and modifier words as wide texts, made once: the parser compares with
// them without converting a narrow name for every comparison.
struct EnglishTexts {
    String keys[UKeyCode::kKeyNameCount];
    String words[std::size(kModifierWords)];
    EnglishTexts() {
        for (int32 i = 0; i < UKeyCode::kKeyNameCount; ++i) {
            keys[i].assign(kKeyNames[i]);
            keys[i].toWideString(0);
        }
        for (size_t i = 0; i < std::size(kModifierWords); ++i) {
            words[i].assign(kModifierWords[i].word);
            words[i].toWideString(0);
        }
    }
};

const EnglishTexts& englishTexts() {
    static const EnglishTexts texts;
    return texts;
}

const OneTimeProcedure keyNamesStartUp(true, &fillNamesAtStartUp, "UKeyCode", 50);

} // namespace

// Works on copies, so the arguments keep their own form: character "a" and virtual key 145 both
// become character 0 with key 145 and are equal.
bool UKeyCode::isEqual(const UKeyCode& a, const UKeyCode& b) {
    const UKeyCode x = effectiveForm(a);
    const UKeyCode y = effectiveForm(b);
    return x.virtualKey == y.virtualKey && x.character == y.character && x.modifiers == y.modifiers;
}

void UKeyCode::normalize() {
    *this = effectiveForm(*this);
}

const char8* UKeyCode::getKeyName(int32 key) {
    if (key < 1 || key > kKeyNameCount) return nullptr;
    return kKeyNames[key - 1];
}

// The first entry with the bit wins, so a written word has to stand before its alias in
// kModifierWords: 2 gives "Alt", not "Option". A combined mask such as 5 matches no entry and
// gives null.
const char8* UKeyCode::getModifierWord(uint8 modifier) {
    for (const ModifierWord& entry : kModifierWords)
        if (entry.bit == modifier) return entry.word;
    return nullptr;
}

void UKeyCode::fillLocalizedNames(Translate translate) {
    if (!translate) translate = &translateWithTranslator;
    LocalizedNames& names = localizedNames();
    for (int32 i = 0; i < kKeyNameCount; ++i) localize(kKeyNames[i], translate, names.keys[i]);
    // Every bit in kWrittenModifiers needs an entry in kModifierWords, since the word is passed on
    // without a null test.
    for (int32 i = 0; i < kModifierCount; ++i)
        localize(getModifierWord(kWrittenModifiers[i]), translate, names.modifiers[i]);
}

const String& UKeyCode::getLocalizedKeyName(int32 key) {
    if (key < 1 || key > kKeyNameCount) return emptyName();
    return localizedNames().keys[key - 1];
}

const String& UKeyCode::getLocalizedModifierName(uint8 modifier) {
    for (int32 i = 0; i < kModifierCount; ++i)
        if (kWrittenModifiers[i] == modifier) return localizedNames().modifiers[i];
    return emptyName();
}

// Character "a" with modifiers 5 becomes key 145 in effective form; the loop writes "Ctrl" and
// "+Shift", and 145 - 80 = 65 then adds "+A".
String& UKeyCode::toString(String& out, bool localized, bool modifiersOnly) const {
    out.assign(u"");
    const UKeyCode key = effectiveForm(*this);
    bool written = false;
    for (int32 i = 0; i < kModifierCount; ++i) {
        if (!(key.modifiers & kWrittenModifiers[i])) continue;
        if (written) out.append(u'+');
        if (localized)
            out.append(localizedNames().modifiers[i]);
        else
            out.append(getModifierWord(kWrittenModifiers[i]));
        written = true;
    }
    if (modifiersOnly) return out;
    if (key.virtualKey == 0) {
        // Modifiers alone have no text.
        if (key.character == 0) return out.assign(u"");
        if (written) out.append(u'+');
        return out.append(key.character);
    }
    if (written) out.append(u'+');
    if (key.virtualKey >= kDigit0) {
        const char16 c = static_cast<char16>(key.virtualKey - kCharacterKeyOffset);
        if (isLetterOrDigit(c)) out.append(c);
    } else if (key.virtualKey <= kKeyNameCount) {
        if (localized)
            out.append(localizedNames().keys[key.virtualKey - 1]);
        else
            out.append(kKeyNames[key.virtualKey - 1]);
    }
    return out;
}

void UKeyCode::fromString(const char16* text, bool localized) {
    set(0, 0, 0);
    if (!text || !*text) return;
    const String whole(text);
    if (localized) {
        for (int32 i = 0; i < kModifierCount; ++i) {
            const String& name = localizedNames().modifiers[i];
            // A name not yet filled is empty and is skipped, so that it cannot count as found in
            // the text.
            if (!name.isEmpty() && whole.contains(name)) modifiers |= kWrittenModifiers[i];
        }
    } else {
        const EnglishTexts& english = englishTexts();
        for (size_t i = 0; i < std::size(kModifierWords); ++i)
            if (whole.contains(english.words[i])) modifiers |= kModifierWords[i].bit;
    }

    int32 keyStart = 0;
    const int32 lastPlus = whole.findPrev(-1, u'+');
    if (lastPlus < 0) {
        // A modifier word without "+" is a key of its own: "Shift" set bit 1 above, which is taken
        // back here, and the table below gives key 54.
        modifiers = 0;
    } else if (modifiers) {
        // The text is split only when a modifier was found. "Pad +" has none, keeps keyStart 0 and
        // is looked up whole as key 35.
        keyStart = lastPlus + 1;
        // "Ctrl++": the key itself is the plus sign.
        if (keyStart == whole.length() && lastPlus > 0) {
            // The final plus may also end a key name. In "Ctrl+Pad +" the last plus is at 9 and
            // the one before at 4, so the key starts at 5 as "Pad +". In "Ctrl+" no plus comes
            // before, and the key is the plus at 4.
            const int32 before = whole.findPrev(lastPlus - 1, u'+');
            keyStart = before >= 0 ? before + 1 : lastPlus;
        }
    }
    String key;
    whole.extract(key, static_cast<uint32>(keyStart));
    if (key.isEmpty()) return;
    for (int32 i = 1; i <= kKeyNameCount; ++i) {
        const bool same = localized ? key.compare(localizedNames().keys[i - 1]) == 0
                                    : key.compare(englishTexts().keys[i - 1]) == 0;
        if (!same) continue;
        // The first match ends the search, so "Next", which stands in the table at 8 and 62, reads
        // as 8.
        virtualKey = static_cast<uint8>(i);
        if (i == kSpace && !localized) character = u' ';
        return;
    }
    // Reached when no name matched: "a" keeps its character and gets key 145, "%" gets key 0. A
    // longer unknown text leaves no key, though modifiers found before stay set.
    if (key.length() == 1) {
        character = key.getChar16(0);
        virtualKey = virtualKeyOfCharacter(character);
    }
}
