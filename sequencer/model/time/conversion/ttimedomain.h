// `TTimeDomain`, the unit a time is measured in, and `gSecondsDomain`, the common currency of
// the model: converting any time into it yields seconds.
//
// A linear domain is a fixed number of seconds per unit (its period): seconds, samples at a
// given rate, video frames and film frames. A musical domain (ticks or whole bars) has no period;
// it holds one counted reference on a tempo map and one on a signature map and converts through
// them. A plain record copied by value: copying adds references to the maps, destroying or
// reassigning releases them. It does not lock, and conversion, arithmetic and comparison allocate
// nothing; a linear conversion is one multiplication and one division, so any thread may convert
// linear times. Musical conversion calls the maps, which guard themselves.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmArchive;
class FAttributes;
class TSignatureTrack;
class TTempoTrack;

class TTimeDomain {
public:
    // Type codes; they are stored in archives and attribute sets, so they never change.
    static constexpr int32 kMusicalTicks = 0;   // ticks, 480 per quarter note, through the maps
    static constexpr int32 kSeconds = 1;        // seconds
    static constexpr int32 kFrames24 = 2;       // 24 frames per second
    static constexpr int32 kFrames25 = 3;       // 25
    static constexpr int32 kFrames2997 = 4;     // 30000/1001, non-drop labels
    static constexpr int32 kFrames30 = 5;       // 30
    static constexpr int32 kFrames2997Drop = 6; // 30000/1001, drop-frame labels
    static constexpr int32 kFrames30Drop = 7;   // 30, drop-frame labels
    static constexpr int32 kFeetFrames16mm = 8; // film frames, 40 per foot, 24 × pull factors
    static constexpr int32 kFeetFrames35mm = 9; // quarter frames, 16 frames per foot, 96 × pull factors
    static constexpr int32 kSamples = 10;       // samples at the rate given to setType
    static constexpr int32 kFramesUser = 11;    // the user-definable frame rate
    static constexpr int32 kFrames23976 = 12;   // 24000/1001
    static constexpr int32 kFrames24975 = 13;   // 25000/1001
    static constexpr int32 kFrames5994 = 14;    // 60000/1001
    static constexpr int32 kFrames60 = 15;      // 60
    static constexpr int32 kMusicalBars = 16;   // whole bars (0-based bar index), through the maps

    // Seconds.
    TTimeDomain() = default;
    // Starts as seconds, then setType (type, rate).
    TTimeDomain(int32 type, double rate) { setType(type, rate); }
    // Musical over the two maps (either may be null); a type other than ticks or bars is ticks.
    // Adds a reference to each map given.
    TTimeDomain(TTempoTrack* tempo, TSignatureTrack* signature, int32 type = kMusicalTicks);
    TTimeDomain(const TTimeDomain& other);
    TTimeDomain& operator=(const TTimeDomain& other);
    ~TTimeDomain();

    // Releases the maps of a musical domain, stores the type and sets its period. Ticks and bars
    // mean nothing without maps and become seconds; samples take period 1 / rate; every other
    // type takes 1 / getFramesPerSecond (type) and ignores rate. A code that is not one of the
    // types above is kept with period 1.
    void setType(int32 type, double rate);
    // Makes this domain musical over the two maps (either may be null), adding a reference to
    // each map it did not hold yet and releasing each one it gives up. A type other than ticks or
    // bars is ticks.
    void setMusical(TTempoTrack* tempo, TSignatureTrack* signature, int32 type = kMusicalTicks);

    // True for ticks and bars (the type with bit 4 masked off is 0).
    bool isMusical() const { return isMusicalType(type); }
    static bool isMusicalType(int32 type) { return (type & ~0x10) == 0; }

    // value, measured in from, measured in to. Zero is zero in every domain; equal domains (for
    // musical ones: the same tempo map) return value unchanged; otherwise value goes through
    // seconds, ticks or bars as the types ask. A musical side without the map it needs gives 0,
    // never a call through null. A zero period gives a non-finite result: callers keep periods
    // positive, and loading refuses periods that are not.
    static double convert(const TTimeDomain& from, const TTimeDomain& to, double value);

