// `CmDate`, a calendar date held as a Julian day number (ACM Algorithm 199, Gregorian
// calendar), and its interface `IDate` for code that holds only an `FUnknown`.
//
// Day number 0 means "no valid date": every failed construction or change produces it. Texts
// are formatted and parsed in the program's language (ICU, for the locale of
// `getProgramLanguageId`); month and day names are English and never translated. A plain
// value owned by its holder; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;

class IDate : public FUnknown {
public:
    // {4EB6B471-2075-4DB3-B073-4209EC3F24C1}; the object also answers kAlternativeIid.
    static constexpr TUID iid = makeTUID(0x4EB6B471, 0x20754DB3, 0xB0734209, 0xEC3F24C1);
    // {7B671324-7727-4BAC-B478-4F83ADA71F13}
    static constexpr TUID kAlternativeIid = makeTUID(0x7B671324, 0x77274BAC, 0xB4784F83, 0xADA71F13);

    // Results: 0 success, 1 failure.
    virtual tresult getDay(int32* out) = 0;
    virtual tresult getMonth(int32* out) = 0;
    virtual tresult getYear(int32* out) = 0;
    virtual tresult setToday() = 0;
    // out holds 128 units; at most 127 characters and a terminator are copied.
    virtual tresult print(int32 style, char16* out) = 0;
    virtual tresult setDay(int32 day) = 0;
    virtual tresult setMonth(int32 month) = 0;
    virtual tresult setYear(int32 year) = 0;

protected:
    ~IDate() = default;
};

class CmDate : public CmObject {
public:
    CMOBJECT_CLASS(CmDate, CmObject)

    // Styles of `print`.
    enum Style : int32 { kShortDate = 0, kLongDate = 1, kLongDate2 = 2 };
    // Julian day number of 1 January 1901, the reference day of `CmTime`.
    static constexpr uint32 kReferenceDay = 2415386;

    CmDate() = default;
    explicit CmDate(uint32 julian) : julian(julian) {}
    CmDate(uint32 day, uint32 month, uint32 year) : julian(julianDay(day, month, year)) {}
    CmDate(uint32 day, const char16* monthName, uint32 year);
    // Day of the year d in year y: y 0 counts d from 1 January 1901 (d = 0); 1..100 mean the
    // years 1901..2000; d = 1 is 1 January.
    CmDate(uint32 dayOfYear, uint32 year);
    CmDate(const CmDate& other) : CmObject(other), julian(other.julian) {}
    CmDate& operator=(const CmDate& other) {
        julian = other.julian;
        return *this;
    }

    // Answers both ids of `IDate` with the date's interface.
    tresult queryInterface(const TUID& iid, void** obj) override;
    IDate* getInterface() { return &face; }

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override { return size ? julian % size : 0; }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The integer attribute that holds the value.
    static constexpr const char8* kJulianKey = "Julian";
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new CmDate(*this); }

    // 0 when invalid; a year below 100 is taken as 1900 + year.
    static uint32 julianDay(uint32 day, uint32 month, uint32 year);
    // 28..31; 0 for a month outside 1..12.
    static uint32 daysInMonth(uint32 month, uint32 year);
    static bool isLeapYear(uint32 year);
    static bool isValid(uint32 day, uint32 month, uint32 year);
    // Whole English names in any case: 1..7 (Monday 1), 1..12; 0 when unknown.
    static int32 dayIndex(const char16* name);
    static int32 monthIndex(const char16* name);
    // Null outside 1..7 and 1..12.
    static const char16* dayName(int32 index);
    static const char16* monthName(int32 index);

    uint32 getJulian() const { return julian; }
    void setJulian(uint32 value) { julian = value; }
    bool isValidDate() const { return julian != 0; }

    uint32 day() const;
    uint32 month() const;
    uint32 year() const;
    uint32 dayOfYear() const;
    // 1 = Monday .. 7 = Sunday.
    uint32 weekDay() const { return julian % 7 + 1; }
    bool isLeapYear() const { return isLeapYear(year()); }
    const char16* nameOfDay() const { return dayName(static_cast<int32>(weekDay())); }
    const char16* nameOfMonth() const { return monthName(static_cast<int32>(month())); }
    uint32 toCalendar(uint32& month, uint32& day, uint32& year) const;
    // Day of the year of the 1st of this date's month, or of month in this date's year.
    uint32 firstDayOfMonth() const { return firstDayOfMonth(month()); }
    uint32 firstDayOfMonth(uint32 month) const;

    bool setDay(uint32 day);
    // True also when the day does not exist in the new month (the date becomes 0).
    bool setMonth(uint32 month);
    bool setYear(uint32 year);
    void setToday();
    // The latest date strictly before this one on the weekday (1..7 or its name); 0 otherwise.
    CmDate previous(int32 weekday) const;
    CmDate previous(const char16* dayName) const { return previous(dayIndex(dayName)); }
    CmDate addDays(int32 n) const { return CmDate(julian + static_cast<uint32>(n)); }
    // The difference of the day numbers, used as a day count.
    CmDate subtract(const CmDate& other) const { return CmDate(julian - other.julian); }

    // Styles 0..2; false (result unchanged) for other styles and when formatting fails.
    bool print(String& result, int32 style) const;
    // False (date unchanged) when the text is no date in the program's language.
    bool parse(const char16* text);

private:
    // The interface shares the date's reference count; kept apart so that its result-code
    // operations do not overload the date's own bool ones.
    class Face : public IDate {
    public:
        explicit Face(CmDate* date) : date(date) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return date->queryInterface(iid, obj);
        }
        uint32 addRef() override { return date->addRef(); }
        uint32 release() override { return date->release(); }
        tresult getDay(int32* out) override;
        tresult getMonth(int32* out) override;
        tresult getYear(int32* out) override;
        tresult setToday() override;
        tresult print(int32 style, char16* out) override;
        tresult setDay(int32 day) override;
        tresult setMonth(int32 month) override;
        tresult setYear(int32 year) override;

    private:
        CmDate* date;
    };

    uint32 julian = 0;
    Face face{this};
};
