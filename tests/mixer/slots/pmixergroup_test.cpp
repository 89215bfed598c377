// Link groups: the categories a group links (the defaults, "always", the mapping of the built-in
// processors' link names), the stored form, and membership that keeps the channels' references
// and the groups' member lists in step (a channel that goes leaves its group).
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/model/project/imixerchannel.h"
#include "tests/mixer/slots/slottesting.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A node that answers link names of its own for a few tags (as the built-in processors and the
// send slots do).
class NamingNode : public PDeviceNode {
public:
    // Both overrides scan these rows in order, so the first row with a tag decides its link name.
    struct Name {
        int32 tag;
        const char8* linkName;
        const char8* otherName; // a second name the node answers for the tag, or null
    };
    explicit NamingNode(std::vector<Name> names)
        : PDeviceNode("Node", nullptr, nullptr), names(std::move(names)) {}
    // A tag missing from the table falls through to the base node, so the solo tag asked of this
    // node gets the plain PDeviceNode answer.
    const char8* getParameterIdName(int32 tag) override {
        for (const Name& name : names)
            if (name.tag == tag) return name.linkName;
        return PDeviceNode::getParameterIdName(tag);
    }
    // The second name is compared by content and exact letter case. A row with a null otherName is
    // skipped before strcmp, which must not be handed null.
    bool hasParameterIdName(const char8* wanted, int32 tag) override {
        for (const Name& name : names)
            if (name.tag == tag && name.otherName && std::strcmp(name.otherName, wanted) == 0) return true;
        return PDeviceNode::hasParameterIdName(wanted, tag);
    }

private:
    std::vector<Name> names;
};

// Turns a null category into a printable word, so that "no category" can be compared and shown
// like any other; building a std::string from null is undefined.
std::string text(const char8* category) {
    return category ? category : "(none)";
}

// Copies the includes in the group's own order, so comparisons against the result check the order
// as well as the content.
std::vector<std::string> includesOf(const PMixerGroup& group) {
    std::vector<std::string> out;
    for (int32 i = 0; i < group.countIncludes(); ++i) out.push_back(group.getInclude(i));
    return out;
}

using LinkGroupTest = SlotTest;

TEST_F(LinkGroupTest, theLinkCategoryOfAnEditedValue) {
    auto* channel = new TestChannel(1);
    // Tags 10, 11 and 12 share the link name "inputFilter", so only the second name can separate
    // them: "subVolume" gives "volume", "inputPhase" gives no category, and no second name leaves
    // "eq".
    auto* filter = new NamingNode({{10, "inputFilter", "subVolume"},
                                   {11, "inputFilter", "inputPhase"},
                                   {12, "inputFilter", nullptr},
                                   {20, "comp", nullptr},
                                   {30, "sends", nullptr}});
    // A null category here means the value links under nothing; text() turns it into "(none)" on
    // both sides of the comparison.
    struct Case {
        const char* what;
        PDeviceNode* node;
        int32 tag;
        const char8* category;
    } cases[] = {
        {"a channel's fader", channel, 1025, "volume"},
        {"a channel's pan", channel, 1026, "pan"},
        {"a channel's mute", channel, 1027, "mute"},
        {"solo links under mute", channel, PMixerChannel::kTagSolo, "mute"},
        {"monitor links always", channel, IMixerChannel::kMonitorTag, "always"},
        {"record enable links always", channel, IMixerChannel::kRecordEnableTag, "always"},
        {"the automation switches", channel, 4013, "automation"},
        {"a channel tag without a name", channel, 4047, nullptr},
        {"the input gain links with volume", filter, 10, "volume"},
        {"the input phase never links", filter, 11, nullptr},
        {"the input filter's other values link with the EQ", filter, 12, "eq"},
        {"the compressor links with the EQ", filter, 20, "eq"},
        {"any other name is its own category", filter, 30, "sends"},
        {"solo of a node that is no channel", filter, PMixerChannel::kTagSolo, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(PMixerGroup::linkCategoryOf(c.node, c.tag)), text(c.category));
    }
    filter->release();
    channel->release();
}

TEST_F(LinkGroupTest, whatAGroupLinks) {
    PMixerGroup named(u"Drums");
    // A group built without a name starts with no includes, while one built with a name starts
    // with the defaults. The table below relies on that difference.
    PMixerGroup empty;
    PMixerGroup muting(u"Vocals");
    // The named constructor has already filled in the defaults; without this call "volume" would
    // still link and the "not volume" case would fail.
    muting.clearIncludes();
    muting.addInclude("mute");
    struct Case {
        const char* what;
        const PMixerGroup* group;
        const char8* category;
        bool links;
    } cases[] = {
        {"a named group: volume", &named, "volume", true},
        {"a named group: routing", &named, "routing", true},
        {"a named group: sends", &named, "sends", true},
        {"a named group: not mute", &named, "mute", false},
        {"a named group: always", &named, "always", true},
        {"no includes: always still links", &empty, "always", true},
        {"no includes: nothing else", &empty, "volume", false},
        {"a mute group links solo's category", &muting, "mute", true},
        {"a mute group: not volume", &muting, "volume", false},
        {"no category links nowhere", &named, nullptr, false},
        {"case matters", &named, "Volume", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.group->includesCategory(c.category), c.links);
    }
}

