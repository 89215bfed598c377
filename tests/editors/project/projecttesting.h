// A project for the project window's tests: an installed project manager, a root whose track
// list holds named tracks, events on them, and a stand-in mixer channel with the record-enable
// and monitor values a track's buttons bind to.
#pragma once

#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <vector>

namespace projecttest {

class TakeEvent : public TimedTestEvent<> {
public:
    TakeEvent(double start, double length) : TimedTestEvent<>(start, length) {}
    CmObject* clone() const override { return new TakeEvent(*this); }
};

// A take that plays content counting samples, as an audio event plays its clip: its start counts
// in the track's units, its length in samples of the content.
class SampledTakeEvent : public TimedTestEvent<NodeHoldingEvent> {
public:
    SampledTakeEvent(double start, double samples, double rate) : TimedTestEvent(start, samples) {
        auto* content = new MListNode(u"Take");
        content->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, rate));
        setDataNode(content);
        content->release();
    }
    CmObject* clone() const override { return new SampledTakeEvent(*this); }
};

// A mixer channel with its record-enable and monitor values.
class FakeChannel : public PDeviceNode {
public:
    FakeChannel() : recordEnable(new UIntValue(0, 1)), monitor(new UIntValue(0, 1)) {}
    FakeChannel(const FakeChannel&) = delete;
    ~FakeChannel() override {
        recordEnable->release();
        monitor->release();
    }
    CmObject* clone() const override { return nullptr; }
    UValue* getParameterValue(int32 tag) override {
        if (tag == IMixerChannel::kRecordEnableTag) return recordEnable;
        if (tag == IMixerChannel::kMonitorTag) return monitor;
        return nullptr;
    }
    UIntValue* recordEnable;
    UIntValue* monitor;
};

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new MProject;
        MProject::setInstance(manager);
        root = new MRoot(nullptr);
        list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        context = new MEditContext(root);
    }
    void TearDown() override {
        for (size_t i = 0; i < connections.size(); ++i) {
            connections[i]->setConnectedObject(nullptr);
            channels[i]->release();
        }
        context->release();
        root->release();
        MProject::setInstance(nullptr);
        manager->release();
    }
    // A track named name (its content node's name) at the end of the list.
    MTrackEvent* addTrack(const char16* name) {
        auto* content = new MTrackList(name);
        auto* track = new MTrackEvent(content, nullptr);
        content->release();
        EXPECT_TRUE(list->addEvent(track));
        return track;
    }
    // The track plays through a new stand-in channel, which is answered. The track takes over
    // the connection.
    FakeChannel* connect(MTrackEvent* track) {
        auto* channel = new FakeChannel;
        auto* connection = new MTrack;
        connection->setConnectedObject(channel);
        track->setTrack(connection);
        connections.push_back(connection);
        channels.push_back(channel);
        return channel;
    }
    static void addEvent(MTrackEvent* track, double start, double length) {
        EXPECT_TRUE(track->getDataNode()->addEvent(new TakeEvent(start, length)));
    }
    // A take of seconds at rate whose length counts samples; the event.
    static MEvent* addSampledTake(MTrackEvent* track, double start, double seconds, double rate) {
        auto* take = new SampledTakeEvent(start, seconds * rate, rate);
        EXPECT_TRUE(track->getDataNode()->addEvent(take));
        return take;
    }

    MProject* manager = nullptr;
    MRoot* root = nullptr;
    MTrackList* list = nullptr;
    MEditContext* context = nullptr;
    std::vector<MTrack*> connections; // held by their tracks
    std::vector<FakeChannel*> channels;
};

} // namespace projecttest
