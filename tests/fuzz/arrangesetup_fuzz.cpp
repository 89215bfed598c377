// The project setup read from stored data: its own binary form as a program of each class version
// wrote it (the version reported by the archive), the setup as an object of the binary archive,
// and its attribute tree in binary form. The first byte chooses the reader (bits 0-1), the class
// version reported (bits 2-4, 0 to 4) and the stream's byte order (bit 5); the rest is the input.
//
// Properties: a binary load that succeeds, and every attribute restore, leaves a sample rate
// within 10000..1024000 Hz, a legal sample size and pull factors a rate can be multiplied with;
// whatever was read names its pan law, is written and read back with equal fields, and its
// attribute tree restores equal fields.
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/versionedreader.h"

#include <cmath>

namespace {

// A zero time is left out of the attribute form and comes back in the reader's domain.
bool sameTime(const TTime& a, const TTime& b) {
    if (a.value == 0.0 && b.value == 0.0) return true;
    return a.domain.type == b.domain.type && a.value == b.value;
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The fields both stored forms carry.
bool sameStoredFields(const PArrangeSetup& a, const PArrangeSetup& b) {
    return sameTime(a.start, b.start) && sameTime(a.length, b.length) && a.frameType == b.frameType &&
           a.timeType == b.timeType && sameTime(a.displayOffset, b.displayOffset) &&
           a.barOffset == b.barOffset && sameNumber(a.sampleRate, b.sampleRate) &&
           a.pullFactor == b.pullFactor && a.sampleSize == b.sampleSize && a.panLaw == b.panLaw &&
           a.recordFileType == b.recordFileType && a.volumeMax == b.volumeMax;
}

void checkLoaded(const PArrangeSetup& setup) {
    if (!(setup.sampleRate >= PArrangeSetup::kMinSampleRate &&
          setup.sampleRate <= PArrangeSetup::kMaxSampleRate))
        fuzz::fail("a loaded sample rate is out of range");
    if (PArrangeSetup::legalSampleSize(setup.sampleSize) != setup.sampleSize)
        fuzz::fail("a loaded size is illegal");
    if (!std::isfinite(setup.pullFactor) || setup.pullFactor <= 0.0)
        fuzz::fail("a loaded pull factor is unusable");
    if (!std::isfinite(setup.filmPullFactor) || setup.filmPullFactor <= 0.0)
        fuzz::fail("a loaded film pull factor is unusable");
}

void use(PArrangeSetup& setup, int16 byteOrder) {
    String name;
    setup.getPanLawName(name);
    const double gain = setup.getMaxGainFactor();
    if (gain != 2.0 && gain != 4.0) fuzz::fail("a gain factor is neither +6 nor +12 dB");

    FMemoryStream saved;
    saved.setByteOrder(byteOrder);
    {
        CmBinaryArchive writer(&saved, true);
        if (!setup.save(writer)) fuzz::fail("a setup that read could not be written");
    }
    saved.rewind();
    auto* again = new PArrangeSetup;
    {
        VersionedReader reader(&saved, PArrangeSetup::kClassVersion);
        if (!again->load(reader)) fuzz::fail("a written setup did not read back");
        checkLoaded(*again);
        // Values a load corrects come back corrected; the others unchanged.
        if (PArrangeSetup::legalSampleSize(setup.sampleSize) == setup.sampleSize &&
            setup.sampleRate >= PArrangeSetup::kMinSampleRate &&
            setup.sampleRate <= PArrangeSetup::kMaxSampleRate && std::isfinite(setup.pullFactor) &&
            setup.pullFactor > 0.0 && !sameStoredFields(*again, setup))
            fuzz::fail("a written setup read back different");
    }
    again->release();

    auto* tree = new FAttributes;
    if (!setup.storeAttributes(*tree)) fuzz::fail("a setup could not be stored");
    auto* restored = new PArrangeSetup;
    restored->restoreAttributes(*tree);
    // Every setup here passed checkLoaded, so its attribute tree restores it exactly.
    if (!sameStoredFields(*restored, setup)) fuzz::fail("a stored setup did not restore");
    restored->release();
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32 reader = data[0] & 0x3;
    const int32 classVersion = ((data[0] >> 2) & 0x7) % (PArrangeSetup::kClassVersion + 1);
    const int16 byteOrder = (data[0] & 0x20) ? 1 : 0;
    FMemoryStream input;
    input.setByteOrder(byteOrder);
    fuzz::fill(input, data + 1, size - 1);
    fuzz::readOneForm<PArrangeSetup>(input, reader, classVersion, "PArrangeSetup",
                                     [byteOrder](PArrangeSetup& setup, fuzz::StoredForm form, bool read) {
                                         // A binary load must succeed; every attribute restore counts.
                                         if (form == fuzz::StoredForm::kOwnForm && !read) return;
                                         if (form != fuzz::StoredForm::kArchivedObject) checkLoaded(setup);
                                         use(setup, byteOrder);
                                     });
    return 0;
}
