/*
 * Checks how CmString splits text into a list of pieces, and that comparing and hashing go by the
 * text and not by its narrow or wide storage.
 */
#include "tests/foundation/fixtures/testitem.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CmString, splitDropsEmptyPieces) {
    struct Case {
        const char8* text;
        bool skipEmptyLast;
        std::vector<const char8*> pieces;
    };
    for (const Case& c :
         {Case{"one, two,,three,", true, {"one", "two", "three"}},
          Case{"one, two,,three,", false, {"one", "two", "three", ""}}, Case{"  alone ", true, {"alone"}}}) {
        CmLinkedList out;
        auto* before = new CmString("before");
        // The list is not empty beforehand, which shows that split appends and returns the total
        // count: three pieces give 4, and the pieces start at index 1. The empty piece between two
        // commas is dropped in either case; the flag only decides about an empty last one.
        out.add(before);
        int32 n = CmString::split(c.text, &out, ',', true, c.skipEmptyLast);
        EXPECT_EQ(n, int32(c.pieces.size()) + 1) << c.text;
        EXPECT_EQ(out.ownership, CmContainer::kOwning);
        for (size_t i = 0; i < c.pieces.size(); i++)
            EXPECT_EQ(static_cast<CmString*>(out.at(int32(i) + 1))->getString(), c.pieces[i]) << c.text;
    }
}

TEST(CmString, equalOrderAndHashByText) {
    CmString abc("abc");
    CmString other("abc");
    CmString upper("ABC");
    CmString wide(u"abc");
    TestItem item;
    EXPECT_TRUE(abc.isEqual(&other));
    EXPECT_FALSE(abc.isEqual(&upper));
    EXPECT_FALSE(abc.isEqual(&item));
    // Equal text must hash alike in narrow and wide form. A hash size of 0 gives 0 instead of a
    // division by zero.
    EXPECT_EQ(abc.hash(17), wide.hash(17));
    EXPECT_EQ(abc.hash(0), 0u);
    CmObject* copy = wide.clone();
    EXPECT_TRUE(static_cast<CmString*>(copy)->isWideString());
    copy->release();
}
