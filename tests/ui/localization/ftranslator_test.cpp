#include "sequencer/ui/localization/ftranslator.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

FTranslatedString kCancel = {WideLiteralCache::instance()->wideString("Cancel"), nullptr};

TEST(FTranslator, installsItselfBeforeMain) {
    EXPECT_NE(FTranslatedString::getTranslateHook(), nullptr);
}

TEST(FTranslator, answersTheKeyWhileInactive) {
    const char16* key = WideLiteralCache::instance()->wideString("Replace");
    EXPECT_FALSE(FTranslator::instance()->isActive());
    EXPECT_EQ(FTranslator::instance()->translate(key), key);
    EXPECT_EQ(FTranslatedString::get(kCancel), kCancel.key);
    EXPECT_EQ(std::u16string(FTranslatedString::get(kCancel)), u"Cancel");
}

TEST(FTranslator, findsNoKeyWhileInactive) {
    const char16* texts[] = {u"Cancel", u"", nullptr};
    for (const char16* text : texts) EXPECT_EQ(FTranslator::instance()->findKey(text), nullptr);
}

} // namespace