TEST_F(LinkGroupTest, theStoredFormRoundTripsAndFallsBackToTheDefaults) {
    PMixerGroup stored(u"Strings");
    stored.clearIncludes();
    // "eq" and "mute" are not among the defaults, so a restore that fell back to the defaults
    // could not pass for a true round trip.
    for (const char8* category : {"eq", "mute", "volume"}) stored.addInclude(category);
    FAttributes attributes;
    ASSERT_TRUE(stored.storeAttributes(attributes));
    String id;
    ASSERT_TRUE(attributes.getString(PMixerGroup::kIdKey, id));
    EXPECT_EQ(std::string(id.text8()), "Strings");

    // Starts without includes, so whatever it lists after the restore came from the attributes.
    PMixerGroup restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(std::string(restored.getName().text8()), "Strings");
    EXPECT_EQ(includesOf(restored), (std::vector<std::string>{"eq", "mute", "volume"}));

    // A record without includes restores the defaults, also over includes the group had.
    FAttributes bare;
    bare.setString(PMixerGroup::kIdKey, ConstString("Bare"));
    // Reuses the group that still holds "eq", "mute" and "volume": the defaults have to replace
    // those entries, not be appended to them.
    ASSERT_TRUE(restored.restoreAttributes(bare));
    EXPECT_EQ(std::string(restored.getName().text8()), "Bare");
    EXPECT_EQ(includesOf(restored), (std::vector<std::string>{"volume", "routing", "sends"}));
}

TEST_F(LinkGroupTest, aForgedRecordGivesAtMostTheCeilingOfCategories) {
    FAttributes forged;
    // The same category is written each time, so the ceiling counts entries and not distinct
    // names: kMaxIncludes + 50 stored entries come back as exactly kMaxIncludes.
    for (int32 i = 0; i < PMixerGroup::kMaxIncludes + 50; ++i)
        forged.addToStringList(PMixerGroup::kIncludesKey, "eq");
    PMixerGroup group;
    ASSERT_TRUE(group.restoreAttributes(forged));
    EXPECT_EQ(group.countIncludes(), PMixerGroup::kMaxIncludes);
}

TEST_F(LinkGroupTest, membershipKeepsTheChannelsReferenceInStep) {
    auto* first = new PMixerGroup(u"A");
    auto* second = new PMixerGroup(u"B");
    auto* channel = new TestChannel(1);
    auto* other = new TestChannel(2);

    ASSERT_TRUE(first->addMember(channel));
    ASSERT_TRUE(first->addMember(other));
    // A refused second add must leave the channel's reference as it was, which the next check
    // confirms.
    EXPECT_FALSE(first->addMember(channel)) << "a member already";
    EXPECT_EQ(channel->getLinkGroup(), first);

    // Joining another group leaves the first.
    ASSERT_TRUE(second->addMember(channel));
    EXPECT_EQ(channel->getLinkGroup(), second);
    EXPECT_FALSE(first->hasMember(channel));
    // Only the channel that moved has left; "other" is still listed, which the steps below depend
    // on.
    EXPECT_EQ(first->countMembers(), 1);

    // The channels hold the groups: the lists' owners may let go first.
    first->release();
    second->release();
    ASSERT_EQ(other->getLinkGroup()->getMember(0), other);

    // A channel that goes leaves its group, so the group never lists it (ASan sees the rest).
    PMixerGroup* kept = other->getLinkGroup();
    // "other" holds the remaining reference to this group. Without one of the test's own, the
    // group could go together with the channel and the count below would read freed memory.
    kept->addRef();
    other->release();
    EXPECT_EQ(kept->countMembers(), 0);
    kept->release();

    // Removing the member also clears the channel's reference. The test holds none on this group
    // any more, so only the channel is looked at afterwards.
    ASSERT_TRUE(channel->getLinkGroup()->removeMember(channel));
    EXPECT_EQ(channel->getLinkGroup(), nullptr);
    channel->release();
}

TEST_F(LinkGroupTest, theProcessWideListReleasesItsGroupsAndTheirMembersLeave) {
    auto* channel = new TestChannel(1);
    auto* group = new PMixerGroup(u"Bus");
    // The test never releases this group itself; that is left to releaseAllGroups, after which the
    // pointer must not be used.
    ASSERT_TRUE(PMixerGroup::addGroup(group));
    EXPECT_FALSE(PMixerGroup::addGroup(group)) << "listed once";
    ASSERT_TRUE(group->addMember(channel));
    // The lookup goes by the group's name and gives null for a name that is not listed.
    EXPECT_EQ(PMixerGroup::findGroup(u"Bus"), group);
    EXPECT_EQ(PMixerGroup::findGroup(u"Other"), nullptr);

    ASSERT_TRUE(PMixerGroup::releaseAllGroups());
    EXPECT_EQ(PMixerGroup::countGroups(), 0);
    EXPECT_EQ(channel->getLinkGroup(), nullptr) << "the group went; the member left it first";
    channel->release();
}

TEST_F(LinkGroupTest, aChannelCopyNamesTheSameGroupWithoutBeingListed) {
    auto* group = new PMixerGroup(u"Keys");
    auto* channel = new TestChannel(1);
    ASSERT_TRUE(group->addMember(channel));
    // The channel carries a group name beside its group reference, and the copy is checked for
    // both.
    channel->setLinkGroupName(u"Keys");
    // The channel's membership keeps the group alive after this, so the later checks reach it
    // through the channel.
    group->release();

    // The copy shares the group reference but is not entered in the member list, so the count
    // stays at 1 although two channels now point to the group.
    auto* copy = new TestChannel(*channel);
    EXPECT_EQ(copy->getLinkGroup(), channel->getLinkGroup());
    EXPECT_EQ(copy->getLinkGroupName().compare(channel->getLinkGroupName()), 0);
    EXPECT_EQ(channel->getLinkGroup()->countMembers(), 1);
    // An unlisted copy that goes must not take the original's entry with it, hence the second
    // check for a count of 1.
    copy->release();
    EXPECT_EQ(channel->getLinkGroup()->countMembers(), 1);
    channel->release();
}

} // namespace
