/*
 * Orders two pointer objects by their unsigned address and leaves any other partner to the base
 * class's comparison.
 */
#include "sequencer/base/values/findex.h"

int32 FPointer::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FPointer", false)) return CmObject::compare(other);
    auto mine = uint64(reinterpret_cast<uintptr_t>(pointer));
    auto theirs = uint64(reinterpret_cast<uintptr_t>(static_cast<const FPointer*>(other)->pointer));
    return mine == theirs ? 0 : (mine > theirs ? 1 : -1);
}
