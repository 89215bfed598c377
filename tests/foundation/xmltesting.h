// Helpers of the XML tests: memory streams over literal documents and a recorder that turns the
// events of the standards-conforming parser into one line of text each.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/xmlhandler.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void fillStream(FMemoryStream& stream, const std::string& bytes) {
    stream.reset();
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
}

inline std::string streamText(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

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

// A text receiver on the stack.
class TextReceiver : public IStringResult {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void setText(const char8* value) override { text = value ? value : ""; }

    std::string text;
};

// True when xmllint finds the document well-formed (and when xmllint is not installed).
inline bool passesXmllint(const std::string& text) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;
    char path[] = "/tmp/xmlcheckXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    const bool ok =
        written && std::system((std::string("xmllint --noout ") + path + " 2>/dev/null").c_str()) == 0;
    std::remove(path);
    return ok;
}
