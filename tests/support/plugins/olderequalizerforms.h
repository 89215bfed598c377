// The channel EQ's older layouts, written field by field as older versions of the program wrote
// them: layout A of older channel settings (`PluxCtrlEQ::loadOldChannelSettings`), layout B
// (`PluxCtrlEQ::load`) and the older band attributes. The fixtures of the EQ's tests and the
// seeds of its fuzz harnesses.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/processors/pluxctrleq.h"

#include <string>
#include <vector>

namespace olderequalizerforms {

struct Band {
    int32 on = 0;
    int32 typeCode = 1;
    int32 gain = 16383; // the value's own units (0..32767)
    float frequency = 1000.f;
    int32 q = 16383;
};

struct LayoutA {
    int32 bandCount = 4;
    int32 bypass = 0;
    std::vector<Band> bands = std::vector<Band>(4);
};

struct LayoutB {
    int32 version = 1;
    int32 bandCount = 4;
    std::vector<Band> bands = std::vector<Band>(4);
    int32 bypass = 0;
    // Bytes of the section after what the reader takes.
    std::string extra;
    // The section length written; -1: the true length.
    int32 lengthField = -1;
    // Bytes after the section.
    std::string after;
};

inline std::string bytesOf(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string write(const LayoutA& form, int32 byteOrder = 0) {
    FMemoryStream stream;
    stream.setByteOrder(byteOrder);
    stream.writeInt32(form.bandCount);
    stream.writeInt32(form.bypass);
    for (const Band& b : form.bands) {
        stream.writeInt32(b.on);
        stream.writeInt32(b.typeCode);
        stream.writeInt32(b.gain);
        stream.writeFloat(b.frequency);
        stream.writeInt32(b.q);
        stream.writeFloat(0.f);
        stream.writeFloat(0.f);
    }
    return bytesOf(stream);
}

inline std::string write(const LayoutB& form, int32 byteOrder = 0) {
    FMemoryStream section;
    section.setByteOrder(byteOrder);
    section.writeInt32(form.bandCount);
    for (const Band& b : form.bands) {
        section.writeInt32(b.on);
        section.writeInt32(b.typeCode);
        section.writeInt32(b.gain);
        section.writeFloat(b.frequency);
        section.writeInt32(b.q);
    }
    section.writeFloat(0.f);
    section.writeInt32(form.bypass);
    std::string body = bytesOf(section) + form.extra;
    FMemoryStream stream;
    stream.setByteOrder(byteOrder);
    stream.writeInt32(form.version);
    stream.writeInt32(form.lengthField >= 0 || form.lengthField < -1 ? form.lengthField : int32(body.size()));
    return bytesOf(stream) + body + form.after;
}

// The older band attributes of up to four bands: "Enable", "Type", "Gain" (dB), "Freq" (Hz) and
// "Q" (the older form), with "Bypass".
struct AttributeBand {
    int32 enable = 1;
    int32 type = 0;
    double gainDb = 0.;
    double hz = 1000.;
    double olderQ = 0.33 / 36.;
};

inline FAttributes* attributes(const std::vector<AttributeBand>& bands, int32 bypass) {
    auto* tree = new FAttributes;
    tree->setInt(PluxCtrlEQ::kBypassKey, bypass);
    for (const AttributeBand& b : bands) {
        auto* band = new FAttributes;
        band->setInt(PluxCtrlEQ::kEnableKey, b.enable);
        band->setInt(PluxCtrlEQ::kTypeKey, b.type);
        band->setFloat(PluxCtrlEQ::kGainKey, b.gainDb);
        band->setFloat(PluxCtrlEQ::kFreqKey, b.hz);
        band->setFloat(PluxCtrlEQ::kQKey, b.olderQ);
        tree->addToSubList(PluxCtrlEQ::kBandKey, band);
    }
    return tree;
}

} // namespace olderequalizerforms
