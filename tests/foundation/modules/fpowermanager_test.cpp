#include "sequencer/foundation/modules/fpowermanager.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/ipowerbackend.h"
#include "sequencer/foundation/modules/pmqospowerbackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::u16string kAudio = FPowerManager::kAudioSchemeName;

// Stands in for a whole switch: it logs each requested state in order and returns whatever answer
// holds, so a test can make the switch refuse without touching any scheme.
class FakeSwitch : public IPowerSchemeBackend {
public:
    bool isAvailable() override { return true; }
    bool setAudioPowerScheme(bool on) override {
        calls.push_back(on);
        return answer;
    }
    std::vector<bool> calls;
    bool answer = true;
};

TEST(FPowerManagerTest, recordsTheStateAndHandsItToAnInstalledSwitch) {
    FPowerManager* manager = FPowerManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(FPowerManager::instance(), manager);
    // Taken before the fake is installed, because the platform's answer differs between machines
    // and the last part of the test compares against it.
    const bool platformAvailable = manager->isAvailable();
    FakeSwitch backend;
    // The manager is a process-wide instance while the fake lives on this stack frame, so it has
    // to be uninstalled before the test returns. The checks in between are EXPECT, which carry on
    // after a failure; a failing ASSERT would return early and skip the uninstall.
    FPowerManager::setBackend(&backend);
    EXPECT_TRUE(manager->isAvailable());
    EXPECT_TRUE(manager->setAudioPowerScheme(true));
    EXPECT_TRUE(manager->isAudioPowerSchemeOn());
    backend.answer = false;
    EXPECT_FALSE(manager->setAudioPowerScheme(false));
    // The recorded state follows the request and not the backend's answer: the fake refused this
    // switch, yet the manager now reports off.
    EXPECT_FALSE(manager->isAudioPowerSchemeOn());
    EXPECT_EQ(backend.calls, (std::vector<bool>{true, false}));
    FPowerManager::setBackend(nullptr);
    // Back on the platform's backend, where nothing was switched on to go back from.
    EXPECT_EQ(manager->isAvailable(), platformAvailable);
    EXPECT_FALSE(manager->setAudioPowerScheme(false));
}

// Power-profile functions over schemes in memory, numbered for the older set and named by an id
// made of the number for the newer one. Offers the set it is told to; any operation can fail.
class FakePowerBackend : public IPowerBackend {
public:
    struct Setting {
        TUID setting;
        uint32 ac, dc;
    };
    // One record serves both function sets: the older one reads and writes processor, the newer
    // one fills settings. Cases build it by position, as in Scheme{0, name, {}, {}}, so the order
    // of the fields matters.
    struct Scheme {
        uint32 index;
        std::u16string name;
        ProcessorPowerPolicy processor;
        std::vector<Setting> settings;
    };

    // Adds the index to the first word, so different indexes give different ids: index 2 becomes
    // 0xFA0E0002 followed by the three fixed words. byId relies on this to find a scheme without
    // storing its id.
    static TUID idOf(uint32 index) {
        return makeTUID(0xFA0E0000u + index, 0x11112222, 0x33334444, 0x55556666);
    }

    // Counts attempts, including failed ones, which is how a test can tell that a failed load was
    // not repeated.
    bool load() override {
        loads++;
        return loadSucceeds;
    }
    void unload() override { unloads++; }
    // An operation missing here is visible to the caller before any call; one listed in failing is
    // still offered and fails only when called.
    bool offers(PowerOperation op) const override { return offered.count(op) != 0; }

