// What the writer escapes, standard parsers read: each document is parsed by the program's own
// reader and by the expat wrapper, and both must give the same values; xmllint checks it too.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/foundation/xml/fxmlwriter.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The value of attribute "v" of every element, as UTF-16, from the own reader (narrow values
// are Windows-1252).
class OwnValues : public FXmlReader {
public:
    using FXmlReader::FXmlReader;
    // Values are taken whatever the attribute's name. The root element has none, so the position
    // in the list is the index of the test text.
    bool startElement(const char8*, CmContainer* attributes, bool, void*) override {
        for (int32 i = 0; i < attributes->count(); i++) {
            auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
            String value(a->value);
            // Widening turns a byte such as 0x80 into U+20AC, so the list can be compared with the
            // one from expat.
            value.toWideString(kCodePageAnsi);
            values.emplace_back(value.text16());
        }
        return true;
    }
    std::vector<std::u16string> values;
};

class ExpatValues : public XmlHandler {
public:
    void startElement(IXmlParser*, const char8*, const char8** attributes) override {
        // The array alternates names and values and ends with null, so each step skips a pair and
        // the value sits at i + 1.
        for (int32 i = 0; attributes[i]; i += 2) {
            std::u16string wide;
            EXPECT_TRUE(utf8ToUtf16(attributes[i + 1], wide));
            values.push_back(wide);
        }
    }
    std::vector<std::u16string> values;
};

TEST(XmlAgreement, escapedAttributeValuesReadBackEqualByBothReaders) {
    // Raw tabs and line ends in an attribute would reach a conforming parser's caller as spaces,
    // so these texts survive only as references. When adding one, note that a \x escape swallows
    // every hex digit after it.
    const std::vector<std::string> texts = {
        "$ ^ ` \r\n end",
        "\xA0no-break",
        "euro \x80 and \x9F",
        "  leading blanks",
        "quote \" amp & lt < gt > apos '",
        "tab\there",
        std::string(1000, 'x'),
    };
    FMemoryStream stream;
    {
        FXmlWriter writer(&stream, FXmlWriter::kEscapeAttributes);
        const char8* header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
        // The declaration goes straight into the stream and has to precede the root element, since
        // XML allows it only at the very start.
        stream.writeRaw(header, int64(std::strlen(header)));
        ASSERT_TRUE(writer.startElement("root", nullptr, false));
        for (const std::string& text : texts) {
            const char8* names[] = {"v"};
            const char8* values[] = {text.c_str()};
            ASSERT_TRUE(writer.startElement("e", 1, names, values, true));
        }
        ASSERT_TRUE(writer.endElement("root"));
    }
    const std::string document = streamBytes(stream);
    EXPECT_TRUE(passesXmllint(document)) << document;

    // Writing left the position at the end, and the first reader moves it again, so each parse
    // needs its own rewind.
    stream.rewind();
    OwnValues own(&stream);
    ASSERT_TRUE(own.parse(nullptr));
    stream.rewind();
    auto* handler = new ExpatValues;
    auto* parser = new FXmlParser2(handler);
    ASSERT_TRUE(parser->parse(&stream));
    parser->release();

    // The loop below indexes by the number of texts, so a shorter list must stop the test here.
    ASSERT_EQ(own.values.size(), texts.size());
    EXPECT_EQ(own.values, handler->values);
    for (size_t i = 0; i < texts.size(); i++) {
        String expected(texts[i].c_str());
        // Comparing with the source texts catches a value that both readers get wrong in the same
        // way.
        expected.toWideString(kCodePageAnsi);
        EXPECT_EQ(own.values[i], std::u16string(expected.text16())) << i;
    }
    // Released last, because its values are still compared after the parser is gone.
    handler->release();
}

} // namespace
