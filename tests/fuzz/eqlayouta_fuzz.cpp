// The channel EQ's layout A of older channel settings (`PluxCtrlEQ::loadOldChannelSettings`): the input is
// the stream, read through a binary archive in little-endian order (big-endian when the input's length is
// odd). Whatever the bytes, the read ends within the input, and the EQ's controls stay normalized with finite
// frequencies (eqlayoutcheck.h).
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "tests/fuzz/eqlayoutcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eqlayoutcheck::registerOnce();
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    stream.setByteOrder(size % 2 ? 1 : 0);
    auto* eq = new PluxCtrlEQ;
    {
        CmBinaryArchive archive(&stream, false);
        eq->loadOldChannelSettings(archive);
    }
    if (stream.tell() < 0 || stream.tell() > int64(size)) fuzz::fail("the read left the input");
    eqlayoutcheck::check(*eq);
    eq->release();
    return 0;
}
