/*
 * Checks a moment kept as unsigned 32-bit seconds of universal time, counted from a reference day,
 * and its reading as local time in a chosen zone. A fixture switches the TZ variable and refreshes
 * CmTime, and a second one built on it also resets the program language, since both settings are
 * global and would leak into later tests. Expected moments come from utcSeconds, which works
 * without any zone. The text tests print in one language and parse in the same one; the duration
 * test at the end needs neither fixture.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/time/durationtext.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/flocale.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs a test in a named zone of the TZ database and puts the previous zone back.
class ZoneFixture : public ::testing::Test {
protected:
    // The variable is set before the refresh, so that the refresh finds the new zone. Call this
    // before building a CmTime from local hours, because the conversion to stored seconds uses the
    // zone in force at that moment.
    void useZone(const char* name) {
        zone.set(name);
        CmTime::refreshTimeZone();
    }
    // gtest calls this after a failed ASSERT too, so a broken test does not pass its zone on.
    void TearDown() override {
        zone.restore();
        CmTime::refreshTimeZone();
    }
    ScopedEnv zone{"TZ", std::getenv("TZ")};
};

int64 utcSeconds(uint32 day, uint32 month, uint32 year, int64 h, int64 m, int64 s) {
    // The day number is widened to 64 bits first, so a day before the reference day gives a
    // negative count instead of wrapping. The date must exist: julianDay returns 0 for an
    // impossible one, which would give a large negative result.
    return (static_cast<int64>(CmDate::julianDay(day, month, year)) - CmDate::kReferenceDay) * 86400 +
           h * 3600 + m * 60 + s;
}

} // namespace

using CmTimeZone = ZoneFixture;

TEST_F(CmTimeZone, daylightSavingFollowsTheZoneDataOfEachYear) {
    struct Case {
        const char* zone;
        uint32 day, month, year, hour;
        bool dst;
    };
    // Some dates lie right at a change: in 2006 New York switched on Sunday 2 April, so the 1st is
    // still standard time and noon on the 2nd is not.
    const Case cases[] = {
        {"America/New_York", 2, 4, 2006, 12, true},
        {"America/New_York", 1, 4, 2006, 12, false},
        // Since 2007 the US starts in March: fixed rules of the 1990s would say no.
        {"America/New_York", 20, 3, 2010, 12, true},
        {"America/New_York", 10, 11, 2010, 12, false},
        {"Europe/Berlin", 31, 3, 2002, 12, true},
        {"Europe/Berlin", 15, 7, 1970, 12, false}, // West Germany had no summer time then
        {"Australia/Sydney", 15, 1, 2020, 12, true},
        {"Australia/Sydney", 15, 7, 2020, 12, false},
        {"UTC", 15, 7, 2020, 12, false},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        const CmTime local(CmDate(c.day, c.month, c.year), static_cast<int32>(c.hour), 0, 0);
        EXPECT_EQ(local.isDST(), c.dst) << c.zone << " " << c.day << "." << c.month << "." << c.year;
        // Daylight time must not shift what was put in: the same hour and day come back from the
        // stored seconds.
        EXPECT_EQ(local.hour(), static_cast<int32>(c.hour)) << c.zone;
        EXPECT_EQ(local.date().getJulian(), CmDate::julianDay(c.day, c.month, c.year)) << c.zone;
    }
}

TEST_F(CmTimeZone, beginAndEndOfDaylightSaving) {
    struct Case {
        const char* zone;
        uint32 year;
        int64 begin; // universal seconds, 0 for none
        int64 end;
    };
    // New York goes over at 2:00 EST, which is 7:00 universal time, and back at 2:00 EDT, which is
    // 6:00. Sydney's begin lies after its end within the same year.
    const Case cases[] = {
        // 1975: the US started on 23 February, 2:00 EST.
        {"America/New_York", 1975, utcSeconds(23, 2, 1975, 7, 0, 0), utcSeconds(26, 10, 1975, 6, 0, 0)},
        // 31 March 2002 was a Sunday: Europe started that day, 2:00 CET.
        {"Europe/Berlin", 2002, utcSeconds(31, 3, 2002, 1, 0, 0), utcSeconds(27, 10, 2002, 1, 0, 0)},
        // Southern hemisphere: the year begins in daylight time, which ends in April.
        {"Australia/Sydney", 2020, utcSeconds(3, 10, 2020, 16, 0, 0), utcSeconds(4, 4, 2020, 16, 0, 0)},
        {"UTC", 2020, 0, 0},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(CmTime::beginDST(c.year).getSeconds(), static_cast<uint32>(c.begin)) << c.zone;
        EXPECT_EQ(CmTime::endDST(c.year).getSeconds(), static_cast<uint32>(c.end)) << c.zone;
    }
}

TEST_F(CmTimeZone, timeOfDayLivesOnTheReferenceDay) {
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        useZone(zone);
        CmTime time(10, 30, 0);
        EXPECT_EQ(time.hour(), 10) << zone;
        EXPECT_EQ(time.minute(), 30) << zone;
        EXPECT_EQ(time.date().getJulian(), CmDate::kReferenceDay) << zone;
        CmTime now;
        now.setNow();
        EXPECT_EQ(now.date().getJulian(), CmDate::kReferenceDay) << zone;
    }
    // The stored form of a time of day: the zone's standard offset, as files always held it.
    struct Case {
        const char* zone;
        uint32 seconds;
    };
    // 10:30 is 37800 seconds. Kolkata is 5:30 ahead, so 19800 are taken off and 18000 remain; New
    // York is 5 hours behind, so 18000 are added and 55800 result.
    for (Case c :
         {Case{"UTC", 37800}, Case{"Asia/Kolkata", 37800 - 19800}, Case{"America/New_York", 37800 + 18000}}) {
        useZone(c.zone);
        EXPECT_EQ(CmTime(10, 30, 0).getSeconds(), c.seconds) << c.zone;
    }
}

// The stored form is 32-bit; the arithmetic is not, so values near its end stay right and
// values past it are held at the last second instead of wrapping to 1901.
TEST_F(CmTimeZone, computesIn64BitsUpToTheEndOfTheStoredForm) {
    useZone("Europe/Berlin");
    const CmTime late(CmDate(1, 12, 2036), 23, 59, 59);
    EXPECT_EQ(late.date().getJulian(), CmDate::julianDay(1, 12, 2036));
    EXPECT_EQ(late.hour(), 23);
    EXPECT_GT(late.getSeconds(), 0x80000000u);

    useZone("UTC");
    // The largest unsigned 32-bit count is 4294967295 = 49710 * 86400 + 23295, and 23295 seconds
    // are 6:28:15.
    const CmTime last(CmDate(7, 2, 2037), 6, 28, 15);
    EXPECT_EQ(last.getSeconds(), CmTime::kLastSecond);
    const CmTime beyond(CmDate(1, 1, 2040), 0, 0, 0);
    EXPECT_EQ(beyond.getSeconds(), CmTime::kLastSecond);

    // Read as signed numbers, the second value would be negative and come first.
    CmTime below(0x7FFFFFFFu), above(0x80000001u);
    EXPECT_EQ(below.compare(&above), -1);
    EXPECT_EQ(above.compare(&below), 1);
}

TEST_F(CmTimeZone, storesItsSecondsAndAnswersItsInterface) {
    useZone("UTC");
    CmTime time(CmDate(3, 5, 2021), 8, 15, 30);
    auto* attributes = new FAttributes;
    EXPECT_TRUE(time.storeAttributes(*attributes));
    CmTime restored;
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_TRUE(restored.isEqual(&time));
    attributes->release();

    auto* face = static_cast<ITime*>(ClassFactory::instance()->createInstance(ITime::iid));
    ASSERT_NE(face, nullptr);
    void* object = nullptr;
    ASSERT_EQ(face->queryInterface(FObject::iid, &object), kResultOk);
    auto* created = static_cast<CmTime*>(static_cast<FObject*>(object));
    created->setSeconds(time.getSeconds());
    int32 hour = 0;
    face->getHour(&hour);
    EXPECT_EQ(hour, 8);
    CmDate* date = new CmDate;
    EXPECT_EQ(face->getDate(date->getInterface()), kResultOk);
    EXPECT_EQ(date->getJulian(), CmDate::julianDay(3, 5, 2021));
    // getDate fills an object of the caller, so it has to refuse null and an object that is not a
    // date, here the time itself.
    EXPECT_EQ(face->getDate(nullptr), kInvalidArgument);
    EXPECT_EQ(face->getDate(static_cast<FObject*>(created)), kInvalidArgument);
    date->release();
    created->release();
    face->release();
}

namespace {

// Switches the program's language for one test and back to English.
class LanguageFixture : public ZoneFixture {
protected:
    void TearDown() override {
        // The override replaces the zone clean-up, so the base version has to be called as well.
        FLocale::instance()->setLanguageIndex(0);
        ZoneFixture::TearDown();
    }
};

} // namespace

using DateText = LanguageFixture;

TEST_F(DateText, datesPrintAndParseBackInTheProgramLanguage) {
    struct Case {
        int32 languageIndex;
        const char16* longDecember; // text the long form must hold
    };
    // Language 3 writes the month as a number in its long form, so the table asks for 12 there.
    const Case cases[] = {
        {0, u"December"}, {1, u"Dezember"}, {2, u"décembre"}, {4, u"diciembre"}, {3, u"12"}};
    const CmDate dates[] = {CmDate(24, 12, 2024), CmDate(1, 1, 1999), CmDate(29, 2, 2000)};
    for (const Case& c : cases) {
        FLocale::instance()->setLanguageIndex(c.languageIndex);
        String christmas;
        ASSERT_TRUE(dates[0].print(christmas, CmDate::kLongDate)) << c.languageIndex;
        EXPECT_TRUE(christmas.contains(ConstString(c.longDecember))) << c.languageIndex;
        for (const CmDate& date : dates) {
            // Each style must carry enough of the year to bring back 1999, 2000 and 2024, and
            // 24.12. cannot be read with day and month swapped.
            for (int32 style : {0, 1, 2}) {
                String text;
                ASSERT_TRUE(date.print(text, style));
                CmDate parsed;
                EXPECT_TRUE(parsed.parse(text.text16())) << c.languageIndex << " " << text.text8();
                EXPECT_EQ(parsed.getJulian(), date.getJulian()) << c.languageIndex << " " << text.text8();
            }
        }
    }
}

TEST_F(DateText, badTextAndStylesLeaveValuesUnchanged) {
    CmDate date(5, 5, 2005);
    String text("unchanged");
    EXPECT_FALSE(date.print(text, 3));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(date.parse(u"no date at all"));
    EXPECT_FALSE(date.parse(u""));
    EXPECT_EQ(date.getJulian(), CmDate::julianDay(5, 5, 2005));
    CmTime time(1000);
    EXPECT_FALSE(time.parse(String("25 o'clock")));
    EXPECT_EQ(time.getSeconds(), 1000u);
}

TEST_F(DateText, timesPrintAndParseBack) {
    useZone("Europe/Berlin");
    for (int32 language : {0, 1, 2}) {
        FLocale::instance()->setLanguageIndex(language);
        const CmTime time(10, 30, 15);
        String text;
        ASSERT_TRUE(time.print(text, true));
        CmTime parsed;
        ASSERT_TRUE(parsed.parse(text)) << text.text8();
        // A time alone lands on the reference day.
        EXPECT_EQ(parsed.getSeconds(), time.getSeconds()) << text.text8();
        EXPECT_EQ(parsed.date().getJulian(), CmDate::kReferenceDay);

        String shortText;
        ASSERT_TRUE(time.print(shortText, false));
        EXPECT_LT(shortText.length(), text.length());
    }
    // The next text puts the month first and uses PM, so the language has to be English again.
    FLocale::instance()->setLanguageIndex(0);
    CmTime moment;
    ASSERT_TRUE(moment.parse(String("7/4/2021, 3:05:09 PM")));
    // 7/4 is 4 July; 3:05:09 PM is 15:05:09 in Berlin, two hours ahead in summer, so 13:05:09
    // universal time.
    EXPECT_EQ(moment.getSeconds(), static_cast<uint32>(utcSeconds(4, 7, 2021, 13, 5, 9)));
}

// Times typed as 24-hour digits read in every program language, also in English, whose own time
// format wants AM or PM; they land on the reference day without daylight adjustment.
TEST_F(DateText, readsTwentyFourHourDigitsInEveryLanguage) {
    struct Case {
        const char* text;
        bool reads;
        int32 hour, minute, second;
    };
    const Case cases[] = {
        {"10:15:20", true, 10, 15, 20}, {"22:15", true, 22, 15, 0},       {"7:05", true, 7, 5, 0},
        {"25:00", false, 0, 0, 0},      {"10:15 apples", false, 0, 0, 0},
    };
    useZone("UTC");
    for (int32 language : {0, 1, 2}) {
        FLocale::instance()->setLanguageIndex(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in language " + std::to_string(language));
            // A fresh value for each text, so that a refused one can be seen to leave 1000 in
            // place.
            CmTime time(1000);
            EXPECT_EQ(time.parse(String(c.text)), c.reads);
            if (!c.reads) {
                EXPECT_EQ(time.getSeconds(), 1000u);
                continue;
            }
            EXPECT_EQ(time.hour(), c.hour);
            EXPECT_EQ(time.minute(), c.minute);
            EXPECT_EQ(time.second(), c.second);
            EXPECT_EQ(time.date().getJulian(), CmDate::kReferenceDay);
        }
    }
    FLocale::instance()->setLanguageIndex(0);
}

TEST(Duration, wordsForSeconds) {
    struct Case {
        uint32 seconds;
        bool coarse;
        const char* text;
    };
    // An amount has to go past a unit before it is split: 60 stays 60 seconds, 61 does not.
    // Likewise 86461 still reads as 24 hours and a bit, but 93605, which is 26 hours, becomes 1
    // day 2 hours. Units that are zero are left out, and coarse keeps the two largest: 3725 = 3600
    // + 120 + 5 loses its 5 seconds.
    const Case cases[] = {
        {0, false, "0 seconds"},
        {1, false, "1 second"},
        {60, false, "60 seconds"},
        {61, false, "1 minute 1 second"},
        {3600, false, "1 hour"},
        {3725, false, "1 hour 2 minutes 5 seconds"},
        {3725, true, "1 hour 2 minutes"},
        {86400, false, "24 hours"},
        {86400 + 61, false, "24 hours 1 minute 1 second"},
        {2 * 86400 + 3600 + 61, false, "2 days 1 hour 1 minute 1 second"},
        {2 * 86400 + 3600 + 61, true, "2 days 1 hour"},
        {86400 + 7200 + 5, true, "1 day 2 hours"},
    };
    for (const Case& c : cases) {
        String text("old");
        setDuration(text, c.seconds, c.coarse);
        EXPECT_EQ(text, c.text) << c.seconds << (c.coarse ? " coarse" : "");
    }
    String viaTime;
    // The stored number itself is the duration, so the result is the same in any zone.
    CmTime(3725).printDuration(viaTime, true);
    EXPECT_EQ(viaTime, "1 hour 2 minutes");
}