    // Older set.
    bool getActivePwrScheme(uint32& index) override {
        if (fails(PowerOperation::kGetActivePwrScheme)) return false;
        index = active;
        return true;
    }
    bool enumPwrSchemes(PowerSchemeCallback callback, void* context) override {
        if (fails(PowerOperation::kEnumPwrSchemes)) return false;
        // Walks a copy because the callback may delete schemes through this same backend, which
        // would invalidate iterators into the live vector. A callback that returns false ends the
        // walk early, and the enumeration still counts as successful.
        const std::vector<Scheme> copy = schemes;
        for (const Scheme& scheme : copy)
            if (!callback(scheme.index, scheme.name.c_str(), context)) break;
        return true;
    }
    bool writePwrScheme(uint32& index, const char16* name, const char16*, const PowerSchemePolicy&) override {
        if (fails(PowerOperation::kWritePwrScheme)) return false;
        // A known index only has its name replaced; an unknown one becomes a new scheme at the end
        // of the list under the index the caller passed in.
        if (Scheme* scheme = byIndex(index)) {
            scheme->name = name;
        } else {
            schemes.push_back(Scheme{index, name, {}, {}});
            // Both throttles start at 3 and keep that value until writeProcessorPwrScheme replaces
            // the whole policy, which expectAudioSchemeActive checks later on the older path.
            schemes.back().processor.acDynamicThrottle = 3;
            schemes.back().processor.dcDynamicThrottle = 3;
        }
        return true;
    }
    bool getCurrentPowerPolicies(GlobalPowerPolicy&, PowerSchemePolicy&) override {
        // Reports success or failure only; both policy arguments are left as the caller set them.
        return !fails(PowerOperation::kGetCurrentPowerPolicies);
    }
    bool writeProcessorPwrScheme(uint32 index, const ProcessorPowerPolicy& policy) override {
        Scheme* scheme = byIndex(index);
        // An unknown index fails the same way as an injected fault, and the stored policy is
        // unchanged in both cases.
        if (!scheme || fails(PowerOperation::kWriteProcessorPwrScheme)) return false;
        scheme->processor = policy;
        return true;
    }
    bool readProcessorPwrScheme(uint32 index, ProcessorPowerPolicy& policy) override {
        Scheme* scheme = byIndex(index);
        if (!scheme || fails(PowerOperation::kReadProcessorPwrScheme)) return false;
        policy = scheme->processor;
        return true;
    }
    bool setActivePwrScheme(uint32 index) override {
        if (!byIndex(index) || fails(PowerOperation::kSetActivePwrScheme)) return false;
        active = index;
        return true;
    }
    bool deletePwrScheme(uint32 index) override {
        if (fails(PowerOperation::kDeletePwrScheme)) return false;
        return erase(index);
    }

