/*
 * Reads a whole file into memory and runs the XML reader over it with a handler that turns each
 * start tag into one flat record. The handler keeps the nesting as a counter, so the order of
 * start and end calls gives each record its depth.
 */
#include "tests/support/xmltags.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "tests/support/testfonts.h"

#include <fstream>
#include <sstream>

namespace {

class TagCollector : public FXmlReader {
public:
    TagCollector(FStream* stream, std::vector<XmlTag>& out) : FXmlReader(stream), out(out) {}

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void*) override {
        XmlTag tag;
        tag.name = name;
        tag.depth = depth;
        for (int32 i = 0; attributes && i < attributes->count(); i++) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            tag.attributes.emplace_back(attribute->name.text8(), attribute->value.text8());
        }
        out.push_back(std::move(tag));
        // An empty element does not raise the depth, which stays right only if no endElement call
        // follows for it. For <a><b/><c/></a> the depths are 0, 1, 1.
        if (!empty) depth++;
        return true;
    }
    bool endElement(const char8*, void*) override {
        depth--;
        return true;
    }

private:
    std::vector<XmlTag>& out;
    int depth = 0;
};

} // namespace

std::vector<XmlTag> readXmlTags(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file) return {};
    std::stringstream content;
    content << file.rdbuf();
    std::string bytes = content.str();
    std::vector<XmlTag> tags;
    // The stream reads from bytes, which outlives it here; the inner scope destroys the reader
    // before the stream is released.
    auto* stream = new FMemoryStream(bytes.data(), static_cast<int32>(bytes.size()));
    {
        TagCollector reader(stream, tags);
        // A failed parse drops the tags gathered so far, so callers never get half a file.
        if (!reader.parse(nullptr)) tags.clear();
    }
    stream->release();
    return tags;
}

std::string testDataPath(const std::string& relative) {
    // The fonts configuration's path is compiled in; the data folder is its grandparent.
    const std::string conf = testFontsConfig();
    // Cutting these 16 characters turns /src/tests/data/fonts/fonts.conf into /src/tests/data/,
    // with the slash kept for the relative part.
    const std::string tail = "fonts/fonts.conf";
    return conf.substr(0, conf.size() - tail.size()) + relative;
}
