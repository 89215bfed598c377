// The expat wrapper (`FXmlParser2`). The first input byte picks the encoding set before the
// parse, the second after how many events the handler suspends the parse (which is then
// resumed until it ends) and whether it stops it or tries to change the encoding midway. The
// rest is the document; the error text is fetched at the end, and a reset parser reads the
// document once more.
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/textreceiver.h"

#include <string>

namespace {

class SuspendingHandler : public XmlHandler {
public:
    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override {
        for (int32 i = 0; attributes && attributes[i]; i += 2) seen += std::string(attributes[i + 1]).size();
        seen += std::string(name).size();
        event(parser);
    }
    void endElement(IXmlParser* parser, const char8* name) override {
        seen += std::string(name).size();
        event(parser);
    }
    void characterData(IXmlParser* parser, const char8*, int32 length) override {
        seen += static_cast<size_t>(length);
        event(parser);
    }
    void comment(IXmlParser* parser, const char8* text) override {
        seen += std::string(text).size();
        event(parser);
    }

    void event(IXmlParser* parser) {
        ++events;
        if (suspendEvery && events % suspendEvery == 0) parser->suspend();
        if (stopAt && events == stopAt) parser->stop();
        if (encodingMidway && events == 1) parser->setEncoding("ISO-8859-1");
    }

    int32 events = 0;
    int32 suspendEvery = 0;
    int32 stopAt = 0;
    bool encodingMidway = false;
    size_t seen = 0;
};

const char8* const kEncodings[] = {nullptr,  "UTF-8",        "ISO-8859-1", "US-ASCII",
                                   "UTF-16", "windows-1252", "bogus"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t encodingChoice = choices.byte();
    const uint8_t plan = choices.byte();

    auto* handler = new SuspendingHandler;
    handler->suspendEvery = plan & 0x0F;
    handler->stopAt = (plan >> 4) & 0x07;
    handler->encodingMidway = (plan & 0x80) != 0;
    auto* parser = new FXmlParser2(handler);
    const char8* encoding = kEncodings[encodingChoice % (sizeof(kEncodings) / sizeof(kEncodings[0]))];
    if (encoding) parser->setEncoding(encoding);

    FMemoryStream input;
    fuzz::fill(input, data, size);
    parser->parse(&input);
    // A resumed parse may be suspended again; the document has at most size events.
    for (size_t i = 0; i <= size && parser->resume(&input); ++i) {
    }
    TextReceiver text;
    parser->getErrorText(&text);

    handler->suspendEvery = 0;
    handler->stopAt = 0;
    parser->reset(encoding);
    input.rewind();
    parser->parse(&input);
    parser->getErrorText(&text);

    parser->release();
    handler->release();
    return 0;
}
