// `IMemoryAllocator`: the program's heap as a service for components loaded at run time, which
// make it through the class factory by its class id (the same value as the interface id) and
// get the one process-wide allocator. The program only registers the creator. The allocator
// lives for the whole run; its reference counting does nothing. It takes no lock beyond the
// heap's own.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMemoryAllocator : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x306627A6, 0x94D04879, 0x828E0215, 0x647EA9A3);

    // size bytes of the program's heap, or null when it has none.
    virtual void* allocate(uint32 size) = 0;
    // The block moved or grown to size bytes (a new block for null), or null when the heap has
    // none; the old block then stays valid.
    virtual void* reallocate(void* block, uint32 size) = 0;
    // Null is ignored.
    virtual void free(void* block) = 0;

protected:
    ~IMemoryAllocator() = default;
};

class HostMemoryAllocator final : public IMemoryAllocator {
public:
    // The process-wide allocator.
    static HostMemoryAllocator& instance();

    // Answers only FUnknown's id and IMemoryAllocator's; no reference is counted.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    void* allocate(uint32 size) override;
    void* reallocate(void* block, uint32 size) override;
    void free(void* block) override;

private:
    HostMemoryAllocator() = default;
    ~HostMemoryAllocator() = default;
};
