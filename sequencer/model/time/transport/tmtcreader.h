// `TMtcReader`, the studio device "MTC Reader": follows MIDI Time Code arriving on a MIDI input.
//
// It decodes quarter-frame messages (0xF1 nn: eight pieces, frames low and high, seconds,
// minutes, hours with the frame rate in the last piece) and full-frame messages
// (F0 7F <device> 01 01 hh mm ss ff F7) into a timecode in seconds (24, 25, 29.97 drop-frame or
// 30 frames per second; drop-frame numbering for 29.97). A quarter-frame time tells the frame at
// which its first piece was sent; it is complete two frames later, with its eighth piece, so the
// time kept is that frame plus two. Each time is kept with the reference position the input gives
// the bytes it hands in (the transport's clock when they arrived): the timecode at that moment.
// Pieces out of order, a field out of its range (hours 0-23, minutes and seconds 0-59, frames
// below the rate) and a message cut short give no time.
//
// Reception runs while the reader is enabled and active (the studio activated it); otherwise
// bytes are dropped. "receivingTimecode" is a value (1 while timecode arrives) that the main
// thread's idle step brings up to date; timecode stops arriving when no complete time came for
// kTimeoutSeconds of reference time (told by the next bytes or `checkTimeout`).
//
// Until the MIDI ports exist, the input is a seam: `receiveMidi`, which the MIDI input (and the
// tests) call. Threads: `receiveMidi` and `checkTimeout` on the input's thread (one thread at a
// time), the time and its reference read on any thread without a lock (a sequence count makes
// the pair consistent), everything else on the main thread.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

#include <atomic>

class UValue;

class TMtcReader : public PDevice {
public:
    CMOBJECT_CLASS(TMtcReader, PDevice)

    static constexpr const char8* kDeviceName = "MTC Reader";
    static constexpr const char8* kReceivingName = "receivingTimecode";
    static constexpr double kTimeoutSeconds = 0.5;

    // The frame rates of the timecode (the two rate bits of the hours).
    enum FrameRate : int32 { k24 = 0, k25 = 1, k2997Drop = 2, k30 = 3 };

    TMtcReader();
    TMtcReader(const TMtcReader& other);
    TMtcReader& operator=(const TMtcReader&) = delete;
    ~TMtcReader() override;
    CmObject* clone() const override { return new TMtcReader(*this); }

    // Reception follows: on while enabled, off otherwise. The idle step keeps the indicator.
    bool activate() override;
    bool deactivate() override;
    // "Idle": the indicator follows isReceiving.
    int32 handleMessage(FMessage* message) override;

    // Stores the flag; while the reader is active, starts or stops reception.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled.load(std::memory_order_acquire); }
    bool isActive() const { return active.load(std::memory_order_acquire); }
    // True while the last complete time was read since reception last started and has not
    // timed out; a time the input thread finished just as reception was switched off or on does
    // not count.
    bool isReceiving() const;
    // The last complete timecode in seconds; 0 without timecode.
    double getTime() const;
    // The reference position at which that timecode was complete.
    double getReferencePosition() const;
    // Both, read together.
    void getTimeAndReference(double& time, double& reference) const;
    int32 getFrameRate() const { return frameRate.load(std::memory_order_acquire); }

    // The MIDI input's bytes, arrived at referencePosition (the transport's clock in seconds).
    void receiveMidi(const uint8* bytes, int32 count, double referencePosition);
    // Timecode stops arriving when none came for kTimeoutSeconds before referencePosition.
    void checkTimeout(double referencePosition);

    // The indicator "receivingTimecode" (a bool value of the reader); `findObject` by that name.
    UValue* getReceivingValue() const { return receivingValue; }
    FUnknown* findObject(const char8* name);

    // The time of a timecode (fields as decoded) in seconds; false for a field out of range.
    static bool toSeconds(int32 hours, int32 minutes, int32 seconds, int32 frames, int32 rate, double& out);

    // The studio's device of that name when it is a reader, else null; no reference added.
    static TMtcReader* findInStudio();

private:
    bool receptionOn() const { return isEnabled() && isActive(); }
    void resetDecoder();
    void quarterFrame(uint8 data, double referencePosition);
    void fullFrame(double referencePosition);
    void publish(double time, double referencePosition, int32 rate);
    // Starts a new reception window (after a change of enabled or active).
    void nextWindow();
    void updateIndicator();

    std::atomic<bool> enabled{true};
    std::atomic<bool> active{false};
    std::atomic<bool> receiving{false};
    // Reception windows: counted up by every switch of reception on the main thread; a time is
    // published with the window the input thread read before it decoded, and counts as
    // received only while that window lasts.
    std::atomic<uint32> window{1};
    std::atomic<uint32> publishedWindow{0};
    std::atomic<int32> frameRate{k25};
    // The time and its reference: written by the input's thread between two steps of the count
    // (odd while writing), read by any thread until an even count stays.
    std::atomic<uint32> sequence{0};
    std::atomic<double> time{0.0};
    std::atomic<double> reference{0.0};
    // The input thread's decoder state, started again in each reception window.
    uint32 decoderWindow = 0;
    uint32 readingWindow = 0;
    uint8 pieces[8] = {};
    int32 nextPiece = 0;
    uint8 sysex[16] = {};
    int32 sysexLength = -1;
    bool quarterFrameStatus = false;
    double lastComplete = 0.0;
    bool hasComplete = false;
    UValue* receivingValue = nullptr;
    bool listening = false;
};
