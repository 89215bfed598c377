// The tolerant XML reader (`FXmlReader`). The first input byte gives the reader's flags (its
// two low bits also the flags of `normalizeText`) and, through a fixed scramble, how the
// handler treats the elements it meets: it reads an element's children with a nested `parse`,
// passes over them with `skipElement`, or lets the outer parse go on, as the program's readers
// of skins and documents do. The rest is the document, whose bytes also go through
// `normalizeText` and `decodeEntities`.
#include "sequencer/foundation/xml/fxmlreader.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

class ChoosingReader : public FXmlReader {
public:
    ChoosingReader(FStream* stream, uint8_t plan) : FXmlReader(stream), plan(plan) {}

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void* context) override {
        for (int32 i = 0; i < attributes->count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            seen += attribute->name.length() + attribute->value.length();
        }
        seen += static_cast<int64>(std::string(name).size());
        if (empty) return true;
        // Two bits of the plan per depth, in turn.
        const int32 choice = (plan >> ((getDepth() % 4) * 2)) & 3;
        if (choice == 1) return parse(context);
        if (choice == 2) return skipElement();
        return choice != 3 || getDepth() < 64;
    }
    bool endElement(const char8* name, void*) override {
        seen += static_cast<int64>(std::string(name).size());
        return true;
    }
    void characterData(const char8* text, int64 length, void*) override {
        if (length > 0) seen += static_cast<unsigned char>(text[length - 1]);
    }
    void comment(const char8* text, void*, bool) override {
        seen += static_cast<int64>(std::string(text).size());
    }

    uint8_t plan;
    int64 seen = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t first = choices.byte();
    const int32 flags = first & 0x7F;
    const uint8_t plan = static_cast<uint8_t>(first * 0x9D + 0x5A);

    FMemoryStream input;
    fuzz::fill(input, data, size);
    {
        ChoosingReader reader(&input, plan);
        reader.setFlags(flags);
        reader.parse(nullptr);
        String line;
        reader.formatLine(line);
        reader.getErrorText();
    }

    const char8* text = reinterpret_cast<const char8*>(data);
    std::vector<char8> out(size + 1);
    FXmlReader::normalizeText(flags & 3, out.data(), text, static_cast<int32>(size));

    std::string terminated(text, size);
    bool high = false;
    FXmlReader::decodeEntities(terminated.data(), &high, (flags & FXmlReader::kMacRomanEntities) != 0);
    return 0;
}