    // Units in 24 hours, used to split days off timecode; the 1000/1001 rates count nominal
    // labels (24, 25, 30 or 60 per second), the drop-frame types the labels left after dropping.
    double getUnitsPerDay() const;

    // Units per second of a type: frames for the frame and film types; 1 for ticks, seconds,
    // samples, bars and any other code.
    static double getFramesPerSecond(int32 type);
    // Types 6 and 7.
    static bool isDropFrame(int32 type);
    // The 1000/1001 rates: types 4, 6, 12, 13 and 14.
    static bool isPulledRate(int32 type);

    // Process-wide time-base values. Written on the main thread, read from any thread without a
    // lock (each is one atomic word).
    static double getTicksPerQuarter() { return 480.0; }
    // Default 60. The frame-radix of type 11 in the time fields reads it from here.
    static int32 getUserFrameRate();
    static void setUserFrameRate(int32 rate);
    // Default 1.0; set by the transport when the audio device gets a rate and a pull factor.
    static double getPullFactor();
    static void setPullFactor(double factor);
    // Default 1.0; set by the project setup from its "filmPullFactor".
    static double getFilmPullFactor();
    static void setFilmPullFactor(double factor);

    // Binary form: the type (int32), then the period (double) or, for a musical domain, the
    // tempo map and the signature map as two archived objects. Loading refuses a period that is
    // not finite and above 0 or whose rate (1 / period) is not finite, and a stored object that
    // is not the map it stands for; a musical
    // domain whose maps do not both arrive becomes seconds and the load answers false. Every
    // other failure leaves this domain as it was.
    bool save(CmArchive& archive) const;
    bool load(CmArchive& archive);
    // What load did: took what was stored, fell back to seconds, or refused and kept the domain.
    enum LoadResult : int32 { kLoaded, kFellBackToSeconds, kRefused };
    LoadResult loadChecked(CmArchive& archive);

    // The in-memory copy form, for archives that never leave this process: the type (int32),
    // then for a musical domain the keys of its two maps in the table of live maps (tlivemaps.h)
    // as two 8-byte values, for a linear one its units per second (double). Loading a musical
    // domain looks the keys up; a key of no live map gives the same fall-back as load, a rate that
    // is not finite and above 0 is refused.
    bool saveLocal(CmArchive& archive) const;
    LoadResult loadLocal(CmArchive& archive);

    // Attribute form: a sub-attribute set under name holding "Type" and "Period" (linear) or
    // "Tempo Track" and "Signature Track" (musical; left out while bit 0 of the store-filter mask
    // is set). Restoring finds the maps in the set, then in the enclosing one (attributes), and
    // makes a fresh map through the class registry otherwise; without both maps the domain is
    // seconds and restore answers false. Without the set or its "Type" the domain is unchanged and
    // restore answers false; a "Period" that load would refuse is refused the same way.
    bool storeAttributes(FAttributes& attributes, const char8* name) const;
    bool restoreAttributes(FAttributes& attributes, const char8* name);

    // The short-cut of convert: the same type and the same period (linear) or the same tempo map
    // (musical), so values pass unchanged.
    bool isSameAs(const TTimeDomain& other) const;

    int32 type = kSeconds;
    // Seconds per unit of a linear domain; 1.0 and unused while the domain is musical.
    double period = 1.0;
    // The maps of a musical domain, each holding one reference (null in a linear domain).
    TTempoTrack* tempoTrack = nullptr;
    TSignatureTrack* signatureTrack = nullptr;

private:
    void releaseMaps();
    // Makes the domain musical of the given type on both maps, or seconds when either is missing,
    // and gives back the caller's reference on each; answers kLoaded or kFellBackToSeconds.
    LoadResult adoptMaps(TTempoTrack* tempo, TSignatureTrack* signature, int32 newType);
};

// {type 1, period 1.0}.
extern const TTimeDomain gSecondsDomain;
