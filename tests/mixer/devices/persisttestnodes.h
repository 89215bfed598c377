// Device nodes of the persistence tests (header only: the persistence tests include it).
//
// - `PersistNode`: three parameters, "gain" (tag 1, 0 to 3), "level" (tag 2, 0 to 37) and "on"
//   (tag 3, a switch), restorable by class name.
// - `PersistEmptyNode`: no parameters.
// - `PersistPresetNode`: a `PersistNode` whose preset bank is `PersistPresetNode::bank`.
// - `FakeBank` and `FakePreset`: a bank of presets that record the nodes they are applied to and
//   apply the snapshot they keep, if any.
// Main (test) thread only.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/ui/values/uintvalue.h"

#include <vector>

class PersistNode : public PDeviceNode {
public:
    CMOBJECT_CLASS(PersistNode, PDeviceNode)

    enum Tag : int32 { kGain = 1, kLevel = 2, kOn = 3 };

    PersistNode() : PersistNode(nullptr, nullptr) {}
    PersistNode(const char8* name, const char16* title, FNode* parent = nullptr)
        : PDeviceNode(name, title, parent) {}
    PersistNode(const PersistNode& other) : PDeviceNode(other) {
        gain->setValue(other.gain->getValue());
        level->setValue(other.level->getValue());
        on->setValue(other.on->getValue());
    }
    ~PersistNode() override {
        for (UValue* value : {static_cast<UValue*>(gain), static_cast<UValue*>(level), on}) {
            value->setController(nullptr, value->getTag(), false);
            value->release();
        }
    }
    CmObject* clone() const override { return new PersistNode(*this); }

    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        static const PParameterEntry entries[] = {
            {kGain, &parameterMember<PersistNode, &PersistNode::gain>, "gain", nullptr, nullptr, true, false},
            {kLevel, &parameterMember<PersistNode, &PersistNode::level>, "level", nullptr, nullptr, true,
             false},
            {kOn, &parameterMember<PersistNode, &PersistNode::on>, "on", nullptr, nullptr, false, false},
        };
        static const PParameterTable table{entries, 3};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }

    // Sets all three values.
    void set(int32 g, int32 l, int32 o) {
        gain->setValue(g);
        level->setValue(l);
        on->setValue(o);
    }
    std::vector<int32> values() const { return {gain->getValue(), level->getValue(), on->getValue()}; }

    UIntValue* gain = new UIntValue(0, 3);
    UIntValue* level = new UIntValue(0, 37);
    UValue* on = new UValue;
};

class PersistEmptyNode : public PDeviceNode {
public:
    CMOBJECT_CLASS(PersistEmptyNode, PDeviceNode)

    PersistEmptyNode() : PersistEmptyNode(nullptr, nullptr) {}
    PersistEmptyNode(const char8* name, const char16* title, FNode* parent = nullptr)
        : PDeviceNode(name, title, parent) {}
    CmObject* clone() const override { return new PersistEmptyNode(*this); }
};

class FakePreset : public PPreset {
public:
    // Takes over the reference to snapshot (may be null).
    explicit FakePreset(FAttributes* snapshot = nullptr) : snapshot(snapshot) {}
    ~FakePreset() override {
        if (snapshot) snapshot->release();
    }
    bool applyTo(PDeviceNode* node) override {
        appliedTo.push_back(node);
        return snapshot ? node->applySnapshot(snapshot) : true;
    }

    FAttributes* snapshot;
    std::vector<PDeviceNode*> appliedTo;
};

class FakeBank : public PPresetBank {
public:
    ~FakeBank() override {
        for (FakePreset* preset : presets) preset->release();
    }
    int32 countPresets() override { return static_cast<int32>(presets.size()); }
    PPreset* getPreset(int32 index) override {
        return index >= 0 && index < countPresets() ? presets[size_t(index)] : nullptr;
    }
    int32 getCurrentIndex(PDeviceNode*) override { return current; }

    // Takes over the reference.
    void add(FakePreset* preset) { presets.push_back(preset); }

    std::vector<FakePreset*> presets;
    int32 current = 0;
};

class PersistPresetNode : public PersistNode {
public:
    CMOBJECT_CLASS(PersistPresetNode, PersistNode)

    PersistPresetNode() : PersistPresetNode(nullptr, nullptr) {}
    PersistPresetNode(const char8* name, const char16* title, FNode* parent = nullptr)
        : PersistNode(name, title, parent) {}
    CmObject* clone() const override { return new PersistPresetNode(*this); }

    bool hasPresetBank() override { return bank != nullptr; }
    PPresetBank* getPresetBank(bool) override { return bank; }

    // The bank every such node answers (set by the fixture; null: none).
    static inline FakeBank* bank = nullptr;
};
