// Seeds of the channel EQ's older-layout harnesses (eqlayouta_fuzz.cpp, eqlayoutb_fuzz.cpp,
// eqattributes_fuzz.cpp), written by the layouts' writers of the tests
// (tests/support/plugins/olderequalizerforms.h) and by the EQ itself: flat, shaped and bypassed
// forms, band counts of 0, 1 and 7, a refused version, a negative and an oversized section, a cut
// form; older attribute trees of one and three bands, and the EQ's own stored form.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "tests/support/plugins/olderequalizerforms.h"

#include <string>

namespace eqlayoutseeds {

inline std::string evenLittle(const std::string& bytes) {
    // Even lengths are read little-endian: a byte of filler after an odd one.
    return bytes.size() % 2 ? bytes + '\0' : bytes;
}

inline std::string treeBytes(FAttributes& tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

template <typename Seed> void write(Seed seed) {
    using namespace olderequalizerforms;
    Band shaped;
    shaped.on = 1;
    shaped.typeCode = 2;
    shaped.gain = 24575;
    shaped.frequency = 2500.f;
    shaped.q = 8000;
    LayoutA flatA;
    LayoutA shapedA;
    shapedA.bypass = 1;
    shapedA.bands = {shaped, Band(), shaped, Band()};
    LayoutA sevenA = shapedA;
    sevenA.bandCount = 7;
    LayoutA emptyA;
    emptyA.bandCount = 0;
    emptyA.bands.clear();
    seed("eqlayouta", "flat", evenLittle(write(flatA)));
    seed("eqlayouta", "shaped-bypassed", evenLittle(write(shapedA)));
    seed("eqlayouta", "seven-bands", evenLittle(write(sevenA)));
    seed("eqlayouta", "no-bands", evenLittle(write(emptyA)));
    seed("eqlayouta", "cut", evenLittle(write(shapedA).substr(0, 40)));

    LayoutB flatB;
    LayoutB shapedB;
    shapedB.version = 1000;
    shapedB.bypass = 1;
    shapedB.bands = {Band(), shaped, Band(), shaped};
    shapedB.extra = std::string("\x01\x02\x03\x04", 4);
    shapedB.after = std::string("\x11\x22\x33\x44", 4);
    LayoutB oneB;
    oneB.bandCount = 1;
    oneB.bands = {shaped};
    LayoutB refusedB;
    refusedB.version = 1001;
    LayoutB negativeB;
    negativeB.lengthField = -8;
    LayoutB oversizedB;
    oversizedB.lengthField = 1 << 20;
    LayoutB shortB;
    shortB.lengthField = 12;
    seed("eqlayoutb", "flat", evenLittle(write(flatB)));
    seed("eqlayoutb", "shaped-bypassed-extra", evenLittle(write(shapedB)));
    seed("eqlayoutb", "one-band", evenLittle(write(oneB)));
    seed("eqlayoutb", "version-refused", evenLittle(write(refusedB)));
    seed("eqlayoutb", "negative-section", evenLittle(write(negativeB)));
    seed("eqlayoutb", "oversized-section", evenLittle(write(oversizedB)));
    seed("eqlayoutb", "short-section", evenLittle(write(shortB)));

    FAttributes* three =
        attributes({{1, 2, -7.5, 180., 0.33 / 36.}, {0, 1, 3., 2200., 0.5}, {1, 0, 24., 9000., 1.}}, 1);
    seed("eqattributes", "older-three-bands", treeBytes(*three));
    three->release();
    FAttributes* one = attributes({{1, 7, 12., 15000., 0.2}}, 0);
    seed("eqattributes", "older-one-band", treeBytes(*one));
    one->release();
    if (ProcessorComponents::registerComponents()) {
        auto* eq = new PluxCtrlEQ;
        eq->setControl(PluxCtrlEQ::kOnControl + 1, 1., false);
        eq->setControl(PluxCtrlEQ::kGainControl + 1, 0.8, false);
        auto* stored = new FAttributes;
        if (eq->storeAttributes(*stored)) seed("eqattributes", "current", treeBytes(*stored));
        stored->release();
        eq->release();
    }
}

} // namespace eqlayoutseeds
