// The plug-in catalogue: `PluxPlugInfoManager`, the one process-wide object that knows per
// installed plug-in class what the host needs before or without loading it (latency, audio
// busses and arrangements, side-chain inputs, sample sizes, instrument, prefetch), and that counts
// the loaded and unloaded instances of every class, holds back editor-open requests while a
// project is read, hands global delegates to new instances and converts the plug-in id strings
// of older projects into class ids.
//
// Facts come from a live instance (`updatePlugInfoFromProcessor`, the only way an entry is
// listed) or from the plug-in information service outside the program (`getPlugInfo` builds an
// entry from it that is handed to the caller and never listed). No such service ships, so only
// measured classes are known. Plug-in answers are bounded: bus counts below 0 count as 0, and
// at most kMaxMeasuredBusses input busses are asked for their type. The catalogue writes no
// file; an entry stores itself as attributes. Main thread only, no lock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FAttributes;
class FComponentDescription;
class PLUXMixerDevice;
class FComponentRegistry;
class IPluxAudioProcessor;

// One catalogue entry per plug-in class.
class PluxPlugInfo : public CmObject {
public:
    CMOBJECT_CLASS(PluxPlugInfo, CmObject)

    enum Flags : uint32 {
        kSample32 = 0x01,
        kSample64 = 0x02,
        kInstrument = 0x04,
        kComplete = 0x08,
        kNotPrefetchable = 0x10,
        kUserPrefetchOff = 0x20,
    };

    static constexpr const char8* kLatencyKey = "Latency";
    static constexpr const char8* kSideChainKey = "Side chain input busses";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kInputArrangementKey = "Input Speaker Arrangement";
    static constexpr const char8* kOutputArrangementKey = "Output Speaker Arrangement";
    static constexpr const char8* kInputBussesKey = "Number of Input Busses";
    static constexpr const char8* kOutputBussesKey = "Number of Output Busses";
    static constexpr const char8* kUidKey = "uid";

    explicit PluxPlugInfo(const FUID& classId = FUID()) : classId(classId) {}
    PluxPlugInfo(const PluxPlugInfo& other) = default;
    CmObject* clone() const override { return new PluxPlugInfo(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The kind flags a class's sub-category text gives: instrument when it begins with
    // "Instrument" (case ignored), not prefetchable when it holds "DSPBased", "External" or
    // "OnlyOfflineProcess"; white space around the text is ignored.
    static uint32 kindFlags(const ConstString& subCategories);

    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }

    int32 latency = 0;
    int32 sideChainInputBusses = 0;
    uint32 flags = 0;
    int64 inputArrangement = 0;
    int64 outputArrangement = 0;
    int32 inputBusCount = 0;
    int32 outputBusCount = 0;
    FUID classId;
};

// The instances of one component description.
class ComponentInstanceCounter : public CmObject {
public:
    CMOBJECT_CLASS(ComponentInstanceCounter, CmObject)

    explicit ComponentInstanceCounter(FComponentDescription* description = nullptr)
        : description(description) {}
    CmObject* clone() const override { return new ComponentInstanceCounter(*this); }

    FComponentDescription* description; // not owned
    int32 current = 1;
    int32 created = 1;
};

// What receives the global delegates when an instance is counted (the plug-in controller device).
class IPluxDelegateReceiver {
public:
    virtual ~IPluxDelegateReceiver() = default;
    virtual void attachGlobalDelegate(const FUID& delegateId, FUnknown* delegate) = 0;
};

// A plug-in's request that the catalogue may hold back (opening its editor).
class PluxDeferredRequest : public FObject {
public:
    FOBJECT_TYPE(PluxDeferredRequest, FObject)
    virtual void perform() = 0;
};

// The plug-in information service outside the program, found by class id through the service
// manager. None ships with the program.
class IPluginInfoService : public FUnknown {
public:
    // {EB26640F-9E2D-4606-9E37-C550D5ECE9D1}
    static constexpr TUID iid = makeTUID(0xEB26640F, 0x9E2D4606, 0x9E37C550, 0xD5ECE9D1);
    // {3C60A30A-1659-4FF2-B2BF-CB0A5A2BDB8F}
    static constexpr TUID classId = makeTUID(0x3C60A30A, 0x16594FF2, 0xB2BFCB0A, 0x5A2BDB8F);

    // What getInfo fills in (32 bytes).
    struct Info {
        int32 latency;
        uint8 processes64Bit;
        uint8 padding[3];
        int32 inputBusCount;
        int32 outputBusCount;
        int64 inputArrangement;
        int64 outputArrangement;
    };

    virtual FUnknown* getPathList() = 0;
    virtual tresult resetPaths() = 0;
    virtual tresult reserved1() = 0;
    virtual tresult reserved2() = 0;
    // 0 when the class (16 raw bytes) is known.
    virtual tresult getInfo(const uint8* classId, Info* info) = 0;
    virtual tresult pluginsRescanned() = 0;
    virtual tresult getSharedPath(char16* path) = 0;
    virtual tresult setSharedPath(const char16* path) = 0;

protected:
    ~IPluginInfoService() = default;
};
static_assert(sizeof(IPluginInfoService::Info) == 32);
static_assert(offsetof(IPluginInfoService::Info, inputBusCount) == 8);
static_assert(offsetof(IPluginInfoService::Info, inputArrangement) == 16);

class PluxPlugInfoManager : public CmObject {
public:
    CMOBJECT_CLASS(PluxPlugInfoManager, CmObject)

