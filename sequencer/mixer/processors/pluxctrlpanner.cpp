/*
 * Runs a channel's panner as a hosted plug-in and chooses its class and panning type from the
 * channel's input and output speaker counts. The central path is setArrangements: it picks type
 * and class, loads the component, applies restored or default positions and then binds the proxies
 * again. Host-side settings go through setComponentValue, which keeps the parameter value, the
 * edit controller, the processor queue and the direct-monitoring gains in step. Changes made by
 * the user come back through notify, where guard flags stop the panner from reacting to its own
 * edits. Two static pointers, shared by all panners, record which panner window follows the
 * selected channel.
 */
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/processors/processoroperator.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/finterfacepart.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/friffstream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/prestoremode.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/ucenterrangevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/imenuinterfaces.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER(PluxCtrlPanner, PluxCtrlInternalEffect, 0)

namespace {

// The law travels as a normalized parameter in steps of 1 / 4, so laws 0 to 4 become 0, 0.25, 0.5,
// 0.75 and 1.
constexpr int32 kPanLawCount = 5;
// Positions are normalized: 0 is hard left, 1 is hard right.
constexpr double kCentrePan = 0.5;

FTranslatedString stereoDualTitle = {
    WideLiteralCache::instance()->wideString(PluxCtrlPanner::kStereoDualTitle), nullptr};
FTranslatedString stereoCombinedTitle = {
    WideLiteralCache::instance()->wideString(PluxCtrlPanner::kStereoCombinedTitle), nullptr};
FTranslatedString stereoBalanceTitle = {
    WideLiteralCache::instance()->wideString(PluxCtrlPanner::kStereoBalanceTitle), nullptr};

// The parameter tag behind each proxy.
constexpr int32 kProxyTags[PluxCtrlPanner::kProxyCount] = {4201, 4202, 4203, 4204, 4205,
                                                           4206, 4212, 4213, 4214, 4302};

// Names are resolved through getParameterValue, so a row here may end at a proxy or at the
// component's own value, depending on its tag and the panner type.
struct PublishedName {
    const char8* name;
    int32 tag;
};
// Names that publish a parameter by tag (the position tags answer their proxies).
constexpr PublishedName kPublishedNames[] = {
    {"panX", 4201},
    {"panY", 4202},
    {"panZ", 4203},
    {"panX2", 4204},
    {"panY2", 4205},
    {"panZ2", 4206},
    {"stereoPanType", 4302},
    {"panCenterLevel", 4207},
    {"panDivXFront", 4208},
    {"panDivXRear", 4209},
    {"panDivFrontRear", 4210},
    {"panVolume", 4211},
    {"panLaw", 4214},
};

// Wraps the id in a temporary object, because the attribute tree stores objects; the wrapper is
// released whether or not the store worked.
bool storeClassId(FAttributes& attributes, const char8* key, const FUID& id) {
    auto* uid = new CmUID(id.getTUID());
    const bool stored = attributes.storeObject(key, uid);
    uid->release();
    return stored;
}

// The class id stored under key; false when there is none or it does not read.
bool readClassId(FAttributes& attributes, const char8* key, FUID& id) {
    // The caller's id is written on the last step only, so on failure it keeps what it had and the
    // panner stays with its current class.
    FAttributes* stored = attributes.getAttributes(key);
    if (!stored) return false;
    auto* uid = new CmUID;
    const bool read = uid->restoreAttributes(*stored);
    // Takes the id while the wrapper still exists; the release below may destroy it.
    const FUID found(uid->getTUID());
    uid->release();
    if (!read || !found.isValid()) return false;
    id = found;
    return true;
}

// "outputSpeakerName": a text value whose integer value is the arrangement's type code.
class OutputSpeakerNameValue : public UStringValue {
public:
    // Stands for "no arrangement yet" and is also the lower limit setValue clamps to.
    static constexpr int32 kNoLayout = -1;
    static constexpr int32 kLastLayout = 29;

    OutputSpeakerNameValue() = default;
    OutputSpeakerNameValue(const OutputSpeakerNameValue& other) = default;
    CmObject* clone() const override { return new OutputSpeakerNameValue(*this); }

