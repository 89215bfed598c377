#include "sequencer/foundation/modules/fpowermanager.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/ipowerbackend.h"
#include "sequencer/foundation/modules/pmqospowerbackend.h"

#include <string>

namespace {

IPowerSchemeBackend* installedBackend = nullptr;
FObject* manager = nullptr;

// Bounds on what the backend hands back: schemes enumerated and the size of a scheme's name.
constexpr uint32 kMaxPowerSchemes = 4096;
constexpr uint32 kMaxPowerNameBytes = 4096;

// The audio scheme's processor settings, each written as the AC and then the DC value. A failed
// write counts only for the minimum and maximum processor state.
struct SchemeSetting {
    const TUID& setting;
    uint32 acValue;
    uint32 dcValue;
    bool failureCounts;
};
const SchemeSetting kAudioSchemeSettings[] = {
    {kPowerSetting68F262A7, 4, 5, false},          {kPowerSettingBBDC3814, 4, 5, false},
    {kPowerProcessorIdleDisable, 1, 1, false},     {kPowerSetting94D3A615, 1, 1, false},
    {kPowerMinimumProcessorState, 100, 100, true}, {kPowerMaximumProcessorState, 100, 100, true},
};

const PowerOperation kNewerSet[] = {
    PowerOperation::kPowerEnumerate,         PowerOperation::kPowerGetActiveScheme,
    PowerOperation::kPowerSetActiveScheme,   PowerOperation::kPowerDuplicateScheme,
    PowerOperation::kPowerDeleteScheme,      PowerOperation::kPowerReadFriendlyName,
    PowerOperation::kPowerWriteFriendlyName, PowerOperation::kPowerWriteACValueIndex,
    PowerOperation::kPowerWriteDCValueIndex,
};
const PowerOperation kOlderSet[] = {
    PowerOperation::kGetActivePwrScheme,      PowerOperation::kEnumPwrSchemes,
    PowerOperation::kWritePwrScheme,          PowerOperation::kGetCurrentPowerPolicies,
    PowerOperation::kWriteProcessorPwrScheme, PowerOperation::kReadProcessorPwrScheme,
    PowerOperation::kSetActivePwrScheme,      PowerOperation::kDeletePwrScheme,
};

template <size_t N> bool offersAll(const IPowerBackend& backend, const PowerOperation (&set)[N]) {
    for (PowerOperation op : set)
        if (!backend.offers(op)) return false;
    return true;
}

bool isAudioSchemeName(const char16* name) {
    return name && std::u16string_view(name) == FPowerManager::kAudioSchemeName;
}

// Reads a scheme's name (empty when it has none or cannot be read); a failed read of a name that
// has a size is counted.
std::u16string readSchemeName(IPowerBackend& backend, const TUID& scheme, uint32& failures) {
    uint32 size = 0;
    if (backend.powerReadFriendlyName(scheme, nullptr, size) != kPowerSuccess || size == 0) return {};
    if (size > kMaxPowerNameBytes) {
        failures++;
        return {};
    }
    std::u16string buffer((size + 1) / 2, u'\0');
    if (backend.powerReadFriendlyName(scheme, buffer.data(), size) != kPowerSuccess) {
        failures++;
        return {};
    }
    buffer.resize(std::u16string_view(buffer.c_str()).size());
    return buffer;
}

} // namespace

const char16 FPowerManager::kAudioSchemeName[] = u"Tolvane Audio Power";

// PowerLibrary

PowerLibrary::PowerLibrary(IPowerBackend& backend) : backend(backend) {
    deleteList.reserve(10);
}

PowerLibrary& PowerLibrary::platform() {
    // Kept for the whole process: the manager singleton may be released after static destructors.
    static PowerLibrary* library = new PowerLibrary(*new PmQosPowerBackend);
    return *library;
}

