// Processor identification and the processor level that selects the DSP kernel
// implementations.
//
// `DspCpuInfo` is a snapshot of the `cpuid` words the level test needs; `getCpuLevel` builds a
// fresh one per call and reduces it to a `DspCpuLevel`. A level is only reported when the
// operating system has enabled the register state its instructions need. Tests and benchmarks
// may force a lower level (setForcedCpuLevel or the environment variable SEQ_DSP_CPU_LEVEL)
// to run every implementation this processor can execute. Any thread may call these functions.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// 9 AVX2 with FMA, 8 AVX, 7 SSE4.2, 4 SSE3, 2 SSE, 1 MMX, 0 none. 3, 5 and 6 are never
// produced.
using DspCpuLevel = uint32;

enum : DspCpuLevel {
    kDspLevelNone = 0,
    kDspLevelMmx = 1,
    kDspLevelSse = 2,
    kDspLevelSse3 = 4,
    kDspLevelSse42 = 7,
    kDspLevelAvx = 8,
    kDspLevelAvx2 = 9,
};

class DspCpuInfo {
public:
    DspCpuInfo();

    struct Words {
        uint32 eax, ebx, ecx, edx;
    };

    // Vendor identification from leaf 0 ("undetermined" only while filling).
    char vendor[13];
    // Brand string of the extended leaves, cut at the first NUL; empty when absent.
    char brand[49];
    uint32 maxBasicLeaf;
    uint32 maxExtendedLeaf;
    uint32 leaf1[4];
    // EBX and ECX of leaf 7, subleaf 0; zero when the highest basic leaf is below 7.
    uint32 leaf7[2];
    // Bits 0-31 of XCR0; zero when the operating system does not offer XGETBV.
    uint32 xcr0;
    bool hasTopologyLeaf;

    bool hasAvx2() const; // AVX2 and FMA, with the AVX state enabled by the system
    bool hasAvx() const;  // AVX with the AVX state enabled by the system
    bool hasFma() const;
    bool hasSse42() const;
    bool hasSse3() const;
    bool hasSse() const;
    bool hasMmx() const;

    static Words query(uint32 leaf, uint32 subleaf);
    uint32 refreshLeaf1();
    uint32 apicId() const;

    // The process-wide snapshot, built on first use.
    static const DspCpuInfo& instance();

private:
    bool osSavesAvxState() const;
};

// The level that a snapshot's feature words select (tests fill the words by hand).
DspCpuLevel cpuLevelOf(const DspCpuInfo& info);
// The level of the running processor, lowered to the forced level when one is set.
DspCpuLevel getCpuLevel();
// The level of the running processor, ignoring any forced level.
DspCpuLevel getDetectedCpuLevel();
// Whether this processor can run the kernels of `level` (unknown codes count as their next
// lower known level).
bool isCpuLevelSupported(DspCpuLevel level);
// Forces getCpuLevel to report at most `level`; a negative value removes the override (the
// environment variable SEQ_DSP_CPU_LEVEL then applies again, if set).
void setForcedCpuLevel(int32 level);