    // Newer set.
    uint32 powerEnumerate(uint32 position, TUID& scheme) override {
        // Positions are places in the current list, not scheme indexes, so a deletion moves later
        // schemes down. With three schemes, deleting the one at position 1 puts the former
        // position 2 at position 1, and position 2 then answers kPowerNoMoreItems.
        if (position >= schemes.size()) return kPowerNoMoreItems;
        scheme = idOf(schemes[position].index);
        return kPowerSuccess;
    }
    uint32 powerGetActiveScheme(TUID& scheme) override {
        if (fails(PowerOperation::kPowerGetActiveScheme)) return kPowerAccessDenied;
        scheme = idOf(active);
        return kPowerSuccess;
    }
    uint32 powerSetActiveScheme(const TUID& id) override {
        Scheme* scheme = byId(id);
        if (!scheme || fails(PowerOperation::kPowerSetActiveScheme)) return kPowerNotFound;
        active = scheme->index;
        return kPowerSuccess;
    }
    uint32 powerDuplicateScheme(const TUID& source, TUID& copy) override {
        Scheme* original = byId(source);
        if (!original || fails(PowerOperation::kPowerDuplicateScheme)) return kPowerNotFound;
        // Copied by value before the push_back below, which may reallocate the vector and leave
        // original dangling. The copy keeps the source's name and settings until they are written
        // over.
        Scheme scheme = *original;
        scheme.index = 0;
        // Picks one above the highest index in use, so the new id cannot match an existing scheme:
        // indexes 0 and 1 give 2.
        for (const Scheme& other : schemes) scheme.index = std::max(scheme.index, other.index + 1);
        copy = idOf(scheme.index);
        schemes.push_back(scheme);
        return kPowerSuccess;
    }
    uint32 powerDeleteScheme(const TUID& id) override {
        Scheme* scheme = byId(id);
        if (!scheme || fails(PowerOperation::kPowerDeleteScheme)) return kPowerNotFound;
        // The scheme is known to exist here, so a refusal from erase means it is the active one,
        // reported as access denied and not as not found.
        return erase(scheme->index) ? kPowerSuccess : kPowerAccessDenied;
    }
    uint32 powerReadFriendlyName(const TUID& id, char16* buffer, uint32& size) override {
        Scheme* scheme = byId(id);
        if (!scheme) return kPowerNotFound;
        // Sizes are in bytes and include the terminator: "Quiet" needs (5 + 1) * 2 = 12. A null
        // buffer asks for that size; a buffer that is too short gets kPowerMoreData and nothing is
        // copied.
        const uint32 needed = uint32((scheme->name.size() + 1) * 2);
        if (!buffer) {
            size = needed;
            return kPowerSuccess;
        }
        if (size < needed) return kPowerMoreData;
        std::copy(scheme->name.c_str(), scheme->name.c_str() + scheme->name.size() + 1, buffer);
        return kPowerSuccess;
    }
    uint32 powerWriteFriendlyName(const TUID& id, const char16* name, uint32 size) override {
        Scheme* scheme = byId(id);
        if (!scheme) return kPowerNotFound;
        std::u16string text(name, size / 2);
        // Cuts the name at its first terminator, so a size that counts the terminator still stores
        // plain text: "Quiet" passed with 12 bytes is read as 6 units and cut to 5. Without this,
        // names() would not equal the expected lists.
        text.resize(std::u16string_view(text.c_str()).size());
        scheme->name = text;
        return kPowerSuccess;
    }
    uint32 powerWriteACValueIndex(const TUID& id, const TUID& subgroup, const TUID& setting,
                                  uint32 value) override {
        return writeValue(id, subgroup, setting, value, true);
    }
    uint32 powerWriteDCValueIndex(const TUID& id, const TUID& subgroup, const TUID& setting,
                                  uint32 value) override {
        return writeValue(id, subgroup, setting, value, false);
    }

    // The pointer is into the schemes vector and is good only until a scheme is added or erased.
    Scheme* byIndex(uint32 index) {
        for (Scheme& scheme : schemes)
            if (scheme.index == index) return &scheme;
        return nullptr;
    }
    Scheme* byId(const TUID& id) {
        for (Scheme& scheme : schemes)
            if (idOf(scheme.index) == id) return &scheme;
        return nullptr;
    }
    // Null means the setting was never written, which is different from an entry whose value is 0.
    const Setting* setting(const Scheme& scheme, const TUID& id) const {
        for (const Setting& item : scheme.settings)
            if (item.setting == id) return &item;
        return nullptr;
    }
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> out;
        for (const Scheme& scheme : schemes) out.push_back(scheme.name);
        return out;
    }
    // Turns the active index into a place in the list, since the two drift apart once schemes are
    // deleted. Gives -1 when no scheme has the active index.
    int activePosition() const {
        for (size_t i = 0; i < schemes.size(); i++)
            if (schemes[i].index == active) return int(i);
        return -1;
    }

    // List order is enumeration order for both function sets, and a new scheme goes to the end.
    std::vector<Scheme> schemes;
    // Holds a scheme's index, not its position in the list.
    uint32 active = 0;
    std::set<PowerOperation> offered;
    std::set<PowerOperation> failing;
    // failingSetting applies only while this is true, so by default writeValue compares no setting
    // against it.
    bool failingSettingSet = false;
    TUID failingSetting{};
    bool loadSucceeds = true;
    int loads = 0;
    int unloads = 0;

