/*
 * Holds sets of channels whose edits are linked, together with the categories each set links, and
 * lists such sets for the whole process. A membership is recorded twice, in the group's list and
 * in the channel's link group reference; addMember and removeMember change both sides, the list
 * first. Members are plain pointers, while channels and the process-wide list hold counted
 * references on the group, so a group can go away inside a call that makes a channel leave it.
 * linkCategoryOf turns an edited value into a category, and includesCategory then decides whether
 * the group links it.
 */
#include "sequencer/mixer/slots/pmixergroup.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/model/project/imixerchannel.h"

#include <algorithm>
#include <cstring>

namespace {

// The process-wide groups (one reference each).
std::vector<PMixerGroup*>& allGroups() {
    // Built on the first call, so groups can be listed during static initialisation whatever order
    // the files are initialised in.
    static std::vector<PMixerGroup*> groups;
    return groups;
}

const OneTimeProcedure releaseGroupsAtExit(false, &PMixerGroup::releaseAllGroups, "PMixerGroup", 50);

bool sameText(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

PMixerGroup::PMixerGroup() {
    members.reserve(10);
    includes.reserve(10);
}

PMixerGroup::PMixerGroup(const char16* groupName) : PMixerGroup() {
    name.assign(groupName);
    setDefaultIncludes();
}

PMixerGroup::PMixerGroup(const PMixerGroup& other)
    : CmObject(other), name(other.name), includes(other.includes) {}

PMixerGroup::~PMixerGroup() {
    // Leaving clears each member's reference on this group; a member holding a reference keeps
    // the group alive, so only members without one can still be listed here.
    while (!members.empty()) {
        PMixerChannel* channel = members.back();
        members.pop_back();
        // A channel that names another group by now keeps that reference.
        if (channel->getLinkGroup() == this) channel->clearLinkGroupReference();
    }
}

void PMixerGroup::setName(const char16* text) {
    name.assign(text);
}

bool PMixerGroup::storeAttributes(FAttributes& attributes) {
    attributes.setString(kIdKey, name);
    for (const String& include : includes) attributes.addToStringList(kIncludesKey, include.text8());
    return true;
}

bool PMixerGroup::restoreAttributes(FAttributes& attributes) {
    String text;
    // A record without an id leaves the present name as it is, whereas the includes are replaced
    // in every case.
    if (attributes.getString(kIdKey, text)) name = text;
    includes.clear();
    String include;
    // Read item by item, as far as the record holds them: nothing is sized by a stored count.
    while (int32(includes.size()) < kMaxIncludes && attributes.getNextFromStringList(kIncludesKey, include))
        includes.push_back(include);
    if (includes.empty()) setDefaultIncludes();
    return true;
}

bool PMixerGroup::includesCategory(const char8* category) const {
    // linkCategoryOf returns null for a value without a category, so no group links such a value.
    // "always" passes below even when the includes are empty.
    if (!category) return false;
    if (std::strcmp(category, kAlways) == 0) return true;
    return std::any_of(includes.begin(), includes.end(),
                       [category](const String& include) { return sameText(include.text8(), category); });
}

const char8* PMixerGroup::getInclude(int32 index) const {
    return index >= 0 && index < countIncludes() ? includes[size_t(index)].text8() : nullptr;
}

void PMixerGroup::addInclude(const char8* category) {
    if (!category) return;
    String include;
    include.assign(category);
    includes.push_back(include);
}

void PMixerGroup::setDefaultIncludes() {
    includes.clear();
    for (const char8* category : {kVolume, kRouting, kSends}) addInclude(category);
}

bool PMixerGroup::addMember(PMixerChannel* channel) {
    if (!channel || hasMember(channel)) return false;
    // Leaving the old group first means that no two groups list the channel at once. The call can
    // drop the last reference on the old group, so previous is not used after it.
    if (PMixerGroup* previous = channel->getLinkGroup()) previous->removeMember(channel);
    members.push_back(channel);
    channel->setLinkGroup(this);
    return true;
}

bool PMixerGroup::removeMember(PMixerChannel* channel) {
    auto found = std::find(members.begin(), members.end(), channel);
    if (found == members.end()) return false;
    // Erased before the channel lets go: if that ends the group, its destructor must not find this
    // channel in the list again.
    members.erase(found);
    // The channel's reference may be the last one on this group: nothing of it is used after.
    if (channel->getLinkGroup() == this) channel->setLinkGroup(nullptr);
    return true;
}

bool PMixerGroup::hasMember(const PMixerChannel* channel) const {
    return std::find(members.begin(), members.end(), channel) != members.end();
}

PMixerChannel* PMixerGroup::getMember(int32 index) const {
    // Null past the end lets callers loop until null without asking for the count.
    return index >= 0 && index < countMembers() ? members[size_t(index)] : nullptr;
}

const char8* PMixerGroup::linkCategoryOf(PDeviceNode* node, int32 tag) {
    if (!node) return nullptr;
    const char8* linkName = node->getParameterIdName(tag);
    if (!linkName) {
        if (!node->isTypeOf("PMixerChannel", true)) return nullptr;
        // Solo has no link name of its own and goes with mute. A group with just the default
        // includes therefore links neither of them.
        if (tag == PMixerChannel::kTagSolo) return kMute;
        if (tag == IMixerChannel::kMonitorTag || tag == IMixerChannel::kRecordEnableTag) return kAlways;
        return nullptr;
    }
    if (std::strcmp(linkName, kCompressorLinkName) == 0) return kEq;
    if (std::strcmp(linkName, kInputFilterLinkName) == 0) {
        // The input filter's values share one link name, so the parameter's id name decides: the
        // sub volume counts as volume, the phase has no category, and the rest count as eq.
        if (node->hasParameterIdName(kSubVolumeName, tag)) return kVolume;
        if (node->hasParameterIdName(kInputPhaseName, tag)) return nullptr;
        return kEq;
    }
    return linkName;
}

//------------------------------------------------------------------------------------------------
// The process-wide list

bool PMixerGroup::addGroup(PMixerGroup* group) {
    auto& groups = allGroups();
    if (!group || std::find(groups.begin(), groups.end(), group) != groups.end()) return false;
    groups.push_back(group);
    return true;
}

bool PMixerGroup::removeGroup(PMixerGroup* group) {
    auto& groups = allGroups();
    auto found = std::find(groups.begin(), groups.end(), group);
    if (found == groups.end()) return false;
    // Unlisted before the release, which may destroy the group, so the list holds no pointer to a
    // dead one.
    groups.erase(found);
    group->release();
    return true;
}

int32 PMixerGroup::countGroups() {
    return int32(allGroups().size());
}

PMixerGroup* PMixerGroup::getGroup(int32 index) {
    return index >= 0 && index < countGroups() ? allGroups()[size_t(index)] : nullptr;
}

PMixerGroup* PMixerGroup::findGroup(const char16* groupName) {
    if (!groupName) return nullptr;
    String wanted;
    wanted.assign(groupName);
    // With equal names the group listed first is found. No reference is added for the caller.
    for (PMixerGroup* group : allGroups())
        if (group->name.compare(wanted) == 0) return group;
    return nullptr;
}

bool PMixerGroup::releaseAllGroups() {
    auto& groups = allGroups();
    while (!groups.empty()) {
        PMixerGroup* group = groups.back();
        groups.pop_back();
        // The members' references would keep the group: they leave it first.
        group->addRef();
        while (PMixerChannel* member = group->getMember(0)) group->removeMember(member);
        // One release answers the addRef above, the other gives up the list's reference. A group
        // with three members that nobody else holds has 1 + 3 references, 5 after the addRef, 2
        // once the members have left, and 0 here.
        group->release();
        group->release();
    }
    return true;
}
