/*
 * Checks the 16-byte ids and their text forms, mostly by turning one sample id into text and back.
 * FUID covers the plain, registry and declaration forms; CmUID adds the archive form, which
 * follows memory order, and a compact form of 26 characters. The two orders differ because the
 * leading fields of an id are kept in memory low byte first, so a text has to be read by the
 * method that matches its form.
 */
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr TUID kSample = makeTUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13);

std::string plainOf(const FUID& id) {
    // 32 digits and the closing zero.
    char8 text[33];
    id.toString(text);
    return text;
}

std::string registryOf(const FUID& id) {
    // 32 digits, 4 hyphens, 2 braces and the closing zero.
    char8 text[39];
    id.toRegistryString(text);
    return text;
}

} // namespace

TEST(FUID, keepsGuidMemoryOrder) {
    // The first number is stored with its bytes reversed, 6A534E7E as 7E 4E 53 6A. The second is
    // stored as two halves, each reversed: FB5C as 5C FB and 424C as 4C 42. The last two keep the
    // order in which they are read.
    const uint8 expected[16] = {0x7E, 0x4E, 0x53, 0x6A, 0x5C, 0xFB, 0x4C, 0x42,
                                0x8F, 0xA8, 0x60, 0x35, 0x6C, 0xAA, 0x9C, 0x13};
    EXPECT_EQ(memcmp(kSample.bytes, expected, 16), 0);
    FUID fromRaw(expected);
    EXPECT_EQ(fromRaw, FUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13));
    uint32 l1, l2, l3, l4;
    fromRaw.to4Int(l1, l2, l3, l4);
    EXPECT_EQ(l1, 0x6A534E7Eu);
    EXPECT_EQ(l2, 0xFB5C424Cu);
    EXPECT_EQ(l3, 0x8FA86035u);
    EXPECT_EQ(l4, 0x6CAA9C13u);
}

