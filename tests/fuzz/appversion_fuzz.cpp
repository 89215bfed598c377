// The version record of project files read from stored data: its own binary form as a program of
// each class version wrote it (the record's class version reported by the archive), the record as
// an object of the binary archive, and its attribute tree in binary form. The first byte chooses
// the reader (bits 0-1), the class version reported (bits 2-3) and the stream's byte order
// (bit 4); the rest is the input.
//
// Properties: whatever reads gives its text, is written and read back with equal fields in the
// binary form of the current class version, and its attribute tree restores equal fields.
#include "sequencer/app/project/pappversion.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/versionedreader.h"

namespace {

bool sameFields(const PAppVersion& a, const PAppVersion& b) {
    return a.getApplication().compare(b.getApplication()) == 0 &&
           a.getVersion().compare(b.getVersion()) == 0 && a.getBuildDate().compare(b.getBuildDate()) == 0 &&
           a.getInternalNumber() == b.getInternalNumber() && a.getPlatform().compare(b.getPlatform()) == 0 &&
           a.getFlavour().compare(b.getFlavour()) == 0 && a.getEncoding().compare(b.getEncoding()) == 0 &&
           a.getLanguage().compare(b.getLanguage()) == 0;
}

void use(PAppVersion& version, int16 byteOrder) {
    String text;
    version.getText(text);
    version.isSameProduct(u"Marrick Live", u"2.0.0");

    FMemoryStream saved;
    saved.setByteOrder(byteOrder);
    {
        CmBinaryArchive writer(&saved, true);
        if (!version.save(writer)) fuzz::fail("a record that read could not be written");
    }
    saved.rewind();
    auto* again = new PAppVersion;
    {
        VersionedReader reader(&saved, PAppVersion::kClassVersion);
        if (!again->load(reader) || !sameFields(*again, version))
            fuzz::fail("a written record did not read back");
        if (saved.tell() != saved.getSize()) fuzz::fail("a written record left bytes unread");
    }
    again->release();

    auto* tree = new FAttributes;
    if (!version.storeAttributes(*tree)) fuzz::fail("a record could not be stored");
    auto* restored = new PAppVersion;
    if (!restored->restoreAttributes(*tree) || !sameFields(*restored, version))
        fuzz::fail("a stored record did not restore");
    restored->release();
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32 reader = data[0] & 0x3;
    const int32 classVersion = (data[0] >> 2) & 0x3;
    const int16 byteOrder = (data[0] & 0x10) ? 1 : 0;
    FMemoryStream input;
    input.setByteOrder(byteOrder);
    fuzz::fill(input, data + 1, size - 1);
    fuzz::readOneForm<PAppVersion>(input, reader, classVersion, "PAppVersion",
                                   [byteOrder](PAppVersion& version, fuzz::StoredForm, bool read) {
                                       if (read) use(version, byteOrder);
                                   });
    return 0;
}
