// `CmTime`, a point in time held as seconds since 1 January 1901, 00:00 universal time, and
// its interface `ITime` for code that holds only an `FUnknown`.
//
// The stored form stays an unsigned 32-bit count (archives and attribute trees keep it), so
// the last representable moment is 7 February 2037, 06:28:15 UTC; all arithmetic is done in
// 64 bits and results beyond that range are clamped to it rather than wrapped. From 1970 on,
// local time and daylight saving come from the system's time-zone data (the TZ database
// through localtime_r and mktime) of each moment, so every year has its own rules; earlier
// moments, among them every time of day on the reference day, use the zone's standard offset.
// A plain value owned by its holder; one thread at a time.
#pragma once

#include "sequencer/base/time/cmdate.h"

class ITime : public FUnknown {
public:
    // {AB108A08-4C06-492A-B99E-D67943466024}
    static constexpr TUID iid = makeTUID(0xAB108A08, 0x4C06492A, 0xB99ED679, 0x43466024);

    virtual tresult getHour(int32* out) = 0;
    virtual tresult getMinute(int32* out) = 0;
    virtual tresult getSecond(int32* out) = 0;
    virtual tresult setNow() = 0;
    // Sets a "CmDate" behind date to this time's local date; kInvalidArgument for anything else.
    virtual tresult getDate(FUnknown* date) = 0;

protected:
    ~ITime() = default;
};

class CmTime : public CmObject {
public:
    CMOBJECT_CLASS(CmTime, CmObject)

    // Seconds from 1 January 1901 to 1 January 1970.
    static constexpr int64 kUnixEpoch = 2177452800;
    static constexpr uint32 kLastSecond = 0xFFFFFFFFu;

    CmTime() = default;
    explicit CmTime(uint32 seconds) : seconds(seconds) {}
    // A time of day on the reference day, 1 January 1901 (local wall clock).
    CmTime(int32 hour, int32 minute, int32 second);
    // Local wall-clock time on date; daylight saving applies as the zone had it then.
    CmTime(const CmDate& date, int32 hour, int32 minute, int32 second);
    // date with the local time of day of time.
    CmTime(const CmDate& date, const CmTime& time);
    CmTime(const CmTime& other) : CmObject(other), seconds(other.seconds) {}
    CmTime& operator=(const CmTime& other) {
        seconds = other.seconds;
        return *this;
    }

    tresult queryInterface(const TUID& iid, void** obj) override;
    ITime* getInterface() { return &face; }

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override { return size ? seconds % size : 0; }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The integer attribute that holds the value.
    static constexpr const char8* kSecondsKey = "Seconds";
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new CmTime(*this); }

    uint32 getSeconds() const { return seconds; }
    void setSeconds(uint32 value) { seconds = value; }

    // Local wall clock.
    int32 hour() const;
    int32 minute() const;
    int32 second() const;
    int32 hourGMT() const { return static_cast<int32>(seconds % 86400 / 3600); }
    int32 minuteGMT() const { return static_cast<int32>(seconds % 86400 % 3600 / 60); }
    int32 secondGMT() const { return static_cast<int32>(seconds % 60); }
    // The local date.
    CmDate date() const;
    bool isDST() const { return isDST(seconds); }
    // Shifted to local wall-clock seconds.
    CmTime localTime() const;

    static bool isDST(int64 seconds);
    // The moments daylight saving begins and ends in year (local rules); 0 when it does not.
    static CmTime beginDST(uint32 year);
    static CmTime endDST(uint32 year);
    // Re-reads the system time zone (TZ); start-up does it once. For a change of zone.
    static void refreshTimeZone();
    // Seconds to add to local standard time to get universal time (the C runtime's timezone).
    static int32 getZoneOffset();

    // The current local time of day on the reference day.
    void setNow();

    bool print(String& result, bool withSeconds) const;
    // A time only gives a value on the reference day; a date and time gives that moment.
    bool parse(const String& text);
    // The seconds as a duration text ("1 hour 5 minutes").
    void printDuration(String& result, bool coarse) const;

private:
    class Face : public ITime {
    public:
        explicit Face(CmTime* time) : time(time) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return time->queryInterface(iid, obj);
        }
        uint32 addRef() override { return time->addRef(); }
        uint32 release() override { return time->release(); }
        tresult getHour(int32* out) override;
        tresult getMinute(int32* out) override;
        tresult getSecond(int32* out) override;
        tresult setNow() override;
        tresult getDate(FUnknown* date) override;

    private:
        CmTime* time;
    };

    // Local seconds since the reference day (wall clock) of this moment.
    int64 localSeconds() const;

    uint32 seconds = 0;
    Face face{this};
};
