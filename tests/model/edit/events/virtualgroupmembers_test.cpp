// A virtual group keeps its members through the project's XML form, as the live program saves
// and opens projects: the group writes its members by reference, and a restore takes back the
// events the tracks hold, whether the group comes before or after them in the file. A member
// that is no event is passed over.
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/support/model/folderproject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The take of a track: the first audio event of its content node.
MAudioEvent* vmembersTakeOf(MEvent* track) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    for (int32 k = 0; node && k < node->getEventCount(); ++k)
        if (MEvent* event = node->getEventAt(k); event && event->isTypeOf("MAudioEvent"))
            return static_cast<MAudioEvent*>(event);
    return nullptr;
}

MVirtualGroupEvent* vmembersGroupOn(MEvent* track) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    for (int32 k = 0; node && k < node->getEventCount(); ++k)
        if (MEvent* event = node->getEventAt(k); event && event->isTypeOf("MVirtualGroupEvent"))
            return static_cast<MVirtualGroupEvent*>(event);
    return nullptr;
}

TEST(VirtualGroupMembersInXml, theGroupTakesItsMembersBackWhereverItLies) {
    struct Case {
        const char* what;
        int32 groupTrack; // the track whose content holds the group
    };
    const Case cases[] = {{"before the second member's track", 0}, {"after the first member's track", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xml;
        {
            foldertest::FolderProject project;
            MTrackEvent* tracks[] = {project.track(u"One"), project.track(u"Two")};
            for (MTrackEvent* track : tracks) {
                auto* take = new MAudioEvent;
                take->setStart(1.0);
                take->setLength(2.0);
                ASSERT_TRUE(track->getDataNode()->addEvent(take));
            }
            auto* group = new MVirtualGroupEvent(u"Pair");
            for (MTrackEvent* track : tracks) ASSERT_TRUE(group->getGroup()->addEvent(vmembersTakeOf(track)));
            ASSERT_TRUE(tracks[c.groupTrack]->getDataNode()->addEvent(group));
            FMemoryStream stream;
            {
                FXmlRootArchive writer(&stream, 1);
                writer.addRootReference("Tracks", project.list);
                ASSERT_TRUE(writer.write("Project"));
            }
            xml.assign(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        }
        FMemoryStream stream;
        stream.writeRaw(xml.data(), int64(xml.size()));
        stream.rewind();
        FXmlRootArchive reader(&stream, 0);
        ASSERT_TRUE(reader.read("Project"));
        CmObject* list = reader.getRootReference("Tracks", "MTrackList");
        ASSERT_NE(list, nullptr);
        auto* tracks = static_cast<MDataNode*>(list);
        ASSERT_EQ(tracks->getEventCount(), 2);
        MVirtualGroupEvent* group = vmembersGroupOn(tracks->getEventAt(c.groupTrack));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->getGroup()->getEventCount(), 2) << xml;
        for (int32 k = 0; k < 2; ++k) {
            MAudioEvent* take = vmembersTakeOf(tracks->getEventAt(k));
            ASSERT_NE(take, nullptr);
            EXPECT_TRUE(group->getGroup()->contains(take)) << "track " << k << "'s take is no member";
            EXPECT_TRUE(take->getFlags() & MEvent::kVirtualGroupMember);
        }
        list->release();
    }
}

// What could hold the group's own event is no member: a stored list naming the event's track, a
// group event (the group's own among them) or an event with a list of its own would close a loop
// of members and references. Takes next to them are taken, also on their clips (a medium's list
// holds no events).
TEST(VirtualGroupMembersInXml, entriesThatCouldHoldTheGroupArePassedOver) {
    foldertest::FolderProject project;
    MTrackEvent* track = project.track(u"One");
    auto* take = new MAudioEvent;
    ASSERT_TRUE(track->getDataNode()->addEvent(take));
    auto* clip = new PAudioClip;
    auto* clipTake = new MAudioEvent(clip);
    clip->release();
    ASSERT_TRUE(track->getDataNode()->addEvent(clipTake));
    auto* own = new MVirtualGroupEvent(u"Own");
    ASSERT_TRUE(track->getDataNode()->addEvent(own));
    auto* part = new AttributeTestEvent;
    auto* list = new MListNode(u"Part");
    part->setDataNode(list);
    list->release();
    ASSERT_TRUE(track->getDataNode()->addEvent(part));
    struct Case {
        const char* what;
        MEvent* entry;
        bool taken;
    };
    const Case cases[] = {
        {"the track that holds the group", track, false}, {"the group's own event", own, false},
        {"an event with a list of its own", part, false}, {"a take", take, true},
        {"a take on its clip", clipTake, true},
    };
    auto* stored = new FAttributes;
    for (const Case& c : cases) stored->addToObjectList(MVirtualGroup::kMembersKey, c.entry, false);
    MVirtualGroup* group = own->getGroup();
    // Only the member list matters here: the tree has no node part.
    group->restoreAttributes(*stored);
    stored->release();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(group->contains(c.entry), c.taken);
    }
}

} // namespace