    int32 getValue() const override { return typeCode; }
    // Clamps before comparing, so repeated values beyond the range notify once: 40 is stored as
    // 29, and a following 35 also becomes 29 and changes nothing.
    void setValue(int32 value) override {
        const int32 bounded = std::clamp(value, int32(kNoLayout), int32(kLastLayout));
        if (bounded == typeCode) return;
        typeCode = bounded;
        notifyChanged(kChanged);
    }
    int32 getMin() const override { return kNoLayout; }
    int32 getMax() const override { return kLastLayout; }

private:
    int32 typeCode = kNoLayout;
};

FTranslatedString defaultStereoModeTitle = {
    WideLiteralCache::instance()->wideString(PluxCtrlPanner::kDefaultStereoModeTitle), nullptr};

// The edition's default stereo panner mode (one reference of its own; the preference holds
// another).
UIntValue* stereoPanTypeDefault = nullptr;

bool registerStereoPanTypeProcedure() {
    return PluxCtrlPanner::registerStereoPanTypeDefault();
}

// Registers the preference as a start-up procedure, so that its value can exist by the time
// setArrangements looks for a default mode.
const OneTimeProcedure stereoPanTypeProcedure(true, &registerStereoPanTypeProcedure,
                                              PluxCtrlPanner::kStereoPanTypeProcedure, 50);

// The stereo panner mode's proxy (tag 4302) with the menu of the modes the edition offers:
// rebuilt whenever the target changes, one entry per mode with "ONLY_STEREO_BALANCE" (titled as
// the target shows the mode), else the Balance panner alone (the target's maximum).
class StereoPanTypeProxy : public UValueProxy {
public:
    StereoPanTypeProxy() : menu(new UMenu) {}
    // Copying the base does not go through setTarget, so the copy has to fill its own new menu
    // here.
    StereoPanTypeProxy(const StereoPanTypeProxy& other) : UValueProxy(other), menu(new UMenu) {
        rebuildMenu();
    }
    ~StereoPanTypeProxy() override { menu->release(); }
    CmObject* clone() const override { return new StereoPanTypeProxy(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override {
        // The menu interface is answered by the embedded part, but the reference is counted on the
        // whole proxy, because the part lives and dies with it.
        if (obj && iid == IMenuValue::iid) {
            addRef();
            *obj = static_cast<IMenuValue*>(&menuPart);
            return kResultOk;
        }
        return UValueProxy::queryInterface(iid, obj);
    }
    // Rebuilds the menu even when the base reports false, so the entries match whatever target is
    // now set.
    bool setTarget(UValue* newTarget) override {
        const bool done = UValueProxy::setTarget(newTarget);
        rebuildMenu();
        return done;
    }
    UMenu* getMenu() const { return menu; }

private:
    void rebuildMenu() {
        menu->removeAllItems();
        UValue* mode = getTarget();
        // A null target, or one that is no parameter value, leaves the menu empty.
        if (!mode || !mode->isTypeOf("PluxParamValue")) return;
        const int32 lowest = mode->getMin();
        const int32 highest = mode->getMax();
        const int32 range = highest - lowest;
        // Without the edition feature the loop starts at the maximum and adds that one entry.
        const int32 first =
            EditionStore::isEditionValueOff(EditionKey::kOnlyStereoBalance) ? highest : lowest;
        for (int32 i = first; i <= highest; ++i) {
            String title;
            // Asks the target for the text at the entry's normalized position: in a range of 0 to
            // 2, entry 1 is shown as 0.5. A range of zero would divide by zero, so it uses 1.
            mode->textForNormalized(range > 0 ? float(i - lowest) / float(range) : 1.f, title);
            menu->addItem(title, i, nullptr);
        }
    }

    class MenuPart : public FInterfacePart<IMenuValue, StereoPanTypeProxy> {
    public:
        using FInterfacePart::FInterfacePart;
        void setTagMode(bool) override {}
        // Entries are identified by their tag, which is the mode number, not by their position.
        // With one entry in the menu the two differ.
        bool isTagMode() override { return true; }
        IMenu* getMenu() override { return menuinterfaces::menuInterface(owner->getMenu()); }
        void updateRange() override {}
        void beforePopup() override {}
    };

    UMenu* menu;
    // Holds a plain pointer back to the proxy, which is sound because it is a member of it.
    MenuPart menuPart{this};
};

// "effectType": the panner's plug-in choice, its menu filled by the panner before it pops up.
class PannerEffectTypeValue : public PluxEffectTypeValue {
public:
    explicit PannerEffectTypeValue(PluxCtrlPanner* owner) : owner(owner) { setKind(kSpatial); }
    // Leaves the owner null, so popping up a cloned value does not call back into the panner.
    PannerEffectTypeValue(const PannerEffectTypeValue& other) : PluxEffectTypeValue(other) {}
    CmObject* clone() const override { return new PannerEffectTypeValue(*this); }
    // The panner fills the menu first, so the base prepares the entries that are about to be
    // shown.
    void beforePopup() override {
        if (owner) owner->fillEffectTypeMenu();
        UMenuValue::beforePopup();
    }
    // Called by the panner's destructor: another holder of a reference may keep the value alive
    // longer than the panner.
    void forgetOwner() { owner = nullptr; }

private:
    PluxCtrlPanner* owner = nullptr;
};

// Every class entry of the menu and its submenus.
template <typename Visit> void forEachClassEntry(UMenu* menu, Visit visit, int32 depth = 0) {
    // The depth limit ends the recursion should submenus form a loop, so levels 0 to 8 are
    // visited. An item whose submenu is the menu itself is treated as a plain entry.
    if (!menu || depth > 8) return;
    for (int32 i = 0; i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        if (!item) continue;
        if (UMenu* sub = UMenu::subMenuOf(item); sub && sub != menu)
            forEachClassEntry(sub, visit, depth + 1);
        else
            visit(*item);
    }
}

// The one panner window that follows the selected channel: its panner and the window (main
// thread only).
PluxCtrlPanner* followingPanner = nullptr;
// Neither pointer holds a reference. They have to be cleared before the panner or its window goes
// away, which the destructor, stopFollowing and the before-close message take care of.
FObject* followedWindow = nullptr;

IChannelPanner* makeChannelPanner(bool surroundAllowed, bool fixedDownmix) {
    return new PluxCtrlPanner(surroundAllowed, fixedDownmix);
}

bool installPannerMaker() {
    return PluxCtrlPanner::installMaker();
}

const OneTimeProcedure pannerMakerProcedure(true, &installPannerMaker, PluxCtrlPanner::kRegistrationProcedure,
                                            50);

} // namespace

// Built on first use, so start-up code in other files can ask for the id whatever the order of
// static initialisation.
const FUID& PluxCtrlPanner::standardPannerId() {
    static const FUID id(Plux::StandardPannerIds::kProcessorClass);
    return id;
}

const FUID& PluxCtrlPanner::legacySurroundPannerId() {
    static const FUID id(makeTUID(0xA3CA1186, 0xA3A241FE, 0xA5527171, 0x08932238));
    return id;
}

const FUID& PluxCtrlPanner::surroundDefaultId() {
    static const FUID id(makeTUID(0x504C5853, 0x50613273, 0x7572726F, 0x756E6470));
    return id;
}

const FUID& PluxCtrlPanner::downmixPannerId() {
    static const FUID id(makeTUID(0x4A18B5A8, 0x8A6B44D4, 0xB78F6E2F, 0xCC4746A2));
    return id;
}

const FUID& PluxCtrlPanner::mixConverterId() {
    static const FUID id(makeTUID(0x504C587A, 0x706C446D, 0x6978636F, 0x6E766572));
    return id;
}

// Null as long as nothing was registered, as with an edition that offers just the Balance mode;
// callers then fall back to Balance. No reference is added for the caller.
UIntValue* PluxCtrlPanner::getStereoPanTypeDefault() {
    return stereoPanTypeDefault;
}

// Can be called repeatedly: an existing value, a missing manager or the restricted edition all end
// it early, still with true.
bool PluxCtrlPanner::registerStereoPanTypeDefault() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (stereoPanTypeDefault || !manager || EditionStore::isEditionValueOff(EditionKey::kOnlyStereoBalance))
        return true;
    // The order must match the mode numbers, because the selected index is used directly as the
    // stereo mode. The null ends the list.
    const char16* titles[] = {FTranslatedString::get(stereoDualTitle),
                              FTranslatedString::get(stereoCombinedTitle),
                              FTranslatedString::get(stereoBalanceTitle), nullptr};
    auto* value = new UStringListValue(titles);
    value->setValue(kTypeStereoBalance);
    // Writes the default into the settings only when the key is absent, so a mode the user chose
    // earlier survives.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(kPluxPreferenceSection, 0, true);
            group && !group->contains(kStereoPanModeKey))
            group->setInt(kStereoPanModeKey, int64(kTypeStereoBalance));
    // The value now has two references: this one belongs to the static pointer, the other goes to
    // the preference made below.
    value->addRef();
    stereoPanTypeDefault = value;
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu,
                                            FTranslatedString::get(defaultStereoModeTitle), value);
    preference->setSettingsKey(kPluxPreferenceSection, kStereoPanModeKey);
    GPreferencePath path(kPluxPreferencePage);
    manager->addPreference(preference, path, kStereoPanModeKey);
    return true;
}

bool PluxCtrlPanner::installMaker() {
    IChannelPanner::installMaker(&makeChannelPanner);
    return true;
}

// Builds a panner that already has the standard component but no type yet; the type follows with
// the first setArrangements. The fresh flag allows that call to set default positions.
PluxCtrlPanner::PluxCtrlPanner(bool surroundAllowed, bool fixedDownmix, FComponentRegistry* registry)
    : pannerType(new UIntValue(0, kTypeUpperBound)), viewFollowsSelChan(new UValue),
      savedComponentState(new FMemoryStream),
      pannerFlags((surroundAllowed ? kFlagSurroundAllowed : 0u) | (fixedDownmix ? kFlagFixedDownmix : 0u) |
                  kFlagFresh),
      panLaw(PLUXFaderCurve::getPanLaw()) {
    pannerType->setValue(kTypeNone);
    // The product's edition allows the newer surround panner.
    surroundClassId = surroundDefaultId();
    downmixClassId = downmixPannerId();
    setName(kDeviceName);
    for (int32 i = 0; i < kProxyCount; ++i)
        proxies[i] = i == kProxyStereoPanType ? new StereoPanTypeProxy : new UValueProxy;
    panRemote2 = new UValueProxy;
    centreXPan = new UCenterRangeValue(true);
    rangeXPan = new UCenterRangeValue(false);
    if (registry) setComponentRegistry(registry);
    // The panner's header has no on/off button: a channel always pans.
    setKindCode(kKindNoOnOffButton);
    // The component is loaded before bindProxies, updateAlwaysProcess and sendPanLaw, which all
    // work on what it provides.
    if (loadClass(standardPannerId())) setOn(true);
    bindProxies();
    updateAlwaysProcess();
    sendPanLaw();
    // Makes the value now; its text and type code follow with the first arrangements.
    getOutputSpeakerNameValue();
    viewFollowsSelChan->addDependent(this);
    effectType = new PannerEffectTypeValue(this);
    if (registry) effectType->setRegistry(registry);
    effectType->setController(this, kTagEffectType, false);
    effectType->setFlag(UValue::kFlag4000, true);
    // Selects the class before the panner becomes a dependent, so this first selection is not
    // taken for a user's choice in notify.
    effectType->selectClass(getClassID());
    effectType->addDependent(this);
}

// The copy gets its own type, proxies, arrangement and saved state. It has no monitoring node and
// does not follow the selection, even if the original does.
PluxCtrlPanner::PluxCtrlPanner(const PluxCtrlPanner& other)
    : PluxCtrlInternalEffect(other), IChannelPanner(other), pannerType(new UIntValue(0, kTypeUpperBound)),
      viewFollowsSelChan(new UValue), savedComponentState(new FMemoryStream),
      surroundClassId(other.surroundClassId), downmixClassId(other.downmixClassId),
      arrangement(other.arrangement ? new ASpeakerArrangement(*other.arrangement) : nullptr),
      channelName(other.channelName), pannerFlags(other.pannerFlags),
      restoredStereoMode(other.restoredStereoMode), panLaw(other.panLaw), sendLink(other.sendLink),
      pannerSwitch(other.pannerSwitch), automationAllowed(other.automationAllowed) {
    // Has to precede bindProxies, which decides by the type which targets the proxies get.
    pannerType->setValue(other.pannerType->getValue());
    savedComponentState->assign(*other.savedComponentState);
    // Proxies of its own, on the parameters the copy shares with its original.
    for (int32 i = 0; i < kProxyCount; ++i)
        proxies[i] = i == kProxyStereoPanType ? new StereoPanTypeProxy : new UValueProxy;
    panRemote2 = new UValueProxy;
    centreXPan = new UCenterRangeValue(true);
    rangeXPan = new UCenterRangeValue(false);
    bindProxies();
    viewFollowsSelChan->addDependent(this);
    effectType = new PannerEffectTypeValue(this);
    effectType->setController(this, kTagEffectType, false);
    effectType->setFlag(UValue::kFlag4000, true);
    effectType->selectClass(getClassID());
    effectType->addDependent(this);
}

