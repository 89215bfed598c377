/*
 * Reads the processor's features through cpuid and reduces them to the one level number that picks
 * the DSP kernels. The DspCpuInfo constructor fills the feature words, cpuLevelOf ranks them from
 * AVX2 downwards, and getCpuLevel lowers the result to an override held in one process-wide
 * atomic. That override comes from the environment on first use or from setForcedCpuLevel; it can
 * lower the level but never raise it.
 */
#include "sequencer/audio/dsp/dspcpuinfo.h"

#include <atomic>
#include <cpuid.h>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32 kEcxSse3 = 1u << 0;
constexpr uint32 kEcxFma = 1u << 12;
constexpr uint32 kEcxSse42 = 1u << 20;
constexpr uint32 kEcxOsxsave = 1u << 27;
constexpr uint32 kEcxAvx = 1u << 28;
constexpr uint32 kEdxMmx = 1u << 23;
constexpr uint32 kEdxSse = 1u << 25;
constexpr uint32 kLeaf7EbxAvx2 = 1u << 5;
// XCR0 bits 1 and 2: the system saves the SSE and the upper AVX register state.
constexpr uint32 kXcr0SseAvx = 0x6;

// -2: not read yet, -1: no override.
std::atomic<int32> forcedLevel{-2};

int32 levelFromEnvironment() {
    const char* text = std::getenv("SEQ_DSP_CPU_LEVEL");
    if (!text || !*text) return -1;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // Trailing characters, blank text and numbers out of range give no override: "7" yields 7,
    // while "7x" and "256" yield -1.
    if (*end != 0 || value < 0 || value > 255) return -1;
    return static_cast<int32>(value);
}

int32 currentForcedLevel() {
    int32 level = forcedLevel.load(std::memory_order_acquire);
    if (level == -2) {
        int32 fromEnvironment = levelFromEnvironment();
        int32 expected = -2;
        // Succeeds only while the value is still -2, so a level stored meanwhile by
        // setForcedCpuLevel is kept; the reload returns whichever value won.
        forcedLevel.compare_exchange_strong(expected, fromEnvironment, std::memory_order_acq_rel);
        level = forcedLevel.load(std::memory_order_acquire);
    }
    return level;
}

uint32 readXcr0() {
    uint32 eax = 0, edx = 0;
    // xgetbv with ECX 0, encoded as bytes so that no AVX compiler flag is needed.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
    return eax;
}

} // namespace

DspCpuInfo::DspCpuInfo()
    : vendor{}, brand{}, maxBasicLeaf(0), maxExtendedLeaf(0), leaf1{}, leaf7{}, xcr0(0),
      hasTopologyLeaf(false) {
    std::strcpy(vendor, "undetermined");

    Words w = query(0, 0);
    maxBasicLeaf = w.eax;
    // Leaf 0 returns the vendor text in the order EBX, EDX, ECX, not in register order.
    std::memcpy(vendor + 0, &w.ebx, 4);
    std::memcpy(vendor + 4, &w.edx, 4);
    std::memcpy(vendor + 8, &w.ecx, 4);
    vendor[12] = 0;

    if (maxBasicLeaf >= 1) refreshLeaf1();
    if (maxBasicLeaf >= 7) {
        Words l7 = query(7, 0);
        leaf7[0] = l7.ebx;
        leaf7[1] = l7.ecx;
    }
    // XGETBV raises an invalid-opcode fault unless OSXSAVE is set, so leaf 1 must be read first.
    // Otherwise xcr0 stays 0 and AVX counts as off.
    if (leaf1[2] & kEcxOsxsave) xcr0 = readXcr0();

    maxExtendedLeaf = query(0x80000000u, 0).eax;
    if (maxExtendedLeaf >= 0x80000004u) {
        char bytes[48] = {};
        for (uint32 i = 0; i < 3; ++i) {
            Words b = query(0x80000002u + i, 0);
            std::memcpy(bytes + 16 * i + 0, &b.eax, 4);
            std::memcpy(bytes + 16 * i + 4, &b.ebx, 4);
            std::memcpy(bytes + 16 * i + 8, &b.ecx, 4);
            std::memcpy(bytes + 16 * i + 12, &b.edx, 4);
        }
        size_t length = 0;
        while (length < sizeof(bytes) && bytes[length] != 0) ++length;
        std::memcpy(brand, bytes, length);
        brand[length] = 0;
    }

    hasTopologyLeaf = maxBasicLeaf >= 11 && query(11, 0).ebx != 0;
}

