// The fixture of the input and output channel tests: the dummy device (8 in x 8 out) with the
// product's edition table and the installed channel setups, the mixer device driving the engine,
// and the channels a test makes, released before the device layer goes.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/support/text.h"

#include <string>
#include <vector>

namespace devicechanneltest {

inline const std::string kDummyConfig = "in=8,out=8,rate=48000,block=256";

// Whether the mixer's bus collection holds bus.
inline bool isRegistered(PLUXMixerDevice* mixer, PluxOpBus* bus) {
    const CmArray& all = mixer->getBusCollection().getAllBusses();
    for (int32 i = 0; i < all.count(); ++i)
        if (all.at(i) == bus) return true;
    return false;
}

// Counts the changes of the values it watches.
class ChangeCounter : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        if (message == UValue::kChanged) ++changes;
    }
    int32 changes = 0;
};

// A value a test watches, with whether it should hear of the change the test makes.
struct Watch {
    const char* what;
    UValue* value;
    bool hears;
    ChangeCounter counter;
};

// Types newName into the channel's name value, as the mixer window does, and
// checks which of the watched values hear of it.
template <size_t N> void renameAndCheck(PLUXChannel* channel, const char16* newName, Watch (&watches)[N]) {
    auto* name = static_cast<UStringValue*>(channel->getParameterValue(kTagTitle));
    ASSERT_NE(name, nullptr);
    for (Watch& w : watches) w.value->addDependent(&w.counter);
    name->plugSetText(newName);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    for (Watch& w : watches) {
        EXPECT_EQ(w.counter.changes > 0, w.hears) << w.what;
        w.value->removeDependent(&w.counter);
    }
}

class DeviceChannelTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice(deviceConfig());
        idleStep();
    }
    void TearDown() override {
        for (PLUXChannel* channel : made) channel->release();
        made.clear();
        idleStep();
        EngineGraphTest::TearDown();
    }
    virtual std::string deviceConfig() const { return kDummyConfig; }
    // The product's table, with the control room switched on when asked.
    static void loadEdition(bool controlRoom) {
        EditionStore::clear();
        const EditionStore::Row room[] = {{"PLUX_USE_CONTROLROOM", 1.f}};
        if (controlRoom) EditionStore::loadEditionTable(room, 1);
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    // The test's channel, released at the end.
    template <class Channel> Channel* keep(Channel* channel) {
        made.push_back(channel);
        return channel;
    }
    // Every suspension the channels made is ended by the resumes they scheduled, which the idle
    // passes carry out (a rewired device port may have the device layer suspend once more).
    void expectEngineResumed() {
        EXPECT_TRUE(idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }))
            << "suspensions left: " << root->getSuspendCount()
            << ", resumes pending: " << root->getPendingResumes();
    }

    std::vector<PLUXChannel*> made;
};

} // namespace devicechanneltest