PluxCtrlPanner::~PluxCtrlPanner() {
    // Detaches from both values first, so that nothing done during the teardown comes back through
    // notify.
    viewFollowsSelChan->removeDependent(this);
    effectType->removeDependent(this);
    static_cast<PannerEffectTypeValue*>(effectType)->forgetOwner();
    effectType->release();
    // Clears the shared pointers, or the next following panner would call into a destroyed object.
    if (followingPanner == this) {
        followingPanner = nullptr;
        followedWindow = nullptr;
    }
    // The operator may outlive the panner in the graph: it must not call back into it.
    if (auto* effect = dynamic_cast<Operator*>(PluxCtrlInternalEffect::getEngineOperator()))
        effect->forgetOwner(this);
    // The node stays in its root's list until the channel releases it; the panner lets go of
    // its own reference.
    if (directMonitoringNode) directMonitoringNode->release();
    // Targets are taken away before the release, so proxies that views still hold no longer reach
    // the component's values.
    for (UValueProxy* proxy : proxies) {
        proxy->setTarget(nullptr);
        proxy->release();
    }
    panRemote2->setTarget(nullptr);
    panRemote2->release();
    centreXPan->setEnds(nullptr, nullptr);
    centreXPan->release();
    rangeXPan->setEnds(nullptr, nullptr);
    rangeXPan->release();
    pannerType->release();
    viewFollowsSelChan->release();
    if (outputSpeakerName) outputSpeakerName->release();
    savedComponentState->release();
    if (arrangement) arrangement->release();
}

// The operator keeps a pointer back to this panner, which is why the destructor calls forgetOwner
// on it.
PluxOpEffect* PluxCtrlPanner::makeEngineOperator() {
    return new Operator(this);
}

// Answers a value as a pointer packed into an integer. The panner's own names are tried first,
// then the published table, then the speaker switches, and the base gets what is left.
int64 PluxCtrlPanner::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    if (request == kParamValueByName && name) {
        if (std::strcmp(name, kPannerTypeName) == 0) return reinterpret_cast<int64>(pannerType);
        if (std::strcmp(name, kViewFollowsName) == 0) return reinterpret_cast<int64>(viewFollowsSelChan);
        if (std::strcmp(name, kEffectTypeName) == 0) return reinterpret_cast<int64>(effectType);
        if (std::strcmp(name, kOutputSpeakerName) == 0)
            return reinterpret_cast<int64>(getOutputSpeakerNameValue());
        if (std::strcmp(name, kPanRemote2Name) == 0) return reinterpret_cast<int64>(panRemote2);
        if (std::strcmp(name, kCentreXPanName) == 0) return reinterpret_cast<int64>(centreXPan);
        if (std::strcmp(name, kRangeXPanName) == 0) return reinterpret_cast<int64>(rangeXPan);
        // A mix converter uses the panZ2 slot, tag 4206, for this control, because bindProxies
        // leaves its LFE proxy without a target.
        if (std::strcmp(name, "lfeGain") == 0)
            return reinterpret_cast<int64>(
                pannerType->getValue() == kTypeMixConverter ? proxies[kProxyPanZ2] : proxies[kProxyLfeGain]);
        // For types other than surround the name goes on to the searches below and may end at the
        // base.
        if (std::strcmp(name, "mirrorMode") == 0 && pannerType->getValue() == kTypeSurround)
            return reinterpret_cast<int64>(getParamValueByTag(4215));
        for (const PublishedName& published : kPublishedNames)
            if (std::strcmp(name, published.name) == 0)
                return reinterpret_cast<int64>(getParameterValue(published.tag));
        constexpr const char8* kSpeakerPrefix = "panEnableSpeaker";
        if (std::strncmp(name, kSpeakerPrefix, std::strlen(kSpeakerPrefix)) == 0) {
            // "panEnableSpeaker3" gives 3 and so tag 4220; speakers 1 to 12 cover tags 4218 to
            // 4229. A suffix without a number reads as 0 and falls through to the base.
            const int32 speaker = std::atoi(name + std::strlen(kSpeakerPrefix));
            if (speaker >= 1 && speaker <= 12)
                return reinterpret_cast<int64>(getParamValueByTag(4217 + speaker));
        }
    }
    if (request == kParamValue && tagOrIndex == kTagPannerType) return reinterpret_cast<int64>(pannerType);
    return PluxCtrlInternalEffect::getParameterInfo(request, tagOrIndex, name);
}

// Prefers proxies over the component's own values, so that a control keeps working when another
// component or stereo mode is loaded behind it.
UValue* PluxCtrlPanner::getParameterValue(int32 tag) {
    if (tag == kTagPannerType) return pannerType;
    // Relies on six consecutive tags and on the proxies having the same order: 4204 is offset 3,
    // the panX2 proxy.
    if (tag >= kTagPanX && tag <= kTagPanX + 5) return proxies[kProxyPanX + (tag - kTagPanX)];
    if (tag == kTagStereoPanType) return proxies[kProxyStereoPanType];
    // For a mix converter the two proxies are unbound, so these tags are looked up in the
    // component directly.
    if (pannerType->getValue() != kTypeMixConverter) {
        if (tag == kProxyTags[kProxyLfeGain]) return proxies[kProxyLfeGain];
        if (tag == kProxyTags[kProxyLevel2]) return proxies[kProxyLevel2];
    }
    return getParamValueByTag(tag);
}

// Has to run after each change of component or type, since targets belong to the loaded component
// and the second remote position depends on the type.
void PluxCtrlPanner::bindProxies() {
    const int32 t = pannerType->getValue();
    const bool mixConverter = t == kTypeMixConverter;
    for (int32 i = 0; i < kProxyCount; ++i) {
        UValue* target = getParamValueByTag(kProxyTags[i]);
        // These two slots have another use in a mix converter, so their ordinary proxies must not
        // reach it.
        if (mixConverter && (i == kProxyLfeGain || i == kProxyLevel2)) target = nullptr;
        proxies[i]->setTarget(target);
    }
    // A Dual or Combined panner's second remote position is the right channel's pan, and its
    // two positions have a centre and a width; the types without panning have no second one.
    centreXPan->setEnds(nullptr, nullptr);
    // Both helper values lose their ends first; a panner that has just left Dual or Combined thus
    // keeps no stale centre or width.
    rangeXPan->setEnds(nullptr, nullptr);
    const bool dual = t == kTypeStereoDual || t == kTypeStereoCombined;
    const bool noPanning = t == kTypeMonoToMono || t == kTypeNoPanning || t == kTypeManyToMono;
    if (dual) {
        panRemote2->setTarget(getParamValueByTag(kProxyTags[kProxyPanX2]));
        centreXPan->setEnds(proxies[kProxyPanX], proxies[kProxyPanX2]);
        rangeXPan->setEnds(proxies[kProxyPanX], proxies[kProxyPanX2]);
    } else {
        // Other types offer the second axis, panY, as the remote's second position.
        panRemote2->setTarget(noPanning ? nullptr : getParamValueByTag(kProxyTags[kProxyPanY]));
    }
    // Nothing to pan: the position control is shown disabled.
    const bool standardSurround = t == kTypeSurround && getClassID() == standardPannerId();
    // The same proxy is enabled again as soon as the type changes to one that can pan.
    proxies[kProxyPanX]->plugSetEnabled(!(noPanning || standardSurround));
}