private:
    bool fails(PowerOperation op) const { return failing.count(op) != 0; }
    bool erase(uint32 index) {
        // The active scheme cannot be deleted, as on the system.
        if (index == active) return false;
        for (auto it = schemes.begin(); it != schemes.end(); ++it) {
            // Returns straight after erasing, because the iterator is no longer valid then.
            if (it->index == index) {
                schemes.erase(it);
                return true;
            }
        }
        return false;
    }
    uint32 writeValue(const TUID& id, const TUID& subgroup, const TUID& setting, uint32 value, bool ac) {
        Scheme* scheme = byId(id);
        // Accepts the processor subgroup only, so a write to any other subgroup shows up as a
        // failed write.
        if (!scheme || !(subgroup == kPowerProcessorSubgroup)) return kPowerNotFound;
        // Checked before an entry is created, so a setting that is made to fail leaves no trace in
        // the scheme, and setting() returns null for it.
        if (failingSettingSet && setting == failingSetting) return kPowerAccessDenied;
        Setting* entry = nullptr;
        for (Setting& item : scheme->settings)
            if (item.setting == setting) entry = &item;
        if (!entry) {
            // The first write creates the pair with both values 0, and the other power source
            // stays 0 until it is written: an AC write of 100 alone leaves ac 100, dc 0.
            scheme->settings.push_back(Setting{setting, 0, 0});
            entry = &scheme->settings.back();
        }
        (ac ? entry->ac : entry->dc) = value;
        return kPowerSuccess;
    }
};

// Selects which of the two function sets the fake offers; every switching case runs once on each.
enum class Path { kNewer, kOlder };

// Faults a case can inject: a write whose failure does not count, or one whose failure does.
enum class Fault { kNone, kMinor, kMajor, kMissingOperation };

void prepare(FakePowerBackend& backend, Path path, Fault fault) {
    for (uint32 i = 0; i < uint32(PowerOperation::kCount); i++) {
        // Depends on the enum's order: operations before kPowerEnumerate belong to the older set,
        // and those from it up to kCount to the newer. The next line therefore offers one set
        // whole and nothing of the other.
        const bool newer = i >= uint32(PowerOperation::kPowerEnumerate);
        if (newer == (path == Path::kNewer)) backend.offered.insert(PowerOperation(i));
    }
    switch (fault) {
    case Fault::kNone:
        break;
    case Fault::kMinor:
        // The newer set has many settings behind one write function, so the fault names a setting
        // and hits both its AC and DC writes. In the older set a whole operation fails instead.
        if (path == Path::kNewer) {
            backend.failingSettingSet = true;
            backend.failingSetting = kPowerSetting68F262A7;
        } else {
            backend.failing.insert(PowerOperation::kReadProcessorPwrScheme);
        }
        break;
    case Fault::kMajor:
        if (path == Path::kNewer) {
            backend.failingSettingSet = true;
            backend.failingSetting = kPowerMinimumProcessorState;
        } else {
            backend.failing.insert(PowerOperation::kWriteProcessorPwrScheme);
        }
        break;
    case Fault::kMissingOperation:
        // Takes one operation out of the chosen set and leaves the rest. The manager still reports
        // itself available, but each switch must fail with the schemes as they were.
        backend.offered.erase(path == Path::kNewer ? PowerOperation::kPowerWriteDCValueIndex
                                                   : PowerOperation::kReadProcessorPwrScheme);
        break;
    }
}

// Expects the active scheme to be the audio scheme, with its processor settings written unless
// the case makes that write fail.
void expectAudioSchemeActive(FakePowerBackend& backend, Path path, Fault fault) {
    const FakePowerBackend::Scheme* scheme = backend.byIndex(backend.active);
    // A failing ASSERT leaves this helper only; the calling test goes on with its next step.
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->name, kAudio);
    if (fault == Fault::kMajor) return;
    // Reached for kMinor too: on the older path the policy read has then failed, yet the throttles
    // must still have been written.
    if (path == Path::kOlder) {
        EXPECT_EQ(scheme->processor.acDynamicThrottle, ProcessorPowerPolicy::kThrottleNone);
        EXPECT_EQ(scheme->processor.dcDynamicThrottle, ProcessorPowerPolicy::kThrottleNone);
        return;
    }
    const auto* idle = backend.setting(*scheme, kPowerProcessorIdleDisable);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->ac, 1u);
    EXPECT_EQ(idle->dc, 1u);
    const auto* minimum = backend.setting(*scheme, kPowerMinimumProcessorState);
    ASSERT_NE(minimum, nullptr);
    EXPECT_EQ(minimum->ac, 100u);
}

