// Time domains and times: the seconds and sample domains, conversion between them and the
// process-wide transport pointer.
#include "sequencer/model/time/tgtransport.h"
#include "sequencer/model/time/ttime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the arithmetic of time domains, in which a domain is a type with a period in seconds, and
// a value is converted by the ratio of two periods. Tables of cases cover setting a domain,
// converting bare values and converting whole TTime objects. A separate test takes the degenerate
// rate 0, where plain arithmetic would break down. The last test follows the global transport
// pointer through the life of one object.
TEST(TTimeDomainTest, setTypeGivesThePeriodOfEachType) {
    struct Case {
        const char* name;
        int32 type;
        double rate;
        int32 expectedType;
        double expectedPeriod;
    } cases[] = {
        {"seconds", TTimeDomain::kSeconds, 48000.0, TTimeDomain::kSeconds, 1.0},
        {"samples at 48 kHz", TTimeDomain::kSamples, 48000.0, TTimeDomain::kSamples, 1.0 / 48000.0},
        {"samples at 44.1 kHz", TTimeDomain::kSamples, 44100.0, TTimeDomain::kSamples, 1.0 / 44100.0},
        {"musical ticks without maps", 0, 48000.0, TTimeDomain::kSeconds, 1.0},
        {"musical bars without maps", 16, 48000.0, TTimeDomain::kSeconds, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeDomain domain;
        // Starts from a type and period that no case expects, so setType has to overwrite both.
        // The musical cases would otherwise pass on a default domain, which is already seconds
        // with period 1.
        domain.setType(TTimeDomain::kSamples, 96000.0);
        domain.setType(c.type, c.rate);
        EXPECT_EQ(domain.type, c.expectedType);
        EXPECT_EQ(domain.period, c.expectedPeriod);
        // The constructor has to agree with setType, including the fall-back to seconds for
        // musical types that have no maps.
        const TTimeDomain made(c.type, c.rate);
        EXPECT_EQ(made.type, c.expectedType);
        EXPECT_EQ(made.period, c.expectedPeriod);
    }
}

TEST(TTimeDomainTest, defaultAndGlobalDomainsAreSeconds) {
    for (const TTimeDomain& domain : {TTimeDomain(), gSecondsDomain}) {
        EXPECT_EQ(domain.type, TTimeDomain::kSeconds);
        EXPECT_EQ(domain.period, 1.0);
    }
}

TEST(TTimeDomainTest, convertsBetweenSecondsAndSampleDomains) {
    const TTimeDomain seconds;
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    const TTimeDomain at44k(TTimeDomain::kSamples, 44100.0);
    struct Case {
        const char* name;
        // The references may bind to temporaries in the table: brace initialisation of an
        // aggregate extends their life to that of the array.
        const TTimeDomain& from;
        const TTimeDomain& to;
        double value;
        double expected;
    } cases[] = {
        {"samples to samples by the ratio of the periods", at48k, at44k, 48000.0, 44100.0},
        {"samples to seconds", at48k, seconds, 24000.0, 0.5},
        {"seconds to samples", seconds, at44k, 2.0, 88200.0},
        {"negative seconds to samples", seconds, at48k, -1.5, -72000.0},
        {"seconds to seconds unchanged", seconds, gSecondsDomain, 1.25, 1.25},
        {"samples to the same rate unchanged", at48k, TTimeDomain(TTimeDomain::kSamples, 48000.0), 12345.678,
         12345.678},
        {"zero stays zero", at48k, at44k, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For example, 48000 samples at 48 kHz last one second, which is 44100 samples at 44.1
        // kHz. The comparison allows for rounding in the periods, which are not exact in binary.
        EXPECT_DOUBLE_EQ(TTimeDomain::convert(c.from, c.to, c.value), c.expected);
    }
}

TEST(TTimeDomainTest, zeroAndEqualDomainsSkipTheArithmetic) {
    // A sample domain of rate 0 has an infinite period: only the short-cuts keep results finite.
    const TTimeDomain noRate(TTimeDomain::kSamples, 0.0);
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    // Zero times an infinite period would be NaN, so a zero value has to return before the
    // multiplication.
    EXPECT_EQ(TTimeDomain::convert(noRate, at48k, 0.0), 0.0);
    EXPECT_EQ(TTimeDomain::convert(at48k, noRate, 0.0), 0.0);
    // Equal domains have to return early as well, because infinity divided by infinity is NaN.
    EXPECT_EQ(TTimeDomain::convert(noRate, noRate, 7.0), 7.0);
    // Neither short-cut applies here, so the infinite period reaches the result. This shows that
    // the cases above depend on the short-cuts.
    EXPECT_FALSE(std::isfinite(TTimeDomain::convert(noRate, at48k, 7.0)));
}

TEST(TTimeTest, convertToGivesTheValueInAnotherDomain) {
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    struct Case {
        const char* name;
        TTime time;
        const TTimeDomain& target;
        double expected;
    } cases[] = {
        {"default time is zero seconds", TTime(), gSecondsDomain, 0.0},
        {"samples into seconds", TTime(TTimeDomain::kSamples, 44100.0, 22050.0), gSecondsDomain, 0.5},
        {"seconds into samples", TTime(gSecondsDomain, 0.25), at48k, 12000.0},
        {"samples into samples", TTime(at48k, 96000.0), TTimeDomain(TTimeDomain::kSamples, 44100.0), 88200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Traced for the last case: 96000 samples at 48 kHz are 2 seconds, and 2 times 44100 gives
        // 88200.
        EXPECT_DOUBLE_EQ(c.time.convertTo(c.target), c.expected);
    }
}

TEST(TTimeTest, convertingConstructorsTakeTheNewDomain) {
    const TTime source(TTimeDomain::kSamples, 48000.0, 72000.0);
    // Converts the moment instead of relabelling the number: 72000 samples at 48 kHz become 1.5
    // seconds, and below 66150 samples at 44.1 kHz.
    const TTime inSeconds(gSecondsDomain, source);
    EXPECT_EQ(inSeconds.domain.type, TTimeDomain::kSeconds);
    EXPECT_DOUBLE_EQ(inSeconds.value, 1.5);
    const TTime at44k(TTimeDomain::kSamples, 44100.0, source);
    EXPECT_EQ(at44k.domain.type, TTimeDomain::kSamples);
    EXPECT_EQ(at44k.domain.period, 1.0 / 44100.0);
    EXPECT_DOUBLE_EQ(at44k.value, 66150.0);
    // The source keeps its own value and domain.
    EXPECT_EQ(source.value, 72000.0);
    EXPECT_EQ(source.domain.period, 1.0 / 48000.0);
}

TEST(TGTransportTest, noTransportUntilOneIsMadeAndNoneAfterItGoes) {
    // Holds only if no earlier test in the same process has left a transport alive.
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
    {
        // Constructing the object registers it as the global transport, and leaving this block
        // clears the pointer again.
        TGTransport transport;
        EXPECT_EQ(TGTransport::getTransport(), &transport);
        EXPECT_EQ(transport.getSampleRate(), 44100.0);
    }
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
}

} // namespace
