/*
 * Checks the queue of limitation texts that is filled while a document loads. Reports enter
 * through UApplication::reportLimitation and leave through LimitationReports::takeTexts, while
 * setCollecting opens and closes the period in which they count. The state is static and shared by
 * the whole process, so the fixture clears it around each test, and the table test does so again
 * before each case.
 */
#include "sequencer/win/limitationreports.h"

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

    // Empties the queue as a side effect, so a second call in a row returns nothing. The texts
    // become UTF-8 to compare with plain string literals.
    static std::vector<std::string> taken() {
        std::vector<std::string> out;
        for (const String& text : LimitationReports::takeTexts()) out.push_back(utf8(text));
        return out;
    }
};

// A step of a loading session: switch collecting, or report a name with a text.
struct Step {
    // The name and text below matter for kReport alone; the other two kinds leave them at their
    // defaults.
    enum Kind { kOn, kOff, kReport } kind;
    const char8* name = nullptr;
    const char16* text = u"";
};

} // namespace

TEST_F(LimitationReportsTest, queuesEachNameOnceAndOnlyWhileCollecting) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"not collecting: nothing", {{Step::kReport, "SURROUND", u"a"}}, {}},
        {"collecting: queued", {{Step::kOn}, {Step::kReport, "SURROUND", u"a"}}, {"a"}},
        {"a name twice: the first text only",
         {{Step::kOn}, {Step::kReport, "SURROUND", u"a"}, {Step::kReport, "SURROUND", u"b"}},
         {"a"}},
        {"two names in the order reported",
         {{Step::kOn}, {Step::kReport, "SURROUND", u"a"}, {Step::kReport, "VIDEO", u"v"}},
         {"a", "v"}},
        {"after switching off: ignored, the queue kept",
         {{Step::kOn}, {Step::kReport, "SURROUND", u"a"}, {Step::kOff}, {Step::kReport, "VIDEO", u"v"}},
         {"a"}},
        {"a null or empty name: ignored",
         {{Step::kOn}, {Step::kReport, nullptr, u"n"}, {Step::kReport, "", u"e"}},
         {}},
        {"switching on twice keeps the load's names",
         {{Step::kOn}, {Step::kReport, "SURROUND", u"a"}, {Step::kOn}, {Step::kReport, "SURROUND", u"b"}},
         {"a"}},
        {"a new load reports the name again",
         {{Step::kOn},
          {Step::kReport, "SURROUND", u"a"},
          {Step::kOff},
          {Step::kOn},
          {Step::kReport, "SURROUND", u"b"}},
         {"b"}},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so names remembered from one case would silence the
        // same name in the next.
        LimitationReports::clear();
        for (const Step& step : c.steps) {
            if (step.kind == Step::kOn) LimitationReports::setCollecting(true);
            if (step.kind == Step::kOff) LimitationReports::setCollecting(false);
            if (step.kind == Step::kReport) UApplication::reportLimitation(step.name, ConstString(step.text));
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
    // The text has left the queue, but the name still counts as reported until a new load starts.
    UApplication::reportLimitation("SURROUND", ConstString(u"again"));
    EXPECT_TRUE(taken().empty());
    LimitationReports::setCollecting(false);
    EXPECT_FALSE(LimitationReports::isCollecting());
}
