/*
 * Works out which colour a track shows, keeps three lazily made values in step with it, and turns
 * a pick in the index value into an undoable command. Colours flow one way: the track's stored
 * attributes and the parent's or scheme's default feed getEffectiveColor, and the refresh methods
 * copy the result into whichever values exist. Changes arrive through notify, which tells the
 * index value, the root, the parent's index value and the colour set apart by sender. Automatic
 * colours take two steps: applyAutoColorToInsertedTracks only marks a track, and its controller
 * later consumes the mark and picks an index by the mode then in force. Environment, mode and
 * random source are process-wide statics shared by all controllers.
 */
#include "sequencer/model/project/mtrackcolorcontroller.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <climits>
#include <random>
#include <string>

// Order matters: kindDefaultColor stops at the first name the track's object answers to, so an
// object answering both "midi" and "instrument" is coloured as "midi". Each name is also the start
// of a scheme colour name, so renaming an entry changes which scheme colour is looked up.
const char8* const MTrackEventColorController::kKindNames[] = {"audio",
                                                               "midi",
                                                               "video",
                                                               "instrument",
                                                               "automation",
                                                               "marker",
                                                               "folder",
                                                               "playorder",
                                                               "transpose",
                                                               "tempo",
                                                               "signature",
                                                               "ruler",
                                                               "group",
                                                               "plugin",
                                                               "ioChannel",
                                                               "instrumentChannel",
                                                               "instrumentAutomation",
                                                               "rewire",
                                                               "effect",
                                                               "midiDevice",
                                                               "device"};
const int32 MTrackEventColorController::kKindNameCount =
    int32(sizeof(MTrackEventColorController::kKindNames) / sizeof(MTrackEventColorController::kKindNames[0]));

namespace {

// Not owned. A controller asks it for the colour set only in its constructor, so one made before
// an environment is installed stays without a set, while the scheme and counting calls read this
// pointer afresh each time.
ITrackColorEnvironment* trackColourEnvironment = nullptr;
int32 trackColourAutoMode = MTrackEventColorController::kUseDefaultColor;

// Seeded once, on the first draw. The remainder keeps the result in 0 to bound - 1, and a bound of
// zero or less gives 0 instead of dividing by zero.
int32 trackColourDefaultRandom(int32 bound) {
    static std::minstd_rand generator{std::random_device{}()};
    return bound > 0 ? int32(generator() % uint32(bound)) : 0;
}

// Never null, because setRandomSource swaps null for the default; chooseAutoColorIndex relies on
// that and calls it unchecked.
MTrackEventColorController::RandomSource trackColourRandomSource = &trackColourDefaultRandom;

// The integer stored under id; anything else under the key counts as absent.
bool trackColourStoredInt(const MEvent& event, int32 id, int64& out) {
    const FIntIDAttribute* entry = event.findAttribute(id);
    if (!entry || !entry->isInteger()) return false;
    out = entry->getInt();
    return true;
}

FTranslatedString kTrackColourChangeTitle = {WideLiteralCache::instance()->wideString("Change Track Color"),
                                             nullptr};
FTranslatedString kTrackColourAutoTitle = {WideLiteralCache::instance()->wideString("Auto Track Color Mode"),
                                           nullptr};
// The position of an option is the mode number the preference callback passes on, so this order
// must match AutoColorMode: entry 3, "Use Last Applied Color", is kUseLastAppliedColor.
FTranslatedString kTrackColourAutoOptions[] = {
    {WideLiteralCache::instance()->wideString("Use Default Event Color"), nullptr},
    {WideLiteralCache::instance()->wideString("Use Previous Track Color"), nullptr},
    {WideLiteralCache::instance()->wideString("Use Previous Track Color +1"), nullptr},
    {WideLiteralCache::instance()->wideString("Use Last Applied Color"), nullptr},
    {WideLiteralCache::instance()->wideString("Use Random Track Color"), nullptr},
};

// Serves both directions: with apply set the control's value becomes the mode, otherwise the
// current mode is written into the control. Other tags are left alone.
void trackColourPreferenceCallback(UValue* value, bool apply) {
    if (value->getTag() != TrackColorPreferences::kAutoColorTag) return;
    if (apply)
        MTrackEventColorController::setAutoColorMode(value->getValue());
    else
        value->setValue(MTrackEventColorController::getAutoColorMode());
}

bool trackColorPreferencesStart() {
    TrackColorPreferences::registerPreferences();
    return true;
}

// Stands below the title and option strings because statics in one source file are initialised
// from top to bottom, and registerPreferences reads those strings.
const OneTimeProcedure trackColorStart(true, &trackColorPreferencesStart, "MTrackEventColorController", 50);

// The tracks an insert command inside command (a macro at any depth, or the command itself)
// inserts.
void trackColourInsertedTracks(MCommand* command, std::vector<MTrackEvent*>& tracks, int32 depth) {
    // The depth limit bounds the recursion. The command passed in has depth 0, so commands nested
    // more than 64 levels below it are ignored.
    if (!command || depth > 64) return;
    // The type test is what makes the static_cast valid. An insert command without a track adds
    // nothing, so the list holds no null pointers.
    if (command->isTypeOf("MInsertTrackCommand")) {
        if (MTrackEvent* track = static_cast<MInsertTrackCommand*>(command)->getTrack())
            tracks.push_back(track);
        return;
    }
    if (command->isTypeOf("MMacroCommand")) {
        auto* macro = static_cast<MMacroCommand*>(command);
        for (int32 i = 0; i < macro->countCommands(); ++i)
            trackColourInsertedTracks(macro->getCommand(i), tracks, depth + 1);
    }
}

} // namespace

