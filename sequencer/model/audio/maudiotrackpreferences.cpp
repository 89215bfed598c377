/*
 * Keeps three process-wide flags and ties each to an entry of the preference manager. Two entries
 * point straight at their flag, so a change there counts from the next time the flag is read. The
 * muted-events entry goes through a callback instead, because a change must also rebuild play data
 * collected under the old setting. Start-up files the entries, and calling the registration again
 * adds only what is missing.
 */
#include "sequencer/model/audio/maudiotrackpreferences.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"

namespace AudioTrackPreferences {

namespace {

// Off until a setter or a preference changes them. addSwitch hands out the addresses of the first
// and third flags, so these must outlive their preferences; the muted flag is written in
// setPlayMutedAsDeleted alone.
bool imagesDuringRecord = false;
bool mutedAsDeleted = false;
bool recordFollowsSelection = false;

FTranslatedString kImagesTitle = {
    WideLiteralCache::instance()->wideString("Create Audio Images During Record"), nullptr};
FTranslatedString kMutedTitle = {
    WideLiteralCache::instance()->wideString("Treat Muted Audio Events like Deleted"), nullptr};
FTranslatedString kSelectionTitle = {
    WideLiteralCache::instance()->wideString("Enable Record on Selected Audio Track"), nullptr};
// The sort keys that order the switches on their pages.
constexpr const char8* kAudioSortKey = "Audio";
constexpr const char8* kEditTracksSortKey = "Edit Tracks";

// Every audio track below a node has its play data rebuilt.
class RebuildVisitor : public MTrackVisitor {
public:
    // Descends below other kinds of events as well, so an audio track nested in another track is
    // found. The type check has to precede the static_cast, which checks nothing itself.
    int32 visit(MEvent* event, MContext*) override {
        if (event && event->isTypeOf("MAudioTrackEvent"))
            if (MAudioTrack* track = static_cast<MAudioTrackEvent*>(event)->getAudioTrack())
                track->playDataChanged(0.0, 0.0);
        return kDescend;
    }
};

void rebuildAudioTracks() {
    MProject* projects = MProject::instance();
    if (!projects) return;
    RebuildVisitor visitor;
    for (const CmLink* link = projects->getProjects().getHead(); link; link = link->next) {
        auto* root = static_cast<MRoot*>(link->object);
        if (root) visitAllTracks(root->getDataNode(), nullptr, visitor);
    }
}

// The change callback of the muted-events preference.
void mutedCallback(UValue* value, bool apply) {
    // With apply the entry's number becomes the flag: 1 switches it on, 0 or below off. Without
    // apply the entry is filled from the flag.
    if (apply)
        setPlayMutedAsDeleted(value->getValue() > 0);
    else
        value->setValue(mutedAsDeleted ? 1 : 0);
}

void addSwitch(GPreferenceManager& manager, FTranslatedString& title, bool* flag, const char16* page,
               const char8* section, const char8* key, const char8* sortKey) {
    // The translated title is both the label and the last part of the lookup path, so the
    // duplicate check has to use this text.
    const char16* shown = FTranslatedString::get(title);
    if (manager.findPreference(GPreferencePath(page).add(shown))) return;
    auto* preference = new GPrefBoolValue(shown, flag);
    preference->setSettingsKey(section, key);
    manager.addPreference(preference, GPreferencePath(page), sortKey);
}

bool startUp() {
    registerPreferences();
    return true;
}

// The audio track kind's start-up files the preferences when the program has made its manager.
const OneTimeProcedure audioTrackStart(true, &startUp, "MAudioTrack", 50);

} // namespace

bool createImagesDuringRecord() {
    return imagesDuringRecord;
}

void setCreateImagesDuringRecord(bool on) {
    imagesDuringRecord = on;
}

bool playMutedAsDeleted() {
    return mutedAsDeleted;
}

bool recordOnSelection() {
    return recordFollowsSelection;
}

bool setPlayMutedAsDeleted(bool on) {
    // An unchanged value must not cost a rebuild of all projects. The flag is set before the
    // rebuild, because the play data are collected anew according to it.
    if (on == mutedAsDeleted) return false;
    mutedAsDeleted = on;
    rebuildAudioTracks();
    return true;
}

void registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    addSwitch(*manager, kImagesTitle, &imagesDuringRecord, kRecordAudioPage, kAudioRecordSection, kImagesKey,
              kAudioSortKey);
    // Not filed through addSwitch: a directly bound bool would change without the rebuild that
    // mutedCallback sets off.
    const char16* mutedTitle = FTranslatedString::get(kMutedTitle);
    if (!manager->findPreference(GPreferencePath(kEditingAudioPage).add(mutedTitle))) {
        auto* muted =
            new GPreferenceValue(GPreferenceValue::kCheckBox, mutedTitle, &mutedCallback, 0, nullptr);
        muted->setSettingsKey(MAudioEvent::kMutedAsDeletedSection, MAudioEvent::kMutedAsDeletedKey);
        manager->addPreference(muted, GPreferencePath(kEditingAudioPage), kAudioSortKey);
    }
    addSwitch(*manager, kSelectionTitle, &recordFollowsSelection, kProjectMixerPage, kRecordSection,
              kRecordOnSelectionKey, kEditTracksSortKey);
}

} // namespace AudioTrackPreferences