// Answers the named conditions that views ask for. Those depending on type and flags come first,
// so they also work before the operator has any arrangements.
bool PluxCtrlPanner::checkCondition(const char8* name) {
    if (!name) return false;
    const int32 t = pannerType->getValue();
    const bool surround = (pannerFlags & kFlagSurroundAllowed) != 0;
    auto is = [name](const char8* text) { return std::strcmp(name, text) == 0; };
    if (is("isAlwaysProcessWanted")) return (pannerFlags & kFlagAlwaysProcess) != 0;
    // Splits the Balance type by the surround flag: without surround it counts as "stdPan", with
    // surround as "stereoPan", and so never as both.
    if (is("stdPan"))
        return t == kTypeMonoToStereo || t == kTypeStereoToMono || (t == kTypeStereoBalance && !surround);
    if (is("stereoPan"))
        return t == kTypeStereoDual || ((t == kTypeStereoCombined || t == kTypeStereoBalance) && surround);
    if (is("surroundPan")) return t == kTypeSurround;
    if (is("mixConverterPan")) return t == kTypeMixConverter;
    // Leaves out the types with nothing to pan: mono to mono, many to mono, no panning and none.
    if (is("hasPanner"))
        return t == kTypeStereoDual || t == kTypeStereoCombined || t == kTypeStereoBalance ||
               t == kTypeMonoToStereo || t == kTypeSurround || t == kTypeStereoToMono ||
               t == kTypeMixConverter;
    if (is("onlyOnePannerWindow")) return true;
    if (is("hasDirectMonitoringSupport")) return (pannerFlags & kFlagOwnDirectMonitoring) != 0;
    // The rest needs the owner's arrangements.
    PluxOperator* effect = getEngineOperator();
    const ASpeakerArrangement* input = effect ? effect->getInputArrangement(0) : nullptr;
    const ASpeakerArrangement* output = effect ? effect->getOutputArrangement(0) : nullptr;
    // Without both arrangements no channel count is known, so the base decides.
    if (!input || !output) return PluxCtrlInternalEffect::checkCondition(name);
    const int32 i = input->getSpeakerCount();
    const int32 o = output->getSpeakerCount();
    const bool assigned = t != kTypeNone;
    // Six channels into two have a router. Six into six do not; they count as "hasDirect" below,
    // as one into one does, while two into two is left to the stereo modes.
    if (is("hasRouter")) return i >= 3 && i != o;
    if (is("hasDirect")) return i == o && o != 2;
    if (is("hasAssignedOutputBus")) return assigned;
    if (is("pannerInputMono")) return assigned && i == 1;
    if (is("pannerInputStereo")) return assigned && i == 2;
    if (is("pannerInputMulti")) return assigned && i >= 3;
    if (is("pannerOutputMono")) return assigned && o == 1;
    if (is("pannerOutputStereo")) return assigned && o == 2;
    if (is("pannerOutputMulti")) return assigned && o >= 3;
    return PluxCtrlInternalEffect::checkCondition(name);
}

void PluxCtrlPanner::notify(CmObject* sender, int32 message) {
    PluxCtrlInternalEffect::notify(sender, message);
    // The panner's own two values are handled first and end here; the component's parameters
    // follow below.
    if (message == UValue::kChanged && sender == static_cast<CmObject*>(viewFollowsSelChan)) {
        followingChanged();
        return;
    }
    if (message == UValue::kChanged && sender == static_cast<CmObject*>(effectType)) {
        // The flag is set while chooseEffectClass writes the loaded class back into the value;
        // without it that write would start another choice.
        if (!choosingClass) chooseEffectClass();
        return;
    }
    // Changes that switchStereoMode makes itself are ignored here, which prevents a nested switch.
    if (message != UValue::kChanged || !sender || switchingStereoMode) return;
    PluxParamValue* mode = findParameterNode(kTagStereoPanType);
    // The parameter may be missing, but a null one cannot match, since the sender was checked
    // above. The rounding maps 0 to mode 0, 0.5 to 1 and 1 to 2.
    if (sender == static_cast<CmObject*>(mode))
        switchStereoMode(int32(mode->getNormalizedValue() * 2. + 0.5));
    // These four values decide the monitored gains, so a change of one of them recomputes the
    // gains.
    for (const int32 tag : {int32(kTagPanX), int32(kTagPanX2), int32(kTagBypass), int32(kTagPanLaw)})
        if (sender == static_cast<CmObject*>(findParameterNode(tag))) updateDirectMonitoringGains();
}

// Carries a change of the mode parameter over into the panner type and gives the positions a
// sensible start. The guard flag covers the whole method, because the values set here would
// otherwise come back through notify.
void PluxCtrlPanner::switchStereoMode(int32 mode) {
    switchingStereoMode = true;
    const int32 t = pannerType->getValue();
    if ((pannerFlags & kFlagSurroundAllowed) == 0 && mode != kTypeStereoBalance) {
        // A panner without surround is always a Balance panner.
        mode = kTypeStereoBalance;
        setComponentValue(kTagStereoPanType, 1.0);
    }
    // Acts on a real change between two stereo modes. A panner of another type keeps its type
    // whatever the parameter says.
    if (t <= kTypeStereoBalance && mode >= kTypeStereoDual && mode <= kTypeStereoBalance && mode != t) {
        // Balance has one position, so it starts in the centre. Coming from Balance, the two
        // channels are spread hard left and hard right; between Dual and Combined the positions
        // stay as they are.
        if (mode == kTypeStereoBalance) {
            setComponentValue(kTagPanX, kCentrePan);
        } else if (t == kTypeStereoBalance) {
            setComponentValue(kTagPanX, 0.0);
            setComponentValue(kTagPanX2, 1.0);
        }
        pannerType->setValue(mode);
        // The user's switch is an edit of the mixer.
        setModified();
        // A Dual or Combined panner monitors through a node of another kind than a Balance
        // panner: the mixer makes the direct-monitoring nodes again at its next idle pass.
        if (directMonitoringNode && (mode == kTypeStereoBalance || t == kTypeStereoBalance))
            if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
                mixer->addPendingWork(PLUXMixerDevice::kRebuildDirectMonitoring);
    }
    if (pannerType->getValue() <= kTypeStereoBalance) retitleEditor();
    // Runs after the type is final, as the centre, the width and the second remote position depend
    // on it.
    bindProxies();
    switchingStereoMode = false;
}

// Chooses between three cases: the standard panner has a view template, another loaded class
// answers null, and with no valid class the placeholder view is named.
const char8* PluxCtrlPanner::getEditorTemplate() const {
    const FUID& loaded = getClassID();
    if (loaded == standardPannerId()) return kStandardPannerView;
    return loaded.isValid() ? nullptr : kNoPannerView;
}

const char8* PluxCtrlPanner::getEditorTemplateViewName() const {
    return getClassID() == standardPannerId() ? kDeviceName : nullptr;
}

void PluxCtrlPanner::retitleEditor() {
    FObject* window = getEditorWindow();
    IEditorWindows* windows = getEditorWindows();
    // The title matters only while an editor is open; openPannerEditor builds a new one for the
    // next window.
    if (!window || !windows) return;
    String title;
    buildTitle(title);
    windows->setEditorWindowTitle(window, title);
}

PluxOperator* PluxCtrlPanner::getEngineOperator() {
    return PluxCtrlInternalEffect::getEngineOperator();
}

int32 PluxCtrlPanner::getPannerType() const {
    return pannerType->getValue();
}

// Derives the type from channel counts alone: 1 to 2 is mono to stereo, 2 to 6 is surround, 6 to 1
// is many to mono and 6 to 2 has no panning. Two to two gives kTypeStereoModes, which
// setArrangements has to resolve into Dual, Combined or Balance. A count of zero or less gives no
// type.
int32 PluxCtrlPanner::typeFromArrangements(int32 i, int32 o) {
    if (i <= 0 || o <= 0) return kTypeNone;
    if (i == 1) return o == 1 ? kTypeMonoToMono : o == 2 ? kTypeMonoToStereo : kTypeSurround;
    if (i == 2) return o == 1 ? kTypeStereoToMono : o == 2 ? kTypeStereoModes : kTypeSurround;
    return o == 1 ? kTypeManyToMono : kTypeNoPanning;
}

// Instantiating can succeed and still leave the device marked as missing, so both have to be
// checked before the class counts as loaded.
bool PluxCtrlPanner::loadClass(const FUID& classId) {
    FComponentRegistry& registry = getComponentRegistry();
    FComponentDescription* description = registry.findComponent(classId);
    if (!description) return false;
    if (!instantiate(description, kDeviceName, nullptr, kNoIoMode)) return false;
    return !isMissing();
}

