// `PmQosPowerBackend`: the power-profile functions on Linux, over the PM QoS device
// "/dev/cpu_dma_latency". It offers the newer, id-based set only.
//
// The schemes live in memory. Scheme 0 is the user's state (whatever the system does by itself)
// and enumerates first, so a leftover audio scheme always gives way to it. Activating a scheme
// whose processor-idle-disable setting is 1 opens the device and writes the latency 0, which
// keeps the processors out of their deep idle states while the descriptor stays open; activating
// any other scheme closes it, which drops the request. The kernel drops it too when the process
// ends, so a crash never leaves it on. Other settings are stored without effect.
//
// The backend loads when the device opens for writing. Main thread only.
#pragma once

#include "sequencer/foundation/modules/ipowerbackend.h"

#include <string>
#include <vector>

class PmQosPowerBackend : public IPowerBackend {
public:
    static constexpr const char8* kDevicePath = "/dev/cpu_dma_latency";
    // The id of scheme 0, the user's state.
    static constexpr TUID kUserScheme = makeTUID(0x3A1C5E07, 0x6B2D4F18, 0x9E04C7A2, 0x51D8B36F);
    static const char16 kUserSchemeName[];

    // `devicePath` names the PM QoS device (tests name one that does not exist).
    explicit PmQosPowerBackend(const char8* devicePath = kDevicePath);
    ~PmQosPowerBackend() override;

    PmQosPowerBackend(const PmQosPowerBackend&) = delete;
    PmQosPowerBackend& operator=(const PmQosPowerBackend&) = delete;

    bool load() override;
    void unload() override;
    bool offers(PowerOperation op) const override;

    uint32 powerEnumerate(uint32 index, TUID& scheme) override;
    uint32 powerGetActiveScheme(TUID& scheme) override;
    uint32 powerSetActiveScheme(const TUID& scheme) override;
    uint32 powerDuplicateScheme(const TUID& source, TUID& copy) override;
    uint32 powerDeleteScheme(const TUID& scheme) override;
    uint32 powerReadFriendlyName(const TUID& scheme, char16* buffer, uint32& sizeInBytes) override;
    uint32 powerWriteFriendlyName(const TUID& scheme, const char16* name, uint32 sizeInBytes) override;
    uint32 powerWriteACValueIndex(const TUID& scheme, const TUID& subgroup, const TUID& setting,
                                  uint32 value) override;
    uint32 powerWriteDCValueIndex(const TUID& scheme, const TUID& subgroup, const TUID& setting,
                                  uint32 value) override;

    // True while the latency request is held.
    bool isHoldingLatency() const { return latencyFd >= 0; }

private:
    struct Setting {
        TUID subgroup;
        TUID setting;
        uint32 acValue;
        uint32 dcValue;
    };
    struct Scheme {
        TUID id;
        std::u16string name;
        std::vector<Setting> settings;
    };

    Scheme* find(const TUID& id);
    uint32 writeValue(const TUID& scheme, const TUID& subgroup, const TUID& setting, uint32 value, bool ac);
    bool disablesIdle(const Scheme& scheme) const;
    bool holdLatency();
    void releaseLatency();

    std::string devicePath;
    std::vector<Scheme> schemes;
    TUID active = kUserScheme;
    uint32 nextId = 1;
    int latencyFd = -1;
};