bool PowerLibrary::load() {
    if (useCount > 0) {
        useCount++;
        return true;
    }
    if (failed) return false;
    if (!backend.load()) {
        failed = true;
        return false;
    }
    useCount = 1;
    return true;
}

void PowerLibrary::release() {
    if (useCount <= 0) return;
    if (--useCount == 0) backend.unload();
}

// FPowerManager

FPowerManager* FPowerManager::instance() {
    if (!manager) {
        if (singletonsDestroyed()) return nullptr;
        manager = new FPowerManager(PowerLibrary::platform());
        addSingleton(&manager);
    }
    return static_cast<FPowerManager*>(manager);
}

void FPowerManager::setBackend(IPowerSchemeBackend* value) {
    installedBackend = value;
}

FPowerManager::FPowerManager(PowerLibrary& library) : library(library) {
    available = library.load();
}

CmArray& FPowerManager::getGlobalList() {
    static CmArray list(0, 10);
    return list;
}

tresult FPowerManager::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == kInterfaceId) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

FPowerManager::~FPowerManager() {
    if (available) library.release();
}

bool FPowerManager::isAvailable() {
    return installedBackend ? installedBackend->isAvailable() : available;
}

bool FPowerManager::offersNewer() const {
    return offersAll(library.backend, kNewerSet);
}

bool FPowerManager::offersOlder() const {
    return offersAll(library.backend, kOlderSet);
}

bool FPowerManager::setAudioPowerScheme(bool on) {
    audioSchemeOn = on;
    if (installedBackend) return installedBackend->setAudioPowerScheme(on);
    if (!available) return false;
    if (offersNewer()) return on ? switchNewerOn() : switchNewerOff();
    if (offersOlder()) return on ? switchOlderOn() : switchOlderOff();
    return false;
}

bool FPowerManager::switchNewerOn() {
    PowerLibrary& s = library;
    IPowerBackend& backend = s.backend;
    uint32 failures = 0;
    auto count = [&](uint32 status) {
        if (status != kPowerSuccess) failures++;
        return status;
    };

    TUID active{};
    s.hasActiveScheme = count(backend.powerGetActiveScheme(active)) == kPowerSuccess;
    s.activeScheme = active;
    const TUID kept = s.activeScheme;

    // Leftover audio schemes are deleted; a leftover that is active gives way to the first scheme
    // of another name, which then counts as the user's.
    bool hasFallback = false;
    TUID fallback{};
    std::vector<TUID> toDelete;
    for (uint32 index = 0; index < kMaxPowerSchemes; index++) {
        TUID scheme{};
        if (backend.powerEnumerate(index, scheme) != kPowerSuccess) break;
        const std::u16string name = readSchemeName(backend, scheme, failures);
        const bool isActive = s.hasActiveScheme && scheme == s.activeScheme;
        if (!isAudioSchemeName(name.c_str())) {
            if (!hasFallback) {
                fallback = scheme;
                hasFallback = true;
            }
        } else if (!isActive) {
            toDelete.push_back(scheme);
        } else if (hasFallback && !(fallback == s.activeScheme)) {
            s.activeScheme = fallback;
            toDelete.push_back(scheme);
        }
    }

    if (!(s.activeScheme == kept)) count(backend.powerSetActiveScheme(s.activeScheme));
    for (const TUID& scheme : toDelete) count(backend.powerDeleteScheme(scheme));

    TUID audio{};
    s.hasAudioScheme = count(backend.powerDuplicateScheme(s.activeScheme, audio)) == kPowerSuccess;
    s.audioScheme = audio;
    const uint32 nameBytes = uint32(sizeof(kAudioSchemeName)); // (length + 1) * 2
    count(backend.powerWriteFriendlyName(s.audioScheme, kAudioSchemeName, nameBytes));

    for (const SchemeSetting& item : kAudioSchemeSettings) {
        const uint32 ac = backend.powerWriteACValueIndex(s.audioScheme, kPowerProcessorSubgroup, item.setting,
                                                         item.acValue);
        const uint32 dc = backend.powerWriteDCValueIndex(s.audioScheme, kPowerProcessorSubgroup, item.setting,
                                                         item.dcValue);
        if (item.failureCounts) {
            count(ac);
            count(dc);
        }
    }

    count(backend.powerSetActiveScheme(s.audioScheme));
    return failures == 0;
}

