/*
 * Checks the queue of limitation texts that fills while collecting is on. Reports go in through
 * the application class and are read back from the store, so the path between the two is covered
 * as well. The store keeps two things apart: the texts waiting to be taken, and the names already
 * reported in this load, which stop a second text for the same name. This state is static, so the
 * fixture clears it before and after each test.
 */
#include "sequencer/win/edition/limitationreports.h"

#include "sequencer/win/uapplication.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LimitationReportsTest : public testing::Test {
protected:
    void SetUp() override { LimitationReports::clear(); }
    void TearDown() override { LimitationReports::clear(); }

    // Takes the texts out of the queue as it reads them, so a second call finds only what was
    // reported in between.
    static std::vector<std::string> taken() {
        std::vector<std::string> out;
        for (const String& text : LimitationReports::takeTexts()) out.push_back(utf8(text));
        return out;
    }
};

// A step of a loading session: switch collecting, or report a name with a text.
struct LimitationStep {
    enum Kind { kOn, kOff, kReport } kind;
    // The defaults let a switching step be written as {kOn} alone; name and text are read only for
    // kReport.
    const char8* name = nullptr;
    const char16* text = u"";
};

} // namespace

TEST_F(LimitationReportsTest, queuesEachNameOnceAndOnlyWhileCollecting) {
    struct Case {
        const char* name;
        std::vector<LimitationStep> steps;
        std::vector<std::string> expected;
    };
    // The last case shows that a new load also drops texts nobody took: a is queued, collecting
    // goes off and on, and only b is left. Switching on while already on does not do this, so
    // there a stays and b is refused.
    const Case cases[] = {
        {"not collecting: nothing", {{LimitationStep::kReport, "SURROUND", u"a"}}, {}},
        {"collecting: queued", {{LimitationStep::kOn}, {LimitationStep::kReport, "SURROUND", u"a"}}, {"a"}},
        {"a name twice: the first text only",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"a"},
          {LimitationStep::kReport, "SURROUND", u"b"}},
         {"a"}},
        {"two names in the order reported",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"a"},
          {LimitationStep::kReport, "VIDEO", u"v"}},
         {"a", "v"}},
        {"after switching off: ignored, the queue kept",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"a"},
          {LimitationStep::kOff},
          {LimitationStep::kReport, "VIDEO", u"v"}},
         {"a"}},
        {"a null or empty name: ignored",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, nullptr, u"n"},
          {LimitationStep::kReport, "", u"e"}},
         {}},
        {"switching on twice keeps the load's names",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"a"},
          {LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"b"}},
         {"a"}},
        {"a new load reports the name again",
         {{LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"a"},
          {LimitationStep::kOff},
          {LimitationStep::kOn},
          {LimitationStep::kReport, "SURROUND", u"b"}},
         {"b"}},
    };
    for (const Case& c : cases) {
        // The cases reuse the name SURROUND, so a name left from the case before would suppress
        // the next report.
        LimitationReports::clear();
        for (const LimitationStep& step : c.steps) {
            if (step.kind == LimitationStep::kOn) LimitationReports::setCollecting(true);
            if (step.kind == LimitationStep::kOff) LimitationReports::setCollecting(false);
            if (step.kind == LimitationStep::kReport)
                UApplication::reportLimitation(step.name, ConstString(step.text));
        }
        EXPECT_EQ(taken(), c.expected) << c.name;
    }
}

TEST_F(LimitationReportsTest, takingTheTextsEmptiesTheQueueButKeepsTheNamesOfTheLoad) {
    LimitationReports::setCollecting(true);
    EXPECT_TRUE(LimitationReports::isCollecting());
    UApplication::reportLimitation("SURROUND", ConstString(u"Surround is not available."));
    EXPECT_EQ(taken(), std::vector<std::string>{"Surround is not available."});
    EXPECT_TRUE(taken().empty());
    // The queue is empty but the name is still known, so the new text is dropped.
    UApplication::reportLimitation("SURROUND", ConstString(u"again"));
    EXPECT_TRUE(taken().empty());
    LimitationReports::setCollecting(false);
    EXPECT_FALSE(LimitationReports::isCollecting());
}
