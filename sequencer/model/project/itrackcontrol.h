// The interfaces through which other components reach a track and through which a track reaches
// the mixer channel it plays through:
//
// - `ITrackControl`, answered by every track (`MTrackEvent::queryInterface`, under three ids):
//   its parameters, time base, channel, loop range and lock properties;
// - `ITrackProvider`, the object a track hands its mixer channel on activation so that the
//   channel can reach its track's event interface, edit context and event controller.
//
// What a track lends its channel while active (loop handler, colour controller, channel
// extension) goes through the channel's `IMixerChannel` (imixerchannel.h).
//
// Results are the program's status codes: kResultOk (0, also "true"), kResultFalse (1),
// kInvalidArgument, kNotImplemented, kResultFailed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ITrackControl : public FUnknown {
public:
    // {2FC820EB-DC93-441B-9851-EF4F3212B068}; the track answers the two older ids with the same
    // interface.
    static constexpr TUID iid = makeTUID(0x2FC820EB, 0xDC93441B, 0x9851EF4F, 0x3212B068);
    // {7849F17E-1212-49B2-82F6-2425BACC5E5A}
    static constexpr TUID kSecondIid = makeTUID(0x7849F17E, 0x121249B2, 0x82F62425, 0xBACC5E5A);
    // {AE3A033C-70E0-4568-8715-0F35A8A446F2}
    static constexpr TUID kThirdIid = makeTUID(0xAE3A033C, 0x70E04568, 0x87150F35, 0xA8A446F2);

    // The plug interface (with a reference for the caller) of the value with that tag: the
    // track's cached event controller first, then the connected device node; null when neither
    // has one.
    virtual FUnknown* findParameter(int32 tag) = 0;
    // Whether the track's content counts in a linear (seconds or samples) domain.
    virtual bool isLinearTimeBase() = 0;
    // Moves the track's content to seconds (linear) or to the project's musical domain. context:
    // an edit context (kInvalidArgument without one); target: the command target that receives
    // the conversion, or null to convert at once. kResultFalse without a content node;
    // kResultFailed for a musical domain when the context's root lacks its tempo or signature
    // track (ticks without maps cannot be placed). Only an empty node changes, and only when
    // nothing collects (no target, or one in mode kExecuteOnly); moving events between time bases,
    // and a change a collecting target should undo, answer kNotImplemented until the event model
    // converts time bases.
    virtual tresult setTimeBase(FUnknown* context, bool linear, FUnknown* target) = 0;
    virtual tresult reserved1() = 0;
    // The connected device node's interface part (borrowed), or null.
    virtual FUnknown* getChannelInterface() = 0;
    // kResultOk with the track's valid loop range, kResultFalse otherwise.
    virtual tresult getLoopRange(double* start, double* end) = 0;
    virtual tresult reserved2() = 0;
    // "lock" and "permanentLock"; kNotImplemented for other names.
    virtual tresult setProperty(const char8* name, bool value) = 0;
    // "lock" / "permanentLock": kResultOk while set, kResultFalse while clear; kInvalidArgument
    // for other names.
    virtual tresult getProperty(const char8* name) = 0;

protected:
    ~ITrackControl() = default;
};

class ITrackProvider : public FUnknown {
public:
    // {8390B532-CCB7-4F53-ACB4-966788F65A41}
    static constexpr TUID iid = makeTUID(0x8390B532, 0xCCB74F53, 0xACB49667, 0x88F65A41);

    // The track's event interface (borrowed).
    virtual FUnknown* getTrackEventInterface() = 0;
    // The edit context the track's root gives for the track, with a reference for the caller
    // (each call makes a new one), or null.
    virtual FUnknown* getEditContextInterface() = 0;
    // The track's event controller (borrowed; made on first use and kept), or null.
    virtual FUnknown* getEventControllerInterface() = 0;

protected:
    ~ITrackProvider() = default;
};