    // The shut-down procedure that also makes the catalogue.
    static constexpr const char8* kProcedureName = "PluxPlugInfoManager";
    // The registry category of plug-in classes.
    static constexpr const char8* kAudioModuleCategory = "Audio Module Class";
    // The registry category of plug-in edit-controller classes.
    static constexpr const char8* kControllerCategory = "Component Controller Class";
    // The most input busses of one plug-in asked for their type while measuring.
    static constexpr int32 kMaxMeasuredBusses = 128;

    // The catalogue, made on first request; null once the release of singletons has begun.
    static PluxPlugInfoManager* instance();

    // A catalogue of its own for tests (the registry given is used in place of the process one).
    explicit PluxPlugInfoManager(FComponentRegistry* registry = nullptr);
    PluxPlugInfoManager(const PluxPlugInfoManager&) = delete;
    PluxPlugInfoManager& operator=(const PluxPlugInfoManager&) = delete;
    ~PluxPlugInfoManager() override;

    // Entries.
    // The listed entry, else one built from the information service; one reference for the
    // caller, or null.
    PluxPlugInfo* getPlugInfo(FComponentDescription* description);
    // The listed entry (no reference added), or null.
    PluxPlugInfo* findPlugInfo(const FUID& classId) const;
    // Measures the class from its live processor and lists the entry (a complete entry is
    // returned unchanged); null when the registry does not know the class.
    PluxPlugInfo* updatePlugInfoFromProcessor(IPluxAudioProcessor* processor, const FUID& classId);
    // Measures every listed entry that is not complete from a new instance of its class, in list
    // order, in a progress dialog titled "Updating Plug-in Information" (the window side's; none
    // headless) that counts them and names each class; its Abort button stops after the class
    // being measured. A class that cannot be made or started keeps its entry.
    void updatePlugInformation();
    bool isPrefetchExcluded(const FUID& classId) const;
    bool isUserPrefetchEnabled(const FUID& classId) const;
    int32 countPlugInfos() const { return static_cast<int32>(entries.size()); }

    // Instance counting.
    int32 addInstance(FComponentDescription* description, IPluxDelegateReceiver* controller);
    int32 removeInstance(FComponentDescription* description);
    int32 countInstances(FComponentDescription* description) const;
    int32 countCreatedInstances(FComponentDescription* description) const;
    int32 addUnloadedInstance(FComponentDescription* description);
    int32 removeUnloadedInstance(FComponentDescription* description);
    int32 countCreatedUnloadedInstances(FComponentDescription* description) const;

    // Global delegates (the table keeps a reference on each delegate).
    bool addGlobalDelegate(const FUID& classFilter, const FUID& delegateId, FUnknown* delegate);
    bool removeGlobalDelegate(const FUID& classFilter, const FUID& delegateId);

    // The global knob mode (PluxEditController::getKnobMode) to the edit controller of every
    // loaded plug-in in the insert slots of the mixer's channels (the mixer given, else the
    // program's), through the second edit-controller interface; a failure is ignored. Answers
    // the controllers that took it.
    int32 broadcastKnobMode(PLUXMixerDevice* mixer = nullptr);

    // Deferred requests.
    void setDeferring(bool value);
    bool isDeferring() const { return deferring; }
    void performOrDefer(PluxDeferredRequest* request);

    void setMessageTarget(FObject* target) { messageTarget = target; }
    FObject* getMessageTarget() const { return messageTarget; }

    // An id string of an older project: characters 2.. are a class id in byte order when
    // character 1 is '3' or '5', else a 32-bit plug-in id from which, with the name (from
    // character 34 on), the class id is made. classId stays unchanged when no valid id results;
    // false then.
    static bool idStringToPluginUID(const ConstString& idString, FUID& classId, String& name);

private:
    struct Counters {
        std::vector<ComponentInstanceCounter*> list;
        ComponentInstanceCounter* find(FComponentDescription* description) const;
        int32 add(FComponentDescription* description);
        int32 remove(FComponentDescription* description);
    };
    struct GlobalDelegate {
        FUID classFilter;
        FUID delegateId;
        FUnknown* delegate;
    };

    FComponentRegistry& getRegistry() const;
    void measure(PluxPlugInfo& entry, IPluxAudioProcessor* processor,
                 FComponentDescription* description) const;

    FComponentRegistry* registry;
    std::vector<PluxPlugInfo*> entries;
    Counters loaded;
    Counters unloaded;
    std::vector<PluxDeferredRequest*> pending;
    std::vector<GlobalDelegate> delegates;
    FObject* messageTarget = nullptr;
    bool deferring = false;
};

// Holds back editor-open requests while it lives; scopes nest.
class PlugInfoDeferScope {
public:
    PlugInfoDeferScope();
    ~PlugInfoDeferScope();
    PlugInfoDeferScope(const PlugInfoDeferScope&) = delete;
    PlugInfoDeferScope& operator=(const PlugInfoDeferScope&) = delete;

private:
    bool saved = false;
};
