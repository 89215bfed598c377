#include "sequencer/plugins/host/pluxmetainfo.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/model/media/imediaattributes.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace PluxMetaInfo {

namespace {

constexpr const char8 kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr const char8 kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char8 kLineEnd[] = "\r\n";

void appendEscaped(std::string& out, const String& text) {
    String wide(text);
    wide.toWideString();
    Buffer buffer;
    if (!appendEscapedUtf8(buffer, wide.text16())) return;
    out.append(buffer.str8(), buffer.getFillSize());
}

const char8* flagsText(int32 flags) {
    switch (flags & (kHidden | kWriteProtected)) {
    case kHidden:
        return kFlagHidden;
    case kWriteProtected:
        return kFlagWriteProtected;
    case kHidden | kWriteProtected:
        return kFlagBoth;
    default:
        return "";
    }
}

int32 flagsFromText(const char8* text) {
    if (std::strcmp(text, kFlagHidden) == 0) return kHidden;
    if (std::strcmp(text, kFlagWriteProtected) == 0) return kWriteProtected;
    if (std::strcmp(text, kFlagBoth) == 0) return kHidden | kWriteProtected;
    return 0;
}

// A number that takes the whole text (no sign of "+", no spaces, in the C locale).
template <typename T> bool parseWhole(const char8* text, T& out) {
    const char8* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, out);
    return error == std::errc() && stop == end && stop != text;
}

// Sets the attributes of each "Attribute" element into the set.
class MetaInfoHandler : public XmlHandler {
public:
    explicit MetaInfoHandler(IMediaAttributes& attributes) : attributes(attributes) {}

    void startElement(IXmlParser*, const char8* name, const char8** pairs) override {
        if (!name || std::strcmp(name, kAttributeElement) != 0 || !pairs) return;
        if (count >= kMaxAttributes) return;
        const char8* id = "";
        const char8* value = "";
        const char8* type = "";
        const char8* flags = "";
        for (int32 i = 0; pairs[i] && pairs[i + 1]; i += 2) {
            if (std::strcmp(pairs[i], kIdKey) == 0)
                id = pairs[i + 1];
            else if (std::strcmp(pairs[i], kValueKey) == 0)
                value = pairs[i + 1];
            else if (std::strcmp(pairs[i], kTypeKey) == 0)
                type = pairs[i + 1];
            else if (std::strcmp(pairs[i], kFlagsKey) == 0)
                flags = pairs[i + 1];
        }
        if (!id[0] || !value[0]) return;
        count++;
        // The id is the program's narrow text; the file holds it as UTF-8.
        String idText;
        idText.fromUTF8(id);
        idText.toMultiByte();
        if (idText.isEmpty()) return;
        String text;
        text.fromUTF8(value);
        int32 flagBits = flagsFromText(flags);
        if (!type[0] || std::strcmp(type, kTypeString) == 0) {
            text.toWideString();
            attributes.setAttribute(idText.text8(), FTaggedValue(text.text16()), flagBits);
        } else if (std::strcmp(type, kTypeInt) == 0) {
            int64 number = 0;
            if (parseWhole(value, number))
                attributes.setAttribute(idText.text8(), FTaggedValue(number), flagBits);
        } else if (std::strcmp(type, kTypeFloat) == 0) {
            std::string decimal(value);
            for (char& c : decimal)
                if (c == ',') c = '.';
            double number = 0;
            if (parseWhole(decimal.c_str(), number))
                attributes.setAttribute(idText.text8(), FTaggedValue(number), flagBits);
        }
    }

private:
    IMediaAttributes& attributes;
    int32 count = 0;
};

} // namespace

std::string formatFloat(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%lf", value);
    std::string text(buffer);
    size_t point = text.find('.');
    if (point == std::string::npos) return text;
    size_t last = text.find_last_not_of('0');
    if (last == point) last++;
    text.erase(last + 1);
    return text;
}

bool write(IMediaAttributes& attributes, std::string& out) {
    out.assign(kByteOrderMark);
    out.append(kDeclaration).append(kLineEnd);
    out.append("<").append(kRootElement).append(">").append(kLineEnd);
    int32 count = attributes.countAttributes();
    for (int32 i = 0; i < count; i++) {
        int32 flags = 0;
        FTaggedValue value;
        const char8* id = attributes.getAttributeAt(i, flags, &value);
        if (!id || !id[0] || (flags & (int32(kNotStored) | int32(IMediaAttributes::kDeleted)))) continue;
        String text;
        const char8* type = nullptr;
        switch (value.getKind()) {
        case FTaggedValue::kInteger:
            text.printInt64(value.value.intValue);
            type = kTypeInt;
            break;
        case FTaggedValue::kFloat:
            text.assign(formatFloat(value.value.floatValue).c_str());
            type = kTypeFloat;
            break;
        case FTaggedValue::kString8:
            text.assign(value.value.string8);
            type = kTypeString;
            break;
        case FTaggedValue::kString16:
            text.assign(value.value.string16);
            type = kTypeString;
            break;
        default:
            break;
        }
        if (!type || text.isEmpty()) continue;
        out.append("\t<").append(kAttributeElement).append(" ").append(kIdKey).append("=\"");
        appendEscaped(out, String(id));
        out.append("\" ").append(kValueKey).append("=\"");
        appendEscaped(out, text);
        out.append("\" ").append(kTypeKey).append("=\"").append(type).append("\" ");
        out.append(kFlagsKey).append("=\"").append(flagsText(flags)).append("\"/>").append(kLineEnd);
    }
    out.append("</").append(kRootElement).append(">").append(kLineEnd);
    return true;
}

bool read(const void* data, int64 size, IMediaAttributes& attributes) {
    if (!data || size <= 0 || size > 0x7FFFFFFF) return false;
    FMemoryStream stream(const_cast<void*>(data), static_cast<int32>(size));
    auto* handler = new MetaInfoHandler(attributes);
    auto* parser = new FXmlParser2(handler);
    handler->release();
    bool parsed = parser->parse(&stream);
    parser->release();
    return parsed;
}

} // namespace PluxMetaInfo
