// Seeds of the preference presets harness (preferencepresets_fuzz.cpp): the "Configurations"
// content of a preference manager, stored by the manager itself (`storeAttributes`) from a fixed
// set of preferences of every kind: a switch over a flag, a check box, an option menu, a value
// box, a text, a number, a password and a page with a preset key only. Each tree in both forms of
// cmvariantseeds.h. Included by the seed generator, which passes its writer of one seed file,
// and by the harness.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/fuzz/cmvariantseeds.h"

#include <string>

namespace preferencepresetseeds {

// The program flags and the values the preferences edit.
struct Preferences {
    bool flag = true;
    GPrefBoolValue* switchPreference = nullptr;
    GPreferenceValue* check = nullptr;
    GPreferenceValue* menu = nullptr;
    GPreferenceValue* level = nullptr;
    GPreferenceValue* text = nullptr;
    GPreferenceValue* number = nullptr;
    GPreferenceValue* password = nullptr;
};

// Files the preferences under "General" and "Editing/Audio", each with a preset key only, so that
// nothing of them reaches the settings store.
inline void fill(GPreferenceManager& manager, Preferences& out) {
    const char16* general[] = {u"General", nullptr};
    const char16* audio[] = {u"Editing", u"Audio", nullptr};
    out.switchPreference = new GPrefBoolValue(u"Switch", &out.flag);
    out.switchPreference->setPresetKey("Switch");
    manager.addPreference(out.switchPreference, general, "edit");
    out.check = new GPreferenceValue(GPreferenceValue::kCheckBox, u"Check");
    out.check->setPresetKey("Check");
    manager.addPreference(out.check, general, "edit");
    const char16* choices[] = {u"First", u"Second", u"Third", nullptr};
    out.menu = new GPreferenceValue(GPreferenceValue::kOptionMenu, u"Menu", new UStringListValue(choices));
    out.menu->setPresetKey("Menu");
    manager.addPreference(out.menu, general, "z Controls");
    out.level = new GPreferenceValue(GPreferenceValue::kValueBox, u"Level", new UIntValue(0, 500));
    out.level->setPresetKey("Level");
    manager.addPreference(out.level, audio, "Audio");
    out.text = new GPreferenceValue(GPreferenceValue::kTextEdit, u"Name");
    out.text->setPresetKey("Name");
    manager.addPreference(out.text, audio, "Audio");
    out.number = new GPreferenceValue(GPreferenceValue::kValueBox, u"Seconds", new UFloatValue(0.f, 60.f));
    out.number->setPresetKey("Seconds");
    manager.addPreference(out.number, audio, "Audio");
    out.password = new GPreferenceValue(GPreferenceValue::kPassword, u"Password");
    out.password->setPresetKey("Password");
    static_cast<UStringValue*>(out.password->getValue())->setString(u"kept");
    manager.addPreference(out.password, audio, "Audio");
    auto* page = new GPreference(u"Page");
    page->setPresetKey("Page");
    manager.addPreference(page, audio);
}

template <typename Seed> void write(Seed seed) {
    struct Variant {
        const char* name;
        void (*change)(Preferences&);
        bool markedOnly;
    };
    const Variant variants[] = {
        {"defaults", [](Preferences&) {}, false},
        {"changed",
         [](Preferences& p) {
             p.flag = false;
             p.check->getValue()->setValue(1);
             p.menu->getValue()->setValue(2);
             p.level->getValue()->setValue(480);
             static_cast<UStringValue*>(p.text->getValue())->setString(u"Hall \u00c4");
             static_cast<UFloatValue*>(p.number->getValue())->setValueFloat(12.5f);
         },
         false},
        {"marked", [](Preferences& p) { p.level->getValue()->setValue(3); }, true},
    };
    for (const Variant& v : variants) {
        GPreferenceManager manager;
        Preferences preferences;
        fill(manager, preferences);
        v.change(preferences);
        if (v.markedOnly) {
            const char16* audio[] = {u"Editing", u"Audio", nullptr};
            manager.findEntry(audio, false)->setFlag(GTreeEntry::kMark, true);
            manager.setStoreMarkedOnly(true);
        }
        FAttributes tree;
        manager.storeAttributes(tree);
        seed("preferencepresets", std::string(v.name) + "-binary",
             cmvariantseeds::treeBytes(tree, cmvariantseeds::kBinaryTree));
        seed("preferencepresets", std::string(v.name) + "-xml",
             cmvariantseeds::treeBytes(tree, cmvariantseeds::kXmlTree));
    }
}

} // namespace preferencepresetseeds
