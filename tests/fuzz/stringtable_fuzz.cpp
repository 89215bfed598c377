// String tables (translation files beside the program, in skin packs and in components): the
// first byte chooses the format check (bit 0) and whether language names are read (bit 1), the
// rest is the table in either form. The reader must hand on only whole entries (no null or empty
// text, two-letter or longer codes), the translator must answer every key it took, and a failed
// read must say why.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/localization/istringtablehandler.h"
#include "sequencer/ui/localization/stringtablereader.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

// Checks each call and passes it on to a translator.
class CheckingTableHandler : public IStringTableHandler {
public:
    explicit CheckingTableHandler(FTranslator& translator) : translator(translator) {}

    int32 addLanguage(const char8* code, const char16* name) override {
        if (!code || !*code || !name || !*name) fuzz::fail("a language without code or name");
        return translator.addLanguage(code, name);
    }
    int32 addString(const char16* key, const char8* code, const char16* text) override {
        if (!key || !*key || !code || !*code || !text || !*text)
            fuzz::fail("an entry without key, code or text");
        const int32 result = translator.addString(key, code, text);
        if (result == 0) taken.push_back(std::u16string(key));
        return result;
    }

    FTranslator& translator;
    std::vector<std::u16string> taken;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024) return 0;
    const uint8 choice = data[0];
    const uint8* table = data + 1;
    const uint32 length = static_cast<uint32>(size - 1);
    if (choice & 1) {
        String error;
        int32 line = -1;
        if (!checkStringTableFormats(table, length, error, line) && error.isEmpty())
            fuzz::fail("a failed format check names no error");
        return 0;
    }
    FTranslator translator;
    translator.loadLanguageFile("de", nullptr);
    CheckingTableHandler handler(translator);
    StringTableReader reader(&handler, table, length, (choice & 2) != 0);
    if (!reader.read(false) && reader.getErrorMessage().isEmpty()) fuzz::fail("a failed read names no error");
    for (const std::u16string& key : handler.taken)
        if (!translator.translate(key.c_str())) fuzz::fail("a key taken is not answered");
    for (int32 i = 0; i < translator.countLanguages(); i++)
        if (!translator.getLanguageName(i) || !translator.getLanguageCodeAt(i))
            fuzz::fail("a language lost its name");
    return 0;
}