// Brings the panner in line with its channel: type and class first, then the component, its
// busses, its state and the positions, and the proxies last. It answers true also when it had to
// fall back to the standard panner.
bool PluxCtrlPanner::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    int32 t = typeFromArrangements(input.getSpeakerCount(), output.getSpeakerCount());
    FUID cid = standardPannerId();
    bool modeFromStereo = false;
    if (t == kTypeStereoModes) {
        // A mode restored from a project is used once and then forgotten, so a later change of the
        // channel's speakers starts from the default mode.
        if (restoredStereoMode >= 0) {
            t = restoredStereoMode;
            restoredStereoMode = -1;
        } else {
            // The edition's default mode; the product's edition has only the Balance panner.
            t = stereoPanTypeDefault ? std::clamp(stereoPanTypeDefault->getValue(), int32(kTypeStereoDual),
                                                  int32(kTypeStereoBalance))
                                     : int32(kTypeStereoBalance);
        }
        modeFromStereo = true;
    } else if (t == kTypeSurround || t == kTypeMixConverter) {
        // Without surround allowed the channels pass unpanned, and the class stays the standard
        // one.
        if ((pannerFlags & kFlagSurroundAllowed) == 0)
            t = kTypeNoPanning;
        else
            cid = t == kTypeSurround ? surroundClassId : downmixClassId;
    }
    // Overrules the class chosen above, whatever the channel counts are.
    if (pannerFlags & kFlagFixedDownmix) cid = downmixPannerId();

    const int32 previous = pannerType->getValue();
    // Read now, because the flag is set again at the end of this method.
    const bool fresh = (pannerFlags & kFlagFresh) != 0;
    // Keeps the running component when the class is unchanged, and with it its parameters; a
    // missing processor forces a load.
    if (cid != getClassID() || !getProcessor()) {
        // A class that cannot be loaded (this program has no surround, downmix or mix-converter
        // panner) falls back to the standard panner, which copies the channels through (type 7).
        if (!loadClass(cid)) {
            if (cid != standardPannerId()) t = kTypeNoPanning;
            cid = standardPannerId();
            // The failed attempt may have left the standard panner in place, in which case it is
            // not loaded a second time.
            if (getClassID() != cid || !getProcessor()) loadClass(cid);
        }
    }

    if (PluxAudioComponent* holder = getProcessor()) {
        giveComponentArrangements(*holder, input, output);
        // The operator's busses take what the component accepted, its tables made again. The
        // channel's own speakers are no edit of the project: the device stays as modified as it
        // was.
        const bool wasModified = isModified();
        restartComponent(kIoChanged);
        if (!wasModified) clearModified();
    }

    // Has to wait until the component has its busses, and comes before the mode is set, so that
    // the panner's mode overrides the one in the saved state.
    applySavedComponentState();
    // A stereo panner's component pans in the panner's stereo mode.
    if (modeFromStereo && t <= kTypeStereoBalance) setComponentValue(kTagStereoPanType, t / 2.0);
    // Default positions are set only when the type really changes; handing over the same speakers
    // again leaves the user's panning alone.
    if (t != previous) {
        pannerType->setValue(t);
        // After load the flag is clear, so the positions just read survive this hand-over.
        if (fresh) {
            if (t == kTypeMonoToStereo) {
                setComponentValue(kTagPanX, kCentrePan);
            } else if (modeFromStereo && t != kTypeStereoBalance) {
                // A fresh Dual or Combined panner: the left channel hard left, the right hard right.
                setComponentValue(kTagPanX, 0.0);
                setComponentValue(kTagPanX2, 1.0);
            }
        }
        // The component may be a new one that does not know the channel's law yet.
        sendPanLaw();
        retitleEditor();
    }
    bindProxies();
    updateAlwaysProcess();
    updateOutputSpeakerName(output);
    // Set for the next hand-over, so a load suppresses the default positions once.
    pannerFlags |= kFlagFresh;
    return true;
}

void PluxCtrlPanner::updatePannerKind(int32 inputChannels, int32 outputChannels) {
    // The operator's arrangements are set by the chain, which then calls setArrangements; a
    // panner whose operator has none yet takes the counts as they are.
    if (PluxOperator* effect = getEngineOperator())
        if (effect->getInputArrangement(0) && effect->getInputArrangement(0)->getSpeakerCount() > 0) return;
    setArrangements(ASpeakerArrangement::ofChannels(inputChannels),
                    ASpeakerArrangement::ofChannels(outputChannels));
}

// The one path for settings made by the panner itself: the parameter value, the edit controller
// and the processor's queue all receive the same bounded number. It answers false when the
// component has no such parameter.
bool PluxCtrlPanner::setComponentValue(int32 tag, double normalized) {
    PluxParamValue* value = findParameterNode(tag);
    if (!value) return false;
    const double bounded = std::clamp(normalized, 0.0, 1.0);
    value->setNormalizedValue(bounded);
    // The host's own setting: the edit controller shows it and the processor takes it at its
    // next block, as the plug-in's edits reach it.
    if (PluxEditController* controller = getEditController())
        controller->setNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId()),
                                       static_cast<float>(bounded));
    value->setForwardToProcessor(true);
    queueValue(value, 0);
    value->setForwardToProcessor(true);
    // Done directly because notify ignores changes while a stereo switch is running.
    if (tag == kTagPanX || tag == kTagPanX2 || tag == kTagBypass || tag == kTagPanLaw)
        updateDirectMonitoringGains();
    return true;
}

// The fallback stands in for a parameter the component does not have, so callers can name the
// neutral value themselves.
double PluxCtrlPanner::getComponentValue(int32 tag, double fallback) {
    PluxParamValue* value = findParameterNode(tag);
    return value ? value->getNormalizedValue() : fallback;
}

// Keeps the law as given; the range is checked at sending time, so the setting can be sent again
// to a component loaded later.
void PluxCtrlPanner::setPanLaw(int32 law) {
    panLaw = law;
    sendPanLaw();
}

void PluxCtrlPanner::sendPanLaw() {
    // A law outside 0 to 4 is replaced by the -3 dB one. Law 1, for example, is sent as 0.25.
    const int32 law = panLaw >= 0 && panLaw < kPanLawCount ? panLaw : Plux::kLawMinus3;
    setComponentValue(kTagPanLaw, static_cast<double>(law) / (kPanLawCount - 1));
}

void PluxCtrlPanner::setAutomationAllowed(bool allowed) {
    automationAllowed = allowed;
    setNodeFlag(kNodeNoAutomation, !allowed);
}

// Overwrites an existing object in place instead of allocating a second one, so the pointer stays
// the same.
void PluxCtrlPanner::setSpeakerArrangement(const ASpeakerArrangement& given) {
    if (arrangement)
        *arrangement = given;
    else
        arrangement = new ASpeakerArrangement(given);
}

int32 PluxCtrlPanner::getSpeakerCount() const {
    return arrangement ? arrangement->getSpeakerCount() : 0;
}

// Centres both positions in any mode, unlike resetToDefaults, which spreads the channels of a Dual
// or Combined panner.
void PluxCtrlPanner::reset() {
    setOn(true);
    setComponentValue(kTagPanX, kCentrePan);
    setComponentValue(kTagPanX2, kCentrePan);
    sendPanLaw();
}

void PluxCtrlPanner::reapplySettings() {
    sendPanLaw();
}

bool PluxCtrlPanner::restorePannerKind(FAttributes& attributes) {
    // Starts invalid, so when neither form supplies a number the check below refuses it and the
    // type stays unchanged.
    int32 type = -1;
    // A stored object takes precedence; the plain number is looked at only when there is no such
    // object.
    if (FAttributes* stored = attributes.getAttributes(kPannerTypeKey))
        stored->getInt("Value", type);
    else
        attributes.getInt(kPannerTypeName, type);
    if (type < 0 || type > kTypeUpperBound) return false;
    pannerType->setValue(type);
    return true;
}

// Writes the surround class under two keys, so that restoreState can tell the older panner from
// the newer ones.
bool PluxCtrlPanner::storeAttributes(FAttributes& attributes) {
    bool stored = storeClassId(attributes, kSurroundClassV2Key, surroundClassId);
    const bool legacy = surroundClassId == legacySurroundPannerId();
    // This key never receives the older panner's id. Restoring from this key alone therefore does
    // not use the id in it: its mere presence selects the older panner.
    stored &= storeClassId(attributes, kSurroundClassKey, legacy ? surroundDefaultId() : surroundClassId);
    stored &= attributes.storeObject(kPannerTypeKey, pannerType);
    attributes.setInt(kViewFollowsKey, viewFollowsSelChan->getValue());
    stored &= storeClassId(attributes, kDownmixClassKey, downmixClassId);
    // The base call stands first in the condition, so the device's own settings are stored even
    // when an earlier item failed.
    return PluxCtrlInternalEffect::storeAttributes(attributes) && stored;
}

