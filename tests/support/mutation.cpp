/*
 * Derives damaged copies of a fixture from a seeded generator and hands them one at a time to a
 * callback. A mutant gets byte edits, a changed size field or both, the byte edits coming first,
 * and a text that records the seed, its index and the edits made. One generator runs through the
 * whole loop, so a mutant depends on the draws of those before it: to see mutant 7 again, run the
 * same fixture, fields and plan from index 0. Adding, removing or reordering a draw changes the
 * mutants a seed gives.
 */
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace {

// Takes the most significant byte first in either byte order: the little-endian bytes 34 12 are
// read from the back and give 0x1234.
uint64_t readField(const std::string& bytes, const SizeField& field) {
    uint64_t value = 0;
    for (int i = 0; i < field.width; ++i) {
        const int at = field.bigEndian ? i : field.width - 1 - i;
        value = (value << 8) | uint8_t(bytes[field.offset + size_t(at)]);
    }
    return value;
}

void writeField(std::string& bytes, const SizeField& field, uint64_t value) {
    for (int i = 0; i < field.width; ++i) {
        const int at = field.bigEndian ? field.width - 1 - i : i;
        bytes[field.offset + size_t(at)] = char((value >> (8 * i)) & 0xFF);
    }
}

// The values a reader of a size field most often gets wrong.
uint64_t editedSize(uint64_t original, const SizeField& field, size_t length, std::mt19937& random) {
    // Shifting a 64-bit value by 64 is undefined, so width 8 takes its own branch; width 2 gives
    // 0xFFFF.
    const uint64_t allOnes = field.width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * field.width)) - 1;
    const uint64_t signBit = uint64_t(1) << (8 * field.width - 1);
    const uint64_t candidates[] = {0,
                                   1,
                                   original - 1,
                                   original + 1,
                                   original * 2,
                                   original / 2,
                                   signBit - 1,
                                   signBit,
                                   allOnes,
                                   allOnes - 1,
                                   uint64_t(length),
                                   uint64_t(length - field.offset),
                                   original + uint64_t(length),
                                   original + 0x10000,
                                   uint64_t(random())};
    const size_t pick = size_t(random() % (sizeof candidates / sizeof candidates[0]));
    // The mask wraps a candidate to the field's width: for an original of 0, original - 1 becomes
    // all ones. The pick can equal the original, so a size edit may change nothing.
    return candidates[pick] & allOnes;
}

} // namespace

void forEachMutant(const std::string& fixture, const std::vector<SizeField>& sizeFields,
                   const MutationPlan& plan, const std::function<bool(const Mutant&)>& test) {
    if (fixture.empty()) return;
    std::vector<SizeField> fields;
    for (const SizeField& field : sizeFields)
        if ((field.width == 2 || field.width == 4 || field.width == 8) &&
            field.offset + size_t(field.width) <= fixture.size())
            fields.push_back(field);
    std::mt19937 random(plan.seed);
    // At least 1, because the flip count below is drawn modulo this number.
    const int maxFlips = plan.maxFlips > 0 ? plan.maxFlips : 1;
    for (int index = 0; index < plan.mutants; ++index) {
        Mutant mutant;
        mutant.index = index;
        mutant.bytes = fixture;
        std::ostringstream said;
        said << "seed " << plan.seed << " mutant " << index << ":";
        // 0: byte flips only, 1: one size edit, 2: both.
        const unsigned kind = fields.empty() ? 0 : unsigned(random() % 3);
        if (kind != 1) {
            const int flips = 1 + int(random() % unsigned(maxFlips));
            for (int i = 0; i < flips && !mutant.bytes.empty(); ++i) {
                const size_t at = size_t(random() % mutant.bytes.size());
                const unsigned edit = plan.cutsAndCopies ? unsigned(random() % 3) : 0;
                if (edit == 0) {
                    // The mask is 1 to 255, never 0, so a flip always changes its byte, though a
                    // later edit can undo it.
                    const uint8_t mask = uint8_t(1 + random() % 255);
                    mutant.bytes[at] = char(uint8_t(mutant.bytes[at]) ^ mask);
                    said << " flip 0x" << std::hex << unsigned(mask) << std::dec << " at " << at << ";";
                    continue;
                }
                // The span is clipped at the end of the bytes: 3 bytes before the end, a draw of
                // 10 becomes 3.
                const size_t span = std::min<size_t>(1 + random() % 16, mutant.bytes.size() - at);
                if (edit == 1) {
                    mutant.bytes.erase(at, span);
                    said << " cut " << span << " at " << at << ";";
                } else {
                    mutant.bytes.insert(at, mutant.bytes.substr(at, span));
                    said << " copy " << span << " at " << at << ";";
                }
            }
        }
        const SizeField* field = kind != 0 ? &fields[random() % fields.size()] : nullptr;
        // A cut may have taken the field away.
        if (field && field->offset + size_t(field->width) <= mutant.bytes.size()) {
            // The offset stays that of the fixture, so after a cut or copy before it this reads
            // and overwrites whatever bytes now stand there.
            const uint64_t value =
                editedSize(readField(mutant.bytes, *field), *field, fixture.size(), random);
            writeField(mutant.bytes, *field, value);
            said << " size at " << field->offset << " := " << value << ";";
        }
        mutant.description = said.str();
        if (!test(mutant)) return;
    }
}

void checkEachMutant(const std::string& fixture, const std::vector<SizeField>& sizeFields,
                     const MutationPlan& plan, const std::function<void(const std::string&)>& check) {
    forEachMutant(fixture, sizeFields, plan, [&](const Mutant& mutant) {
        SCOPED_TRACE(mutant.description);
        check(mutant.bytes);
        // HasFailure covers the whole running test, so a failure from before this call also ends
        // the loop after its first mutant.
        return !::testing::Test::HasFailure();
    });
}
