#include "sequencer/ui/localization/flanguagepreference.h"

#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ustringlistvalue.h"

bool FLanguagePreference::file(FTranslator& translator) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return false;
    auto* names = new UStringListValue;
    for (int32 i = 0; i < translator.countLanguages(); i++) names->append(translator.getLanguageName(i));
    if (translator.countLanguages() == 0) names->append(kBuiltInName);
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu,
                                            FTranslatedString::get(FTranslator::kLanguageText),
                                            &FLanguagePreference::changed, kTag, names);
    // Under the one folder "General", in the language of the run.
    GPreferencePath path;
    path.add(FTranslatedString::get(FTranslator::kGeneralText));
    return manager->addPreference(preference, path, kSortKey, false);
}

void FLanguagePreference::changed(UValue* value, bool apply) {
    if (!value || value->getTag() != kTag) return;
    FTranslator* translator = FTranslator::instance();
    if (!translator) return;
    if (apply)
        translator->setLanguage(value->getValue());
    else
        value->setValue(translator->getLanguageIndex());
}