bool PluxCtrlPanner::restoreAttributes(FAttributes& attributes) {
    return restoreState(attributes, PRestoreMode::kRestoreProject);
}

// Has two sides: projects and copies bring their classes and all settings, while settings from
// another panner are accepted between standard panners only. Both end with the proxies bound, the
// device on and the current pan law sent.
bool PluxCtrlPanner::restoreState(FAttributes& attributes, int32 mode) {
    bool result = false;
    if (mode == PRestoreMode::kRestoreProject || mode == PRestoreMode::kRestoreCopy) {
        FUID id;
        // The class ids are read ahead of the base's restore, so the next hand-over of
        // arrangements loads the right class.
        if (readClassId(attributes, kSurroundClassV2Key, id))
            surroundClassId = id;
        else if (attributes.contains(kSurroundClassKey))
            // The older form alone always names the older surround panner.
            surroundClassId = legacySurroundPannerId();
        if (readClassId(attributes, kDownmixClassKey, id)) downmixClassId = id;
        result = PluxCtrlInternalEffect::restoreAttributes(attributes);
        refreshParameters(false, true);
        if (mode == PRestoreMode::kRestoreProject) {
            // Forgets a mode left from an earlier restore before the new one is read.
            restoredStereoMode = -1;
            if (FAttributes* stored = attributes.getAttributes(kPannerTypeKey)) {
                int32 type = 0, maximum = 0;
                // A stored type outside the table is refused; the panner keeps its own.
                if (stored->getInt("Max", maximum) && maximum > 1 && stored->getInt("Value", type) &&
                    type >= 0 && type <= kTypeUpperBound) {
                    // Kept aside because the next setArrangements would otherwise take the default
                    // mode instead of the project's.
                    if (type <= kTypeStereoBalance) restoredStereoMode = type;
                    pannerType->setValue(type);
                }
            }
            int32 follows = 0;
            if (attributes.getInt(kViewFollowsKey, follows))
                viewFollowsSelChan->setValue(follows != 0 ? 1 : 0);
        }
    } else {
        // Settings of another panner: only the standard panner's, onto a standard-panner type.
        PluxOperator* effect = getEngineOperator();
        const ASpeakerArrangement* input = effect ? effect->getInputArrangement(0) : nullptr;
        const ASpeakerArrangement* output = effect ? effect->getOutputArrangement(0) : nullptr;
        const int32 t = input && output
                            ? typeFromArrangements(input->getSpeakerCount(), output->getSpeakerCount())
                            : kTypeNone;
        FUID stored;
        // Any of these types also proves that both arrangements exist, since a missing one gives
        // kTypeNone; the copies below depend on that. A refusal returns before anything was
        // changed.
        const bool standardTypes = t == kTypeStereoModes || t == kTypeMonoToStereo || t == kTypeStereoToMono;
        if (!standardTypes || !readClassId(attributes, PluxCtrlState::kPluginUID, stored) ||
            stored != standardPannerId())
            return false;
        // The settings bring the other panner's busses along: the channel's speakers stay.
        const ASpeakerArrangement channelInput(*input);
        const ASpeakerArrangement channelOutput(*output);
        result = restoreWithMode(attributes, PluxCtrlState::kRestoreCopy);
        if (PluxOperator* restored = getEngineOperator())
            restored->setArrangements(channelInput, channelOutput);
        refreshParameters(false, true);
        if (t == kTypeStereoModes) {
            const double mode = getComponentValue(kTagStereoPanType, 1.0);
            // Turns the normalized mode back into a type by rounding: 0.5 becomes 1 and 1.0
            // becomes 2.
            pannerType->setValue(static_cast<int32>(mode * int32(kTypeStereoBalance) + 0.5));
        } else {
            pannerType->setValue(t);
        }
    }
    bindProxies();
    updateAlwaysProcess();
    setOn(true);
    // Sent last, so the panner's own law replaces the one that came with the settings.
    sendPanLaw();
    return result;
}

bool PluxCtrlPanner::hasSavedComponentState() const {
    return savedComponentState->getSize() > 0;
}

// Hands over the state that load put aside, once a processor exists; until then it stays in the
// stream.
void PluxCtrlPanner::applySavedComponentState() {
    if (!hasSavedComponentState() || !getProcessor()) return;
    savedComponentState->rewind();
    if (setProcessorStateFromStream(savedComponentState, -1))
        if (PluxEditController* controller = getEditController()) {
            // The processor has read the stream, so it is rewound for the controller, which has to
            // show the same state.
            savedComponentState->rewind();
            controller->setComponentState(savedComponentState);
        }
    // Emptied even if the processor refused the state, so it is not tried again at the next
    // hand-over.
    savedComponentState->reset();
    refreshParameters(false, true);
}

// Reads the older binary form: version, stereo mode, two positions, a surround flag with optional
// class and state, and the bypass. The first failure clears ok, and the later sections are skipped
// from then on. Settings read before it remain applied.
bool PluxCtrlPanner::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0;
    if (!stream || !stream->readInt32(version) || version > kOlderFormLastVersion) return false;
    // Reads from the same stream, so chunk headers and plain values follow each other in one
    // sequence.
    FRiffStream chunks(stream);
    bool ok = true;
    int32 mode = 0;
    if (stream->readInt32(mode))
        setComponentValue(kTagStereoPanType, std::clamp(mode, 0, int32(kTypeStereoBalance)) / 2.0);
    else
        ok = false;
    for (const int32 tag : {kTagPanX, kTagPanX2}) {
        auto* pan = new PLUXPanValue;
        if (ok && pan->load(archive)) {
            const float position = pan->getValueFloat();
            // A position that is no finite number is dropped without failing the load, since its
            // bytes were read correctly and the stream is still in step.
            if (std::isfinite(position)) setComponentValue(tag, double(position) / PLUXPanValue::kTop);
        } else {
            ok = false;
        }
        pan->release();
    }
    bool surround = false;
    if (ok && !stream->readBool(surround)) ok = false;
    if (ok && surround) {
        String idString, name;
        FUID classId;
        if (!stream->readStringRecord(idString) ||
            !PluxPlugInfoManager::idStringToPluginUID(idString, classId, name)) {
            ok = false;
        } else if (classId != downmixPannerId()) {
            surroundClassId = classId;
        }
        int32 id = 0, size = 0;
        // Measured before the chunk header is read, so its 8 bytes are taken off again: with 100
        // bytes left, a state may have 92 at most. A negative answer means that the length is
        // unknown and skips this test.
        const int64 remaining = stream->remainingBytes();
        if (ok && (!chunks.readChunkHeader(id, size) || id != kOlderFormStateChunk || size < 0 ||
                   size > kOlderFormMaxState || (remaining >= 0 && size > remaining - 8)))
            ok = false;
        if (ok) {
            // The bytes are only kept here, since the class they belong to is loaded later by
            // setArrangements. A short copy is thrown away, so that half a state is not applied.
            savedComponentState->reset();
            ok = stream->copyTo(*savedComponentState, uint32(size)) && savedComponentState->getSize() == size;
            savedComponentState->rewind();
            if (!ok) savedComponentState->reset();
        }
    }
    int32 bypass = 0;
    // Version 1 ends before the bypass, so its absence is no error there.
    if (ok && version > 1) {
        if (stream->readInt32(bypass))
            setComponentValue(kTagBypass, bypass != 0 ? 1.0 : 0.0);
        else
            ok = false;
    }
    // Defaults must not overwrite the loaded positions.
    pannerFlags &= ~kFlagFresh;
    return ok && archive.checkStream() == 0;
}

// Writes the values in the order load reads them.
bool PluxCtrlPanner::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(kOlderFormVersion);
    // Turns the normalized mode into 0, 1 or 2, the inverse of the division by 2 in load.
    stream->writeInt32(int32(std::lround(getComponentValue(kTagStereoPanType, 1.0) * 2.0)));
    for (const int32 tag : {kTagPanX, kTagPanX2})
        stream->writeFloat(float(getComponentValue(tag, kCentrePan) * PLUXPanValue::kTop));
    // Says that no surround section follows, so this form carries neither a class id nor a
    // component state.
    stream->writeBool(false);
    stream->writeInt32(getComponentValue(kTagBypass, 0.0) >= 0.5 ? 1 : 0);
    return archive.checkStream() == 0;
}

