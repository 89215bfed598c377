/*
 * Reads a tip file's XML into entries of a hash table and gives those entries the identifier-based
 * equality, order and hash. readTipFile checks the size, wraps the bytes in a stream and runs the
 * parser, which calls TipFileHandler for each start, text and end. These callbacks share one open
 * entry and one text buffer: a start opens or selects, text accumulates, and an end stores the
 * text and hands a finished entry to the table.
 */
#include "sequencer/ui/controls/utipexitem.h"

#include "sequencer/base/containers/cmhashtable.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"

#include <algorithm>
#include <cstring>
#include <string>

CMOBJECT_REGISTER(UTipExItem, CmObject, 0)

UTipExItem::UTipExItem(const char16* identifier) : id(identifier ? identifier : u"") {}

UTipExItem::UTipExItem(const UTipExItem& other)
    : CmObject(), id(other.id), title(other.title), brief(other.brief), link(other.link), flags(other.flags) {
}

bool UTipExItem::isEqual(const CmObject* other) const {
    // The type check must come before the cast, which is valid for this type alone.
    return other && other->isTypeOf("UTipExItem") &&
           id.compare(static_cast<const UTipExItem*>(other)->id) == 0;
}

int32 UTipExItem::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("UTipExItem")) return -1;
    return id.compare(static_cast<const UTipExItem*>(other)->id);
}

uint32 UTipExItem::hash(uint32 size) const {
    // Size 0 has no valid slot, so it answers 0 without reaching hashString.
    if (size == 0) return 0;
    return hashString(id.text16(), size);
}

namespace {

// Reads the tip file's events. One entry is open at a time; text is collected from the start of
// a "title", "brief" or "link" element to the next end of any element.
class TipFileHandler : public XmlHandler {
public:
    explicit TipFileHandler(CmHashTable& table) : table(table) {}
    // An entry is still open here when parsing ended inside its element. Entries already in the
    // table are not touched, because open is reset after each add.
    ~TipFileHandler() override {
        if (open) open->release();
    }

    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override {
        if (failed) return;
        // Every start element ends the collecting; title, brief and link switch it on again
        // through startText.
        collecting = false;
        if (std::strcmp(name, TipFile::kTipTag) == 0) {
            if (open) {
                // Tips do not nest: the file is broken, and nothing after this counts.
                failed = true;
                parser->stop();
                return;
            }
            const char8* id = attributeOf(attributes, TipFile::kIdAttribute);
            // A tip without an ID leaves open null, so its title and brief are dropped, while a
            // link with an ID inside it still makes its own entry.
            if (id) open = makeEntry(id);
            return;
        }
        if (std::strcmp(name, TipFile::kTitleTag) == 0 || std::strcmp(name, TipFile::kBriefTag) == 0) {
            startText(name);
            return;
        }
        if (std::strcmp(name, TipFile::kLinkTag) == 0) {
            if (!open) {
                const char8* id = attributeOf(attributes, TipFile::kIdAttribute);
                if (!id) return;
                open = makeEntry(id);
                // The flag tells endElement that the end of the link, not of a tip, completes this
                // entry.
                open->flags |= UTipExItem::kLinkOnly;
            }
            startText(name);
            return;
        }
        if (std::strcmp(name, TipFile::kDynamicTag) == 0 && open) {
            const char8* style = attributeOf(attributes, TipFile::kStyleAttribute);
            if (style && std::strstr(style, TipFile::kKeyCodeStyle)) open->flags |= UTipExItem::kShowsKeyCode;
        }
    }

    void endElement(IXmlParser*, const char8* name) override {
        if (failed) return;
        // The text is stored before the entry is completed: the end of a link-only element does
        // both, and an unstored link would look empty below and be released.
        if (collecting) {
            collecting = false;
            if (open) storeText();
        }
        if (!open) return;
        if (std::strcmp(name, TipFile::kTipTag) == 0 && !(open->flags & UTipExItem::kLinkOnly)) {
            // The table takes over the reference; open is cleared so that the destructor does not
            // release it again.
            table.add(open);
            open = nullptr;
        } else if (std::strcmp(name, TipFile::kLinkTag) == 0 && (open->flags & UTipExItem::kLinkOnly)) {
            if (open->link.isEmpty())
                open->release();
            else
                table.add(open);
            open = nullptr;
        }
    }

    void characterData(IXmlParser*, const char8* text, int32 length) override {
        if (failed || !collecting || length <= 0) return;
        // The limit counts UTF-8 bytes over all pieces of one element. With 65530 bytes held and
        // 10 arriving, room is 6 and 4 are dropped; the min keeps the unsigned subtraction from
        // wrapping.
        const size_t room =
            size_t(TipFile::kMaxTextLength) - std::min(text8.size(), size_t(TipFile::kMaxTextLength));
        text8.append(text, std::min(size_t(length), room));
    }

private:
    static const char8* attributeOf(const char8** attributes, const char8* key) {
        // The attributes are a flat list of name and value pointers in turn, closed by a null.
        for (const char8** a = attributes; a && a[0] && a[1]; a += 2)
            if (std::strcmp(a[0], key) == 0) return a[1];
        return nullptr;
    }

    static UTipExItem* makeEntry(const char8* id) {
        String identifier;
        identifier.fromUTF8(id);
        identifier.toWideString(0);
        return new UTipExItem(identifier.text16());
    }

    void startText(const char8* name) {
        collecting = true;
        // The name is copied, since it is needed again in storeText, after this callback has
        // returned.
        field = name;
        text8.clear();
    }

    void storeText() {
        String text;
        text.fromUTF8(text8.c_str());
        text.toWideString(0);
        text.trim();
        if (field == TipFile::kTitleTag)
            open->title = text;
        else if (field == TipFile::kBriefTag)
            open->brief = text;
        else if (field == TipFile::kLinkTag && !text.isEmpty())
            open->link = text;
    }

    CmHashTable& table;
    UTipExItem* open = nullptr;
    bool collecting = false;
    bool failed = false;
    std::string field;
    std::string text8;
};

} // namespace

bool readTipFile(const char8* data, int64 size, CmHashTable& table, String* error) {
    if (!data || size < 0 || size > TipFile::kMaxFileSize) {
        if (error) error->assign("The tip file is too large.");
        return false;
    }
    auto* handler = new TipFileHandler(table);
    auto* parser = new FXmlParser2(handler);
    // The parser is relied on to hold its own reference, so the handler goes with the parser
    // below.
    handler->release();
    // The size limit checked above makes the narrowing to int32 lossless.
    FMemoryStream stream(const_cast<char8*>(data), static_cast<int32>(size));
    const bool parsed = parser->parse(&stream);
    // The error text is fetched while the parser still exists.
    if (!parsed && error) {
        auto* text = new StringObject;
        if (parser->getErrorText(text))
            error->assign(*text);
        else
            error->assign("Xml Error");
        text->release();
    }
    parser->release();
    return parsed;
}
