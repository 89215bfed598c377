// `PMixerGroup`: a link group, a named set of mixer channels that follow each other's edits for
// the parameter categories the group includes ("volume", "routing", "sends", "mute", "eq", ...;
// "always" is included by every group). The value synchroniser asks a channel for its group, the
// group for its members, and `linkCategoryOf` for the category of an edited value.
//
// Members are not owned. Joining (`addMember`) sets the channel's link group reference and
// leaving (`removeMember`) clears it, so that a channel names exactly the group that lists it; a
// channel that goes away leaves its group. A group named at construction includes "volume",
// "routing" and "sends"; one made without a name includes nothing.
//
// Stored form (attributes): "id" the name, the string list "includes" the categories in order.
// A record without includes restores the default ones. At most kMaxIncludes categories are read.
//
// The process-wide list of groups (`addGroup` ...) holds a reference on each; `releaseAllGroups`
// empties it (the shut-down procedure "PMixerGroup" does so at exit). The mixer's "Link Channels"
// and "Unlink Channels" (`PMixerDevice::linkChannels`) form and dissolve groups.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"

#include <vector>

class FAttributes;
class PDeviceNode;
class PMixerChannel;

class PMixerGroup : public CmObject {
public:
    FOBJECT_TYPE(PMixerGroup, CmObject)

    // The stored keys.
    static constexpr const char8* kIdKey = "id";
    static constexpr const char8* kIncludesKey = "includes";
    // The link categories (and the link names they come from).
    static constexpr const char8* kVolume = PDeviceParameterName::kVolume;
    static constexpr const char8* kRouting = "routing";
    static constexpr const char8* kSends = "sends";
    static constexpr const char8* kMute = PDeviceParameterName::kMute;
    static constexpr const char8* kPan = "pan";
    static constexpr const char8* kEq = "eq";
    static constexpr const char8* kAlways = "always";
    // Link names of the built-in processors that map onto other categories.
    static constexpr const char8* kCompressorLinkName = "comp";
    static constexpr const char8* kInputFilterLinkName = "inputFilter";
    static constexpr const char8* kSubVolumeName = "subVolume";
    static constexpr const char8* kInputPhaseName = "inputPhase";
    // What the panner in its surround mode also names its pan.
    static constexpr const char8* kSurroundName = "surround";
    // The most categories a stored record gives a group.
    static constexpr int32 kMaxIncludes = 256;

    // No name, no includes.
    PMixerGroup();
    // The default includes.
    explicit PMixerGroup(const char16* name);
    // Name and includes; no members (a channel names one group, the one that lists it).
    PMixerGroup(const PMixerGroup& other);
    PMixerGroup& operator=(const PMixerGroup&) = delete;
    // Every member leaves.
    ~PMixerGroup() override;

    CmObject* clone() const override { return new PMixerGroup(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    // "id" into the name; the includes from "includes" in order, the default ones when none were
    // read. Always true.
    bool restoreAttributes(FAttributes& attributes) override;

    const String& getName() const { return name; }
    void setName(const char16* text);

    // Exact match, or "always".
    bool includesCategory(const char8* category) const;
    int32 countIncludes() const { return int32(includes.size()); }
    const char8* getInclude(int32 index) const;
    void addInclude(const char8* category);
    void clearIncludes() { includes.clear(); }
    void setDefaultIncludes();

    // The channel leaves its previous group and joins this one (its link group reference set, a
    // reference added); false for null or a member already.
    bool addMember(PMixerChannel* channel);
    // Clears the channel's link group reference; false when it is no member.
    bool removeMember(PMixerChannel* channel);
    bool hasMember(const PMixerChannel* channel) const;
    int32 countMembers() const { return int32(members.size()); }
    PMixerChannel* getMember(int32 index) const;

    // The link category of the value with that tag of node, or null when it has none.
    static const char8* linkCategoryOf(PDeviceNode* node, int32 tag);

    // The process-wide list. addGroup takes over the caller's reference (false for null or a group
    // already listed, the reference staying with the caller).
    static bool addGroup(PMixerGroup* group);
    // The list's reference is released; false when it is not listed.
    static bool removeGroup(PMixerGroup* group);
    static int32 countGroups();
    static PMixerGroup* getGroup(int32 index);
    static PMixerGroup* findGroup(const char16* name);
    // Empties the list (every group's members leave first). True.
    static bool releaseAllGroups();

private:
    String name;
    std::vector<PMixerChannel*> members;
    std::vector<String> includes;
};
