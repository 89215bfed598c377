// Marker track lookup: numbering in walk order (folders descended, marker tracks not), names of
// nameless tracks, the hidden track taken before a new one is made, the edition's limit with its
// alert only when asked, and a current track that left the list giving way to another one.
#include "sequencer/model/markers/mmarkertracklookup.h"

#include "sequencer/base/containers/tlinkedlist.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/alertrecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A limit on marker tracks for every checker made while it is installed; audio and other tracks
// have none.
int32 lookupMarkerLimit = -1;

class LookupLimitChecker : public ITrackLimitChecker {
public:
    bool accepts(MTrackEvent* track) override {
        return !castToMarkerTrack(track) || lookupMarkerLimit < 0 || counted < lookupMarkerLimit;
    }
    void count(MTrackEvent* track) override {
        if (castToMarkerTrack(track)) ++counted;
    }
    static ITrackLimitChecker* make(MRoot*) { return new LookupLimitChecker; }

private:
    int32 counted = 0;
};

struct LookupLimit {
    explicit LookupLimit(int32 markers) {
        lookupMarkerLimit = markers;
        ProjectWindowHooks::setTrackLimitCheckerFactory(&LookupLimitChecker::make);
    }
    ~LookupLimit() {
        ProjectWindowHooks::setTrackLimitCheckerFactory(nullptr);
        lookupMarkerLimit = -1;
    }
};

