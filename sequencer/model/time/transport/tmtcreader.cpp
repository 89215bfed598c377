#include "sequencer/model/time/transport/tmtcreader.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>

CMOBJECT_REGISTER(TMtcReader, PDevice, 0)

namespace {

constexpr uint8 kQuarterFrame = 0xF1;
constexpr uint8 kSysexStart = 0xF0;
constexpr uint8 kSysexEnd = 0xF7;
// F0 7F <device> 01 01 hh mm ss ff F7.
constexpr int32 kFullFrameLength = 10;

double framesPerSecond(int32 rate) {
    switch (rate) {
    case TMtcReader::k24:
        return 24.0;
    case TMtcReader::k25:
        return 25.0;
    case TMtcReader::k2997Drop:
        return 30000.0 / 1001.0;
    default:
        return 30.0;
    }
}

// The frame numbers a second has (30 for 29.97 drop-frame, whose numbering skips some).
int32 nominalFrames(int32 rate) {
    return rate == TMtcReader::k24 ? 24 : rate == TMtcReader::k25 ? 25 : 30;
}

} // namespace

TMtcReader::TMtcReader() : PDevice(kDeviceName, u"MTC Reader") {
    receivingValue = new UValue;
}

TMtcReader::TMtcReader(const TMtcReader& other) : PDevice(other) {
    enabled.store(other.isEnabled());
    receivingValue = new UValue;
}

TMtcReader::~TMtcReader() {
    if (listening)
        if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    receivingValue->release();
}

bool TMtcReader::activate() {
    const bool ok = PDevice::activate();
    active.store(true, std::memory_order_release);
    nextWindow();
    if (!listening)
        if (IMainLoop* controller = IMainLoop::instance()) {
            controller->addIdleListener(this);
            listening = true;
        }
    return ok;
}

bool TMtcReader::deactivate() {
    active.store(false, std::memory_order_release);
    nextWindow();
    receiving.store(false, std::memory_order_release);
    if (listening) {
        if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
        listening = false;
    }
    updateIndicator();
    return PDevice::deactivate();
}

int32 TMtcReader::handleMessage(FMessage* message) {
    if (message && message->isMessage(IMainLoop::kIdleMessage)) {
        updateIndicator();
        return 1;
    }
    return PDevice::handleMessage(message);
}

void TMtcReader::setEnabled(bool on) {
    enabled.store(on, std::memory_order_release);
    // Reception stops with the flag; it starts again with the next complete time of the new
    // window, never with one decoded before the switch.
    nextWindow();
    if (!on) receiving.store(false, std::memory_order_release);
    updateIndicator();
}

void TMtcReader::updateIndicator() {
    // A time the input thread published just as reception was switched off does not keep the
    // indicator on: it shows reception only while reception runs.
    const int32 state = isReceiving() && receptionOn() ? 1 : 0;
    if (receivingValue->getValue() != state) receivingValue->setValue(state);
}

FUnknown* TMtcReader::findObject(const char8* name) {
    if (name && FObject::classNameIs(name, kReceivingName)) return static_cast<FObject*>(receivingValue);
    return nullptr;
}

double TMtcReader::getTime() const {
    double value = 0.0, at = 0.0;
    getTimeAndReference(value, at);
    return value;
}

double TMtcReader::getReferencePosition() const {
    double value = 0.0, at = 0.0;
    getTimeAndReference(value, at);
    return at;
}

void TMtcReader::getTimeAndReference(double& value, double& at) const {
    for (;;) {
        const uint32 before = sequence.load(std::memory_order_acquire);
        value = time.load(std::memory_order_acquire);
        at = reference.load(std::memory_order_acquire);
        if (!(before & 1) && sequence.load(std::memory_order_acquire) == before) return;
    }
}

bool TMtcReader::toSeconds(int32 hours, int32 minutes, int32 seconds, int32 frames, int32 rate, double& out) {
    if (rate < k24 || rate > k30 || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
        seconds > 59 || frames < 0 || frames >= nominalFrames(rate))
        return false;
    if (rate == k2997Drop) {
        // Frame numbers 0 and 1 are left out at the start of every minute not divisible by ten.
        if (seconds == 0 && frames < 2 && minutes % 10 != 0) return false;
        const int64 totalMinutes = int64(hours) * 60 + minutes;
        const int64 number =
            (totalMinutes * 60 + seconds) * 30 + frames - 2 * (totalMinutes - totalMinutes / 10);
        out = double(number) * 1001.0 / 30000.0;
        return true;
    }
    out =
        double(int64(hours) * 3600 + int64(minutes) * 60 + seconds) + double(frames) / framesPerSecond(rate);
    return true;
}

void TMtcReader::nextWindow() {
    // Counted after the flag was stored: a time decoded under the new window was decoded after
    // the input thread could see the new flag.
    window.fetch_add(1, std::memory_order_acq_rel);
}

