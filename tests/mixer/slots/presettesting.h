// Helpers of the preset tests (banks, preset choice, browser, bank editor).
//
// - `makePresetData`: a host preset's data of integer entries.
// - `PresetNode`: a device node with a bank of its own that keeps the snapshot it is given
//   ("a" is read back as lastA) and answers as told; its snapshot is the entry "node" 1; it notes
//   what its recall hooks hear.
// - `PresetTree`: a preset list "Bank" with "One", "Two", "Three" ("a" 1 to 3) and the sub-lists
//   "Folder" ("Alpha", "Beta": "a" 11, 12) and "Other" ("Gamma": "a" 21, with its own sub-list
//   "Deep Folder" holding "Delta": "a" 31), the host bank over it mirroring the sub-lists, and
//   a node owning that bank.
// Main (test) thread only.
#pragma once

#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/slots/phostpresets.h"
#include "sequencer/ui/presets/fpresetlist.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

inline FAttributes* makePresetData(std::initializer_list<std::pair<const char8*, int64>> entries) {
    auto* data = new FAttribPreset;
    for (const auto& entry : entries) data->setInt(entry.first, entry.second);
    return data;
}

class PresetNode : public PDeviceNode {
public:
    explicit PresetNode(PPresetBank* bank) : PDeviceNode("Node", u"Node", nullptr), bank(bank) {}
    CmObject* clone() const override { return nullptr; }
    bool hasPresetBank() override { return true; }
    PPresetBank* getPresetBank(bool) override { return bank; }
    bool applySnapshot(FAttributes* attributes) override {
        applied = attributes->getInt("a", lastA);
        ++applyCount;
        return accepts;
    }
    bool storeSnapshot(FAttributes* attributes, PDeviceSnapshotFilter*, int32) override {
        attributes->setInt("node", 1);
        return true;
    }
    // The hooks note what they hear ("before"/"after" with the index and whether the data and the
    // bank were handed over) and answer as told.
    bool beforePresetRecall(int32 index, CmObject* data, PPresetBank* from) override {
        hooks.push_back("before " + std::to_string(index) + (data ? " data" : "") + (from ? " bank" : ""));
        return acceptsBefore;
    }
    bool afterPresetRecall(int32 index, CmObject* data, PPresetBank* from) override {
        hooks.push_back("after " + std::to_string(index) + (data ? " data" : "") + (from ? " bank" : ""));
        return true;
    }
    PPresetBank* bank;
    std::vector<std::string> hooks;
    bool acceptsBefore = true;
    bool accepts = true;
    bool applied = false;
    int32 applyCount = 0;
    int64 lastA = 0;
};

class PresetTree {
public:
    PresetTree() {
        list = new FPresetList(u"Bank");
        list->addPreset(makePresetData({{"a", 1}}), u"One", true, -1);
        list->addPreset(makePresetData({{"a", 2}}), u"Two", true, -1);
        list->addPreset(makePresetData({{"a", 3}}), u"Three", true, -1);
        FPresetList* folder = list->addSubList(u"Folder");
        folder->addPreset(makePresetData({{"a", 11}}), u"Alpha", true, -1);
        folder->addPreset(makePresetData({{"a", 12}}), u"Beta", true, -1);
        FPresetList* other = list->addSubList(u"Other");
        other->addPreset(makePresetData({{"a", 21}}), u"Gamma", true, -1);
        other->addSubList(u"Deep Folder")->addPreset(makePresetData({{"a", 31}}), u"Delta", true, -1);
        bank = new PHostPresets;
        bank->setName(u"Bank");
        bank->setPresetList(list);
        mirror(bank, list);
        node = new PresetNode(bank);
    }
    ~PresetTree() {
        node->release();
        bank->release();
        list->release();
    }
    PresetTree(const PresetTree&) = delete;
    PresetTree& operator=(const PresetTree&) = delete;

    // What a restore does: one sub-bank per sub-list, each over the set list.
    static void mirror(PHostPresets* into, FPresetList* from) {
        for (int32 i = 0; i < from->countSubLists(); ++i) {
            auto* sub = new PHostPresets;
            sub->setName(from->getSubList(i)->getName().text16());
            sub->setPresetList(from->getSubList(i));
            into->addChild(sub);
            mirror(sub, from->getSubList(i));
        }
    }

    FPresetList* list = nullptr;
    PHostPresets* bank = nullptr;
    PresetNode* node = nullptr;
};