namespace TrackColorPreferences {

void registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    const char16* title = FTranslatedString::get(kTrackColourAutoTitle);
    // Checked before anything is allocated, so a second call or a missing manager leaves nothing
    // behind to free.
    if (!manager || manager->findPreference(GPreferencePath(kProjectMixerPage).add(title))) return;
    auto* options = new UStringListValue;
    for (FTranslatedString& option : kTrackColourAutoOptions) options->append(FTranslatedString::get(option));
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu, title,
                                            &trackColourPreferenceCallback, kAutoColorTag, options);
    preference->setSettingsKey(kTrackSection, kAutoColorKey);
    manager->addPreference(preference, GPreferencePath(kProjectMixerPage), kAutoColorName);
}

} // namespace TrackColorPreferences

// --- process-wide ---

int32 MTrackEventColorController::getAutoColorMode() {
    return trackColourAutoMode;
}

// Takes any number. One outside AutoColorMode still causes inserted tracks to be marked, but
// chooseAutoColorIndex then answers -1 and they keep their default colour.
void MTrackEventColorController::setAutoColorMode(int32 mode) {
    trackColourAutoMode = mode;
}

void MTrackEventColorController::setEnvironment(ITrackColorEnvironment* environment) {
    trackColourEnvironment = environment;
}

ITrackColorEnvironment* MTrackEventColorController::getEnvironment() {
    return trackColourEnvironment;
}

void MTrackEventColorController::setRandomSource(RandomSource source) {
    trackColourRandomSource = source ? source : &trackColourDefaultRandom;
}

// Weighs the channels and ignores alpha. The standard grey 0xFFA0A0A0 has 160 in each channel,
// giving 160 / 256 = 0.625, which is not dark; pure blue gives 0.114 * 255 / 256, about 0.11,
// which is dark.
bool MTrackEventColorController::isDark(uint32 packed) {
    const double red = (packed >> 16) & 0xFF;
    const double green = (packed >> 8) & 0xFF;
    const double blue = packed & 0xFF;
    const double brightness = (0.299 * red + 0.587 * green + 0.114 * blue) / 256.0;
    return !(brightness > kContrastThreshold);
}

