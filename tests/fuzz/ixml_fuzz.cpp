// iXML chunk payloads (`AIXmlProcessor`) as the Wave readers find them in files. The input is read
// into the set of a stereo 16-bit file, which must keep its format whatever the document claims;
// then the document is rewritten from that set on top of the input, and what is written must
// parse without an error; it is read back and written once more.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/ui/window/core/hostmemoryallocator.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/stereofileformat.h"

#include <cstdlib>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;

namespace {

void requireFormat(IMediaAttributes& set) {
    if (!stereofile::hasFormat(set)) std::abort();
    if (set.hasAttribute("NoWaveRF64Format") || set.hasAttribute(AFA::kChunkIXML)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PAttributes file;
    stereofile::setFormat(file);

    auto* processor = new AIXmlProcessor(&file);
    FMemoryStream payload;
    fuzz::fill(payload, data, size);
    processor->readChunk(&payload, static_cast<int64>(size));
    requireFormat(file);

    payload.rewind();
    FMemoryStream* written = processor->buildDocument(&payload, static_cast<int64>(size));
    if (!written) std::abort();
    if (written->getSize() % 2 != 0) std::abort();
    // Every document written is well-formed.
    auto* handler = new XmlHandler;
    auto* parser = new FXmlParser2(handler);
    if (!parser->parse(written)) std::abort();
    parser->release();
    handler->release();

    // Read back (a document at the bounds may be refused now that it has the program's section).
    PAttributes back;
    void* copy = written->getData();
    processor->readIXml(copy, static_cast<int32>(written->getSize()), &back);
    int32 length = static_cast<int32>(written->getSize());
    if (processor->writeIXml(&copy, &length, &back) == kResultOk) HostMemoryAllocator::instance().free(copy);
    written->release();
    processor->release();
    return 0;
}
