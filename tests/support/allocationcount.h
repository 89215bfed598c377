// Counts the allocations the calling thread makes through the global operator new, so that a
// test can show that a path allocates nothing. Linking this helper replaces the global
// operator new and delete of the test program (the plain, array and nothrow forms; aligned ones
// stay the library's) with counting forms that forward to malloc and free.
//
//     AllocationCount count;
//     pieces.add(...);
//     EXPECT_EQ(count.made(), 0);
#pragma once

#include <cstdint>

class AllocationCount {
public:
    AllocationCount();
    // Allocations of this thread since construction.
    int64_t made() const;

private:
    int64_t start;
};
