/*
 * Checks a calendar date that is kept as one day number, with 0 standing for no date. Tables of
 * known dates run through the static julianDay and back through day, month and year, and later
 * tests use julianDay to state the expected result of constructors and setters. The last tests
 * treat the date as an object that is compared, hashed, stored, cloned and made by the class
 * factory, where references taken have to be released again.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <gtest/gtest.h>

TEST(CmDate, julianDayVectors) {
    // An expected 0 marks a day that does not exist, such as 29.2.1900 or 31.4.2024. Year 5 is
    // read as 1905: 2416847 lies 1461 days after 1.1.1901, four years with one leap day.
    struct Case {
        uint32 day, month, year;
        uint32 julian;
    };
    const Case cases[] = {
        {1, 1, 1901, 2415386}, {1, 1, 2000, 2451545}, {29, 2, 1900, 0},        {29, 2, 2000, 2451604},
        {31, 4, 2024, 0},      {1, 1, 5, 2416847},    {31, 12, 2024, 2460676}, {0, 1, 2000, 0},
        {1, 13, 2000, 0},      {1, 0, 2000, 0},       {15, 10, 1582, 2299161}, {28, 2, 2023, 2460004},
        {7, 2, 2037, 2465097},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CmDate::julianDay(c.day, c.month, c.year), c.julian)
            << c.day << "." << c.month << "." << c.year;
        if (c.julian == 0) continue;
        // And back to the calendar (two-digit years come back in full).
        CmDate date(c.julian);
        EXPECT_EQ(date.day(), c.day);
        EXPECT_EQ(date.month(), c.month);
        EXPECT_EQ(date.year(), c.year < 100 ? 1900 + c.year : c.year);
    }
}

TEST(CmDate, calendarQueries) {
    CmDate newYear(1, 1, 2000);
    EXPECT_EQ(newYear.weekDay(), 6u);
    EXPECT_EQ(String(newYear.nameOfDay()), "Saturday");
    EXPECT_EQ(String(newYear.nameOfMonth()), "January");
    EXPECT_EQ(CmDate(31, 12, 2024).dayOfYear(), 366u);
    EXPECT_EQ(CmDate(1, 3, 2023).dayOfYear(), 60u);
    // March starts on day 31 + 29 + 1 = 61 in the leap year 2024. With no argument the date's own
    // month counts, so 10.3.2023 gives 31 + 28 + 1 = 60.
    EXPECT_EQ(CmDate(10, 5, 2024).firstDayOfMonth(3), 61u);
    EXPECT_EQ(CmDate(10, 3, 2023).firstDayOfMonth(), 60u);
    EXPECT_EQ(CmDate(10, 3, 2023).firstDayOfMonth(13), 0u);
    EXPECT_EQ(CmDate::daysInMonth(2, 2024), 29u);
    EXPECT_EQ(CmDate::daysInMonth(2, 1900), 28u);
    EXPECT_EQ(CmDate::daysInMonth(13, 2024), 0u);
    EXPECT_TRUE(CmDate::isValid(29, 2, 2024));
    EXPECT_FALSE(CmDate::isValid(29, 2, 2023));
    EXPECT_EQ(CmDate::dayName(0), nullptr);
    EXPECT_EQ(CmDate::monthName(13), nullptr);
}

TEST(CmDate, dayCountConstructor) {
    struct Case {
        uint32 dayOfYear, year;
        uint32 day, month, fullYear;
    };
    // Year 24 becomes 1924 and 100 becomes 2000, a leap year and so with a 366th day; the pair 0,
    // 0 lands on 1.1.1901.
    const Case cases[] = {
        {0, 0, 1, 1, 1901}, {1, 24, 1, 1, 1924}, {60, 2024, 29, 2, 2024}, {366, 100, 31, 12, 2000}};
    for (const Case& c : cases) {
        CmDate date(c.dayOfYear, c.year);
        EXPECT_EQ(date.getJulian(), CmDate::julianDay(c.day, c.month, c.fullYear))
            << c.dayOfYear << "/" << c.year;
    }
}

TEST(CmDate, namesAreWholeAndCaseInsensitive) {
    struct Case {
        const char16* name;
        int32 month;
        int32 day;
    };
    // Abbreviations find nothing, and a name of the other kind gives 0 as well: march is month 3
    // but no day.
    const Case cases[] = {{u"march", 3, 0},  {u"Mar", 0, 0}, {u"DECEMBER", 12, 0}, {u"sunday", 0, 7},
                          {u"Monday", 0, 1}, {u"", 0, 0},    {nullptr, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CmDate::monthIndex(c.name), c.month);
        EXPECT_EQ(CmDate::dayIndex(c.name), c.day);
    }
    EXPECT_EQ(CmDate(1, u"February", 2024).getJulian(), CmDate::julianDay(1, 2, 2024));
    EXPECT_EQ(CmDate(1, u"Feb", 2024).getJulian(), 0u);
}

TEST(CmDate, previousWeekday) {
    CmDate sunday(4, 3, 2001);
    // The search starts the day before, so a Sunday finds the Sunday a week earlier.
    EXPECT_EQ(sunday.previous(u"Sunday").getJulian(), CmDate::julianDay(25, 2, 2001));
    EXPECT_EQ(CmDate(5, 3, 2001).previous(7).getJulian(), sunday.getJulian());
    EXPECT_EQ(sunday.previous(0).getJulian(), 0u);
    EXPECT_EQ(sunday.previous(u"Sun").getJulian(), 0u);
}

TEST(CmDate, changesRefuseOrZeroAsTheyShould) {
    CmDate january(31, 1, 2024);
    // setMonth reports success although 31 February does not exist, and the date becomes 0; setDay
    // and setYear below refuse such a change and keep the old date.
    EXPECT_TRUE(january.setMonth(2));
    EXPECT_EQ(january.getJulian(), 0u);

    CmDate february(10, 2, 2023);
    const uint32 before = february.getJulian();
    EXPECT_FALSE(february.setDay(30));
    EXPECT_EQ(february.getJulian(), before);
    EXPECT_FALSE(february.setMonth(13));
    EXPECT_TRUE(february.setDay(28));
    EXPECT_EQ(february.getJulian(), CmDate::julianDay(28, 2, 2023));

    CmDate leap(29, 2, 2024);
    EXPECT_FALSE(leap.setYear(2023));
    EXPECT_EQ(leap.year(), 2024u);
    EXPECT_TRUE(leap.setYear(2028));
    EXPECT_EQ(leap.getJulian(), CmDate::julianDay(29, 2, 2028));

    CmDate today;
    today.setToday();
    EXPECT_NE(today.getJulian(), 0u);
    // The difference of two dates is itself a date whose day number is the count of days; 1 comes
    // out only if addDays leaves today unchanged.
    EXPECT_EQ(today.addDays(1).subtract(today).getJulian(), 1u);
}

TEST(CmDate, comparesHashesAndStoresItsDayNumber) {
    CmDate a(1, 1, 2000), b(2, 1, 2000), c(1, 1, 2000);
    EXPECT_TRUE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_EQ(a.compare(&b), -1);
    EXPECT_EQ(b.compare(&a), 1);
    EXPECT_EQ(a.compare(&c), 0);
    EXPECT_EQ(a.hash(7), 2451545u % 7);

    auto* attributes = new FAttributes;
    EXPECT_TRUE(a.storeAttributes(*attributes));
    CmDate restored;
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.getJulian(), a.getJulian());
    attributes->release();

    auto* empty = new FAttributes;
    EXPECT_FALSE(restored.restoreAttributes(*empty));
    empty->release();

    CmObject* copy = a.clone();
    EXPECT_TRUE(a.isEqual(copy));
    copy->release();
}

TEST(CmDate, factoryHandsOutTheDateInterfaceByBothIds) {
    for (const TUID& id : {IDate::iid, IDate::kAlternativeIid}) {
        auto* face = static_cast<IDate*>(ClassFactory::instance()->createInstance(id));
        ASSERT_NE(face, nullptr);
        void* object = nullptr;
        // The query hands out a second reference, which is why both date and face are released at
        // the end.
        ASSERT_EQ(face->queryInterface(FObject::iid, &object), kResultOk);
        // A void pointer has to be cast to the type that was asked for, FObject, before it can go
        // down to CmDate.
        auto* date = static_cast<CmDate*>(static_cast<FObject*>(object));
        EXPECT_TRUE(date->isTypeOf("CmDate"));
        date->setJulian(CmDate::julianDay(15, 6, 2024));
        int32 day = 0, month = 0, year = 0;
        face->getDay(&day);
        face->getMonth(&month);
        face->getYear(&year);
        EXPECT_EQ(day * 10000 + month * 100 + year % 100, 150624);
        EXPECT_EQ(face->setDay(31), kResultFalse);
        EXPECT_EQ(face->setDay(30), kResultOk);
        char16 text[128] = {};
        EXPECT_EQ(face->print(1, text), kResultOk);
        EXPECT_NE(text[0], 0);
        date->release();
        face->release();
    }
    auto* byName = ClassFactory::instance()->createInstance("CmDate");
    ASSERT_NE(byName, nullptr);
    byName->release();
}
