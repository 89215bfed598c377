/*
 * Exercises a shared cache that turns 8 bit literals into wide copies, and translated strings
 * whose keys come from that cache. The cache tests rely on pointer equality: asking again with the
 * same address must give the same copy, even when several threads ask at once. The translation
 * tests swap a global hook and put the former one back at the end, so they must not run in
 * parallel with other users of the hook.
 */
#include "sequencer/base/strings/wideliteralcache.h"

#include "sequencer/base/strings/ftranslatedstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two named arrays are needed here, since equal string literals may share one address and the test
// needs equal text at different addresses.
const char8 kFirst[] = "Same";
const char8 kSecond[] = "Same";

TEST(WideLiteralCache, keysCopiesByAddress) {
    WideLiteralCache* cache = WideLiteralCache::instance();
    const char16* a = cache->wideString(kFirst);
    EXPECT_EQ(cache->wideString(kFirst), a);
    const char16* b = cache->wideString(kSecond);
    EXPECT_NE(a, b);
    EXPECT_EQ(std::u16string(a), u"Same");
    EXPECT_EQ(std::u16string(b), u"Same");

    // Static storage keeps the address from being reused for other text, which a cache keyed by
    // address could not tell apart.
    static const char8 kEmpty[] = "";
    const char16* empty = cache->wideString(kEmpty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);

    static const char8 kHigh[] = "\x80\xE9";
    // Byte 0x80 becomes the euro sign U+20AC, as in Windows code page 1252, and is not simply
    // widened to U+0080. 0xE9 keeps its value.
    EXPECT_EQ(std::u16string(cache->wideString(kHigh)), u"\u20AC\u00E9");
}

TEST(WideLiteralCache, remembersCharacters) {
    WideLiteralCache* cache = WideLiteralCache::instance();
    int32 before = cache->countChars();
    EXPECT_EQ(cache->wideChar('\x7E'), u'~');
    int32 after = cache->countChars();
    // The count grows by one or not at all, since the character may have been requested earlier in
    // the same process.
    EXPECT_LE(after, before + 1);
    EXPECT_EQ(cache->wideChar('\x7E'), u'~');
    EXPECT_EQ(cache->countChars(), after);
}

TEST(WideLiteralCache, survivesConcurrentFirstRequests) {
    // Distinct addresses that no other test asks for: every thread makes first requests while the
    // others insert.
    constexpr int kLiterals = 400;
    static char8 literals[kLiterals][12];
    for (int i = 0; i < kLiterals; ++i) std::snprintf(literals[i], sizeof literals[i], "lit%d", i);
    std::vector<const char16*> seen[4];
    // Holds the threads back until all four exist, so that their first requests overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kLiterals; ++i) {
                // Odd threads walk backwards: for i = 0 they ask for literal 399 while even
                // threads ask for literal 0. Both directions thus insert new entries during the
                // run.
                int k = (t % 2) ? kLiterals - 1 - i : i;
                // Each thread appends to its own vector, so the results need no lock.
                seen[t].push_back(WideLiteralCache::instance()->wideString(literals[k]));
                // The mask keeps the character within 0 to 127, so literal 200 asks for character
                // 72 and the 400 literals repeat the same 128 characters.
                WideLiteralCache::instance()->wideChar(char8(k & 0x7F));
            }
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < kLiterals; ++i) {
            int k = (t % 2) ? kLiterals - 1 - i : i;
            // Every thread got the one copy of each literal.
            EXPECT_EQ(seen[t][i], WideLiteralCache::instance()->wideString(literals[k]));
        }
    }
    EXPECT_EQ(std::u16string(WideLiteralCache::instance()->wideString(literals[7])), u"lit7");
}

const char16* translateToUpper(const char16* key) {
    // The returned pointer refers to this one buffer and holds its text until the next call.
    static std::u16string text;
    text = key;
    for (char16& c : text) {
        if (c >= u'a' && c <= u'z') c = char16(c - 32);
    }
    return text.c_str();
}

const char16* translateToNothing(const char16*) {
    return nullptr;
}

TEST(FTranslatedString, answersTheKeyWithoutTranslator) {
    FTranslatedString::TranslateHook saved = FTranslatedString::getTranslateHook();
    FTranslatedString::setTranslateHook(nullptr);
    FTranslatedString text = {WideLiteralCache::instance()->wideString("Replace"), nullptr};
    EXPECT_EQ(FTranslatedString::get(text), text.key);
    FTranslatedString::setTranslateHook(saved);
}

TEST(FTranslatedString, keepsTheFirstTranslation) {
    FTranslatedString::TranslateHook saved = FTranslatedString::getTranslateHook();
    FTranslatedString::setTranslateHook(&translateToUpper);
    FTranslatedString text = {WideLiteralCache::instance()->wideString("Cancel"), nullptr};
    const char16* first = FTranslatedString::get(text);
    EXPECT_EQ(std::u16string(first), u"CANCEL");
    FTranslatedString::setTranslateHook(&translateToNothing);
    // The hook would now answer null, so the same pointer shows that the first translation was
    // kept and the hook's new answer not used.
    EXPECT_EQ(FTranslatedString::get(text), first);

    FTranslatedString missing = {WideLiteralCache::instance()->wideString("Gone"), nullptr};
    // A hook that returns null leads to an empty text, neither null nor the key.
    const char16* empty = FTranslatedString::get(missing);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    FTranslatedString::setTranslateHook(saved);
}

} // namespace
