// `ChannelRootTest`: the set-up of the channel tests. Starts the process root unless one is
// running already (and shuts down at the end only the one it started), ends any pending
// suspensions and clears the installed channel setups before and after each test; at the end the
// posted messages are delivered first, so that no channel they hold outlives the root.
// Main (test) thread only.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "tests/mixer/slots/slottesting.h"

class ChannelRootTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        madeRoot = PluxProcessRoot::instance() == nullptr;
        if (madeRoot) PluxProcessRoot::startUp();
        root = PluxProcessRoot::instance();
        ASSERT_NE(root, nullptr);
        root->applyPendingResumes();
        PLUXChannel::clearInstalledChannelSetups();
    }
    void TearDown() override {
        PLUXChannel::clearInstalledChannelSetups();
        // Posted change messages hold their channels: they go before the root they were built in.
        dispatchPostedMessages();
        if (root) root->applyPendingResumes();
        if (madeRoot) PluxProcessRoot::shutDown();
        SlotTest::TearDown();
    }

    PluxProcessRoot* root = nullptr;
    bool madeRoot = false;
};