uint32 MTrackEventColorController::kindDefaultColor(MTrackEvent* track) {
    uint32 colour = kStandardDefaultColor;
    ITrackColorEnvironment* environment = trackColourEnvironment;
    if (!environment || !environment->hasColorScheme()) return colour;
    // Stands for a null track as well as for an object that answers to none of the names.
    const char8* kind = kDeviceKind;
    if (track) {
        IEventObject* object = track->getEventObject();
        for (int32 i = 0; i < kKindNameCount; ++i)
            if (object->isKind(kKindNames[i])) {
                kind = kKindNames[i];
                break;
            }
    }
    const std::string name = std::string(kind) + kKindColorSuffix;
    uint32 found = 0;
    // The fallback name is looked up only when the kind's own colour is missing. If both fail, the
    // standard grey set at the top is returned.
    if (environment->findSchemeColor(name.c_str(), found) ||
        environment->findSchemeColor(kOtherKindColor, found))
        colour = found;
    return colour;
}

// Only leaves the mark. The index is chosen when the track's controller is constructed or first
// makes its index value, since the choice needs the root, the colour set and the track's place in
// the list.
void MTrackEventColorController::applyAutoColorToInsertedTracks(MCommand* command) {
    if (trackColourAutoMode == kUseDefaultColor) return;
    std::vector<MTrackEvent*> tracks;
    trackColourInsertedTracks(command, tracks, 0);
    for (MTrackEvent* inserted : tracks)
        if (!inserted->hasColor()) inserted->setAttributeInt(kAutoColorId, 1);
}

// --- the controller ---

MTrackEventColorController::MTrackEventColorController(MTrackEvent* track)
    : track(track), root(track ? track->getRoot() : nullptr) {
    // The environment hands over a reference here, so no addRef follows; the destructor gives it
    // back.
    if (trackColourEnvironment && root) colorSet = trackColourEnvironment->getEventColorSet(root);
    if (colorSet) colorSet->addDependent(this);
    parent = findParentController();
    if (parent) {
        parent->addRef();
        // Asking for the parent's index value can settle a colour the parent was still waiting
        // for, so it comes before the parent's effective colour is read. Depending on that value
        // is how later changes of the parent reach this controller.
        parentIndex = parent->getValue(kColorIndexValue);
        if (parentIndex) {
            parentIndex->addRef();
            parentIndex->addDependent(this);
        }
        defaultColor = parent->getEffectiveColor();
        onParentChanged();
    } else {
        defaultColor = kindDefaultColor(track);
    }
    // Comes last because the choice reads root, colorSet and parent. With a parent the choice is
    // -1, so the mark is dropped and the track goes on following its parent.
    applyPendingAutoColor();
}

// The copy takes its own references and registers itself as a dependent, because its destructor
// undoes both. It starts detached and without published values, whatever state the source is in.
MTrackEventColorController::MTrackEventColorController(const MTrackEventColorController& other)
    : FController(other), track(other.track), root(other.root), colorSet(other.colorSet),
      defaultColor(other.defaultColor), parent(other.parent), parentIndex(other.parentIndex) {
    if (colorSet) {
        colorSet->addRef();
        colorSet->addDependent(this);
    }
    if (parent) parent->addRef();
    if (parentIndex) {
        parentIndex->addRef();
        parentIndex->addDependent(this);
    }
}

MTrackEventColorController::~MTrackEventColorController() {
    // Must happen while root is still set. The root is held without a reference, so a controller
    // left registered there would be called after its death.
    detach();
    if (parentIndex) {
        parentIndex->removeDependent(this);
        parentIndex->release();
    }
    if (parent) parent->release();
    if (colorSet) {
        colorSet->removeDependent(this);
        colorSet->release();
    }
    for (UValue* value : {indexValue, colorValue, contrastValue})
        if (value) {
            // Others may hold references and keep a value alive after this release, so the link
            // back to this controller is cut first. A value that has since been given another
            // controller keeps it.
            if (value->getController() == this) value->setController(nullptr, value->getTag(), false);
            value->release();
        }
}

void MTrackEventColorController::forgetTrack() {
    // Has to precede clearing root, since detach needs it to deregister. Afterwards the stored
    // colour and index count as absent, and getEffectiveColor works from the index value, if there
    // is one, and the default colour.
    detach();
    track = nullptr;
    root = nullptr;
}

void MTrackEventColorController::attach() {
    // The flag makes repeated calls harmless: the controller is registered with the root at most
    // once, and detach removes it once.
    if (attached || !root) return;
    root->addDependent(this);
    attached = true;
}