// Both position fields count places in the scheme lists, so an expectation does not depend on
// which index a newly created scheme was given.
struct SwitchCase {
    const char* what;
    std::vector<std::u16string> schemes;
    int activePosition;
    Fault fault;
    // Each switch with its expected result.
    std::vector<std::pair<bool, bool>> steps;
    std::vector<std::u16string> finalSchemes;
    int finalActivePosition;
};

TEST(FPowerManagerTest, switchesTheAudioSchemeOnBothSetsOfFunctions) {
    const std::u16string user = u"Balanced", other = u"Quiet";
    // In the case that starts as {user, kAudio} with position 1 active, the leftover can be
    // deleted only after another scheme is made active, because the fake refuses to delete the
    // active one. The list therefore ends as {user} with position 0 active. When the leftover
    // comes first, no scheme precedes it, so it stays and is active again after switching off.
    const SwitchCase cases[] = {
        {"leftovers that are not active are deleted and one new audio scheme is active",
         {user, kAudio, kAudio},
         0,
         Fault::kNone,
         {{true, true}},
         {user, kAudio},
         1},
        {"off goes back to the user's scheme and deletes the audio scheme",
         {user, other},
         1,
         Fault::kNone,
         {{true, true}, {false, true}},
         {user, other},
         1},
        {"an active leftover gives way to the scheme enumerated before it",
         {user, kAudio},
         1,
         Fault::kNone,
         {{true, true}, {false, true}},
         {user},
         0},
        {"an active leftover enumerated first stays the scheme to go back to",
         {kAudio, user},
         0,
         Fault::kNone,
         {{true, true}, {false, true}},
         {kAudio, user},
         0},
        {"switching on twice deletes the first audio scheme",
         {user},
         0,
         Fault::kNone,
         {{true, true}, {true, true}, {false, true}},
         {user},
         0},
        {"a failing write that does not count still switches on",
         {user},
         0,
         Fault::kMinor,
         {{true, true}},
         {user, kAudio},
         1},
        {"a failing processor-state write fails the switch, which still completes",
         {user},
         0,
         Fault::kMajor,
         {{true, false}},
         {user, kAudio},
         1},
        {"off without on fails and deletes nothing",
         {user, other},
         1,
         Fault::kNone,
         {{false, false}},
         {user, other},
         1},
        {"off twice fails the second time",
         {user},
         0,
         Fault::kNone,
         {{true, true}, {false, true}, {false, false}},
         {user},
         0},
        {"a missing operation changes nothing",
         {user, kAudio},
         0,
         Fault::kMissingOperation,
         {{true, false}, {false, false}},
         {user, kAudio},
         0},
    };
    for (Path path : {Path::kNewer, Path::kOlder}) {
        for (const SwitchCase& c : cases) {
            // Names the path and the case in any failure, including those raised inside
            // expectAudioSchemeActive, which would otherwise look alike across the loop.
            SCOPED_TRACE(std::string(path == Path::kNewer ? "newer: " : "older: ") + c.what);
            // Built anew for each case, since schemes, the active index and injected faults all
            // persist in the backend.
            FakePowerBackend backend;
            prepare(backend, path, c.fault);
            // At the start index and position are the same number, which is why activePosition can
            // be assigned to active directly.
            for (size_t i = 0; i < c.schemes.size(); i++)
                backend.schemes.push_back(FakePowerBackend::Scheme{uint32(i), c.schemes[i], {}, {}});
            backend.active = uint32(c.activePosition);
            PowerLibrary library(backend);
            FPowerManager* manager = new FPowerManager(library);
            EXPECT_TRUE(manager->isAvailable());
            for (const auto& [on, expected] : c.steps) {
                EXPECT_EQ(manager->setAudioPowerScheme(on), expected) << (on ? "on" : "off");
                // With an operation missing, the switch must not have happened, so no audio scheme
                // is active to inspect.
                if (on && c.fault != Fault::kMissingOperation)
                    expectAudioSchemeActive(backend, path, c.fault);
            }
            // Read while the manager is still alive, so the lists show the effect of the switches
            // alone and not of the release.
            EXPECT_EQ(backend.names(), c.finalSchemes);
            EXPECT_EQ(backend.activePosition(), c.finalActivePosition);
            // Managers are reference counted: release gives up the reference that came with new,
            // and no delete follows.
            manager->release();
        }
    }
}

