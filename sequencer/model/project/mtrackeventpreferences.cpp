/*
 * Files one on/off preference at start-up and deletes one outdated defaults entry after a load.
 * The two jobs are hooked up separately during static initialisation and share no state. Both
 * first ask for the preference manager and do nothing without it.
 */
#include "sequencer/model/project/mtrackeventpreferences.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"

namespace TrackEventPreferences {

namespace {

// The preference is built on this variable's address and syncSelectionFlag returns a reference to
// it, so it has to live as long as the program.
bool syncSelection = true;

FTranslatedString kSyncSelectionTitle = {
    WideLiteralCache::instance()->wideString("Sync Project and Mixer Selection"), nullptr};

bool trackEventPreferencesStart() {
    registerPreferences();
    return true;
}

const OneTimeProcedure trackEventStart(true, &trackEventPreferencesStart, "MTrackEvent", 50);

// The defaults file drops the obsolete entry whenever it is read.
const bool trackEventPreferenceHooks = [] {
    FDefaultPool::addAfterLoadCallback(&removeObsoleteEntries);
    return true;
}();

} // namespace

bool& syncSelectionFlag() {
    return syncSelection;
}

void registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    const char16* title = FTranslatedString::get(kSyncSelectionTitle);
    // The duplicate test looks for the page path plus the translated title, not for
    // kSyncSelectionName, which is why the title is fetched first.
    if (!manager || manager->findPreference(GPreferencePath(kProjectMixerPage).add(title))) return;
    auto* preference = new GPrefBoolValue(title, &syncSelection);
    preference->setSettingsKey(kEditSection, kSyncSelectionKey);
    manager->addPreference(preference, GPreferencePath(kProjectMixerPage), kSyncSelectionName);
}

bool removeObsoleteEntries() {
    if (!GPreferenceManager::instance()) return true;
    // A missing pool or group just means there is nothing to remove; the result stays true.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(kRecordSection, 0, false))
            group->remove(kObsoleteRecordOnSelectKey);
    return true;
}

} // namespace TrackEventPreferences
