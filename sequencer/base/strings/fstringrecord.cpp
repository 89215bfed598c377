// The string members that read and write string records. The record form itself lives in
// `FStream`, so that callers holding only a stream and callers holding a `String` share one reader
// and one writer.

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

bool String::writeToStream(FStream& stream) const {
    return stream.writeStringRecord(*this);
}

bool String::readFromStream(FStream& stream) {
    return stream.readStringRecord(*this);
}

bool String::writeToArchive(CmArchive& archive) const {
    FStream* stream = archive.getStream();
    return stream && writeToStream(*stream);
}

bool String::readFromArchive(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) {
        assign(static_cast<const char8*>(nullptr));
        return false;
    }
    return readFromStream(*stream);
}