// The library loads the backend for its first manager and unloads it with its last. Counts go from
// one load with two managers, to no unload after the first release, to one unload after the
// second.
TEST(FPowerManagerTest, managersShareOneLoadOfTheBackend) {
    FakePowerBackend backend;
    prepare(backend, Path::kNewer, Fault::kNone);
    PowerLibrary library(backend);
    FPowerManager* first = new FPowerManager(library);
    FPowerManager* second = new FPowerManager(library);
    EXPECT_EQ(backend.loads, 1);
    first->release();
    EXPECT_EQ(backend.unloads, 0);
    EXPECT_TRUE(library.isLoaded());
    second->release();
    EXPECT_EQ(backend.unloads, 1);
    EXPECT_FALSE(library.isLoaded());
}

TEST(FPowerManagerTest, aFailedLoadIsNotTriedAgain) {
    FakePowerBackend backend;
    // Offers the complete newer set, so the failed load is the only thing that can make the
    // manager unavailable.
    prepare(backend, Path::kNewer, Fault::kNone);
    backend.schemes.push_back(FakePowerBackend::Scheme{0, u"Balanced", {}, {}});
    backend.loadSucceeds = false;
    PowerLibrary library(backend);
    // The second round builds a new manager on the same library. It is unavailable as well, while
    // loads stays at 1, so the failure is remembered by the library and not by a manager. With
    // nothing loaded, no unload follows.
    for (int i = 0; i < 2; i++) {
        FPowerManager* manager = new FPowerManager(library);
        EXPECT_FALSE(manager->isAvailable());
        EXPECT_FALSE(manager->setAudioPowerScheme(true));
        manager->release();
    }
    EXPECT_EQ(backend.loads, 1);
    EXPECT_EQ(backend.unloads, 0);
    EXPECT_EQ(backend.names(), std::vector<std::u16string>{u"Balanced"});
}

