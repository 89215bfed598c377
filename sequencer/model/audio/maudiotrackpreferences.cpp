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

namespace AudioTrackPreferences {

namespace {

bool imagesDuringRecord = false;
bool mutedAsDeleted = false;
bool recordFollowsSelection = false;

FTranslatedString kImagesTitle = {
    WideLiteralCache::instance()->wideString("Create Audio Images During Record"), nullptr};
FTranslatedString kMutedTitle = {
    WideLiteralCache::instance()->wideString("Treat Muted Audio Events like Deleted"), nullptr};
FTranslatedString kSelectionTitle = {
    WideLiteralCache::instance()->wideString("Enable Record on Selected Audio Track"), nullptr};
FTranslatedString kAudioCategory = {WideLiteralCache::instance()->wideString("Audio"), nullptr};
FTranslatedString kEditTracksCategory = {WideLiteralCache::instance()->wideString("Edit Tracks"), nullptr};

// Every audio track below a node has its play data rebuilt.
class RebuildVisitor : public MTrackVisitor {
public:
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

// The change handler of the muted-events preference.
bool mutedHandler(int32 mode, int32, int32& value) {
    if (mode == GPreferenceValue::kRead)
        value = mutedAsDeleted ? 1 : 0;
    else
        setPlayMutedAsDeleted(value > 0);
    return true;
}

void addSwitch(GPreferenceManager& manager, FTranslatedString& title, bool* flag, const char16* page,
               const char8* section, const char8* key, FTranslatedString* category) {
    if (manager.findPreference(page, key)) return;
    auto* preference = new GPrefBoolValue(FTranslatedString::get(title), flag);
    preference->setStorage(section, key);
    if (category) preference->setGroup(FTranslatedString::get(*category));
    manager.addPreference(preference, page, key, 0);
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
    if (on == mutedAsDeleted) return false;
    mutedAsDeleted = on;
    rebuildAudioTracks();
    return true;
}

void registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    addSwitch(*manager, kImagesTitle, &imagesDuringRecord, kRecordAudioPage, kAudioRecordSection, kImagesKey,
              &kAudioCategory);
    if (!manager->findPreference(kEditingAudioPage, MAudioEvent::kMutedAsDeletedKey)) {
        auto* muted = new GPreferenceValue(GPreferenceValue::kInteger, FTranslatedString::get(kMutedTitle),
                                           &mutedHandler, 0, nullptr);
        muted->setStorage(MAudioEvent::kMutedAsDeletedSection, MAudioEvent::kMutedAsDeletedKey);
        manager->addPreference(muted, kEditingAudioPage, MAudioEvent::kMutedAsDeletedKey, 0);
    }
    addSwitch(*manager, kSelectionTitle, &recordFollowsSelection, kProjectMixerPage, kRecordSection,
              kRecordOnSelectionKey, &kEditTracksCategory);
}

} // namespace AudioTrackPreferences