bool FPowerManager::switchNewerOff() {
    PowerLibrary& s = library;
    // Without a remembered scheme there is nothing to go back to or delete: no call is made with
    // an empty id.
    const bool activated =
        s.hasActiveScheme && s.backend.powerSetActiveScheme(s.activeScheme) == kPowerSuccess;
    const bool deleted = s.hasAudioScheme && s.backend.powerDeleteScheme(s.audioScheme) == kPowerSuccess;
    s.hasActiveScheme = false;
    s.activeScheme = TUID{};
    s.hasAudioScheme = false;
    s.audioScheme = TUID{};
    return activated && deleted;
}

bool FPowerManager::enumerateOlder(uint32 index, const char16* name, void* context) {
    PowerLibrary& s = *static_cast<PowerLibrary*>(context);
    if (isAudioSchemeName(name)) {
        if (index == s.activeIndex) {
            if (s.otherIndex != PowerLibrary::kNoIndex && s.otherIndex != index) {
                s.activeIndex = s.otherIndex;
                s.deleteList.push_back(index);
            }
        } else {
            s.deleteList.push_back(index);
        }
    } else if (s.otherIndex == PowerLibrary::kNoIndex) {
        s.otherIndex = index;
    }
    if (index >= s.newIndex) s.newIndex = index + 1;
    // Bounded like the newer enumeration.
    return s.deleteList.size() < kMaxPowerSchemes;
}

bool FPowerManager::switchOlderOn() {
    FLockGuard guard(lock);
    PowerLibrary& s = library;
    IPowerBackend& backend = s.backend;
    bool ok = true;

    uint32 active = PowerLibrary::kNoIndex;
    ok &= backend.getActivePwrScheme(active);
    s.activeIndex = active;
    const uint32 kept = active;

    s.deleteList.clear();
    s.newIndex = 0;
    ok &= backend.enumPwrSchemes(&FPowerManager::enumerateOlder, &s);
    if (s.activeIndex != kept) ok &= backend.setActivePwrScheme(s.activeIndex);
    for (uint32 index : s.deleteList) ok &= backend.deletePwrScheme(index);
    s.deleteList.clear();

    GlobalPowerPolicy global;
    PowerSchemePolicy scheme;
    ok &= backend.getCurrentPowerPolicies(global, scheme);
    uint32 index = s.newIndex;
    ok &= backend.writePwrScheme(index, kAudioSchemeName, nullptr, scheme);
    s.audioIndex = index;

    ProcessorPowerPolicy processor;
    (void)backend.readProcessorPwrScheme(index, processor);
    ProcessorPowerPolicy copy = processor;
    copy.acDynamicThrottle = ProcessorPowerPolicy::kThrottleNone;
    copy.dcDynamicThrottle = ProcessorPowerPolicy::kThrottleNone;
    ok &= backend.writeProcessorPwrScheme(index, copy);

    ok &= backend.setActivePwrScheme(index);
    return ok;
}

bool FPowerManager::switchOlderOff() {
    PowerLibrary& s = library;
    // Index 0 marks "no audio scheme": deleting it would delete the user's first scheme.
    const bool activated =
        s.activeIndex != PowerLibrary::kNoIndex && s.backend.setActivePwrScheme(s.activeIndex);
    const bool deleted = s.audioIndex != 0 && s.backend.deletePwrScheme(s.audioIndex);
    s.activeIndex = PowerLibrary::kNoIndex;
    s.audioIndex = 0;
    return activated && deleted;
}
