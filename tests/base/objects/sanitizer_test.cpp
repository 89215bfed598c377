// The sanitizer mark says what the build is, for both compilers: a sanitizer's runtime is linked
// exactly when the mark is set (clang 14 defines no __SANITIZE_THREAD__ or __SANITIZE_ADDRESS__).
#include "sequencer/base/objects/sanitizer.h"

#include <gtest/gtest.h>

// Defined by the address and the thread sanitizer's runtimes; null without them.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

TEST(SanitizerMark, isSetExactlyWhenASanitizerRuntimeIsLinked) {
    const bool runtimeLinked = &__asan_init != nullptr || &__tsan_init != nullptr;
    EXPECT_EQ(SEQ_SANITIZED != 0, runtimeLinked);
}
