/*
 * Copies codec fields and keeps reads of the extra bytes within the bytes held, since `extraCount`
 * is public and can change without them.
 */
#include "sequencer/audio/files/wave/codecattributes.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CodecAttributes, CmObject, 0)

CodecAttributes::CodecAttributes(const CodecAttributes& other)
    : CmObject(other), formatTag(other.formatTag), blockAlign(other.blockAlign),
      averageBytesPerSecond(other.averageBytesPerSecond), extraCount(other.extraCount) {
    // Only the bytes in use are copied; without any, the copy's count becomes 0.
    if (other.getExtraCount() > 0)
        extra.assign(other.extra.begin(), other.extra.begin() + other.getExtraCount());
    else
        extraCount = 0;
}

uint16 CodecAttributes::getExtraCount() const {
    if (extraCount == 0 || extra.empty()) return 0;
    // The smaller number wins: a count of 22 with 10 bytes held gives 10.
    return extraCount < extra.size() ? extraCount : static_cast<uint16>(extra.size());
}

const uint8* CodecAttributes::getExtraBytes() const {
    return getExtraCount() > 0 ? extra.data() : nullptr;
}

void CodecAttributes::setExtraBytes(const uint8* bytes, uint16 count) {
    extraCount = count;
    if (bytes)
        extra.assign(bytes, bytes + count);
    else
        extra.assign(count, 0);
}
