// The older port data of an audio interface read from outside (`PHalyxDevice::load`: version,
// size, 300 skipped bytes, two counted lists of port records) and one port record alone
// (`PHalyxDevicePort::load`). The first input byte chooses the reader and the device's channel
// counts (bit 0: a single port record; bits 1-3 outputs, bits 4-6 inputs), so that records go
// both into the device's ports and into stand-ins.
//
// Properties: the reader never leaves the input; a record that loads ends exactly at the end its
// size names; the device keeps its ports whatever the data say; a port that read a record keeps
// its name and stores settings that restore to the same role and user name.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/halyx/phalyxdevice.h"
#include "sequencer/mixer/halyx/phalyxdeviceport.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"

namespace {

bool same(const ConstString& a, const ConstString& b) {
    return a.compare(b, ConstString::kCaseSensitive) == 0;
}

void checkRoundTrip(PHalyxDevicePort& port) {
    auto* stored = new FAttributes;
    port.storeSettings(*stored);
    auto* again = new PHalyxDevicePort(port.isInput(), nullptr, nullptr);
    again->setSpeakerType(port.getSpeakerType());
    again->restoreSettings(*stored);
    if (again->getSpeakerType() != port.getSpeakerType()) fuzz::fail("the role did not come back");
    const bool keptName = !port.getUserName().isEmpty() && !same(port.getUserName(), port.getName());
    if (keptName && !same(again->getUserName(), port.getUserName()))
        fuzz::fail("the user name did not come back");
    again->release();
    stored->release();
}

void readPortRecord(FMemoryStream& input) {
    auto* port = new PHalyxDevicePort(false, nullptr, nullptr);
    port->setName(u"capture_1");
    CmBinaryArchive reader(&input, false);
    if (port->load(reader)) {
        if (!same(port->getName(), ConstString("capture_1"))) fuzz::fail("a record renamed the port");
        checkRoundTrip(*port);
    }
    port->release();
}

void readDevice(FMemoryStream& input, int32 outputs, int32 inputs, size_t size) {
    halyxtest::FakeDriver driver;
    driver.name = "FakeA";
    driver.title = u"Fake A";
    driver.captures = outputs;
    driver.playbacks = inputs;
    auto* handle = new halyxtest::FakeDevice(driver);
    auto* device = new PHalyxDevice("FakeA", u"Fake A", handle);
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = device->load(reader);
    }
    const int64 stoppedAt = input.tell();
    if (stoppedAt < 0 || stoppedAt > static_cast<int64>(size)) fuzz::fail("the reader left the input");
    if (device->countOutputs() != outputs || device->countInputs() != inputs)
        fuzz::fail("the data changed the device's ports");
    if (loaded) {
        int32 version = 0;
        int32 length = 0;
        input.rewind();
        input.readInt32(version);
        input.readInt32(length);
        if (version < PHalyxDevice::kOldestPortDataVersion) fuzz::fail("data of a refused version loaded");
        if (stoppedAt != 4 + static_cast<int64>(length))
            fuzz::fail("the reader did not stop at the record end");
        for (int32 i = 0; i < outputs; i++)
            checkRoundTrip(*static_cast<PHalyxDevicePort*>(device->getOutput(i)));
        for (int32 i = 0; i < inputs; i++)
            checkRoundTrip(*static_cast<PHalyxDevicePort*>(device->getInput(i)));
    }
    device->release();
    handle->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice & 1) {
        readPortRecord(input);
    } else {
        readDevice(input, (choice >> 1) & 7, (choice >> 4) & 7, size - 1);
    }
    return 0;
}
