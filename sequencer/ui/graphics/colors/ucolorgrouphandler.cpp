/*
 * Builds and keeps the list of group transforms and recolours the loaded skin with them. The
 * start-up procedure creates the handler, fills its list from the skin description and, for a
 * newly made handler, runs the applier over bitmaps and colours. Static functions reach the list
 * through one file-level pointer that the constructor sets and the destructor clears, and do
 * nothing useful while it is null. The applier sees the handler only through its interface and
 * writes the changed colours back into the description before the default scheme reads them.
 */
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolortransform.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/uapplication.h"

namespace {

UColorGroupHandler* theHandler = nullptr;

const OneTimeProcedure handlerStartUp(true, &UColorGroupHandler::startUp, "ColorGroupHandler", 50);
const OneTimeProcedure handlerShutDown(false, &UColorGroupHandler::shutDown, "ColorGroupHandler", 50);

UIDescription* skinDescription(UIWizard* wizard) {
    return wizard ? wizard->getDescription() : nullptr;
}

// The private pool of the settings file "Sorrelby", chosen once: null when that file did not read.
FObject* thePrivatePool = nullptr;
// Kept apart from the pointer so that a failed load is remembered too: the file is tried once, and
// later calls go straight to the shared pool.
bool poolChosen = false;

FDefaultPool* settingsPool() {
    if (!poolChosen) {
        poolChosen = true;
        auto* pool = new FDefaultPool;
        if (static_cast<IDefaultsFile*>(pool)->load(u"Sorrelby", "Defaults")) {
            thePrivatePool = pool;
            addSingleton(&thePrivatePool);
        } else {
            pool->release();
        }
    }
    if (thePrivatePool) return static_cast<FDefaultPool*>(thePrivatePool);
    return FDefaultPool::instance();
}

// A source chain is short; the bound only guards against a chain that loops.
constexpr int32 kMaxSourceChain = 64;

// Follows the delegates to the last bitmap: for A -> B -> C, where C has no delegate, the result
// is C. A bitmap that is its own delegate ends the walk, null in gives null out, and a longer loop
// yields whichever bitmap the last permitted step reached.
UBitmap* rootBitmapOf(UBitmap* bitmap) {
    for (int32 step = 0; bitmap && step < kMaxSourceChain; ++step) {
        UBitmap* next = bitmap->getDelegate();
        if (!next || next == bitmap) break;
        bitmap = next;
    }
    return bitmap;
}

} // namespace

UColorGroupHandler::UColorGroupHandler() {
    transforms.reserve(10);
    theHandler = this;
}

UColorGroupHandler::~UColorGroupHandler() {
    // Tested because a handler constructed later takes over the pointer; destroying the earlier
    // one must not unpublish its successor.
    if (theHandler == this) theHandler = nullptr;
    // Gives back the reference each transform has held since addTransform created it.
    for (CmObject* transform : transforms) transform->release();
}