// The PM QoS backend's own rules, which hold without the device.
TEST(PmQosPowerBackendTest, offersTheNewerSetOverSchemesInMemory) {
    PmQosPowerBackend backend("/nonexistent/cpu_dma_latency");
    // The backend must offer everything from kPowerEnumerate on and nothing before it, the same
    // split that prepare makes for the newer path.
    for (uint32 i = 0; i < uint32(PowerOperation::kCount); i++)
        EXPECT_EQ(backend.offers(PowerOperation(i)), i >= uint32(PowerOperation::kPowerEnumerate))
            << powerOperationName(PowerOperation(i));

    TUID first{}, active{}, copy{};
    ASSERT_EQ(backend.powerEnumerate(0, first), kPowerSuccess);
    EXPECT_EQ(first, PmQosPowerBackend::kUserScheme);
    ASSERT_EQ(backend.powerGetActiveScheme(active), kPowerSuccess);
    EXPECT_EQ(active, PmQosPowerBackend::kUserScheme);
    // Position 0 is the user's scheme and is the only one at the start; copy merely serves as the
    // output argument here.
    EXPECT_EQ(backend.powerEnumerate(1, copy), kPowerNoMoreItems);

    // A scheme that keeps idle states on activates without the device; settings are kept.
    ASSERT_EQ(backend.powerDuplicateScheme(active, copy), kPowerSuccess);
    EXPECT_FALSE(copy == PmQosPowerBackend::kUserScheme);
    EXPECT_EQ(backend.powerWriteACValueIndex(copy, kPowerProcessorSubgroup, kPowerMinimumProcessorState, 100),
              kPowerSuccess);
    EXPECT_EQ(backend.powerSetActiveScheme(copy), kPowerSuccess);
    EXPECT_FALSE(backend.isHoldingLatency());
    // The active scheme and the user's state cannot be deleted; unknown ids are not found.
    EXPECT_NE(backend.powerDeleteScheme(copy), kPowerSuccess);
    // Activating the user's scheme first is what allows copy to be deleted two lines further on.
    // Deleting it a second time must then answer not found, which shows it really left the list.
    EXPECT_EQ(backend.powerSetActiveScheme(PmQosPowerBackend::kUserScheme), kPowerSuccess);
    EXPECT_NE(backend.powerDeleteScheme(PmQosPowerBackend::kUserScheme), kPowerSuccess);
    EXPECT_EQ(backend.powerDeleteScheme(copy), kPowerSuccess);
    EXPECT_EQ(backend.powerDeleteScheme(copy), kPowerNotFound);
    EXPECT_EQ(backend.powerSetActiveScheme(TUID{}), kPowerNotFound);

    // Names round-trip; a short buffer is refused with the size it needs.
    uint32 size = 0;
    // active still holds the user scheme's id from the earlier query, so the name read here is the
    // user scheme's.
    ASSERT_EQ(backend.powerReadFriendlyName(active, nullptr, size), kPowerSuccess);
    std::u16string name(size / 2, u'\0');
    // Two bytes have room for a single UTF-16 unit, too little for the name and its terminator.
    uint32 small = 2;
    EXPECT_EQ(backend.powerReadFriendlyName(active, name.data(), small), kPowerMoreData);
    ASSERT_EQ(backend.powerReadFriendlyName(active, name.data(), size), kPowerSuccess);
    // Goes through c_str() to drop the terminator, which size counted and which would otherwise
    // make the string one unit too long to compare equal.
    EXPECT_EQ(std::u16string(name.c_str()), PmQosPowerBackend::kUserSchemeName);
}