bool TMtcReader::isReceiving() const {
    return receiving.load(std::memory_order_acquire) &&
           publishedWindow.load(std::memory_order_acquire) == window.load(std::memory_order_acquire);
}

void TMtcReader::resetDecoder() {
    nextPiece = 0;
    sysexLength = -1;
    quarterFrameStatus = false;
}

void TMtcReader::publish(double value, double at, int32 rate) {
    sequence.fetch_add(1, std::memory_order_acq_rel);
    time.store(value, std::memory_order_release);
    reference.store(at, std::memory_order_release);
    sequence.fetch_add(1, std::memory_order_acq_rel);
    frameRate.store(rate, std::memory_order_release);
    lastComplete = at;
    hasComplete = true;
    publishedWindow.store(readingWindow, std::memory_order_release);
    receiving.store(true, std::memory_order_release);
}

void TMtcReader::quarterFrame(uint8 data, double at) {
    const int32 piece = data >> 4;
    // The pieces come in order from 0; any other order starts the sequence again.
    if (piece != nextPiece) {
        nextPiece = 0;
        if (piece != 0) return;
    }
    pieces[piece] = data & 0x0F;
    nextPiece = piece + 1;
    if (piece != 7) return;
    nextPiece = 0;
    const int32 frames = pieces[0] | ((pieces[1] & 0x1) << 4);
    const int32 seconds = pieces[2] | ((pieces[3] & 0x3) << 4);
    const int32 minutes = pieces[4] | ((pieces[5] & 0x3) << 4);
    const int32 hours = pieces[6] | ((pieces[7] & 0x1) << 4);
    const int32 rate = (pieces[7] >> 1) & 0x3;
    double start = 0.0;
    if (!toSeconds(hours, minutes, seconds, frames, rate, start)) return;
    // The eighth piece arrives two frames after the frame the sequence names.
    publish(start + 2.0 / framesPerSecond(rate), at, rate);
}

void TMtcReader::fullFrame(double at) {
    if (sysexLength != kFullFrameLength || sysex[1] != 0x7F || sysex[3] != 0x01 || sysex[4] != 0x01) return;
    const int32 rate = (sysex[5] >> 5) & 0x3;
    double value = 0.0;
    if (!toSeconds(sysex[5] & 0x1F, sysex[6], sysex[7], sysex[8], rate, value)) return;
    nextPiece = 0;
    publish(value, at, rate);
}

void TMtcReader::receiveMidi(const uint8* bytes, int32 count, double at) {
    if (!bytes || count <= 0 || !std::isfinite(at)) return;
    // The window is read before the flags, so that a switch in between makes what this call
    // decodes count for the old window only.
    readingWindow = window.load(std::memory_order_acquire);
    if (readingWindow != decoderWindow) {
        // A message begun in an earlier window is not finished in this one.
        resetDecoder();
        decoderWindow = readingWindow;
    }
    if (!receptionOn()) {
        resetDecoder();
        // Takes back a time published while reception was being switched off.
        receiving.store(false, std::memory_order_release);
        return;
    }
    for (int32 i = 0; i < count; ++i) {
        const uint8 byte = bytes[i];
        if (byte >= 0xF8) continue; // real-time messages may come between any bytes
        if (byte & 0x80) {
            // A status byte ends a message that was not complete.
            quarterFrameStatus = byte == kQuarterFrame;
            if (byte == kSysexStart) {
                sysexLength = 0;
                sysex[sysexLength++] = byte;
            } else if (byte == kSysexEnd && sysexLength > 0) {
                if (sysexLength < int32(sizeof(sysex))) sysex[sysexLength++] = byte;
                fullFrame(at);
                sysexLength = -1;
            } else {
                sysexLength = -1;
            }
            continue;
        }
        if (quarterFrameStatus) {
            quarterFrame(byte, at);
            // A quarter frame has one data byte.
            quarterFrameStatus = false;
        } else if (sysexLength >= 0) {
            // Longer messages are no full frame: they are only counted past.
            if (sysexLength < int32(sizeof(sysex)))
                sysex[sysexLength++] = byte;
            else
                sysexLength = int32(sizeof(sysex)) + 1;
        }
    }
    checkTimeout(at);
}

void TMtcReader::checkTimeout(double at) {
    if (!hasComplete || !std::isfinite(at)) return;
    if (at - lastComplete > kTimeoutSeconds || at < lastComplete - kTimeoutSeconds)
        receiving.store(false, std::memory_order_release);
}

TMtcReader* TMtcReader::findInStudio() {
    PStudio* studio = PStudio::instance();
    PDevice* device = studio ? studio->findDevice(kDeviceName) : nullptr;
    return device && device->isTypeOf("TMtcReader") ? static_cast<TMtcReader*>(device) : nullptr;
}