void MTrackEventColorController::detach() {
    if (!attached) return;
    if (root) root->removeDependent(this);
    attached = false;
}

// Zero without a set or an environment, which makes storedColorIndex reject every stored index.
int32 MTrackEventColorController::colorCount() const {
    if (!colorSet || !trackColourEnvironment) return 0;
    const int32 count = trackColourEnvironment->countColors(colorSet);
    return count > 0 ? count : 0;
}

bool MTrackEventColorController::explicitColor(uint32& packed) const {
    int64 stored = 0;
    if (!track || !trackColourStoredInt(*track, EventAttributes::kColor, stored)) return false;
    // A packed colour is a 32-bit word, stored signed or unsigned.
    if (stored < INT32_MIN || stored > int64(UINT32_MAX)) return false;
    // Both stored forms give the same word: 4288716960 and -6250336 each become 0xFFA0A0A0. The
    // range test comes first because this cast would cut a larger number down to some unrelated
    // colour.
    packed = uint32(stored);
    return true;
}

int32 MTrackEventColorController::storedColorIndex() const {
    int64 stored = 0;
    if (!track || !trackColourStoredInt(*track, EventAttributes::kColorIndex, stored)) return -1;
    // Compared in 64 bits before narrowing, so 4294967297 is rejected instead of wrapping to 1. In
    // a set of 16 colours, 15 is kept and 16 reads as -1.
    return stored >= 0 && stored < colorCount() ? int32(stored) : -1;
}

int32 MTrackEventColorController::getColorIndex() const {
    if (indexValue) return indexValue->getValue();
    return storedColorIndex();
}

uint32 MTrackEventColorController::getEffectiveColor() const {
    uint32 colour = 0;
    if (explicitColor(colour)) return colour;
    const int32 index = getColorIndex();
    // An index that the set cannot resolve is no error; the track then shows its default colour.
    if (index >= 0 && colorSet && trackColourEnvironment &&
        trackColourEnvironment->getSetColor(colorSet, index, colour))
        return colour;
    return defaultColor;
}

// Called only by the constructor, so the parent found there is kept for the controller's life.
// Excluding the track itself prevents a controller from holding a reference to itself and asking
// itself for its default colour.
MTrackEventColorController* MTrackEventColorController::findParentController() const {
    MDataNode* node = track ? track->getParentNode() : nullptr;
    if (!node || !node->isTypeOf(kAutomationNodeClass)) return nullptr;
    MEvent* owner = node->getPrimaryUser();
    if (!owner || !owner->isTrack() || owner == track) return nullptr;
    MTrackEventColorController* found = static_cast<MTrackEvent*>(owner)->getColorController();
    // A controller the owner still shares with its source speaks for another track.
    return found && found->getTrack() == owner ? found : nullptr;
}

UValue* MTrackEventColorController::getValue(const char8* name) {
    if (!name) return nullptr;
    if (FObject::classNameIs(name, kColorIndexValue)) {
        if (!indexValue) {
            // The order of these steps matters. The pending colour is written to the track first,
            // so refreshIndex reads it back, and the controller is linked last, so this filling is
            // not taken for a user's pick.
            indexValue = new UIntValue(-1, colorCount());
            applyPendingAutoColor();
            refreshIndex();
            indexValue->setController(this, 0, false);
        }
        return indexValue;
    }
    if (FObject::classNameIs(name, kColorSpecValue)) {
        if (!colorValue) {
            // Makes the index value first, which settles a pending automatic colour before the
            // effective colour is read.
            getValue(kColorIndexValue);
            // The packed colour over the whole 32-bit range, as the colour values hold it.
            colorValue = new UIntValue(INT32_MIN, INT32_MAX);
            colorValue->setController(this, 0, false);
            refreshColorValue();
        }
        return colorValue;
    }
    if (FObject::classNameIs(name, kInvertedColorValue)) {
        if (!contrastValue) {
            // Gets no controller, unlike the other two: it is output only, and notify has no
            // branch for it.
            contrastValue = new UValue;
            refreshContrast();
        }
        return contrastValue;
    }
    return nullptr;
}

