/*
 * Runs matchers made from a pattern against single texts and against whole lists of descriptions,
 * and compares the outcome with tables of expected results. Single matches report kind, score and
 * matched positions; list matches are reduced to their texts, so that order and selection can be
 * compared at once. Matchers, lists and match lists are reference counted and are released by hand
 * or by a small wrapper. The last test follows the reference that a description list takes on an
 * object it is given.
 */
#include "sequencer/base/strings/fobjectdescription.h"
#include "sequencer/base/strings/fstringmatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32> setBits(const BitSet& bits) {
    std::vector<uint32> out;
    for (uint32 i = 0; i < bits.getSize(); ++i)
        if (bits.getBit(i)) out.push_back(i);
    return out;
}

// Holds the one reference that createStringMatcher hands out and gives it back at the end of the
// scope, so a loop pass needs no release call of its own.
struct MatcherPtr {
    IStringMatcher* matcher;
    explicit MatcherPtr(const char16* pattern) : matcher(createStringMatcher(pattern)) {}
    ~MatcherPtr() { matcher->release(); }
    IStringMatcher* operator->() { return matcher; }
};

std::vector<std::string> texts(IStringMatchList* list) {
    std::vector<std::string> out;
    for (int32 i = 0; i < list->count(); ++i)
        out.push_back(String(list->getDescription(i)->getText()).text8());
    return out;
}

} // namespace

TEST(FStringMatcher, matchesByPrefixSubstringAndEditDistance) {
    struct Case {
        const char16* pattern;
        const char16* text;
        bool matches;
        int32 kind;
        int32 score;
        std::vector<uint32> positions;
    };
    // In the fuzzy row "mixr" skips the e of "Mixer", so the matched positions are 0, 1, 2 and 4.
    // "win" starts after "Mixer " and covers 6 to 8. A prefix match leaves the positions empty.
    const std::vector<Case> cases = {
        {u"mix", u"Mixer Window", true, StringMatch::kPrefix, 0, {}},
        {u"MIX", u"mixer", true, StringMatch::kPrefix, 0, {}},
        {u"win", u"Mixer Window", true, StringMatch::kSubstring, 0, {6, 7, 8}},
        {u"mixr", u"Mixer", true, StringMatch::kFuzzy, 0, {0, 1, 2, 4}},
        {u"ab", u"xyz", false, 0, 0, {}},
        {u"mixer", u"", false, 0, 0, {}},
        {u"mixer", nullptr, false, 0, 0, {}},
        // Far too many edits.
        {u"abcdefghijklmnop", u"apple pie", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        MatcherPtr matcher(c.pattern);
        StringMatch found;
        EXPECT_EQ(matcher->match(c.text, &found), c.matches) << String(c.pattern).text8();
        // The kind and score in the rows without a match are fillers, so they are not compared.
        if (!c.matches) continue;
        EXPECT_EQ(found.kind, c.kind) << String(c.pattern).text8();
        EXPECT_EQ(found.score, c.score) << String(c.pattern).text8();
        EXPECT_EQ(setBits(found.positions), c.positions) << String(c.pattern).text8();
        // The result argument is optional: a null pointer still gets the yes or no answer.
        EXPECT_TRUE(matcher->match(c.text, nullptr));
    }
}

TEST(FStringMatcher, listKeepsExactMatchesOverFuzzyOnesAndReversesEqualScores) {
    struct Case {
        const char16* pattern;
        std::vector<const char16*> texts;
        std::vector<std::string> expected;
    };
    // Equal scores come out last added first, which turns Mix 1, 2, 3 into 3, 2, 1. In the last
    // row "Mxr" precedes "Mixer" for the same reason.
    const std::vector<Case> cases = {
        {u"mix", {u"Mixer", u"Maxim"}, {"Mixer"}},
        {u"mix", {u"Mix 1", u"Mix 2", u"Mix 3"}, {"Mix 3", "Mix 2", "Mix 1"}},
        {u"zzz", {u"Mixer", u"Window"}, {}},
        // Only fuzzy matches: those with the best score stay.
        {u"mixr", {u"Mixer", u"Mabcdxr", u"Mxr"}, {"Mxr", "Mixer"}},
    };
    for (const Case& c : cases) {
        IObjectDescriptionList* list = createObjectDescriptionList();
        for (const char16* text : c.texts) EXPECT_TRUE(list->add(nullptr, text, u"info"));
        MatcherPtr matcher(c.pattern);
        IStringMatchList* matches = matcher->matchList(list);
        list->release(); // the matches keep their descriptions
        EXPECT_EQ(texts(matches), c.expected) << String(c.pattern).text8();
        matches->release();
    }
}

TEST(FObjectDescriptionList, holdsAReferenceToEachObject) {
    auto* object = new FObject;
    IObjectDescriptionList* list = createObjectDescriptionList();
    ASSERT_TRUE(list->add(object, u"Text", u"Info"));
    // One reference belongs to this test and one to the list; removeAll gives the second back.
    EXPECT_EQ(object->getRefCount(), 2);
    EXPECT_EQ(list->count(), 1);
    IObjectDescription* description = list->get(0);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getObject(), static_cast<FUnknown*>(object));
    EXPECT_EQ(String(description->getInfo()), "Info");
    // An index past the end or below zero yields null.
    EXPECT_EQ(list->get(1), nullptr);
    EXPECT_EQ(list->get(-1), nullptr);
    list->removeAll();
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(list->count(), 0);
    list->release();
    object->release();
}
