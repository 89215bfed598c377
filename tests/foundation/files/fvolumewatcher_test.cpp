/*
 * Checks that a change in the set of present media becomes mount and unmount messages that reach
 * the registered listeners together with the root path of the volume. The tests put a fake volume
 * source in place, change its media with setMedia, force a comparison with checkNow and then run
 * two dispatch cycles. The listeners turn what arrives into lines of text, which are compared with
 * the expected ones. The file system, the messenger and the volume source are shared by the whole
 * process, so the fixture must undo its registrations after a test.
 */
#include "sequencer/foundation/files/fvolumewatcher.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "tests/support/fakemedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A volume listener that notes what reaches it on the main thread.
class VolumeListener : public CmObject {
public:
    // A message without a root path is noted as its bare id, so a lost path shows up as a mismatch
    // with an expected line such as "VolMount \media\card".
    int32 handleMessage(FMessage* message) override {
        std::string text = message->getID();
        if (FNPath* root = castToFNPath(message->getObject(FNFileSystem::kRootPathKey))) {
            String full;
            root->getFullPath(full);
            String narrow(full);
            narrow.toMultiByte();
            text += std::string(" ") + narrow.text8();
            if (!root->isFolder()) text += " (not a folder)";
        }
        received.push_back(text);
        return 1;
    }
    std::vector<std::string> received;
};

class FVolumeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMedia({String(u"\\media\\disc")});
        FVolumeWatcher::setVolumeSource(&fakeMedia);
        ASSERT_NE(FMessenger::instance(), nullptr);
    }
    void TearDown() override {
        // The listeners go first, because the watcher runs as long as one is registered; only then
        // is the source taken away from under it. Removing a listener that is not registered just
        // returns false, so both can be removed whatever the test did.
        FNFileSystem::instance()->removeVolumeListener(&first);
        FNFileSystem::instance()->removeVolumeListener(&second);
        FVolumeWatcher::setVolumeSource(nullptr);
    }
    // The watcher's message, then the listeners' copies.
    void deliver() {
        // One cycle is not enough: the copies are posted while the first message is being
        // delivered, and such messages wait for the next cycle.
        FMessenger::instance()->dispatchMessages();
        FMessenger::instance()->dispatchMessages();
    }

    VolumeListener first;
    VolumeListener second;
};

TEST_F(FVolumeWatcherTest, mediaChangesReachEveryListenerWithTheirRoot) {
    FNFileSystem& fs = *FNFileSystem::instance();
    fs.addVolumeListener(&first);
    fs.addVolumeListener(&second);
    FVolumeWatcher* watcher = fs.getVolumeWatcher();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->isRunning());

    // The rows build on each other, as the watcher compares with the media of the row before:
    // after disc and card, a row with only card yields the unmount of disc. Their order must not
    // change. When one row both adds and removes, the mount is expected first.
    struct Case {
        std::vector<String> media;
        std::vector<std::string> expected;
    } cases[] = {
        // Media present when the watcher started count as known.
        {{String(u"\\media\\disc")}, {}},
        {{String(u"\\media\\disc"), String(u"\\media\\card")}, {"VolMount \\media\\card"}},
        {{String(u"\\media\\card")}, {"VolUnmount \\media\\disc"}},
        {{String(u"\\media\\stick")}, {"VolMount \\media\\stick", "VolUnmount \\media\\card"}},
        {{String(u"\\media\\stick")}, {}},
    };
    for (const Case& c : cases) {
        first.received.clear();
        second.received.clear();
        setMedia(c.media);
        watcher->checkNow();
        deliver();
        EXPECT_EQ(first.received, c.expected);
        EXPECT_EQ(second.received, c.expected);
    }
}

TEST_F(FVolumeWatcherTest, onlyTheTwoVolumeMessagesAreSent) {
    FNFileSystem& fs = *FNFileSystem::instance();
    fs.addVolumeListener(&first);
    FNPath root(u"\\media\\disc", FPath::kFolder);
    struct Case {
        const char8* id;
        FPath* root;
        bool sent;
    } cases[] = {
        {FNFileSystem::kVolumeMountMessage, &root, true},
        {FNFileSystem::kVolumeUnmountMessage, &root, true},
        {"VolChanged", &root, false},
        {"volmount", &root, false},
        {nullptr, &root, false},
        {FNFileSystem::kVolumeMountMessage, nullptr, false},
    };
    for (const Case& c : cases) {
        first.received.clear();
        // The id is replaced by a text when null, since a null character pointer must not be
        // streamed.
        EXPECT_EQ(fs.sendVolumeMessage(c.id, c.root), c.sent) << (c.id ? c.id : "null");
        deliver();
        EXPECT_EQ(first.received.size(), c.sent ? 1u : 0u) << (c.id ? c.id : "null");
    }
}

TEST_F(FVolumeWatcherTest, watcherRunsExactlyWhileListenersAreRegistered) {
    FNFileSystem& fs = *FNFileSystem::instance();
    EXPECT_EQ(fs.getVolumeWatcher(), nullptr);
    fs.addVolumeListener(&first);
    fs.addVolumeListener(&second);
    EXPECT_NE(fs.getVolumeWatcher(), nullptr);
    EXPECT_TRUE(fs.removeVolumeListener(&first));
    EXPECT_NE(fs.getVolumeWatcher(), nullptr);
    EXPECT_TRUE(fs.removeVolumeListener(&second));
    EXPECT_EQ(fs.getVolumeWatcher(), nullptr);
    EXPECT_FALSE(fs.removeVolumeListener(&second));

    // A change noticed just before the last listener left reaches nobody and leaves nothing
    // queued for a watcher that is gone.
    fs.addVolumeListener(&first);
    setMedia({String(u"\\media\\disc"), String(u"\\media\\late")});
    fs.getVolumeWatcher()->checkNow();
    EXPECT_TRUE(fs.removeVolumeListener(&first));
    deliver();
    EXPECT_TRUE(first.received.empty());

    fs.addVolumeListener(&first);
    ASSERT_NE(fs.getVolumeWatcher(), nullptr);
    EXPECT_TRUE(fs.getVolumeWatcher()->isRunning());
}

} // namespace
