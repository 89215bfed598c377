// Helpers of the slot and mixer-model tests.
//
// - `MessageLog`: a dependent that records the change messages of what it watches.
// - `TestChannel`: a mixer channel with an optional insert and send rack, which answers them as
//   "insert-slots" and "send-slots"; mute and solo are taken as given.
// - `makeInserts`, `insertAt`: an insert rack of plug-in slots and its slot at an index.
// - `SlotTest`: makes the update handler (so that changes reach dependents) and loads the
//   product's edition table; delivers what is left at the end.
// - `expectParameterTexts`: a slot's parameter table answers, for a tag, the name, title and
//   label given (a fatal failure when it answers none of one: call it in ASSERT_NO_FATAL_FAILURE).
// Main (test) thread only.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline void expectParameterTexts(PDeviceNode* slot, int32 tag, const char* name, const char16_t* title,
                                 const char16_t* label) {
    const auto* nameText = reinterpret_cast<const char8*>(slot->getParameterInfo(kParamName, tag, nullptr));
    ASSERT_NE(nameText, nullptr);
    EXPECT_STREQ(nameText, name);
    const auto* titleText =
        reinterpret_cast<const char16*>(slot->getParameterInfo(kParamTitle, tag, nullptr));
    ASSERT_NE(titleText, nullptr);
    EXPECT_EQ(std::u16string(titleText), std::u16string(title));
    const auto* labelText =
        reinterpret_cast<const char16*>(slot->getParameterInfo(kParamLabel, tag, nullptr));
    ASSERT_NE(labelText, nullptr);
    EXPECT_EQ(std::u16string(labelText), std::u16string(label));
}

class MessageLog : public FObject {
public:
    explicit MessageLog(FObject* watched) : watched(watched) { watched->addDependent(this); }
    ~MessageLog() override { watched->removeDependent(this); }
    void update(FUnknown*, int32 message) override { heard.push_back(message); }
    int32 count(int32 message) const { return int32(std::count(heard.begin(), heard.end(), message)); }

    FObject* watched;
    std::vector<int32> heard;
};

class TestChannel : public PMixerChannel {
public:
    explicit TestChannel(int32 mixerIndex = 0, const char8* name = "Channel")
        : PMixerChannel(name, nullptr, nullptr, mixerIndex) {}
    CmObject* clone() const override { return nullptr; }
    bool applyMute(bool muted) override { return muted; }

    ASlotFolder* getSlotRack(const char8* name) override {
        const std::string wanted(name ? name : "");
        if (wanted == ASlotFolder::kInsertSlots) return inserts;
        if (wanted == ASlotFolder::kSendSlots) return sends;
        return nullptr;
    }
    // Adds a rack (taking over the reference) as the channel's "Inserts" or "Sends".
    void addRack(ASlotFolder* rack) {
        addChild(rack);
        (std::string(rack->getName()) == "Inserts" ? inserts : sends) = rack;
    }

    ASlotFolder* inserts = nullptr;
    ASlotFolder* sends = nullptr;
};

// An insert rack of n slots (the edition's six before the fader).
inline ASlotFolder* makeInserts(int32 n) {
    auto* rack = new ASlotFolder("Inserts");
    for (int32 i = 0; i < n; ++i) rack->addChild(new APluginSlot(i));
    return rack;
}

inline APluginSlot* insertAt(ASlotFolder* rack, int32 index) {
    return static_cast<APluginSlot*>(rack->getSlot(index));
}

class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    void TearDown() override {
        deliver();
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
};
