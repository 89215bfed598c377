#include "sequencer/ui/localization/ftranslator.h"

#include "sequencer/base/strings/ftranslatedstring.h"

namespace {

const char16* translateKey(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// Installed while static data is initialised; the area is linked whole, so this always runs.
const bool hookInstalled = (FTranslatedString::setTranslateHook(&translateKey), true);

} // namespace

FTranslator* FTranslator::instance() {
    static FTranslator translator;
    return &translator;
}

const char16* FTranslator::translate(const char16* key) const {
    return key;
}

const char16* FTranslator::findKey(const char16*) const {
    return nullptr;
}

bool FTranslator::addTranslations(const char8*, int64, int32) {
    return false;
}
