// `FPowerManager`: the process-wide power-scheme service. The audio engine's root switches the
// audio power scheme ("Tolvane Audio Power": no processor energy saving while audio runs) on
// and off through it.
//
// The manager works over the power-profile functions of an `IPowerBackend` (on Linux the PM QoS
// backend). Switching on remembers the user's active scheme, deletes audio schemes left over by
// earlier runs, makes a copy of the user's scheme named "Tolvane Audio Power" with the processor
// kept at full power, and activates it; switching off activates the remembered scheme again and
// deletes the copy. The newer, id-based functions are used when the backend offers all of them,
// else the older, index-based ones; without either set nothing changes.
//
// `PowerLibrary` is the state all managers over one backend share: the backend is loaded by the
// first manager and unloaded with the last; a failed load is not tried again.
//
// One instance, made on first use by `instance` (none once the process-wide singletons are being
// released) and released at exit. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/threads/flock.h"

#include <vector>

class CmArray;
class IPowerBackend;

// A replacement for the whole switch, for tests of the manager's users: while one is installed
// with `FPowerManager::setBackend`, the manager hands its calls to it. Not owned by the manager.
class IPowerSchemeBackend {
public:
    virtual ~IPowerSchemeBackend() = default;
    // True when the backend can switch the scheme.
    virtual bool isAvailable() = 0;
    // On: the audio scheme; off: back to the user's. True on full success.
    virtual bool setAudioPowerScheme(bool on) = 0;
};

class PowerLibrary {
public:
    // The backend is not owned and outlives the library.
    explicit PowerLibrary(IPowerBackend& backend);

    PowerLibrary(const PowerLibrary&) = delete;
    PowerLibrary& operator=(const PowerLibrary&) = delete;

    // The process-wide library over the platform's backend.
    static PowerLibrary& platform();

    // Loads the backend for the first user and counts later ones; false when the backend could
    // not be loaded, now or before (then it is not tried again).
    bool load();
    // Counts a user off; the last one unloads the backend. Does nothing when not loaded.
    void release();
    bool isLoaded() const { return useCount > 0; }
    IPowerBackend& getBackend() const { return backend; }

private:
    friend class FPowerManager;

    static constexpr uint32 kNoIndex = 0xFFFFFFFF;

    IPowerBackend& backend;
    int32 useCount = 0;
    bool failed = false;

    // Remembered by the newer functions: the user's scheme and the audio scheme.
    bool hasActiveScheme = false;
    TUID activeScheme{};
    bool hasAudioScheme = false;
    TUID audioScheme{};

    // Remembered by the older functions.
    uint32 activeIndex = kNoIndex;
    uint32 otherIndex = kNoIndex; // the first scheme of another name seen; never set back
    uint32 audioIndex = 0;        // 0: none
    uint32 newIndex = 0;          // one more than the highest index seen while switching on
    std::vector<uint32> deleteList;
};

class FPowerManager : public FObject {
public:
    FOBJECT_TYPE(FPowerManager, FObject)

    // The name of the audio power scheme.
    static const char16 kAudioSchemeName[];
    // The manager's interface id, {F1C310A6-64C5-4944-B580-4E121F508B4F}: its query answers the
    // manager itself.
    static constexpr TUID kInterfaceId = makeTUID(0xF1C310A6, 0x64C54944, 0xB5804E12, 0x1F508B4F);

    // The managers' global list: empty at start, growing by 10 entries. Main thread.
    static CmArray& getGlobalList();

    // The process-wide manager over the platform library, made on first use; null while the
    // process shuts down.
    static FPowerManager* instance();

    // Installs a replacement for the whole switch (null: none). Main thread.
    static void setBackend(IPowerSchemeBackend* backend);

    // Loads the library; the manager is available when that succeeded.
    explicit FPowerManager(PowerLibrary& library);
    ~FPowerManager() override;

    tresult queryInterface(const TUID& iid, void** obj) override;

    bool isAvailable();
    // On: switches to the audio scheme; off: back to the remembered scheme. True on full success.
    bool setAudioPowerScheme(bool on);
    // The state last asked for.
    bool isAudioPowerSchemeOn() const { return audioSchemeOn; }

private:
    bool offersNewer() const;
    bool offersOlder() const;
    bool switchNewerOn();
    bool switchNewerOff();
    bool switchOlderOn();
    bool switchOlderOff();
    static bool enumerateOlder(uint32 index, const char16* name, void* context);

    PowerLibrary& library;
    FLock lock{"FPowerManager"};
    bool available = false;
    bool audioSchemeOn = false;
};