DspCpuInfo::Words DspCpuInfo::query(uint32 leaf, uint32 subleaf) {
    Words w{};
    __cpuid_count(leaf, subleaf, w.eax, w.ebx, w.ecx, w.edx);
    return w;
}

uint32 DspCpuInfo::refreshLeaf1() {
    Words w = query(1, 0);
    leaf1[0] = w.eax;
    leaf1[1] = w.ebx;
    leaf1[2] = w.ecx;
    leaf1[3] = w.edx;
    return w.eax;
}

// Asks the processor at each call instead of the snapshot, so the answer belongs to the logical
// processor the calling thread runs on at that moment. Leaf 11 gives the full 32-bit ID, leaf 1
// only 8 bits.
uint32 DspCpuInfo::apicId() const {
    if (hasTopologyLeaf) return query(11, 0).edx;
    return query(1, 0).ebx >> 24;
}

bool DspCpuInfo::osSavesAvxState() const {
    return (leaf1[2] & kEcxOsxsave) && (xcr0 & kXcr0SseAvx) == kXcr0SseAvx;
}

// FMA is required too: a processor with AVX2 but without FMA ranks as AVX, level 8.
bool DspCpuInfo::hasAvx2() const {
    return hasAvx() && hasFma() && (leaf7[0] & kLeaf7EbxAvx2);
}
bool DspCpuInfo::hasAvx() const {
    return (leaf1[2] & kEcxAvx) && osSavesAvxState();
}
bool DspCpuInfo::hasFma() const {
    return leaf1[2] & kEcxFma;
}
bool DspCpuInfo::hasSse42() const {
    return leaf1[2] & kEcxSse42;
}
bool DspCpuInfo::hasSse3() const {
    return leaf1[2] & kEcxSse3;
}
bool DspCpuInfo::hasSse() const {
    return leaf1[3] & kEdxSse;
}
bool DspCpuInfo::hasMmx() const {
    return leaf1[3] & kEdxMmx;
}

const DspCpuInfo& DspCpuInfo::instance() {
    static const DspCpuInfo info;
    return info;
}

// The processor's features cannot change while the process runs: ask it once.
DspCpuLevel getDetectedCpuLevel() {
    return cpuLevelOf(DspCpuInfo::instance());
}

DspCpuLevel cpuLevelOf(const DspCpuInfo& info) {
    if (info.hasAvx2()) return kDspLevelAvx2;
    if (info.hasAvx()) return kDspLevelAvx;
    if (info.hasSse42()) return kDspLevelSse42;
    if (info.hasSse3()) return kDspLevelSse3;
    if (info.hasSse()) return kDspLevelSse;
    if (info.hasMmx()) return kDspLevelMmx;
    return kDspLevelNone;
}

DspCpuLevel getCpuLevel() {
    DspCpuLevel detected = getDetectedCpuLevel();
    int32 forced = currentForcedLevel();
    // With 9 detected, a forced 7 gives 7 and a forced 255 leaves 9. A forced 5 comes out as 5,
    // which the factories' >= tests resolve.
    if (forced >= 0 && static_cast<DspCpuLevel>(forced) < detected) return static_cast<DspCpuLevel>(forced);
    return detected;
}

bool isCpuLevelSupported(DspCpuLevel level) {
    const DspCpuInfo& info = DspCpuInfo::instance();
    if (level >= kDspLevelAvx2) return info.hasAvx2();
    if (level >= kDspLevelAvx) return info.hasAvx();
    if (level >= kDspLevelSse42) return info.hasSse42();
    if (level >= kDspLevelSse3) return info.hasSse3();
    if (level >= kDspLevelSse) return info.hasSse();
    if (level >= kDspLevelMmx) return info.hasMmx();
    return true;
}

void setForcedCpuLevel(int32 level) {
    // Never stores -2, since levelFromEnvironment returns -1 or more, so the first-use read in
    // currentForcedLevel does not run after this.
    forcedLevel.store(level < 0 ? levelFromEnvironment() : level, std::memory_order_release);
}
