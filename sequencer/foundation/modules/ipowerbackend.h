// `IPowerBackend`: the power-profile functions `FPowerManager` switches the audio power scheme
// with. There are two sets: the newer one names schemes by 16-byte ids and writes settings by
// subgroup and setting id; the older one numbers schemes and writes whole policies. Every
// operation is optional: `offers` tells which ones a backend has, and the ones it lacks answer
// failure. The manager uses a set only when every operation of it is offered.
//
// `load` and `unload` bracket the use of the backend; `PowerLibrary` counts them so that the
// backend is loaded once for all managers. Main thread only.
#pragma once

#include "sequencer/base/objects/fuid.h"

// Status codes of the newer set (0 = success).
enum : uint32 {
    kPowerSuccess = 0,
    kPowerNotFound = 2,
    kPowerAccessDenied = 5,
    kPowerNotImplemented = 120,
    kPowerMoreData = 234,
    kPowerNoMoreItems = 259,
};

// Ids of the processor power settings the audio scheme writes, all in the processor power
// management subgroup.
inline constexpr TUID kPowerProcessorSubgroup = makeTUID(0x54533251, 0x82BE4824, 0x96C147B6, 0x0B740D00);
inline constexpr TUID kPowerSetting68F262A7 = makeTUID(0x68F262A7, 0xF6214069, 0xB9A54874, 0x169BE23C);
inline constexpr TUID kPowerSettingBBDC3814 = makeTUID(0xBBDC3814, 0x18E94463, 0x8A55D197, 0x327C45C0);
inline constexpr TUID kPowerProcessorIdleDisable = makeTUID(0x5D76A2CA, 0xE8C0402F, 0xA1332158, 0x492D58AD);
inline constexpr TUID kPowerSetting94D3A615 = makeTUID(0x94D3A615, 0xA8894AC5, 0xAE2BE4D8, 0xF634367F);
inline constexpr TUID kPowerMinimumProcessorState = makeTUID(0x893DEE8E, 0x2BEF41E0, 0x89C6B55D, 0x0929964C);
inline constexpr TUID kPowerMaximumProcessorState = makeTUID(0xBC5038F7, 0x23E04960, 0x96DA33AB, 0xAF5935EC);

// The operations, in the order the library resolves them.
enum class PowerOperation : uint32 {
    kGetActivePwrScheme,
    kEnumPwrSchemes,
    kWritePwrScheme,
    kGetCurrentPowerPolicies,
    kWriteProcessorPwrScheme,
    kReadProcessorPwrScheme,
    kSetActivePwrScheme,
    kDeletePwrScheme,
    kPowerEnumerate,
    kPowerGetActiveScheme,
    kPowerSetActiveScheme,
    kPowerDuplicateScheme,
    kPowerDeleteScheme,
    kPowerReadFriendlyName,
    kPowerWriteFriendlyName,
    kPowerWriteACValueIndex,
    kPowerWriteDCValueIndex,
    kCount
};

// The system's name of an operation, e.g. "PowerEnumerate".
const char8* powerOperationName(PowerOperation op);

// Policies of the older set. The manager hands the global and scheme policies back unchanged; of
// the processor policy it changes only the dynamic throttle.
struct GlobalPowerPolicy {
    uint32 words[16] = {};
};
struct PowerSchemePolicy {
    uint32 words[16] = {};
};
struct ProcessorPowerPolicy {
    enum : uint8 { kThrottleNone = 0 };
    uint8 acDynamicThrottle = 0;
    uint8 dcDynamicThrottle = 0;
    uint32 words[8] = {};
};

// Called by `enumPwrSchemes` for each scheme; false ends the enumeration.
using PowerSchemeCallback = bool (*)(uint32 index, const char16* name, void* context);

class IPowerBackend {
public:
    virtual ~IPowerBackend() = default;

    // Prepares the backend for use; false when it cannot be used at all.
    virtual bool load() = 0;
    virtual void unload() = 0;
    virtual bool offers(PowerOperation op) const = 0;

    // Older set: true on success.
    virtual bool getActivePwrScheme(uint32& index);
    virtual bool enumPwrSchemes(PowerSchemeCallback callback, void* context);
    // Writes the scheme of `index` (made when new) with its name and description (may be null).
    virtual bool writePwrScheme(uint32& index, const char16* name, const char16* description,
                                const PowerSchemePolicy& policy);
    virtual bool getCurrentPowerPolicies(GlobalPowerPolicy& global, PowerSchemePolicy& scheme);
    virtual bool writeProcessorPwrScheme(uint32 index, const ProcessorPowerPolicy& policy);
    virtual bool readProcessorPwrScheme(uint32 index, ProcessorPowerPolicy& policy);
    virtual bool setActivePwrScheme(uint32 index);
    virtual bool deletePwrScheme(uint32 index);

    // Newer set: a status code. `powerEnumerate` answers kPowerNoMoreItems past the last scheme.
    virtual uint32 powerEnumerate(uint32 index, TUID& scheme);
    virtual uint32 powerGetActiveScheme(TUID& scheme);
    virtual uint32 powerSetActiveScheme(const TUID& scheme);
    virtual uint32 powerDuplicateScheme(const TUID& source, TUID& copy);
    virtual uint32 powerDeleteScheme(const TUID& scheme);
    // With a null buffer, sets `sizeInBytes` to the size the name needs with its NUL; otherwise
    // copies the name with its NUL when it fits in `sizeInBytes`, else kPowerMoreData.
    virtual uint32 powerReadFriendlyName(const TUID& scheme, char16* buffer, uint32& sizeInBytes);
    virtual uint32 powerWriteFriendlyName(const TUID& scheme, const char16* name, uint32 sizeInBytes);
    virtual uint32 powerWriteACValueIndex(const TUID& scheme, const TUID& subgroup, const TUID& setting,
                                          uint32 value);
    virtual uint32 powerWriteDCValueIndex(const TUID& scheme, const TUID& subgroup, const TUID& setting,
                                          uint32 value);
};
