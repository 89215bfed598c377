// The mutant maker of tests/support/mutation.h that the slow mutation tests stand on: it must be
// reproducible from its seed, damage only what its description says, and stop when asked.
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture() {
    std::string bytes(64, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
    return bytes;
}

std::vector<Mutant> collect(const std::string& bytes, const std::vector<SizeField>& fields, uint32_t seed,
                            int n) {
    std::vector<Mutant> out;
    MutationPlan plan;
    plan.seed = seed;
    plan.mutants = n;
    forEachMutant(bytes, fields, plan, [&](const Mutant& m) {
        out.push_back(m);
        return true;
    });
    return out;
}

uint64_t fieldValue(const std::string& bytes, const SizeField& field) {
    uint64_t value = 0;
    for (int i = 0; i < field.width; ++i) {
        const size_t at = field.offset + size_t(field.bigEndian ? i : field.width - 1 - i);
        value = (value << 8) | uint8_t(bytes[at]);
    }
    return value;
}

TEST(MutationHelper, givesTheSameMutantsForTheSameSeedOnly) {
    const std::vector<SizeField> fields = {{4, 4, false}, {16, 8, false}};
    const std::vector<Mutant> first = collect(fixture(), fields, 11, 200);
    const std::vector<Mutant> again = collect(fixture(), fields, 11, 200);
    const std::vector<Mutant> other = collect(fixture(), fields, 12, 200);
    ASSERT_EQ(first.size(), 200u);
    int sameAsOther = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].index, int(i));
        EXPECT_EQ(first[i].bytes, again[i].bytes) << first[i].description;
        EXPECT_EQ(first[i].description, again[i].description);
        EXPECT_NE(first[i].bytes, fixture()) << first[i].description;
        if (first[i].bytes == other[i].bytes) ++sameAsOther;
    }
    EXPECT_LT(sameAsOther, 20);
}

TEST(MutationHelper, changesOnlyWhatItsDescriptionNames) {
    struct Case {
        const char* name;
        std::vector<SizeField> fields;
    };
    const Case cases[] = {
        {"littleEndian", {{4, 4, false}, {40, 2, false}}},
        {"bigEndian", {{8, 4, true}}},
        {"wide", {{16, 8, false}}},
        {"noFields", {}},
        {"fieldPastTheEndIgnored", {{62, 4, false}}},
    };
    const std::string original = fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool sawSizeEdit = false;
        for (const Mutant& m : collect(original, c.fields, 5, 300)) {
            SCOPED_TRACE(m.description);
            std::set<size_t> allowed;
            std::istringstream said(m.description);
            std::string word;
            // "flip 0x40 at 31;" and "size at 4 := 4294967295;"
            std::vector<std::string> words;
            while (said >> word) words.push_back(word);
            for (size_t i = 0; i + 3 < words.size(); ++i) {
                if (words[i] == "flip")
                    allowed.insert(size_t(std::strtoull(words[i + 3].c_str(), nullptr, 10)));
                if (words[i] == "size" && words[i + 1] == "at" && i + 4 < words.size()) {
                    const size_t offset = size_t(std::strtoull(words[i + 2].c_str(), nullptr, 10));
                    const SizeField* field = nullptr;
                    for (const SizeField& f : c.fields)
                        if (f.offset == offset) field = &f;
                    ASSERT_NE(field, nullptr) << "a size edit outside the fields given";
                    for (int b = 0; b < field->width; ++b) allowed.insert(offset + size_t(b));
                    EXPECT_EQ(fieldValue(m.bytes, *field), std::strtoull(words[i + 4].c_str(), nullptr, 10));
                    sawSizeEdit = true;
                }
            }
            ASSERT_EQ(m.bytes.size(), original.size());
            for (size_t i = 0; i < original.size(); ++i) {
                EXPECT_TRUE(m.bytes[i] == original[i] || allowed.count(i))
                    << "byte " << i << " changed unnamed";
            }
        }
        EXPECT_EQ(sawSizeEdit, c.fields.size() == 2 || (c.fields.size() == 1 && c.fields[0].offset < 60))
            << "size edits happen exactly when a usable field is given";
    }
}

// Replays a mutant's description on the fixture: its edits in the order named.
std::string replay(std::string bytes, const std::vector<SizeField>& fields, const std::string& description) {
    std::istringstream said(description.substr(description.find(':') + 1));
    std::string what;
    while (said >> what) {
        std::string word, at;
        if (what == "flip") {
            said >> word >> at >> at;
            const size_t offset = size_t(std::strtoull(at.c_str(), nullptr, 10));
            bytes[offset] = char(uint8_t(bytes[offset]) ^ uint8_t(std::strtoul(word.c_str(), nullptr, 16)));
        } else if (what == "cut" || what == "copy") {
            said >> word >> at >> at;
            const size_t span = size_t(std::strtoull(word.c_str(), nullptr, 10));
            const size_t offset = size_t(std::strtoull(at.c_str(), nullptr, 10));
            if (what == "cut")
                bytes.erase(offset, span);
            else
                bytes.insert(offset, bytes.substr(offset, span));
        } else if (what == "size") {
            said >> word >> at >> word >> word;
            const size_t offset = size_t(std::strtoull(at.c_str(), nullptr, 10));
            uint64_t value = std::strtoull(word.c_str(), nullptr, 10);
            for (const SizeField& field : fields) {
                if (field.offset != offset) continue;
                for (int i = 0; i < field.width; ++i) {
                    const size_t byte = offset + size_t(field.bigEndian ? field.width - 1 - i : i);
                    bytes[byte] = char(value & 0xFF);
                    value >>= 8;
                }
            }
        }
    }
    return bytes;
}

TEST(MutationHelper, cutsAndCopiesChangeTheLengthAsTheDescriptionSays) {
    const std::vector<SizeField> fields = {{4, 4, false}, {40, 2, true}};
    MutationPlan plan;
    plan.seed = 3;
    plan.mutants = 300;
    plan.cutsAndCopies = true;
    bool lengthChanged = false;
    forEachMutant(fixture(), fields, plan, [&](const Mutant& m) {
        SCOPED_TRACE(m.description);
        EXPECT_EQ(replay(fixture(), fields, m.description), m.bytes);
        lengthChanged = lengthChanged || m.bytes.size() != fixture().size();
        return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(lengthChanged);
}

TEST(MutationHelper, stopsWhenTheTestAnswersFalse) {
    MutationPlan plan;
    plan.mutants = 100;
    int seen = 0;
    forEachMutant(fixture(), {}, plan, [&](const Mutant& m) {
        ++seen;
        return m.index < 9;
    });
    EXPECT_EQ(seen, 10);
}

} // namespace