// Both positions are centred first, which is the final state for the single-position types; Dual
// and Combined are then spread to the far left and right.
void PluxCtrlPanner::resetToDefaults() {
    setComponentValue(kTagPanX, kCentrePan);
    setComponentValue(kTagPanX2, kCentrePan);
    bindProxies();
    if (pannerType->getValue() == kTypeStereoDual || pannerType->getValue() == kTypeStereoCombined) {
        setComponentValue(kTagPanX, 0.0);
        setComponentValue(kTagPanX2, 1.0);
    }
}

// A channel named "Vox" gives "Vox - " followed by the title of the stereo mode. Other types use
// the component's name, or nothing more when none is loaded.
void PluxCtrlPanner::buildTitle(String& out) {
    out.assign("");
    if (!channelName.isEmpty()) {
        out.assign(channelName);
        out.append(" - ");
    }
    switch (pannerType->getValue()) {
    case kTypeStereoDual:
        out.append(FTranslatedString::get(stereoDualTitle));
        break;
    case kTypeStereoCombined:
        out.append(FTranslatedString::get(stereoCombinedTitle));
        break;
    case kTypeStereoBalance:
        out.append(FTranslatedString::get(stereoBalanceTitle));
        break;
    default:
        if (PluxAudioComponent* holder = getProcessor()) out.append(String(holder->getName()));
        break;
    }
}

void PluxCtrlPanner::createDirectMonitoringNode(PluxDirectMonitoringRoot& root) {
    // Also switches the component's own direct monitoring off, and it stays off for the types that
    // get no node below.
    releaseDirectMonitoringNode(&root);
    const int32 t = pannerType->getValue();
    if (t == kTypeStereoDual || t == kTypeStereoCombined) {
        PluxOperator* effect = getEngineOperator();
        // Dual and Combined pan two channels separately and need the four-gain node; the two other
        // kinds take two gains.
        directMonitoringNode =
            new PluxDirectMonitoringDualStereoNode(effect ? effect->getInputArrangement(0) : nullptr);
    } else if (t == kTypeStereoBalance) {
        directMonitoringNode = new PluxDirectMonitoringStereoBalanceNode;
    } else if (t == kTypeMonoToStereo) {
        directMonitoringNode = new PluxDirectMonitoringMonoBalanceNode;
    }
    if (!directMonitoringNode) return;
    root.addNode(directMonitoringNode);
    // The node gets its gains before the component's direct monitoring is switched on.
    updateDirectMonitoringGains();
    enableComponentDirectMonitoring(true);
}

void PluxCtrlPanner::releaseDirectMonitoringNode(PluxDirectMonitoringRoot* root) {
    if (directMonitoringNode) {
        // The root lets go first, while the panner's reference still keeps the node alive. With a
        // null root just that reference is given up.
        if (root) root->removeNode(directMonitoringNode);
        directMonitoringNode->release();
        directMonitoringNode = nullptr;
    }
    enableComponentDirectMonitoring(false);
}

// Works only with components that offer the direct-monitoring interface, and answers false for the
// others. The query adds a reference, which is released after the call.
bool PluxCtrlPanner::enableComponentDirectMonitoring(bool on) {
    PluxAudioComponent* holder = getProcessor();
    IPluxComponent* component = holder ? holder->getComponent() : nullptr;
    void* found = nullptr;
    if (!component || component->queryInterface(IPluxPannerDirectMonitoring::iid, &found) != kResultOk ||
        !found)
        return false;
    auto* monitoring = static_cast<IPluxPannerDirectMonitoring*>(found);
    monitoring->enableDirectMonitoring(on ? 1 : 0);
    monitoring->release();
    return true;
}

// Derives two flags from the loaded class, so it has to run again after each load. The
// always-process flag keeps its old value when the class is not in the registry.
void PluxCtrlPanner::updateAlwaysProcess() {
    const FUID& loaded = getClassID();
    if (FComponentDescription* description =
            loaded.isValid() ? getComponentRegistry().findComponent(loaded) : nullptr) {
        String categories(description->subCategories);
        categories.trim();
        const bool always =
            categories.contains(ConstString(kAlwaysProcessCategory), ConstString::kCaseInsensitive);
        pannerFlags = always ? (pannerFlags | kFlagAlwaysProcess) : (pannerFlags & ~kFlagAlwaysProcess);
    }
    PluxAudioComponent* holder = getProcessor();
    IPluxComponent* component = holder ? holder->getComponent() : nullptr;
    void* found = nullptr;
    const bool own = component &&
                     component->queryInterface(IPluxPannerDirectMonitoring::iid, &found) == kResultOk &&
                     found;
    // The interface is asked for just to learn whether it exists, so its reference is given back
    // at once.
    if (found) static_cast<IPluxPannerDirectMonitoring*>(found)->release();
    pannerFlags = own ? (pannerFlags | kFlagOwnDirectMonitoring) : (pannerFlags & ~kFlagOwnDirectMonitoring);
}

UStringValue* PluxCtrlPanner::getOutputSpeakerNameValue() {
    // Made on first request and kept, so callers can hold on to the same object; the destructor
    // releases it.
    if (!outputSpeakerName) outputSpeakerName = new OutputSpeakerNameValue;
    return outputSpeakerName;
}

void PluxCtrlPanner::updateOutputSpeakerName(const ASpeakerArrangement& output) {
    UStringValue* value = getOutputSpeakerNameValue();
    String text;
    // An arrangement without a name leaves the text empty.
    if (const char16* name = output.getName()) text.assign(name);
    text.toLower();
    // The text is set before the type code, so dependents notified of the new code already find
    // the matching name.
    value->setString(text.text16());
    value->setValue(output.getType());
}

UMenu* PluxCtrlPanner::getStereoModeMenu() const {
    // The cast holds because both constructors put a StereoPanTypeProxy at this index.
    return static_cast<StereoPanTypeProxy*>(proxies[kProxyStereoPanType])->getMenu();
}

// Built again at every pop-up, since the allowed classes depend on the current type and channel
// counts. Types other than surround and mix converter end with an empty menu.
void PluxCtrlPanner::fillEffectTypeMenu() {
    if (!effectType->getMenu()) effectType->setMenu(nullptr);
    UMenu* menu = effectType->getMenu();
    menu->removeAllItems();
    const int32 t = pannerType->getValue();
    if (t == kTypeSurround || t == kTypeMixConverter) {
        effectType->setKind(t == kTypeSurround ? PluxEffectTypeValue::kSpatial
                                               : PluxEffectTypeValue::kUpDownMix);
        effectType->buildMenu(menu);
        FComponentRegistry& registry = getComponentRegistry();
        auto tagOf = [&registry](const FUID& id) {
            FComponentDescription* description = registry.findComponent(id);
            // Menu tags are the registry number plus one, so class number 0 has tag 1; a class
            // that is not registered gives -1.
            return description ? description->getNumber() + 1 : -1;
        };
        const int32 standard = tagOf(standardPannerId());
        const int32 legacy = tagOf(legacySurroundPannerId());
        const bool direct = checkCondition("hasDirect");
        const int32 chosen = effectType->getValue();
        forEachClassEntry(menu, [&](UMenuItem& item) {
            const int32 tag = item.getTag();
            // With equal channel counts just the standard and the older surround panner can be
            // chosen; otherwise everything but the standard one.
            item.setEnabled(direct ? (tag == standard || tag == legacy) : tag != standard);
            item.setChecked(tag == chosen);
        });
    }
    effectType->updateRange();
    effectType->notifyChanged(UValue::kChanged);
}