UView* MTrackEventColorController::createView(const char8*, UIViewElement*) {
    return nullptr;
}

// Brings range and value in line with the present set: 16 colours allow -1 to 15. With an explicit
// colour the index shows the matching entry, or -1 when the set lacks that colour, and the stored
// index is not consulted.
void MTrackEventColorController::refreshIndex() {
    if (!indexValue) return;
    const int32 count = colorCount();
    indexValue->setMin(-1);
    indexValue->setMax(count - 1);
    uint32 colour = 0;
    int32 index = -1;
    if (explicitColor(colour))
        index =
            colorSet && trackColourEnvironment ? trackColourEnvironment->indexOfColor(colorSet, colour) : -1;
    else
        index = storedColorIndex();
    // Also covers the environment's answer, so an index beyond the count is never published.
    if (index < -1 || index >= count) index = -1;
    indexValue->setValue(index);
}

bool MTrackEventColorController::refreshContrast() {
    const bool dark = isDark(getEffectiveColor());
    if (contrastValue) contrastValue->setValue(dark ? 1 : 0);
    return dark;
}

void MTrackEventColorController::refreshColorValue() {
    // The cast keeps the bits, so an opaque colour appears as a negative number: 0xFFA0A0A0 is
    // held as -6250336.
    if (colorValue) colorValue->setValue(int32(getEffectiveColor()));
}

void MTrackEventColorController::onParentChanged() {
    // Without a parent the scheme's event background stands in (the current default without it).
    uint32 colour = defaultColor;
    if (parent)
        colour = parent->getEffectiveColor();
    else if (trackColourEnvironment)
        trackColourEnvironment->findSchemeColor(kParentlessColor, colour);
    // Stored before the colour value is refreshed, because getEffectiveColor falls back on it. The
    // parent's own default may come from its parent, so a colour can pass down several levels.
    defaultColor = colour;
    if (indexValue) indexValue->notifyChanged(UValue::kChanged);
    refreshColorValue();
}

// Each known sender is handled completely and returns; only messages from other senders reach the
// base class.
void MTrackEventColorController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (indexValue && sender == indexValue) {
        if (message == UValue::kChanged) {
            // The user picked a colour.
            if (track && root) {
                // The command carries the index, not a packed colour. The reference from new is
                // released once perform has run.
                MCommand* command = new MColorCommand(track, indexValue->getValue(), track->getParentNode());
                MCommand::perform(command, FTranslatedString::get(kTrackColourChangeTitle), root);
                command->release();
            }
            refreshColorValue();
        } else {
            refreshContrast();
        }
        return;
    }
    if (root && sender == static_cast<CmObject*>(root)) {
        // Root messages count only while it is queueing changes, and then only if this track's own
        // data node is flagged with UpdateEvents, so edits elsewhere cost no refresh.
        if (!root->isQueueingChanges()) return;
        MDataNode* node = track ? track->getDataNode() : nullptr;
        if (node && (node->getUpdateFlags() & MDataNode::UpdateEvents)) {
            refreshIndex();
            refreshColorValue();
            refreshContrast();
        }
        return;
    }
    if (parentIndex && sender == parentIndex) {
        onParentChanged();
        return;
    }
    if (colorSet && sender == colorSet) {
        // The track's stored index is unchanged, but the colour behind it may differ, so the node
        // is marked and announced as changed. It is marked first so that those notified find the
        // flag set.
        if (MDataNode* node = track ? track->getDataNode() : nullptr) {
            node->setDirty(MDataNode::UpdateEvents);
            node->notifyChanged(UValue::kChanged);
        }
        refreshIndex();
        refreshColorValue();
        return;
    }
    if (colorValue && sender == colorValue) {
        // Writes the effective colour back over whatever was set, so "colorSpec" cannot be used to
        // change the track's colour.
        refreshColorValue();
        return;
    }
    FController::notify(sender, message);
}

// --- automatic colours ---

