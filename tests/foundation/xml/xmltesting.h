// Helpers of the XML parser tests: a recorder that turns the events of the standards-conforming
// parser into one line of text each, and a text receiver on the stack.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "tests/support/textreceiver.h"

#include <string>
#include <vector>

// Records "start name a=1 b=2", "end name", "text ..." (adjacent pieces merged) and "comment ...".
class XmlEventRecorder : public XmlHandler {
public:
    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override {
        std::string line = std::string("start ") + name;
        for (int32 i = 0; attributes && attributes[i]; i += 2)
            line += std::string(" ") + attributes[i] + "=" + attributes[i + 1];
        events.push_back(line);
        if (suspendAt == name) parser->suspend();
        if (stopAt == name) parser->stop();
        if (encodingDuringParse) encodingAccepted = parser->setEncoding("ISO-8859-1");
    }
    void endElement(IXmlParser*, const char8* name) override { events.push_back(std::string("end ") + name); }
    void characterData(IXmlParser*, const char8* text, int32 length) override {
        if (!events.empty() && events.back().rfind("text ", 0) == 0)
            events.back().append(text, static_cast<size_t>(length));
        else
            events.push_back("text " + std::string(text, static_cast<size_t>(length)));
    }
    void comment(IXmlParser*, const char8* text) override {
        events.push_back(std::string("comment ") + text);
    }

    std::vector<std::string> events;
    std::string suspendAt;
    std::string stopAt;
    bool encodingDuringParse = false;
    bool encodingAccepted = true;
};
