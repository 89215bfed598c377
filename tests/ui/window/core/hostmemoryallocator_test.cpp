/*
 * Checks the single memory allocator of the process: how the class factory hands it out, which
 * interface ids it answers, and what becomes of its blocks as they grow, shrink or reach size
 * zero. The factory and HostMemoryAllocator::instance() lead to the same object, so the tests
 * share it and must free what they allocate. A null result is read as failure throughout, which is
 * why the size-zero cases matter.
 */
#include "sequencer/ui/window/core/hostmemoryallocator.h"

#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HostMemoryAllocatorTest, theClassFactoryHandsOutTheOneAllocatorByItsClassId) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    FUnknown* first = factory->createInstance(IMemoryAllocator::iid);
    FUnknown* second = factory->createInstance(IMemoryAllocator::iid);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, static_cast<IMemoryAllocator*>(&HostMemoryAllocator::instance()));
    // The count stands still: one addRef and two releases report 1 each time, where a counted
    // object would have moved to 2 and back.
    EXPECT_EQ(first->addRef(), 1u);
    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(first->release(), 1u);
}

TEST(HostMemoryAllocatorTest, answersOnlyTheUnknownAndItsOwnInterface) {
    struct Case {
        const char* name;
        TUID iid;
        bool answered;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, true},
        {"IMemoryAllocator", IMemoryAllocator::iid, true},
        {"FObject", FObject::iid, false},
        {"IDependent", IDependent::iid, false},
        {"another id", makeTUID(1, 2, 3, 4), false},
    };
    IMemoryAllocator& allocator = HostMemoryAllocator::instance();
    for (const Case& c : cases) {
        // Starts from a non-null junk pointer, so a refusal passes only if it really writes null.
        void* answer = reinterpret_cast<void*>(0x1);
        const tresult result = allocator.queryInterface(c.iid, &answer);
        EXPECT_EQ(result == kResultOk, c.answered) << c.name;
        EXPECT_EQ(answer, c.answered ? static_cast<void*>(&allocator) : nullptr) << c.name;
        if (!c.answered) {
            EXPECT_EQ(result, kNoInterface) << c.name;
        }
    }
}

TEST(HostMemoryAllocatorTest, allocatesGrowsAndFreesOnTheHeap) {
    IMemoryAllocator& allocator = HostMemoryAllocator::instance();
    auto* block = static_cast<unsigned char*>(allocator.allocate(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(i);
    // The block may move, so the result replaces the old pointer; the first 64 bytes must survive
    // the growth, and the first 16 the later shrinking.
    block = static_cast<unsigned char*>(allocator.reallocate(block, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], i);
    block = static_cast<unsigned char*>(allocator.reallocate(block, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], i);
    allocator.free(block);

    // Null grows into a new block; null is freed as nothing.
    void* fresh = allocator.reallocate(nullptr, 32);
    ASSERT_NE(fresh, nullptr);
    std::memset(fresh, 0x33, 32);
    allocator.free(fresh);
    allocator.free(nullptr);
}

TEST(HostMemoryAllocatorTest, aZeroSizeGivesABlockSoThatNullAlwaysMeansFailure) {
    IMemoryAllocator& allocator = HostMemoryAllocator::instance();
    void* empty = allocator.allocate(0);
    ASSERT_NE(empty, nullptr);
    // Shrinking to nothing keeps a block the caller still owns and frees once.
    void* shrunk = allocator.reallocate(empty, 0);
    ASSERT_NE(shrunk, nullptr);
    allocator.free(shrunk);
}
