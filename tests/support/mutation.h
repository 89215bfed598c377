// Damaged copies of a fixture for the `slow` mutation tests (tests/<area>/mutation/): from one
// seed, a run of mutants that flip bytes, rewrite the fixture's size fields with values readers
// get wrong (0, 1, all ones, one more or less, the sign bit, past the file end), or both; with
// cutsAndCopies, an edit may also cut a span of 1 to 16 bytes or repeat one in place, so that
// mutants change length. The
// same seed gives the same mutants on every run, and each mutant says what was done to it, so a
// failure can be replayed from its description. Any thread; the callback runs on the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A size or count field of the fixture: where it is and how it is stored.
struct SizeField {
    size_t offset = 0;
    int width = 4; // bytes: 2, 4 or 8
    bool bigEndian = false;
};

struct MutationPlan {
    uint32_t seed = 1;
    int mutants = 1000;
    int maxFlips = 4;           // edits in one mutant: 1 to maxFlips
    bool cutsAndCopies = false; // edits are flips, cuts or copies instead of flips only
};

struct Mutant {
    int index = 0;
    std::string bytes;
    // e.g. "seed 7 mutant 12: flip 0x40 at 31; size at 4 := 4294967295", "cut 3 at 9", "copy 5 at 2"
    std::string description;
};

// Hands every mutant of fixture to test, until test answers false. Size edits need at least one size field;
// without any, every mutant is made of byte flips. Fields that do not fit in the fixture are ignored.
void forEachMutant(const std::string& fixture, const std::vector<SizeField>& sizeFields,
                   const MutationPlan& plan, const std::function<bool(const Mutant&)>& test);

// Hands every mutant's bytes to check under a trace of its description, so that a failure names
// the mutant that replays it, and stops after the first mutant that fails.
void checkEachMutant(const std::string& fixture, const std::vector<SizeField>& sizeFields,
                     const MutationPlan& plan, const std::function<void(const std::string&)>& check);
