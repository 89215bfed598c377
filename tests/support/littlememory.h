// A forked child held to a little more memory than it already uses, for the tests of what code
// does when an allocation fails (a decoder asked for a gigabyte of pixels, a stream longer than
// the memory). Death-test children only: the memory it takes is never given back.
#pragma once

#include <cstddef>

// Whether the hold can work in this build. AddressSanitizer reserves terabytes of address space
// for its shadow memory and allocator up front, and ends the process when a mapping of its own
// fails instead of letting the allocation answer null: under a limit on the address space the
// child dies inside the sanitizer, never in the code under test. Tests skip the case then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryCanBeHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryCanBeHeld = false;
#else
inline constexpr bool kMemoryCanBeHeld = true;
#endif
#else
inline constexpr bool kMemoryCanBeHeld = true;
#endif

// Limits the address space to what the process uses now, uses up the free room its heap holds
// from earlier work, then lets it take `more` bytes beyond that. False when a limit could not be
// set.
bool holdToLittleMoreMemory(size_t more);
