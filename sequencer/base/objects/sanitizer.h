// SEQ_SANITIZED: 1 when this translation unit is built under the address or the thread
// sanitizer, else 0. Both replace the allocator and map shadow memory far too large to lock, so
// code that locks memory or counts allocations asks this. gcc marks such a build with
// __SANITIZE_ADDRESS__ / __SANITIZE_THREAD__; clang (14 at least) only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SEQ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SEQ_SANITIZED 1
#endif
#endif

#ifndef SEQ_SANITIZED
#define SEQ_SANITIZED 0
#endif