// Applies the class picked in the menu by storing it and sending the operator's arrangements round
// again, which makes setArrangements load it. Without surround the choice is refused.
bool PluxCtrlPanner::chooseEffectClass() {
    FUID chosen;
    const bool known = effectType->getClassID(chosen);
    bool result = true;
    if ((pannerFlags & kFlagSurroundAllowed) == 0) {
        result = false;
    } else if (known && chosen != getClassID()) {
        PluxOperator* effect = getEngineOperator();
        const ASpeakerArrangement* input = effect ? effect->getInputArrangement(0) : nullptr;
        const ASpeakerArrangement* output = effect ? effect->getOutputArrangement(0) : nullptr;
        if (input && output) {
            // Both are noted now, because closing the editor below can end the following.
            const int32 follows = viewFollowsSelChan->getValue();
            const bool wasOpen = getEditorWindow() != nullptr;
            // The type still says which of the two stored classes is meant, so this has to come
            // before it is cleared.
            if (pannerType->getValue() == kTypeMixConverter)
                downmixClassId = chosen;
            else
                surroundClassId = chosen;
            // The next hand-over of the arrangements loads the class.
            pannerType->setValue(kTypeNone);
            // Copies are needed because the pointers lead into the operator, whose arrangements
            // are about to be set.
            const ASpeakerArrangement in(*input);
            const ASpeakerArrangement out(*output);
            effect->setArrangements(in, out);
            // The open window shows the previous class's editor, so it is closed and opened again
            // for the new one.
            if (wasOpen) {
                closeEditor();
                openPannerEditor(true);
                if (follows == 1) viewFollowsSelChan->setValue(1);
            }
        }
    }
    // The value shows the class loaded.
    choosingClass = true;
    // If loading failed, this puts the menu value back to the class actually in use.
    effectType->selectClass(getClassID());
    choosingClass = false;
    return result;
}

// Climbs from the panner to the nearest channel above it. An unknown name, or a panner outside any
// channel, gives null.
FObject* PluxCtrlPanner::findObject(const char8* name) {
    if (!name) return nullptr;
    const bool channelAsked = std::strcmp(name, kChannelObjectName) == 0;
    const bool trackAsked = std::strcmp(name, kTrackDeviceObjectName) == 0;
    if (!channelAsked && !trackAsked) return nullptr;
    PLUXChannel* channel = nullptr;
    for (FNode* node = getParent(); node && !channel; node = node->getParent())
        if (node->isTypeOf("PLUXChannel")) channel = static_cast<PLUXChannel*>(node);
    if (!channel) return nullptr;
    return channelAsked ? static_cast<FObject*>(channel)
                        : channel->getChildController(kTrackDeviceObjectName);
}

PluxCtrlPanner* PluxCtrlPanner::getFollowingPanner() {
    return followingPanner;
}

FObject* PluxCtrlPanner::getFollowedWindow() {
    return followedWindow;
}

void PluxCtrlPanner::stopFollowing() {
    // A panner that is not the following one must not clear the pointers of the one that is.
    if (followingPanner != this) return;
    followingPanner = nullptr;
    followedWindow = nullptr;
}

// Keeps the shared pointers in line with this panner's follow switch.
void PluxCtrlPanner::followingChanged() {
    if (viewFollowsSelChan->getValue() == 0) {
        stopFollowing();
        return;
    }
    // Only one panner follows.
    if (followingPanner && followingPanner != this) {
        PluxCtrlPanner* previous = followingPanner;
        // Cleared before the previous panner's switch is turned off: that change notifies it, and
        // its stopFollowing then finds nothing left to undo.
        followingPanner = nullptr;
        followedWindow = nullptr;
        previous->getViewFollowsValue()->setValue(0);
    }
    // With no editor open the switch just stays on, and openPannerEditor records the window later.
    if (FObject* window = getEditorWindow()) {
        followingPanner = this;
        followedWindow = window;
    }
}

FObject* PluxCtrlPanner::openPannerEditor(bool show) {
    const int32 t = pannerType->getValue();
    if (t < 0 || t > kTypeMixConverter) {
        // No panner to show: the edit switch goes back to 0, so that it does not claim an open
        // window.
        getEditValue()->setValue(0);
        return nullptr;
    }
    String title;
    buildTitle(title);
    FObject* window = openEditorWindow(title, kEditorWindow, kStateSaved, show);
    // Takes over the following only if no window is followed yet; replacing one is the work of
    // openFollowingEditor.
    if (window && !followedWindow && viewFollowsSelChan->getValue() == 1) {
        followingPanner = this;
        followedWindow = window;
    }
    return window;
}

// Replaces the followed window with this panner's own at the same place, then closes the old one.
// It does nothing if this panner already follows or its editor is open.
void PluxCtrlPanner::openFollowingEditor() {
    if (viewFollowsSelChan->getValue() == 1 && followingPanner == this && followedWindow == getEditorWindow())
        return;
    const int32 t = pannerType->getValue();
    if (t < 0 || t > kTypeMixConverter) {
        getEditValue()->setValue(0);
        return;
    }
    if (getEditorWindow()) return;
    IEditorWindows* windows = getEditorWindows();
    PluxCtrlPanner* previous = followingPanner;
    FObject* previousWindow = followedWindow;
    int32 x = -1, y = -1, state = kStateSaved;
    if (previousWindow && windows) windows->getEditorWindowPlace(previousWindow, x, y, state);
    // Opened hidden, so it can be moved to the old window's place before anyone sees it.
    FObject* window = openPannerEditor(false);
    if (!window) return;
    if (windows && previousWindow) windows->moveEditorWindow(window, x, y);
    // The followed window gives way to this one.
    followingPanner = nullptr;
    // Cleared before the old editor is closed; its before-close message then finds no following
    // panner to switch off.
    followedWindow = nullptr;
    if (previous && previous != this) {
        previous->closeEditor();
        previous->getViewFollowsValue()->setValue(0);
    }
    // Shows the window now that it is in place and the old one is gone.
    if (windows) windows->openEditorWindow(this, String(), kEditorWindow, kStateSaved, true);
    viewFollowsSelChan->setValue(1);
    // Set directly as well, because a switch that already was 1 may not send a change.
    followingPanner = this;
    followedWindow = window;
    getEditValue()->setValue(1);
}

void PluxCtrlPanner::followSelection() {
    // Follows the selection just while some window is being followed, so selecting a channel does
    // not open an editor by itself.
    if (followedWindow) openFollowingEditor();
}

int32 PluxCtrlPanner::handleMessage(FMessage* message) {
    if (message && message->isMessage(WindowMessage::kBeforeClose) && followingPanner == this) {
        FObject* closing = message->getObject(WindowMessage::kWindowAttribute);
        // Closing another window must not end the following, so the window itself is compared.
        if (closing && closing == followedWindow) {
            // The pointers go first; the change of the switch then comes back through
            // followingChanged and has nothing more to do.
            stopFollowing();
            viewFollowsSelChan->setValue(0);
        }
    }
    return PluxCtrlInternalEffect::handleMessage(message);
}

void PluxCtrlPanner::refreshDirectMonitoringNode() {
    if (directMonitoringNode) directMonitoringNode->removeUnconnected();
}

PluxDirectMonitoringNode* PluxCtrlPanner::getDirectMonitoringNode() const {
    return directMonitoringNode;
}

// Computes the gains for direct monitoring from the current type, law and positions, so the
// directly monitored signal is panned like the processed one.
void PluxCtrlPanner::updateDirectMonitoringGains() {
    if (!directMonitoringNode) return;
    const int32 t = pannerType->getValue();
    const bool dual = t == kTypeStereoDual || t == kTypeStereoCombined;
    const bool bypassed = getComponentValue(kTagBypass, 0.0) >= 0.5;
    // Turns the normalized law back into its number: 0.25 * 4 + 0.5 is 1.5, cut to 1.
    const int32 law = int32(getComponentValue(kTagPanLaw, int32(Plux::kLawMinus3) / 4.0) * 4.0 + 0.5);
    const double centre = dual ? 0.0 : kCentrePan;
    // Bypassed means the neutral position: the centre for a single pan, hard left and hard right
    // for the two channels of a Dual or Combined panner.
    const float p = float(bypassed ? centre : getComponentValue(kTagPanX, centre));
    Plux::pannerLawGains(t, law, p, dmGains[0], dmGains[1]);
    // Each position yields a left and a right gain, so there are two numbers for one position and
    // four for two.
    dmGainCount = 2;
    if (dual) {
        const float p2 = float(bypassed ? 1.0 : getComponentValue(kTagPanX2, 1.0));
        Plux::pannerLawGains(t, law, p2, dmGains[2], dmGains[3]);
        dmGainCount = 4;
    }
    directMonitoringNode->setGains(dmGains, dmGainCount);
}

// Fills as many entries as it reports; the rest of the caller's array is left as it was.
int32 PluxCtrlPanner::getDirectMonitoringGains(float gains[4]) const {
    for (int32 i = 0; i < dmGainCount; ++i) gains[i] = dmGains[i];
    return dmGainCount;
}

// The result is kept while the proxies are bound again, so callers learn whether the plug-in was
// released.
bool PluxCtrlPanner::releaseComponent() {
    const bool released = releasePlugin();
    // The proxies lose their targets with the component.
    bindProxies();
    return released;
}
