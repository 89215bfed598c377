/*
 * Sorts the actions of audio events by category and name, runs the matching edit functions, and
 * keeps two module-wide settings. An action first meets its category in interpretAction; those of
 * the audio category go on to interpretAudioAction, where names are compared one after another.
 * The edit functions get the viewer, the action and the check flag unchanged and answer true or
 * false, which is turned into the viewer's result codes. The settings are file-level variables:
 * start-up creates the menu value and files both with the preference manager, and shut-down gives
 * up the module's reference. The static accessors also work outside that span, when the menu value
 * is null.
 */
#include "sequencer/model/audio/maudioeditmethods.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/functions/maudioeditfunctions.h"
#include "sequencer/model/audio/maudioeventcontroller.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/tools/ieditviewer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"

#include <cstring>

namespace {

// Holds the module's own reference from initialize to terminate and is null outside that span, so
// the accessors test it before use.
UMenuValue* newVersionMode = nullptr;
// The preference made in initialize is given this variable's address, so the variable has to
// outlive the preference.
bool localPreviewToggle = false;

const char16* translated(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// The first argument tells start-up (true) from shut-down (false); both entries use the same name
// and level.
const OneTimeProcedure audioEditMethodsStart(true, &MAudioEditMethods::initialize, "MAudioEditMethods", 50);
const OneTimeProcedure audioEditMethodsStop(false, &MAudioEditMethods::terminate, "MAudioEditMethods", 50);

// Function results as the viewer reads them.
int32 possible(bool ran) {
    // A function that could not run still leaves the action claimed: the answer is kNotPossible,
    // never kNotMine.
    return ran ? MEditMethods::kInterpreted : MEditMethods::kNotPossible;
}

// Compares the whole name including case, so "Close Gaps" does not match "Close Gaps (Crossfade)".
bool is(const ConstString& name, const char8* text) {
    return std::strcmp(name.text8(), text) == 0;
}

} // namespace

MAudioEditMethods& MAudioEditMethods::instance() {
    // Built on the first call, so code that runs during static initialisation of other files gets
    // a finished object too.
    static MAudioEditMethods methods;
    return methods;
}

bool MAudioEditMethods::initialize() {
    // A repeated start-up keeps the existing value and the choice in it; the preferences are
    // looked up on their own below.
    if (!newVersionMode) {
        auto* menu = new UMenu;
        // The items are added in the order of NewVersionMode, so an item's place and its constant
        // agree (0, 1, 2).
        menu->addItem(ConstString(translated(u"Open Options Dialog")), kOpenOptionsDialog, nullptr);
        menu->addItem(ConstString(translated(u"Assume New Versions")), kAssumeNewVersions, nullptr);
        menu->addItem(ConstString(translated(u"Assume Skipping")), kAssumeSkipping, nullptr);
        newVersionMode = new UMenuValue(menu, 0);
        // Gives up the reference from new; from here on the menu lives through the value.
        menu->release();
        newVersionMode->setValue(kOpenOptionsDialog);
    }
    GPreferenceManager* manager = GPreferenceManager::instance();
    // Without a preference manager the start-up still succeeds: the value exists with its first
    // choice and the accessors work.
    if (!manager) return true;
    const char16* newVersionTitle = translated(u"On Processing Shared Clips");
    // The search path ends in the same translated title the preference is created with. If the two
    // differed, a second start-up would file the entry again.
    if (!manager->findPreference(GPreferencePath(kNewVersionPage).add(newVersionTitle))) {
        // The preference takes over a reference of its own; the module keeps its one.
        newVersionMode->addRef();
        auto* preference =
            new GPreferenceValue(GPreferenceValue::kOptionMenu, newVersionTitle, newVersionMode);
        // The settings key is not translated, unlike the title, so a stored choice is found again
        // after a change of language.
        preference->setSettingsKey(kNewVersionGroup, kNewVersionKey);
        manager->addPreference(preference, GPreferencePath(kNewVersionPage));
    }
    const char16* previewTitle = translated(u"Playback Toggle triggers Local Preview");
    if (!manager->findPreference(GPreferencePath(kLocalPreviewPage).add(previewTitle))) {
        auto* preference = new GPrefBoolValue(previewTitle, &localPreviewToggle);
        preference->setSettingsKey(kLocalPreviewGroup, kLocalPreviewKey);
        manager->addPreference(preference, GPreferencePath(kLocalPreviewPage));
    }
    return true;
}

bool MAudioEditMethods::terminate() {
    if (newVersionMode) {
        UMenuValue* value = newVersionMode;
        // Cleared before the release, so nothing that runs during the release can fetch the value
        // through getNewVersionModeValue.
        newVersionMode = nullptr;
        value->release();
    }
    return true;
}

void MAudioEditMethods::setNewVersionMode(int32 mode) {
    if (newVersionMode) newVersionMode->setValue(mode);
}

int32 MAudioEditMethods::getNewVersionMode() {
    // The 0 given without a value equals kOpenOptionsDialog, so callers then behave as if the
    // dialog had been chosen.
    return newVersionMode ? newVersionMode->getValue() : 0;
}

UMenuValue* MAudioEditMethods::getNewVersionModeValue() {
    return newVersionMode;
}

bool MAudioEditMethods::isLocalPreviewToggle() {
    return localPreviewToggle;
}

void MAudioEditMethods::setLocalPreviewToggle(bool on) {
    localPreviewToggle = on;
}

// Names count only within their category: "Quantize" gives kInterpreted under "Audio" but
// kNotPossible under "Quantize Category". A null action is turned away here, so
// interpretAudioAction can use its action untested.
int32 MAudioEditMethods::interpretAction(IEditViewer* viewer, GAction* action, bool checkOnly) {
    if (!action) return kNotMine;
    const ConstString category = action->getCategory();
    const ConstString name = action->getName();
    if (is(category, kAudioCategory)) return interpretAudioAction(viewer, action, checkOnly);
    if (is(category, kEditCategory)) {
        if (!is(name, "Simple Bounce") || !viewer) return kNotMine;
        // The type test has to come before the static_cast, because the viewer's active context
        // may be of another class.
        MContext* context = viewer->getActiveContext() && viewer->getActiveContext()->isTypeOf("MContext")
                                ? static_cast<MContext*>(viewer->getActiveContext())
                                : nullptr;
        // Without a model context that has a track the action is not claimed at all, rather than
        // shown as disabled.
        if (!context || !context->getTrack()) return kNotMine;
        // The bounce that replaces the events without asking comes with the bounce functions;
        // until then it is taken and nothing is done.
        return kTakenNothingDone;
    }
    if (is(category, kQuantizeCategory)) {
        if (is(name, "Quantize")) return kNotPossible;
        if (is(name, "Undo Quantize")) {
            // An empty command collection, opened and discarded.
            MCommandBuilder builder(nullptr);
            return kTakenNothingDone;
        }
    }
    return kNotMine;
}

// The viewer may be null here and is passed on as it is. Names with a fixed answer give the same
// result in a check and in a run.
int32 MAudioEditMethods::interpretAudioAction(IEditViewer* viewer, GAction* action, bool checkOnly) {
    using namespace AudioEditFunctions;
    const ConstString name = action->getName();
    // In the order of the table of names; the first match decides.
    if (is(name, "To Origin")) return kNotPossible; // moving to the origin comes with its own functions
    if (is(name, "Update Origin")) return kNotPossible;
    if (is(name, "Open Process History")) return kInterpreted;
    if (is(name, "Open Fade Editors")) return kNotPossible;
    if (is(name, "Apply Fade Curve")) return possible(applyFadeCurve(viewer, action, checkOnly));
    if (is(name, "Bounce")) return kNotPossible; // bouncing comes with its own functions
    if (is(name, "Snap Point to Cursor")) return kInterpreted;
    if (is(name, "Freeze Edits")) return kNotPossible; // as bouncing
    if (is(name, "Crossfade")) return kNotPossible;
    if (is(name, "Remove Fades")) return possible(removeFades(viewer, action, checkOnly));
    if (is(name, "Adjust Fades to Range")) return kNotPossible;
    // One function serves both fades; the last argument picks the fade-in (true) or the fade-out
    // (false).
    if (is(name, "Fade In to Cursor")) return possible(fadeToCursor(viewer, action, checkOnly, true));
    if (is(name, "Fade Out to Cursor")) return possible(fadeToCursor(viewer, action, checkOnly, false));
    if (is(name, "Strip Silence") || is(name, "Events+Regions from Detect Silence"))
        return possible(eventsFromDetectedSilence(viewer, action, checkOnly));
    if (is(name, "Dissolve Part")) return kNotPossible;
    if (is(name, "Events to Part")) return kNotMine;
    if (is(name, "Delete Overlaps")) return possible(deleteOverlaps(viewer, action, checkOnly));
    if (is(name, "Set Tempo From Event")) return kNotPossible; // comes with the tempo functions
    if (is(name, "Set Definition From Tempo") || is(name, "Stretch to Project Tempo") ||
        is(name, "Close Gaps"))
        return kNotPossible;
    if (is(name, "Close Gaps (Crossfade)")) return possible(closeGapsCrossfade(viewer, action, checkOnly));
    // The six step actions share one function and differ in field and signed step: 10 or -10 for
    // the volume, 1 or -1 for the fade lengths.
    if (is(name, "Increment Event Volume"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kVolumeField, 10));
    if (is(name, "Decrement Event Volume"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kVolumeField, -10));
    if (is(name, "Increment Fade In Length"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kFadeInField, 1));
    if (is(name, "Decrement Fade In Length"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kFadeInField, -1));
    if (is(name, "Increment Fade Out Length"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kFadeOutField, 1));
    if (is(name, "Decrement Fade Out Length"))
        return possible(stepEventValue(viewer, action, checkOnly, MAudioEventController::kFadeOutField, -1));
    if (is(name, "Quantize")) return kInterpreted;
    return kNotMine;
}
