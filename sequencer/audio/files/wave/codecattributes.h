// `CodecAttributes`: the format fields of a Wave "fmt " chunk that the plain sample attributes
// cannot express (the format tag of an encoded file, its block alignment, byte rate and extra
// bytes). The Wave handler stores one as the object attribute "Codec Attributes" of an audio file
// whose samples are encoded, and writes it back into new and finished headers.
//
// A small value object; copies own their extra bytes. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CodecAttributes : public CmObject {
public:
    CMOBJECT_CLASS(CodecAttributes, CmObject)

    // The attribute name under which audio files keep it.
    static constexpr const char8* kAttributeName = "Codec Attributes";

    CodecAttributes() = default;
    CodecAttributes(const CodecAttributes& other);
    CodecAttributes& operator=(const CodecAttributes&) = delete;

    CmObject* clone() const override { return new CodecAttributes(*this); }

    // The extra bytes in use: none when the count is 0 or no bytes are held.
    uint16 getExtraCount() const;
    const uint8* getExtraBytes() const;
    // Holds count bytes (copied from bytes, zeros for null).
    void setExtraBytes(const uint8* bytes, uint16 count);

    uint16 formatTag = 0;
    uint16 blockAlign = 1;
    uint32 averageBytesPerSecond = 0;
    uint16 extraCount = 0;

private:
    std::vector<uint8> extra;
};
