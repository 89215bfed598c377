// `PSoloClient`: the solo participant part of audio tracks, folder tracks and mixer channels. It
// keeps the participant's solo, mute, user-mute and solo-defeat bits and its links to other
// participants; `PSoloManager` changes the bits by its rules and calls back into the owner
// through `applyMute` and `applySolo` to make the new state audible and visible.
//
// A participant holds no reference on the participants it is linked to. Its lists are made on
// first use and deleted when they empty, so a participant that takes part in nothing costs a flag
// word and five null pointers. Its destructor takes it out of every list of the others (and out
// of the published manager's lists, without calling back), so no participant is ever left
// pointing at a destroyed one. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class PSoloManager;

class PSoloClient {
public:
    enum Flags : uint32 {
        kSoloed = 0x1,
        kMuted = 0x2,      // the state the mute button shows and the audio has
        kUserMute = 0x4,   // the mute the user set, restored when the last solo ends
        kSoloDefeat = 0x8, // never muted by the solo of others; set by the owner
        kAllFlags = 0xF,
    };

    using List = std::vector<PSoloClient*>;

    PSoloClient() = default;
    // A copy takes the bits but none of the links or the group.
    PSoloClient(const PSoloClient& other) : flags(other.flags) {}
    PSoloClient& operator=(const PSoloClient&) = delete;

    // The owner applies the mute to its audio and display and answers the state it took.
    virtual bool applyMute(bool muted) = 0;
    // The owner applies the solo and answers the state it took; the base takes what it is given.
    virtual bool applySolo(bool soloed);

    virtual ~PSoloClient();

    // Routing: this participant (a group or effect channel) takes its solo from other, a source
    // routed into it. Nothing happens for itself; no duplicates.
    void addLink(PSoloClient* other);
    void removeLink(PSoloClient* other);
    // Participants muted with this one while "Mute Group Sources" is on.
    void addMuteFollower(PSoloClient* other);
    void removeMuteFollower(PSoloClient* other);
    // Puts the track into the channel's group (made when missing); a track still in another
    // group leaves it first.
    static void joinGroup(PSoloClient* channel, PSoloClient* track);
    // Takes the member out of this participant's group; a group left with one participant is
    // dissolved.
    void leaveGroup(PSoloClient* member);

    uint32 getSoloFlags() const { return flags; }
    // For owners restoring the bits stored with a project; bits outside kAllFlags are dropped.
    void setSoloFlags(uint32 value) { flags = value & kAllFlags; }
    bool isSoloed() const { return (flags & kSoloed) != 0; }
    bool isMuted() const { return (flags & kMuted) != 0; }
    bool isUserMuted() const { return (flags & kUserMute) != 0; }
    bool isSoloDefeated() const { return (flags & kSoloDefeat) != 0; }
    void setSoloDefeat(bool on) { setFlag(kSoloDefeat, on); }

    // The lists, or null while empty. The group is shared by all its members.
    const List* getLinks() const { return links; }
    const List* getGroup() const { return group; }
    const List* getLinkedBy() const { return linkedBy; }
    const List* getMuteFollowers() const { return muteFollowers; }
    // True when other is in this participant's group (a participant is in its own group).
    bool isInGroup(const PSoloClient* other) const;

private:
    friend class PSoloManager;

    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    List* links = nullptr;
    List* group = nullptr;
    List* linkedBy = nullptr;
    List* muteFollowers = nullptr;
    // The participants whose mute followers hold this one, so that a destroyed follower leaves
    // no leader pointing at it.
    List* muteLeaders = nullptr;
    uint32 flags = 0;
};