TEST(FUID, printsItsTextForms) {
    struct Case {
        TUID id;
        const char8* plain;
        const char8* registry;
    };
    const Case cases[] = {
        {kSample, "6A534E7EFB5C424C8FA860356CAA9C13", "{6A534E7E-FB5C-424C-8FA8-60356CAA9C13}"},
        {FUnknown::iid, "0000000000000000C000000000000046", "{00000000-0000-0000-C000-000000000046}"},
        {TUID{}, "00000000000000000000000000000000", "{00000000-0000-0000-0000-000000000000}"},
        {makeTUID(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        {makeTUID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10), "0102030405060708090A0B0C0D0E0F10",
         "{01020304-0506-0708-090A-0B0C0D0E0F10}"},
    };
    for (const Case& c : cases) {
        FUID id(c.id);
        EXPECT_EQ(plainOf(id), c.plain);
        EXPECT_EQ(registryOf(id), c.registry);
        // Fresh ids for each case, so that a parser that changes nothing cannot pass on an earlier
        // result.
        FUID plain, registry;
        EXPECT_TRUE(plain.fromString(c.plain)) << c.plain;
        EXPECT_TRUE(registry.fromRegistryString(c.registry)) << c.registry;
        EXPECT_EQ(plain, id) << c.plain;
        EXPECT_EQ(registry, id) << c.registry;
    }
}

TEST(FUID, printsDeclarations) {
    struct Case {
        int32 style;
        const char8* expected;
    };
    const Case cases[] = {
        {0, "INLINE_UID (0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)"},
        {1, "DECLARE_UID (0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)"},
        {2, "FUID (0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)"},
        {3, "DECLARE_CLASS_IID (Interface, 0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)"},
        {-1, "DECLARE_CLASS_IID (Interface, 0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)"},
    };
    // Styles 0 to 2 have their own forms; the cases 3 and -1 show that other numbers fall back to
    // the class declaration.
    for (const Case& c : cases) {
        // print is not told the size of the buffer, so the buffer has to fit the longest form,
        // here 77 characters and the closing zero.
        char8 text[128] = {};
        FUID(kSample).print(text, c.style);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(FUID, printsToTheDebugOutputWithoutABuffer) {
    ::testing::internal::CaptureStderr();
    // With no buffer the text goes to the error output and gets a line end, which the buffer form
    // does not have.
    FUID(kSample).print(nullptr, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FUID (0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)\n");
}

TEST(FUID, refusesTextsOfTheWrongLength) {
    const char8* wrong[] = {
        nullptr,
        "",
        "6A534E7EFB5C424C8FA860356CAA9C1",   // 31
        "6A534E7EFB5C424C8FA860356CAA9C130", // 33
        "{6A534E7E-FB5C-424C-8FA8-60356CAA9C13}",
    };
    for (const char8* text : wrong) {
        FUID id(kSample);
        EXPECT_FALSE(id.fromString(text)) << (text ? text : "(null)");
        // A refused text leaves the id as it was.
        EXPECT_EQ(id, FUID(kSample));
    }
    FUID id(kSample);
    EXPECT_FALSE(id.fromRegistryString("6A534E7EFB5C424C8FA860356CAA9C13"));
    // One digit short, 37 characters instead of 38.
    EXPECT_FALSE(id.fromRegistryString("{6A534E7E-FB5C-424C-8FA8-60356CAA9C1}"));
    EXPECT_EQ(id, FUID(kSample));
}

TEST(FUID, readsLowerCaseAndKeepsGoingOverBadDigits) {
    FUID id;
    EXPECT_TRUE(id.fromString("6a534e7efb5c424c8fa860356caa9c13"));
    EXPECT_EQ(id, FUID(kSample));
    // Text of the right length that is no id still succeeds, with the unreadable parts zero.
    EXPECT_TRUE(id.fromString("ZZZZZZZZFB5C424C8FA860356CAA9CZZ"));
    // Unreadable digits spoil only their own part: the eight at the front clear the first number,
    // the two at the end clear byte 15, and the second number between them is intact.
    EXPECT_EQ(id.getLong1(), 0u);
    EXPECT_EQ(id.getLong2(), 0xFB5C424Cu);
    EXPECT_EQ(id.getTUID().bytes[15], 0);
}

TEST(FUID, generatesDistinctValidVersion4Ids) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; i++) {
        FUID id;
        ASSERT_TRUE(id.generate());
        EXPECT_TRUE(id.isValid());
        // The version digit is the top half of a 16-bit field stored low byte first in bytes 6 and
        // 7, so it is found in byte 7.
        EXPECT_EQ(id.getTUID().bytes[7] >> 4, 4);
        // The top two bits of byte 8 must be 1 and 0, the variant that goes with version 4 ids.
        EXPECT_EQ(id.getTUID().bytes[8] & 0xC0, 0x80);
        seen.insert(plainOf(id));
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_FALSE(FUID().isValid());
    // A null source gives the zero id, which does not count as valid.
    EXPECT_FALSE(FUID(static_cast<const uint8*>(nullptr)).isValid());
}

TEST(CmUID, archiveFormIsTheBytesInMemoryOrder) {
    CmUID id(kSample);
    char8 text[33];
    id.toArchiveString(text);
    EXPECT_STREQ(text, "7E4E536A5CFB4C428FA860356CAA9C13");
    struct Case {
        const char8* text;
        TUID expected;
    };
    const Case cases[] = {
        {"7E4E536A5CFB4C428FA860356CAA9C13", kSample},
        {"7e4e536a5cfb4c428fa860356caa9c13", kSample},
        // An odd count leaves the last byte with its high digit; bytes beyond the text stay.
        {"123", makeTUID(0xFFFF3012, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)},
        // A character that is no digit adds 0.
        {"1G", makeTUID(0xFFFFFF10, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        // Starts with all bits set so that untouched bytes can be told from written ones. "123"
        // writes 12 to byte 0 and 30 to byte 1, and the first number, low byte first, then reads
        // FFFF3012.
        CmUID loaded(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        loaded.fromArchiveString(c.text);
        EXPECT_EQ(loaded.getTUID(), c.expected) << c.text;
    }
}

TEST(CmUID, compactFormPacksFiveBitsPerCharacter) {
    // 25 characters hold 125 bits and the 26th holds the remaining 3; one more place is for the
    // closing zero.
    char8 text[27];
    CmUID zero;
    zero.toCompactString(text);
    EXPECT_STREQ(text, "00000000000000000000000000");
    CmUID one(makeTUID(0x00000001, 0, 0, 0));
    one.toCompactString(text);
    // The lowest bits come first, so the value 1 shows up in the first character and not in the
    // last.
    EXPECT_STREQ(text, "10000000000000000000000000");
    // The top bit of byte 15 is bit 127, the third and last bit of the 26th character.
    TUID top{};
    top.bytes[15] = 0x80;
    CmUID(top).toCompactString(text);
    EXPECT_STREQ(text, "00000000000000000000000004");
    // 0x1F in byte 0 is the value 31, the letter V.
    CmUID(makeTUID(0x0000001F, 0, 0, 0)).toCompactString(text);
    EXPECT_STREQ(text, "V0000000000000000000000000");
    // The id with all bits set fills every character, including the last one, which has only 3
    // bits to carry.
    for (const TUID& id :
         {kSample, FUnknown::iid, makeTUID(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)}) {
        CmUID(id).toCompactString(text);
        CmUID back;
        EXPECT_TRUE(back.fromCompactString(text));
        EXPECT_EQ(back.getTUID(), id) << text;
    }
}

TEST(CmUID, comparesByValueAndClones) {
    CmUID a(kSample), b(kSample), zero;
    EXPECT_TRUE(a.isEqual(&b));
    // Equality goes by the bytes, unlike plain CmObjects, which are equal only to themselves.
    EXPECT_FALSE(a.isEqual(&zero));
    CmObject other;
    EXPECT_FALSE(a.isEqual(&other));
    CmObject* copy = a.clone();
    // The copy is a separate object with a reference of its own, yet equal by value.
    EXPECT_TRUE(a.isEqual(copy));
    EXPECT_STREQ(copy->getClassName(), "CmUID");
    EXPECT_TRUE(copy->isTypeOf("CmObject", true));
    EXPECT_FALSE(copy->isTypeOf("CmObject", false));
    copy->release();
}

TEST(CmUID, givesItsPlainFormAsAString) {
    String text;
    CmUID(kSample).toString(text);
    EXPECT_STREQ(text.text8(), "6A534E7EFB5C424C8FA860356CAA9C13");
}
