// What the studio tests share: a device that logs the studio's calls and keeps one value as its
// state, a fixture that makes the studio as the application would, components registered for the
// test and the older binary device record written by hand.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/studio/pstudio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace studiotesting {

// The calls of the studio in the order they came, as "activate Name", "reset Name", ...
inline std::vector<std::string>& callLog() {
    static std::vector<std::string> log;
    return log;
}

class LoggingDevice : public PDevice {
public:
    LoggingDevice(const char8* name, const char16* title) : PDevice(name, title) {}

    bool activate() override {
        log("activate");
        activations++;
        return !failActivation && PDevice::activate();
    }
    bool deactivate() override {
        log("deactivate");
        deactivations++;
        return PDevice::deactivate();
    }
    void reset() override {
        log("reset");
        resets++;
    }
    void suspend() override {
        log("suspend");
        if (onSuspend) onSuspend(this);
    }
    void resume() override { log("resume"); }
    void storeSettings() override { log("storeSettings"); }
    void projectActivated() override { log("projectActivated"); }

    // The device's state: "Value" in the attribute form, an int32 in the binary form.
    bool storeAttributes(FAttributes& attributes) override {
        if (value < 0) return true; // nothing to keep
        return attributes.setInt("Value", value);
    }
    bool restoreAttributes(FAttributes& attributes) override {
        int32 stored = 0;
        if (failRestore || !attributes.getInt("Value", stored)) return false;
        value = stored;
        return true;
    }
    bool save(CmArchive& archive) override { return archive.getStream()->writeInt32(value); }
    bool load(CmArchive& archive) override {
        int32 stored = 0;
        if (failRestore || !archive.getStream()->readInt32(stored)) return false;
        value = stored;
        return true;
    }

    int32 value = 0;
    int32 activations = 0;
    int32 deactivations = 0;
    int32 resets = 0;
    bool failActivation = false;
    bool failRestore = false;
    void (*onSuspend)(LoggingDevice*) = nullptr;

private:
    void log(const char* what) { callLog().push_back(std::string(what) + " " + getName()); }
};

inline LoggingDevice* newDevice(const char8* name, const char16* title = nullptr) {
    return new LoggingDevice(name, title ? title : u"Device");
}

// Counts the studio's change messages.
class ChangeCounter : public CmObject {
public:
    void notify(CmObject*, int32 message) override { messages.push_back(message); }
    int32 count(int32 message) const {
        int32 n = 0;
        for (int32 m : messages) n += m == message;
        return n;
    }
    std::vector<int32> messages;
};

// The studio made as the application makes it, released and cleared at the end.
class StudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        callLog().clear();
        studio = new PStudio;
    }
    void TearDown() override {
        destroyStudio();
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults("Studio", 0);
        for (const FUID& cid : registered) FComponentRegistry::instance().removeComponent(cid);
        registered.clear();
    }

    void destroyStudio() {
        if (!studio) return;
        studio->stopDevices();
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
        studio = nullptr;
    }

    // Adds a device (the studio takes the reference) and answers it.
    LoggingDevice* add(const char8* name, int32 flags = 0, const char16* title = nullptr) {
        LoggingDevice* device = newDevice(name, title);
        EXPECT_TRUE(studio->addDevice(device, flags));
        return device;
    }

    // Registers a compiled-in component for this test only.
    void registerComponent(const char8* category, const char8* name, ComponentCreateFunction create,
                           int32 cardinality = FComponentDescription::kManyInstances) {
        FUID cid;
        cid.generate();
        ASSERT_TRUE(
            FComponentRegistry::instance().registerCompiledIn(category, name, cardinality, create, &cid));
        registered.push_back(cid);
    }

    PStudio* studio = nullptr;
    std::vector<FUID> registered;
};

// The older binary device record: count, then per entry the name and the state block. A forged
// count replaces the true one.
inline void writeBinaryRecord(FMemoryStream& out,
                              const std::vector<std::pair<std::string, FMemoryStream*>>& entries,
                              std::optional<int32> forgedCount = std::nullopt) {
    CmBinaryArchive writer(&out, true);
    writer.getStream()->writeInt32(forgedCount.value_or(int32(entries.size())));
    for (const auto& [name, block] : entries) {
        String(name.c_str()).writeToArchive(writer);
        block->save(writer);
    }
    out.rewind();
}

// A device state block as a device's save writes it.
inline FMemoryStream* stateBlock(int32 value) {
    auto* block = new FMemoryStream;
    block->writeInt32(value);
    block->rewind();
    return block;
}

// The record through its binary form, as the project file's RIFF form carries it.
inline FAttributes* throughArchive(FAttributes& record) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&record));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("FAttributes");
    return read ? castToFAttributes(read) : nullptr;
}

// The record through the XML form of the project file.
inline FAttributes* throughXml(FAttributes& record) {
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, 1);
        EXPECT_TRUE(writer.writeTree("Devices", &record));
    }
    stream.rewind();
    auto* read = new FAttributes;
    FXmlRootArchive reader(&stream, 0);
    EXPECT_TRUE(reader.readTree("Devices", read));
    return read;
}

} // namespace studiotesting
