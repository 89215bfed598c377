/*
 * Checks that a resource reference keeps the name and module pointers it is given, so both must
 * outlive it.
 */
#include "sequencer/ui/graphics/bitmaps/uresourcereference.h"

#include <gtest/gtest.h>

namespace {

TEST(UResourceReference, namesByIdOrByNameWithoutCopying) {
    int moduleTag = 0;
    const UResourceReference byId(2, 101, &moduleTag);
    EXPECT_EQ(byId.kind, 2);
    EXPECT_EQ(byId.id, 101);
    EXPECT_EQ(byId.name, nullptr);
    EXPECT_EQ(byId.module, &moduleTag);
    EXPECT_EQ(byId.value, 0);

    const char16* name = u"translation.xml";
    const UResourceReference byName(10, name);
    // -1 marks the missing id, as a null name does above.
    EXPECT_EQ(byName.id, -1);
    EXPECT_EQ(byName.name, name);
    EXPECT_EQ(byName.module, nullptr);
    EXPECT_EQ(byName.value, 0);
}

} // namespace