// A project whose root keeps a hidden marker track named "Marker" and whose track list starts
// empty; tracks are added at its top or into a folder.
struct LookupProject {
    LookupProject() {
        root->setDataNode(list);
        list->release();
    }
    ~LookupProject() {
        root->setDataNode(nullptr);
        root->release();
    }
    MMarkerTrackEvent* hidden() const { return castToMarkerTrack(root->getMarkerTrack()); }
    // A marker track (name null: nameless) added to node, which holds it.
    MMarkerTrackEvent* addMarkers(const char16* name, MDataNode* node = nullptr) {
        auto* track = new MMarkerTrackEvent(root, name);
        EXPECT_TRUE((node ? node : list)->addEvent(track));
        return track;
    }
    // A folder track in the list; its content node holds further tracks.
    MDataNode* addFolder() {
        auto* content = new MTrackList(u"Folder");
        auto* connection = new MTrack(root, PDeviceConnection());
        auto* folder = new MTrackEvent(content, connection);
        connection->release();
        content->release();
        EXPECT_TRUE(list->addEvent(folder));
        return content;
    }
    int32 countInList() {
        TLinkedList<MMarkerTrackEvent*> tracks;
        collectMarkerTracks(root, tracks);
        return tracks.total();
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
};

std::u16string lookupDisplayName(MMarkerTrackEvent* track) {
    String name;
    getMarkerTrackDisplayName(track, name);
    return name.text16();
}

TEST(MarkerTrackLookup, numbersFollowTheWalkIntoFoldersButNotIntoMarkerTracks) {
    LookupProject p;
    MMarkerTrackEvent* first = p.addMarkers(u"First");
    MDataNode* folder = p.addFolder();
    MMarkerTrackEvent* nested = p.addMarkers(nullptr, folder);
    // A marker track inside a marker track is never reached.
    p.addMarkers(u"Inside", first->getDataNode());
    MMarkerTrackEvent* last = p.addMarkers(u"Last");

    TLinkedList<MMarkerTrackEvent*> tracks;
    collectMarkerTracks(p.root, tracks);
    ASSERT_EQ(tracks.total(), 3);
    struct Case {
        int32 index;
        MMarkerTrackEvent* track;
        std::u16string shown;
    } cases[] = {{0, first, u"First"}, {1, nested, u"No. 2"}, {2, last, u"Last"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tracks.at(c.index), c.track);
        EXPECT_EQ(getMarkerTrackAt(p.root, c.index), c.track);
        EXPECT_EQ(getMarkerTrackIndex(c.track), c.index);
        EXPECT_EQ(lookupDisplayName(c.track), c.shown);
    }
    EXPECT_EQ(getMarkerTrackAt(p.root, 3), nullptr);
    EXPECT_EQ(getMarkerTrackAt(p.root, -1), nullptr);
    EXPECT_EQ(getMarkerTrackAt(nullptr, 0), nullptr);

    // The hidden track counts as number 0, so a nameless one shows "No. 1".
    p.hidden()->setName(nullptr);
    EXPECT_EQ(getMarkerTrackIndex(p.hidden()), 0);
    EXPECT_EQ(lookupDisplayName(p.hidden()), u"No. 1");
}

// Which track getOrCreateMarkerTrack hands out, and what it changes.
TEST(MarkerTrackLookup, theHiddenTrackComesFirstThenANewOneWithinTheLimit) {
    enum Made { kTheHidden, kANewOne, kNone };
    struct Case {
        const char* name;
        bool oneInTheList;
        int32 limit; // -1: none
        bool alertOnLimit;
        Made made;
        int32 alerts;
    } cases[] = {
        {"only the hidden track", false, -1, true, kTheHidden, 0},
        {"only the hidden track, whatever the limit", false, 0, true, kTheHidden, 0},
        {"one in the list, no limit", true, -1, true, kANewOne, 0},
        {"one in the list, room for two", true, 2, true, kANewOne, 0},
        {"one in the list at a limit of one, quietly", true, 1, false, kNone, 0},
        {"one in the list at a limit of one, with the alert", true, 1, true, kNone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookupProject p;
        LookupLimit limit(c.limit);
        AlertRecorder alerts;
        MMarkerTrackEvent* hidden = p.hidden();
        ASSERT_NE(hidden, nullptr);
        MMarkerTrackEvent* listed = c.oneInTheList ? p.addMarkers(u"Listed") : nullptr;
        bool existing = !(c.made == kTheHidden);
        MMarkerTrackEvent* got = getOrCreateMarkerTrack(p.root, existing, c.alertOnLimit);
        EXPECT_EQ(existing, c.made == kTheHidden);
        EXPECT_EQ(alerts.countAlerts(), c.alerts);
        EXPECT_EQ(p.countInList(), c.oneInTheList ? 1 : 0);
        switch (c.made) {
        case kTheHidden:
            EXPECT_EQ(got, hidden);
            EXPECT_EQ(p.root->getMarkerTrack(), hidden);
            break;
        case kANewOne:
            ASSERT_NE(got, nullptr);
            EXPECT_NE(got, hidden);
            EXPECT_NE(got, listed);
            EXPECT_EQ(p.root->getMarkerTrack(), got);
            EXPECT_EQ(std::u16string(got->getName()), u"Marker");
            EXPECT_EQ(got->getParentNode(), nullptr);
            ASSERT_NE(got->getTrack(), nullptr);
            EXPECT_EQ(got->getTrack()->getOwner(), p.root);
            break;
        case kNone:
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(p.root->getMarkerTrack(), hidden);
            break;
        }
        if (got) got->release();
    }
}

// The "Track Class" creator counts the project's marker tracks against the limit too, and tells
// the user when it refuses.
TEST(MarkerTrackLookup, theTrackClassCreatorKeepsToTheLimitAndSaysSo) {
    struct Case {
        const char* name;
        int32 listed;
        int32 limit;
        bool made;
    } cases[] = {
        {"no limit", 3, -1, true},
        {"room left", 1, 2, true},
        {"the limit reached", 2, 2, false},
        {"none allowed", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookupProject p;
        for (int32 i = 0; i < c.listed; ++i) p.addMarkers(u"Listed");
        LookupLimit limit(c.limit);
        AlertRecorder alerts;
        FUnknown* made = MMarkerTrackEvent::createForRoot(p.root, nullptr);
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(alerts.countAlerts(), c.made ? 0 : 1);
        if (!c.made) {
            EXPECT_EQ(std::u16string(alerts.getLastText().text16()), kMarkerTrackLimitText);
        }
        if (made) {
            EXPECT_NE(castToMarkerTrack(static_cast<MEvent*>(static_cast<FObject*>(made))), nullptr);
            made->release();
        }
        EXPECT_EQ(p.countInList(), c.listed);
    }
    LookupProject p;
    EXPECT_EQ(MMarkerTrackEvent::createForRoot(p.list, nullptr), nullptr);
}

TEST(MarkerTrackLookup, aRootWithoutAnyMarkerTrackGetsANewCurrentOne) {
    auto* root = new MRoot;
    ASSERT_EQ(root->getMarkerTrack(), nullptr);
    bool existing = true;
    MMarkerTrackEvent* got = getOrCreateMarkerTrack(root, existing, true);
    ASSERT_NE(got, nullptr);
    EXPECT_FALSE(existing);
    EXPECT_EQ(root->getMarkerTrack(), got);
    EXPECT_EQ(std::u16string(got->getName()), u"Marker");
    got->release();
    root->release();
    EXPECT_EQ(getOrCreateMarkerTrack(nullptr, existing, true), nullptr);
    EXPECT_FALSE(existing);
}

// A handed-out track without markers takes the project's domain for new tracks; one with markers
// keeps the domain that places them.
TEST(MarkerTrackLookup, onlyATrackWithoutMarkersTakesTheDefaultTimeDomain) {
    for (bool withMarkers : {false, true}) {
        SCOPED_TRACE(withMarkers);
        LookupProject p;
        MMarkerTrackEvent* hidden = p.hidden();
        hidden->setTimeDomain(TTimeDomain(nullptr, nullptr));
        if (withMarkers) {
            ASSERT_TRUE(hidden->getDataNode()->addEvent(new AttributeTestEvent));
        }
        bool existing = false;
        MMarkerTrackEvent* got = getOrCreateMarkerTrack(p.root, existing, false);
        ASSERT_EQ(got, hidden);
        EXPECT_EQ(got->getTimeDomain().type,
                  withMarkers ? TTimeDomain::kMusicalTicks : TTimeDomain::kSeconds);
        got->release();
    }
}

// The current track leaves the list: the first other marker track of the list takes over; with
// none, the removed track stays current.
TEST(MarkerTrackLookup, aCurrentTrackThatLeftTheListGivesWayToAnotherOne) {
    struct Case {
        const char* name;
        bool second;
        bool secondInFolder;
    } cases[] = {
        {"a second one in the list", true, false},
        {"a second one in a folder", true, true},
        {"the only one", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookupProject p;
        MMarkerTrackEvent* current = p.addMarkers(u"Current");
        p.root->setMarkerTrack(current);
        MMarkerTrackEvent* second = nullptr;
        if (c.second) second = p.addMarkers(u"Second", c.secondInFolder ? p.addFolder() : nullptr);
        // Still in the list: nothing changes.
        ensureCurrentMarkerTrack(p.root);
        EXPECT_EQ(p.root->getMarkerTrack(), current);
        ASSERT_TRUE(p.list->removeEvent(current));
        // The list's reference comes back with the removal; the root keeps its own.
        current->release();
        ensureCurrentMarkerTrack(p.root);
        EXPECT_EQ(p.root->getMarkerTrack(), c.second ? second : current);
    }
    ensureCurrentMarkerTrack(nullptr);
}

} // namespace
