// `PSoloManager`: the one process-wide manager of the solo and mute bits of every solo
// participant (`PSoloClient`: tracks, folder tracks, mixer channels). It changes the bits by a
// small fixed set of rules (a solo mutes the others, user mutes come back when the last solo
// ends, muting during a solo un-solos, links and groups solo together, an exclusive solo replaces
// the others, un-soloing the origin undoes its solo), calls each participant back to apply its
// new state, and publishes the two indicator values the mixer shows ("muteDisplay" tag 100,
// "soloDisplay" tag 101); a user edit of the solo indicator deactivates all solos, one of the mute
// indicator unmutes everything. It answers the commands "Edit"/"Deactivate All Solo" and
// "Edit"/"Unmute All" as a command target of `GCommandManager`.
//
// The manager is made on first use by `instance` (other static initialisers may ask for it),
// counts no references, and is deleted by its shut-down procedure "PSoloManager", before the
// messenger and the update handler go. Creating class id {9CA540D4-F5D5-4822-A7CD-4CEC32EB4212}
// through the class factory answers the published manager's `ISoloMode` interface. The manager
// holds no reference on its participants: owners remove a participant before it goes. Main
// thread only; the re-entry guard and the pending queue are process-wide and assume one thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class FMessage;
class PSoloClient;
class UValue;

// The solo-mode part of the manager: the mixer sets 2 (exclusive) before a solo click made with
// the exclusive modifier and 1 otherwise. Its interface id is the manager's class id.
class ISoloMode : public FUnknown {
public:
    // {9CA540D4-F5D5-4822-A7CD-4CEC32EB4212}
    static constexpr TUID iid = makeTUID(0x9CA540D4, 0xF5D54822, 0xA7CD4CEC, 0x32EB4212);

    virtual void setSoloMode(int32 mode) = 0;
    virtual int32 getSoloMode() = 0;

protected:
    ~ISoloMode() = default;
};

class PSoloManager : public CmObject, public ISoloMode {
public:
    FOBJECT_TYPE(PSoloManager, CmObject)

    // The names of the manager's commands (in the "Edit" category).
    static constexpr const char8* kDeactivateAllSolo = "Deactivate All Solo";
    static constexpr const char8* kUnmuteAll = "Unmute All";

    enum ManagerFlags : uint32 {
        kSuspended = 0x1, // participants added are not synchronised (around a project switch)
        kBusy = 0x2,      // a solo change is being propagated or undone
    };
    enum SoloMode : int32 { kDefaultMode = 0, kNormal = 1, kExclusive = 2 };
    enum IndicatorTag : int32 { kMuteIndicatorTag = 100, kSoloIndicatorTag = 101 };

    // The published manager, made on first use; null once the process-wide objects are released.
    static PSoloManager* instance();
    // The published manager without making one.
    static PSoloManager* peekInstance();
    // The start-up step: registers the two "Edit" commands and adds the manager as a command target.
    static bool startup();
    // The shut-down step: removes the command target and deletes the published manager.
    static bool terminate();

    // The process-wide switch "Mute Group Sources" (on by default) that the mixer's preference
    // writes: muting a participant mutes its mute followers while it is on.
    static void setMuteGroupSources(bool on);
    static bool getMuteGroupSources();

    // A manager of its own for tests; the program uses `instance`.
    PSoloManager();
    PSoloManager(const PSoloManager&) = delete;
    PSoloManager& operator=(const PSoloManager&) = delete;
    ~PSoloManager() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    // Count nothing.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    // Registration. A solo participant is appended without a duplicate check and brought in line
    // with the current solo unless suspended.
    void addParticipant(PSoloClient* participant);
    // Answers whether it was a solo participant; a soloed participant keeps its solo bit so that
    // adding it back solos it again.
    bool removeParticipant(PSoloClient* participant);
    // Mute-only participants (input channels) can be muted but take no part in solo.
    void addMuteOnlyParticipant(PSoloClient* participant);
    void removeMuteOnlyParticipant(PSoloClient* participant);

    // Always true.
    bool setMute(PSoloClient* participant, bool muted);
    // kDefaultMode uses the solo mode; false for a participant that is not a solo participant.
    bool changeSolo(PSoloClient* participant, bool soloed, int32 mode);
    // The propagation alone, without origin handling (plug-ins' "SoloOn"/"SoloOff").
    void setSolo(PSoloClient* participant, bool soloed);
    // Nothing while a solo is active.
    void unmuteAll();
    void deactivateAllSolo();
    // Brings every participant's mute in line with the stored solo and user-mute bits.
    void resyncAll();

    bool isSoloActive() const { return soloCount != 0; }
    bool isParticipant(const PSoloClient* participant) const;
    bool isSoloParticipant(const PSoloClient* participant) const;
    bool anyLinkSoloed(const PSoloClient* participant) const;
    int32 getSoloCount() const { return soloCount; }

    // Recompute the indicator and answer its value (no reference added).
    UValue* updateMuteIndicator();
    UValue* updateSoloIndicator();

    void setSoloMode(int32 mode) override { soloMode = mode; }
    int32 getSoloMode() override { return soloMode; }

    uint32 getManagerFlags() const { return managerFlags; }
    bool isSuspended() const { return (managerFlags & kSuspended) != 0; }
    void setSuspended(bool on);
    bool isBusy() const { return (managerFlags & kBusy) != 0; }

    // The participants changed by the last solo switched on, its origin first.
    const std::vector<PSoloClient*>& getLastSoloAction() const { return lastSoloAction; }

    // "Interpret" and "CanInterpret" of "Edit"/"Deactivate All Solo" and "Edit"/"Unmute All".
    int32 handleMessage(FMessage* message) override;
    // A user edit of an indicator value.
    void notify(CmObject* sender, int32 message) override;

    // Drops the participant from every list without calling it (a participant being destroyed).
    void forget(PSoloClient* participant);

private:
    struct Request {
        PSoloClient* participant;
        bool soloed;
    };
    using Queue = std::vector<Request>;
    enum Direction { kLinks, kLinkedBy };

    void soloOne(PSoloClient* participant, bool soloed, Queue& queue);
    void follow(PSoloClient* participant, bool soloed, Direction direction, std::vector<Request>& done);
    void propagate(const Request& request, Queue& queue, std::vector<Request>& done);
    void applySoloMutes();
    void setBusy(bool on);
    bool isMuteOnly(const PSoloClient* participant) const;
    bool stillListed(const PSoloClient* participant, const std::vector<PSoloClient*>& list,
                     uint32 removalsBefore) const;
    void dropFromUndo(const PSoloClient* participant);

    uint32 managerFlags = 0;
    int32 soloMode = kNormal;
    std::vector<PSoloClient*> soloParticipants;
    std::vector<PSoloClient*> muteOnlyParticipants;
    Queue propagationQueue;
    PSoloClient* soloOrigin = nullptr;
    std::vector<PSoloClient*> lastSoloAction;
    int32 soloCount = 0;
    uint32 removals = 0; // participants taken out of either list so far
    // The solos being undone by their origin, innermost last.
    std::vector<std::vector<PSoloClient*>*> undoLists;
    UValue* muteIndicator;
    UValue* soloIndicator;
};