void MTrackEventColorController::applyPendingAutoColor() {
    if (!track) return;
    int64 pending = 0;
    if (!trackColourStoredInt(*track, kAutoColorId, pending)) {
        // Anything else stored under the key is no mark: it goes.
        if (track->findAttribute(kAutoColorId)) track->removeAttribute(kAutoColorId);
        return;
    }
    // A stored 0 means nothing is pending; it stays on the track.
    if (pending == 0) return;
    // Removed before choosing, so the mark is used once even when the choice comes out as -1.
    // Choosing can construct controllers for earlier tracks, which settle their own marks first:
    // in the "+1" mode, three new tracks without controllers after one with index 4 get 5, 6 and
    // 7, given a set of at least 8 colours.
    track->removeAttribute(kAutoColorId);
    const int32 index = chooseAutoColorIndex();
    // No undoable command results: the constructor has no index value yet, and getValue calls this
    // before linking the controller.
    if (indexValue) indexValue->setValue(index);
    if (index != -1) track->setColorIndex(index);
}

// Here found separates a previous track without an index (true, -1) from no previous track at all
// (false, -1); the modes treat the two differently.
int32 MTrackEventColorController::previousTrackIndex(bool& found) const {
    found = false;
    ITrackListCollection* collection = root ? ProjectWindowHooks::getTrackListCollection(root) : nullptr;
    TrackListEntry* entry = collection ? collection->findEntry(track) : nullptr;
    const int32 at = entry ? collection->indexOfEntry(entry) : -1;
    // Walks upwards past entries that hold no track: from position 3, an empty entry 2 leads to
    // entry 1. Position 0 and a track missing from the list (-1) both skip the loop.
    for (int32 i = at - 1; at > 0 && i >= 0; --i) {
        MTrackEvent* previous = collection->getEntryTrack(collection->getEntry(i));
        if (!previous || previous == track) continue;
        found = true;
        MTrackEventColorController* controller = previous->getColorController();
        // A copied track may still share its source's controller, which would report the source's
        // index, so the track is made to get its own.
        if (!controller || controller->getTrack() != previous) controller = previous->ensureColorController();
        int32 index = controller->getColorIndex();
        if (index == -1 && controller->getParentController())
            index = controller->getParentController()->getColorIndex();
        return index;
    }
    return -1;
}

int32 MTrackEventColorController::chooseAutoColorIndex() const {
    // The caller has already removed the mark, so a track refused here is not given an automatic
    // colour later.
    if (!root || root->isActivating() || parent) return -1;
    const int32 count = colorCount();
    bool found = false;
    switch (trackColourAutoMode) {
    case kUsePreviousColor: {
        const int32 index = previousTrackIndex(found);
        // A previous track without an index passes on -1, which leaves this track on its default
        // colour too.
        return found ? index : kFirstAutoIndex;
    }
    // Wraps at the end of the set: with 16 colours, 15 is followed by 0. A previous index of -1
    // also leads to 0.
    case kUsePreviousColorPlusOne: {
        const int32 index = previousTrackIndex(found);
        if (!found) return kFirstAutoIndex;
        // An empty colour set has no index to wrap into.
        return count > 0 ? (index + 1) % count : -1;
    }
    // Gives -1 when the window's current colour is not in the set, so the track keeps its default.
    case kUseLastAppliedColor: {
        uint32 colour = 0;
        if (!trackColourEnvironment || !colorSet || !trackColourEnvironment->getCurrentColor(colour))
            return -1;
        return trackColourEnvironment->indexOfColor(colorSet, colour);
    }
    case kUseRandomColor: {
        if (count <= 0) return -1;
        const int32 previous = previousTrackIndex(found);
        int32 index = trackColourRandomSource(count);
        // One colour only leaves no other to draw; a source that keeps answering the previous
        // index is stepped past it.
        for (int32 draws = 0; count > 1 && index == previous && draws < 64; ++draws)
            index = trackColourRandomSource(count);
        // Reached with equal indices only after 64 redraws have failed. With 16 colours and a
        // previous index of 15 this gives 0.
        if (count > 1 && index == previous) index = (index + 1) % count;
        // An installed random source may answer outside the set; such an answer becomes 0.
        return index >= 0 && index < count ? index : 0;
    }
    default:
        return -1;
    }
}
