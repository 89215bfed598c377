// The header walk of the older plug-in generation's program and bank files, as the legacy import
// runs it before a plug-in sees the bytes: the input is the file, walked as a program and as a
// bank. Whatever the bytes, the walk reads only inside them (ASan), and a file it accepts has its
// data inside the file its header describes, which lies inside the bytes.
#include "sequencer/plugins/device/pluxlegacyfile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past its end shows.
    std::vector<uint8> bytes(data, data + size);
    for (bool bank : {false, true}) {
        PluxLegacyFile::Header header;
        const PluxLegacyFile::Result result = PluxLegacyFile::walk(bytes.data(), int64(size), bank, header);
        if (result != PluxLegacyFile::kOk) continue;
        if (header.isBank() != bank) fuzz::fail("a file of the other kind was accepted");
        if (header.fileSize > int64(size) || header.fileSize < PluxLegacyFile::kHeaderSize)
            fuzz::fail("the file's size lies outside the bytes");
        const int64 start = bank ? PluxLegacyFile::kBankDataStart : PluxLegacyFile::kProgramDataStart;
        if (header.dataOffset < start || header.dataSize < 0 ||
            header.dataOffset + header.dataSize > header.fileSize)
            fuzz::fail("the data lies outside the file");
        if (header.count < 0) fuzz::fail("a negative count was accepted");
    }
    return 0;
}