// Reads the latency the PM QoS device currently grants, in microseconds; -1 when unreadable.
int64 readLatency() {
    const int fd = ::open(PmQosPowerBackend::kDevicePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int32 value = 0;
    // The device delivers its value as a 32-bit binary integer, so a read of any other length is
    // treated as unreadable.
    const ssize_t got = ::read(fd, &value, sizeof value);
    ::close(fd);
    return got == ssize_t(sizeof value) ? value : -1;
}

bool deviceWritable() {
    // Tries the open itself and writes nothing. Closing the descriptor at once ends any request
    // that the open registered, so the probe does not influence the latency measured later.
    const int fd = ::open(PmQosPowerBackend::kDevicePath, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(PmQosPowerBackendTest, theAudioSchemeHoldsZeroLatencyWhereTheDeviceIsWritable) {
    PmQosPowerBackend backend;
    PowerLibrary library(backend);
    FPowerManager* manager = new FPowerManager(library);
    // Machines differ in whether the device may be written. Where it may not, the test checks that
    // both switches are refused, then releases the manager before returning early.
    if (!deviceWritable()) {
        EXPECT_FALSE(manager->isAvailable());
        EXPECT_FALSE(manager->setAudioPowerScheme(true));
        EXPECT_FALSE(manager->setAudioPowerScheme(false));
        manager->release();
        return;
    }
    ASSERT_TRUE(manager->isAvailable());
    // Other processes may already limit the latency, so the value to return to is measured instead
    // of assumed. It is -1 when the device cannot be read, and the comparisons below are then
    // skipped.
    const int64 before = readLatency();
    EXPECT_TRUE(manager->setAudioPowerScheme(true));
    EXPECT_TRUE(backend.isHoldingLatency());
    if (before >= 0) {
        // PM QoS grants the smallest latency anyone requests, and none is below 0, so requests
        // from other processes cannot disturb this check.
        EXPECT_EQ(readLatency(), 0);
    }
    EXPECT_TRUE(manager->setAudioPowerScheme(false));
    EXPECT_FALSE(backend.isHoldingLatency());
    if (before >= 0) {
        EXPECT_EQ(readLatency(), before);
    }

    // An audio scheme left active (as by a manager that never switched off) gives way to the
    // user's state, which enumerates first.
    EXPECT_TRUE(manager->setAudioPowerScheme(true));
    {
        // A second library and manager over the same backend share its schemes but not the first
        // manager's memory of having switched on, so the active audio scheme looks like a leftover
        // to them.
        PowerLibrary second(backend);
        FPowerManager* other = new FPowerManager(second);
        EXPECT_TRUE(other->setAudioPowerScheme(true));
        EXPECT_TRUE(other->setAudioPowerScheme(false));
        other->release();
    }
    TUID active{}, extra{};
    ASSERT_EQ(backend.powerGetActiveScheme(active), kPowerSuccess);
    EXPECT_EQ(active, PmQosPowerBackend::kUserScheme);
    // Nothing at position 1 means that both audio schemes are gone, the first manager's leftover
    // as well as the one the second manager made.
    EXPECT_EQ(backend.powerEnumerate(1, extra), kPowerNoMoreItems);
    EXPECT_FALSE(backend.isHoldingLatency());
    manager->release();
}

// Covers the unavailable case on every machine, whatever its device permissions, because the path
// is one that cannot be opened.
TEST(PmQosPowerBackendTest, withoutTheDeviceNothingSwitches) {
    PmQosPowerBackend backend("/nonexistent/cpu_dma_latency");
    PowerLibrary library(backend);
    FPowerManager* manager = new FPowerManager(library);
    EXPECT_FALSE(manager->isAvailable());
    EXPECT_FALSE(manager->setAudioPowerScheme(true));
    EXPECT_FALSE(manager->setAudioPowerScheme(false));
    EXPECT_FALSE(backend.isHoldingLatency());
    manager->release();
}

} // namespace

TEST(FPowerManagerTest, answersItsInterfaceIdWithItselfAndKeepsAGlobalListGrowingByTen) {
    FakePowerBackend backend;
    prepare(backend, Path::kNewer, Fault::kNone);
    PowerLibrary library(backend);
    FPowerManager* manager = new FPowerManager(library);
    FUID id;
    // Parses the id from its text form, so a change to any part of kInterfaceId makes the
    // comparison below fail.
    ASSERT_TRUE(id.fromRegistryString("{F1C310A6-64C5-4944-B580-4E121F508B4F}"));
    EXPECT_TRUE(id == FPowerManager::kInterfaceId);
    void* asked = nullptr;
    ASSERT_EQ(manager->queryInterface(FPowerManager::kInterfaceId, &asked), kResultOk);
    // The answer is a void pointer, so the expected address is first cast to FObject; converting
    // the manager directly could give a different address if FObject is not its first base.
    EXPECT_EQ(asked, static_cast<void*>(static_cast<FObject*>(manager)));
    EXPECT_EQ(manager->getRefCount(), 2);
    // The query added a reference, which is given back through the same FObject type that the
    // pointer was stored as. Without this the manager would outlive the release below.
    static_cast<FObject*>(asked)->release();
    asked = nullptr;
    EXPECT_EQ(manager->queryInterface(makeTUID(1, 2, 3, 4), &asked), kNoInterface);
    manager->release();
    // Fetched after the manager is released, since the list belongs to the class and needs no
    // instance. The count of 0 holds only while no other code in this process has added to it.
    CmArray& list = FPowerManager::getGlobalList();
    EXPECT_EQ(&list, &FPowerManager::getGlobalList()) << "one list for the process";
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.getDelta(), 10);
}
