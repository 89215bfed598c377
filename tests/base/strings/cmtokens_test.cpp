#include "sequencer/base/strings/cmtokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    std::u16string token;
    char16 lastDelimiter;
};

} // namespace

TEST(CmTokens, splitsAtDelimiterRunsWithoutEmptyTokens) {
    struct Case {
        const char16* text;
        const char16* delimiters;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {u"10, 20,,30", u", ", {{u"10", u','}, {u"20", u','}, {u"30", 0}, {u"", 0}}},
        {u"  a", u" ", {{u"a", 0}}},
        {u"a,", u",", {{u"a", u','}, {u"", u','}, {u"", 0}}},
        {u"", u",", {{u"", 0}}},
    };
    for (const Case& c : cases) {
        CmTokens tokens(c.text);
        EXPECT_EQ(tokens.getLastDelimiter(), u'\n');
        for (const Step& step : c.steps) {
            EXPECT_EQ(std::u16string(tokens.nextToken(c.delimiters)), step.token);
            EXPECT_EQ(tokens.getLastDelimiter(), step.lastDelimiter);
        }
    }
}

TEST(CmTokens, copyStartsAgainAtFirstToken) {
    CmTokens tokens(u"a+b-c");
    tokens.nextToken(u"+-");
    tokens.nextToken(u"+-");
    CmTokens copy(tokens);
    EXPECT_EQ(std::u16string(copy.nextToken(u"+-")), u"a");
    EXPECT_EQ(std::u16string(tokens.nextToken(u"+-")), u"c");
    tokens.reset();
    EXPECT_EQ(std::u16string(tokens.nextToken(u"+-")), u"a");
    EXPECT_TRUE(copy.isEqual(&tokens));
}

TEST(CmTokens, classifiesExpressionCharacters) {
    struct Case {
        char8 c;
        int32 type;
    };
    const Case cases[] = {{'=', 1}, {'{', 2}, {']', 3}, {' ', 4}, {'\t', 4}, {'a', 0}, {0, 1}, {'~', 1}};
    for (const Case& c : cases) EXPECT_EQ(getCharType(c.c), c.type) << int(c.c);
}
