#include "sequencer/ui/tools/geditmodifierpreference.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(GEditModifierPreference, GPreference, 0)

namespace {

TRANSLATED(kToolModifiersText, "Tool Modifiers");

GEditModifierPool* defaultsSnapshot = nullptr;
GEditModifierPreference::ViewMaker viewMaker = nullptr;

bool releaseEditModifierDefaults() {
    GEditModifierPreference::releaseDefaultsSnapshot();
    return true;
}

// Gives `to` the masks of `from`, group by group.
void copyMasks(GEditModifierPool& from, GEditModifierPool& to) {
    auto* scratch = new FAttributes;
    from.storeAttributes(*scratch);
    to.restoreAttributes(*scratch);
    scratch->release();
}

OneTimeProcedure editModifierDefaultsRelease(false, &releaseEditModifierDefaults, "GEditModifierPreference",
                                             50);

} // namespace

GEditModifierPreference::ViewMaker GEditModifierPreference::setViewMaker(ViewMaker maker) {
    ViewMaker previous = viewMaker;
    viewMaker = maker;
    return previous;
}

GEditModifierPool* GEditModifierPreference::getDefaultsSnapshot() {
    return defaultsSnapshot;
}

void GEditModifierPreference::releaseDefaultsSnapshot() {
    if (defaultsSnapshot) defaultsSnapshot->release();
    defaultsSnapshot = nullptr;
}

GEditModifierPreference::GEditModifierPreference() : GPreference(FTranslatedString::get(kToolModifiersText)) {
    setPresetKey(kStorageKey);
}

GEditModifierPreference::~GEditModifierPreference() {
    if (editCopy) editCopy->release();
}

bool GEditModifierPreference::storeAttributes(FAttributes& attributes) {
    GEditModifierPool* pool = editCopy ? editCopy : GEditModifierPool::instance();
    return pool && pool->storeAttributes(attributes);
}

bool GEditModifierPreference::restoreAttributes(FAttributes& attributes) {
    GEditModifierPool* global = GEditModifierPool::instance();
    if (!defaultsSnapshot && global) defaultsSnapshot = static_cast<GEditModifierPool*>(global->clone());
    GEditModifierPool* pool = editCopy ? editCopy : global;
    // An open view follows its pool's change message.
    return pool && pool->restoreAttributes(attributes);
}

void GEditModifierPreference::resetToDefault() {
    if (!defaultsSnapshot || !editCopy) return;
    copyMasks(*defaultsSnapshot, *editCopy);
}

void GEditModifierPreference::apply() {
    GEditModifierPool* global = GEditModifierPool::instance();
    if (!editCopy || !global) return;
    copyMasks(*editCopy, *global);
}

UView* GEditModifierPreference::createView(const URect& frame) {
    if (!viewMaker) return nullptr;
    if (!editCopy) {
        GEditModifierPool* global = GEditModifierPool::instance();
        if (!global) return nullptr;
        editCopy = static_cast<GEditModifierPool*>(global->clone());
    }
    URect wide(frame.rect);
    if (wide.rect.getWidth() < kMinimumViewWidth) wide.rect.right = wide.rect.left + kMinimumViewWidth;
    view = viewMaker(wide, editCopy);
    return view;
}

void GEditModifierPreference::closeView() {
    if (editCopy) editCopy->release();
    editCopy = nullptr;
    view = nullptr;
}

bool GEditModifierPreference::saveSettings() {
    return saveSettingsFile(kSettingsFileName, kSettingsRoot, this, false);
}

bool GEditModifierPreference::loadSettings() {
    return loadSettingsFile(kSettingsFileName, kSettingsRoot, this);
}
