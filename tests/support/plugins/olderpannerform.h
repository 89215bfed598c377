// The channel panner's older binary form (`PluxCtrlPanner::load`), written field by field as
// older versions of the program wrote it: the fixtures of the load tests and the seeds of its
// fuzz harness.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/friffstream.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"

#include <cstring>
#include <string>
#include <vector>

namespace olderpannerform {

struct Form {
    int32 version = PluxCtrlPanner::kOlderFormVersion;
    int32 stereoMode = 2;
    float pan = 16383.5f;
    float pan2 = 16383.5f;
    // Empty: no surround class follows.
    std::string surroundId;
    std::vector<uint8> componentState;
    int32 bypass = 0;
    // Cut the bytes after this many (-1: whole).
    int64 cutAt = -1;
};

// The id string older projects store for a class: "V3" and the 16 bytes in hexadecimal.
inline std::string idStringOf(const FUID& id) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "V3";
    for (uint8 byte : id.getTUID().bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The bytes of a form in the stream's byte order.
inline std::string write(const Form& form, int32 byteOrder = 0) {
    FMemoryStream stream;
    stream.setByteOrder(byteOrder);
    stream.writeInt32(form.version);
    stream.writeInt32(form.stereoMode);
    stream.writeFloat(form.pan);
    stream.writeFloat(form.pan2);
    stream.writeBool(!form.surroundId.empty());
    if (!form.surroundId.empty()) {
        stream.writeStringRecord(form.surroundId.c_str());
        FRiffStream chunks(&stream);
        chunks.beginChunk(PluxCtrlPanner::kOlderFormStateChunk);
        if (!form.componentState.empty())
            stream.writeRaw(form.componentState.data(), int64(form.componentState.size()));
        chunks.endChunk();
    }
    if (form.version > 1) stream.writeInt32(form.bypass);
    std::string bytes(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    if (form.cutAt >= 0 && size_t(form.cutAt) < bytes.size()) bytes.resize(size_t(form.cutAt));
    return bytes;
}

} // namespace olderpannerform