tresult UColorGroupHandler::queryInterface(const TUID& id, void** obj) {
    if (id == IColorGroupHandler::iid) {
        addRef();
        *obj = static_cast<IColorGroupHandler*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

UColorGroupHandler* UColorGroupHandler::instance() {
    return theHandler;
}

bool UColorGroupHandler::startUp() {
    const bool made = !theHandler;
    // The result is not stored because the constructor publishes the object itself. The reference
    // it starts with is the one shutDown releases.
    if (made) new UColorGroupHandler;
    loadTransforms();
    // The skin the application loads at start-up is in place before the handler exists, so the
    // loader found no transforms to apply: the stored deltas are applied to it here, once, by the
    // handler that was just made (a second pass on the same skin would compound them).
    if (made)
        if (UIWizard* wizard = UIWizard::current()) ColorTransformApplier(wizard, theHandler).apply();
    return true;
}

bool UColorGroupHandler::shutDown() {
    if (theHandler) theHandler->release();
    return true;
}

void UColorGroupHandler::loadTransforms() {
    if (!theHandler) return;
    UIDescription* description = skinDescription(UIWizard::current());
    if (!description) return;
    auto* collection = static_cast<UIPropertyCollectionElement*>(
        description->findResource(UIElement::kPropertyCollection, "ColorTransforms"));
    if (!collection) return;
    // List order follows property order, which matters later: findTransform returns the first
    // match and the applier works front to back. Nameless properties are skipped.
    for (int32 i = 0; i < collection->countProperties(); ++i)
        if (const String* name = collection->getPropertyName(i))
            addTransform(UIDescription::matchGroupKeyword(name->text16()));
}

void UColorGroupHandler::addTransform(int32 group) {
    if (!theHandler) return;
    auto* transform = new UColorTransform(group, 0, 0, 0);
    // Defaults come first so that stored deltas can override them; the reverse order would let the
    // defaults overwrite the user's values.
    transform->loadDefaults();
    transform->loadSettings();
    theHandler->transforms.push_back(transform);
}

// When mask holds several group bits, list position decides, not bit order. A mask of 0 matches
// nothing.
UColorTransform* UColorGroupHandler::findTransform(int32 mask) {
    if (!theHandler) return nullptr;
    for (int32 i = 0; i < theHandler->countTransforms(); ++i)
        if (UColorTransform* transform = theHandler->getTransformAt(i);
            transform && (transform->getGroup() & mask))
            return transform;
    return nullptr;
}

FDefaults* UColorGroupHandler::getSettings() {
    FDefaultPool* pool = settingsPool();
    if (!pool) return nullptr;
    UApplication* application = UApplication::instance();
    // Without an application object the compiled-in version is used, so settings can still be
    // reached.
    const int32 version = application ? application->getSettingsVersion() : UApplication::kSettingsVersion;
    return pool->getDefaults(kSettingsGroup, version, true);
}

int32 UColorGroupHandler::countTransforms() const {
    return static_cast<int32>(transforms.size());
}

UColorTransform* UColorGroupHandler::getTransformAt(int32 index) const {
    if (index < 0 || index >= countTransforms()) return nullptr;
    CmObject* entry = transforms[size_t(index)];
    return entry->isTypeOf("UColorTransform") ? static_cast<UColorTransform*>(entry) : nullptr;
}

tresult UColorGroupHandler::getCount(int32& out) {
    out = countTransforms();
    return out == 0 ? kResultFalse : kResultOk;
}

tresult UColorGroupHandler::getTransform(int32 index, IColorTransform*& out) {
    UColorTransform* transform = getTransformAt(index);
    out = transform;
    return transform ? kResultOk : kResultFalse;
}

ColorTransformApplier::ColorTransformApplier(UIWizard* skinManager, IColorGroupHandler* handler)
    : skinManager(skinManager), handler(handler) {}

void ColorTransformApplier::apply() {
    // applyToBitmaps and applyToColors use the description without testing it, so they rely on
    // this check.
    if (!handler || !skinDescription(skinManager)) return;
    int32 count = 0;
    // An empty list reports kResultFalse and ends here, leaving the scheme alone. A list of
    // inactive transforms still reaches the scheme update below.
    if (handler->getCount(count) != kResultOk) return;
    for (int32 i = 0; i < count; ++i) {
        IColorTransform* transform = nullptr;
        if (handler->getTransform(i, transform) != kResultOk || !transform || !transform->isActive())
            continue;
        applyToBitmaps(*transform);
        applyToColors(*transform);
    }
    UIDescription* description = skinDescription(skinManager);
    if (UScheme* scheme = UScheme::getDefaultScheme()) scheme->applySkinScheme(description->getScheme());
}

// Example with deltas (10, -30, 8): g = 0x21 gives (10, -15, 0), since 0x20 halves saturation and
// no lightness bit is set. With g = 0x8 saturation is -7, from -7.5. Bits 0x200 to 0x800 count as
// component bits in the first test but select nothing, so alone they give (0, 0, 0).
void ColorTransformApplier::getEffectiveDeltas(int32 g, const int32 deltas[3], int32 out[3]) {
    if ((g & 0xFFF) == 0) {
        out[0] = deltas[0];
        out[1] = deltas[1];
        out[2] = deltas[2];
        return;
    }
    out[0] = out[1] = out[2] = 0;
    auto scaled = [](int32 value, double factor) { return static_cast<int32>(value * factor); };
    if (g & 0x1) out[0] = deltas[0];
    if (g & 0x2) out[1] = deltas[1];
    if (g & 0x4) out[2] = deltas[2];
    if (g & 0x8) out[1] = scaled(deltas[1], 0.25);
    if (g & 0x10) out[2] = scaled(deltas[2], 0.25);
    if (g & 0x20) out[1] = scaled(deltas[1], 0.5);
    if (g & 0x40) out[2] = scaled(deltas[2], 0.5);
    if (g & 0x80) out[1] = scaled(deltas[1], 0.75);
    if (g & 0x100) out[2] = scaled(deltas[2], 0.75);
}

void ColorTransformApplier::applyToBitmaps(IColorTransform& transform) {
    UIDescription* description = skinDescription(skinManager);
    const int32 deltas[3] = {transform.getDeltaHue(), transform.getDeltaSat(), transform.getDeltaLum()};
    const UIElement& resources = description->getResources();
    for (int32 i = 0; i < resources.countChildren(); ++i) {
        UIElement* child = resources.getChild(i);
        if (child->getKind() != UIElement::kBitmap) continue;
        auto* element = static_cast<UIBitmapElement*>(child);
        // One shared bit is enough, so an element in several groups is adjusted by each matching
        // active transform in turn.
        if (!(element->getGroup() & transform.getGroup())) continue;
        int32 effective[3];
        getEffectiveDeltas(element->getGroup(), deltas, effective);
        if (UBitmap* root = rootBitmapOf(description->getBitmap(element, 1)))
            root->adjustHSL(effective[0], effective[1], effective[2]);
    }
}

void ColorTransformApplier::applyToColors(IColorTransform& transform) {
    UIDescription* description = skinDescription(skinManager);
    const int32 deltas[3] = {transform.getDeltaHue(), transform.getDeltaSat(), transform.getDeltaLum()};
    const UISchemeElement& scheme = description->getScheme();
    for (int32 i = 0; i < scheme.countChildren(); ++i) {
        const UIElement* child = scheme.getChild(i);
        if (child->getKind() != UIElement::kColor) continue;
        const auto* element = static_cast<const UIColorElement*>(child);
        if (!(element->getGroup() & transform.getGroup())) continue;
        int32 effective[3];
        getEffectiveDeltas(element->getGroup(), deltas, effective);
        const String name(element->getName());
        // The uint32 type selects the packed constructor; an int32 would be taken as a palette
        // index.
        UColor colour(uint32(0xFF000000u));
        // Reads the colour as the description holds it now, including changes by earlier
        // transforms in the same pass. Names it cannot resolve are left out.
        if (!description->findColor(name.text8(), colour)) continue;
        colour.adjustHLS(effective[0], effective[1], effective[2]);
        // adjustHLS leaves alpha untouched, so the colour is stored with the alpha it was found
        // with.
        description->setColor(name.text8(), colour);
    }
}
