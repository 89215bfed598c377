/*
 * Writes an attribute tree, or a set of named roots, as one XML document and reads such documents
 * back. When writing, an object stored with an id gets it where it is first met; its definition
 * goes there or into a queue written behind the entries, and later mentions carry the id alone.
 * When reading, an element whose content belongs to it starts a nested parse with its own context,
 * which says where the children go. References hold ids until the table links them after the whole
 * parse, so a definition may follow its use. Reading leaves stored objects unmade;
 * getRootReference makes one when it is asked for.
 */
#include "sequencer/foundation/archives/fxmlrootarchive.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/clocalescope.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/archives/fxmlinstancetable.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreader.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32 kXmlAppend = FAttributeValue::kCreateAppend;

// Compares the object's own class name and ignores its parents: an object of a class derived from
// FAttributes does not match, so it is not flattened into a plain member and keeps its class.
bool isXmlClassExactly(const CmObject* object, const char8* className) {
    return std::strcmp(object->getClassName(), className) == 0;
}

// The instance a resolved reference stands for; any other object as it is.
CmObject* standIn(CmObject* object) {
    if (object && object->isTypeOf("FXmlReference")) {
        if (FXmlInstance* instance = static_cast<FXmlReference*>(object)->getInstance()) return instance;
    }
    // An unresolved reference comes back as itself, which is why callers ask isUnresolvedReference
    // next.
    return object;
}

// Also true for a weak reference whose instance has died, as the instance clears it. The object
// must not be null.
bool isUnresolvedReference(CmObject* object) {
    return object->isTypeOf("FXmlReference") && !static_cast<FXmlReference*>(object)->getInstance();
}

// Null text, a failed escape and empty text all give an empty string. The length comes from the
// buffer's fill size, so no closing zero is needed in it.
std::string escapeNarrow(const char8* text) {
    Buffer buffer;
    if (!text || !appendEscaped(buffer, text, false) || buffer.getFillSize() == 0) return std::string();
    return std::string(buffer.str8(), buffer.getFillSize());
}

std::string escapeWide(const char16* text) {
    Buffer buffer;
    if (!text || !appendEscapedUtf8(buffer, text) || buffer.getFillSize() == 0) return std::string();
    return std::string(buffer.str8(), buffer.getFillSize());
}

// The escaped text as the content line of a long string: the reader passes over blanks before
// the first character of an element's text, so a leading blank is written as a reference.
std::string contentLine(const std::string& escaped) {
    // Only the first blank needs this: two blanks and an "a" become the reference, one blank and
    // the "a". Once the reader has met the reference, the blanks after it are kept.
    if (!escaped.empty() && escaped[0] == ' ') return "&#x20;" + escaped.substr(1);
    return escaped;
}

// The value must be escaped already. The leading blank lets callers join attributes directly
// behind a tag name or behind each other.
std::string attribute(const char8* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// The longest result, -9223372036854775808, takes 20 characters and the closing zero, well within
// the 32 bytes.
std::string number(int64 value) {
    char text[32];
    snprintf(text, sizeof(text), "%" PRId64, value);
    return text;
}

std::string unsignedNumber(uint64 value) {
    char text[32];
    snprintf(text, sizeof(text), "%" PRIu64, value);
    return text;
}

// The scope covers the formatting because %g takes its decimal separator from the locale, and
// scanFloat reads under the same scope. Fifty significant digits are more than the 17 a double
// needs to come back as the same value; %g drops trailing zeros, so 0.5 stays "0.5".
std::string real(double value) {
    CLocaleScope scope;
    char text[128];
    snprintf(text, sizeof(text), "%.50g", value);
    return text;
}

// Writes one document: the table of objects met so far (key -> id written), the deferred
// definitions and the line being built.
class ArchiveWriter {
public:
    explicit ArchiveWriter(FStream* stream) : stream(stream) {}
    // Only objects still queued after a failed write are left here; writeDeferred releases those
    // it has taken out.
    ~ArchiveWriter() {
        for (CmObject* object : deferred) object->release();
    }

    // Indents by three blanks a level, so level 2 gives six. The text must not be the shared
    // buffer itself, which is overwritten first.
    bool line(int32 level, const std::string& text) {
        buffer.assign(size_t(level) * 3, ' ');
        buffer += text;
        buffer += "\r\n";
        return put(buffer);
    }
    // A short write counts as a failure. The false travels up through all callers and ends the
    // document, and what was written before it stays in the stream.
    bool put(const std::string& text) {
        return stream->writeRaw(text.data(), int64(text.size())) == int64(text.size());
    }

    bool writeEntries(FAttributes& tree, int32 level) {
        for (int32 i = 0; i < tree.countAttributes(); i++)
            if (!writeEntry(tree.entryAt(i), level)) return false;
        return true;
    }

    bool writeDeferred() {
        if (deferred.empty()) return true;
        if (!put("\r\n")) return false;
        // The queue may grow while it is drained, since a definition written here can defer
        // objects that lie too deep inside it. Each one starts again at level 1, so a long chain
        // of objects is cut into pieces of limited depth instead of recursing to its end.
        while (!deferred.empty()) {
            CmObject* object = deferred.front();
            // Once taken out, the object is no longer covered by the destructor, so it is released
            // below before the result is looked at.
            deferred.pop_front();
            bool done = writeDefinition(object, nullptr, 1) && put("\r\n");
            object->release();
            if (!done) return false;
        }
        return true;
    }

    // The id of an object already met, 0 when it is new.
    uint64 known(CmObject* object) const {
        // Ids start at 1, which leaves 0 free to mean "not met yet".
        auto found = written.find(keyOf(object));
        return found == written.end() ? 0 : found->second;
    }
    // Call it only after known has answered 0: a second call would give the object another id. It
    // must also come before the definition is written, so that an object reached again through its
    // own attributes is written as an id and the recursion ends.
    uint64 enter(CmObject* object) {
        uint64 id = nextId++;
        written[keyOf(object)] = id;
        return id;
    }
    // Retained because the tree that named the object may be the local state of writeDefinition,
    // which is gone before the queue is drained.
    void defer(CmObject* object) {
        object->addRef();
        deferred.push_back(object);
    }

private:
    // A wrapper counts by its stored id and a live object by its address. An instance and a
    // reference with the same id therefore share one entry, and so does a wrapper with the object
    // whose address its id is.
    static uint64 keyOf(CmObject* object) {
        if (object->isTypeOf("FXmlObject")) return static_cast<FXmlObject*>(object)->getId();
        return uint64(reinterpret_cast<uintptr_t>(object));
    }

    bool writeEntry(FStringIDAttribute* cell, int32 level) {
        const std::string name = attribute("name", escapeNarrow(cell->getName()));
        if (cell->isInteger())
            return line(level, "<int" + name + attribute("value", number(cell->getIntRaw())) + "/>");
        if (cell->isFloat())
            return line(level, "<float" + name + attribute("value", real(cell->getFloatRaw())) + "/>");
        if (cell->isString()) {
            ConstString text = cell->textView();
            // Wide text is stored as UTF-8 and marked with the wide attribute; readString chooses
            // the code page to convert from by that mark.
            bool wide = text.isWide();
            std::string escaped = wide ? escapeWide(text.text16()) : escapeNarrow(text.text8());
            std::string flags = wide ? attribute("wide", "true") : std::string();
            if (fitsAttribute(text.length(), escaped))
                return line(level, "<string" + name + attribute("value", escaped) + flags + "/>");
            // The text gets a line of its own at level 0. On the way back the reader passes over
            // the line break before it, and stripClosingLine takes off the one behind it together
            // with the indentation of the end tag.
            return line(level, "<string" + name + flags + ">") && line(0, contentLine(escaped)) &&
                   line(level, "</string>");
        }
        // A cell whose object is null writes nothing, so its name is absent after reading.
        if (CmObject* object = cell->getObject()) return writeObjectEntry(name, object, level);
        // Interface and pointer cells have no stored form.
        return true;
    }

    // The reader refuses attribute values of more than kMaxAttributeValue bytes as written.
    static bool fitsAttribute(int32 characters, const std::string& escaped) {
        // Both limits are needed, because escaping and UTF-8 make the text longer: 100 characters
        // of three UTF-8 bytes each count as 100 for the first test and as 300 for the second.
        return characters <= FXmlRootArchive::kMaxShortString &&
               escaped.size() <= size_t(FXmlReader::kMaxAttributeValue);
    }

    // Plain trees, lists and binary content are written in full where they stand and get no id.
    // One shared by two entries is therefore written twice and read back as two separate objects;
    // only what falls through to writeObjectOrId keeps its identity.
    bool writeObjectEntry(const std::string& name, CmObject* object, int32 level) {
        if (isXmlClassExactly(object, "FAttributes"))
            return line(level, "<member" + name + ">") &&
                   writeEntries(*static_cast<FAttributes*>(object), level + 1) && line(level, "</member>");
        if (object->isTypeOf("FAttrList")) return writeList(name, static_cast<FAttrList*>(object), level);
        const void* data = nullptr;
        uint32 size = 0;
        if (!binaryContentOf(object, data, size)) return writeObjectOrId(object, &name, level);
        return line(level, "<bin" + name + ">") &&
               writeHex(static_cast<const uint8*>(data), size, level + 1) && line(level, "</bin>");
    }

    // The object of an entry (with its name attribute) or of an object list (name null): defined
    // where it is first met, unless it lies too deep, then after the roots; otherwise its id. A
    // reference whose definition never was read stays a null object: id 0.
    bool writeObjectOrId(CmObject* object, const std::string* name, int32 level) {
        object = standIn(object);
        uint64 id = 0;
        // An unresolved reference is not entered in the table, as no definition could be written
        // for its id. With id 0 newReference later gives a reference that has nothing to resolve.
        if (!isUnresolvedReference(object)) {
            id = known(object);
            if (id == 0) {
                id = enter(object);
                // The level bounds the recursion through writeDefinition and writeEntries, and
                // with it the nested parses when the document is read. At the limit the object is
                // queued and, as it now has an id, written below like one met before.
                if (level < FXmlRootArchive::kDeferLevel) return writeDefinition(object, name, level);
                defer(object);
            }
        }
        if (name) return line(level, "<obj" + *name + attribute("ID", unsignedNumber(id)) + "/>");
        // In an object list an id is written as an item, while a definition in the same list is an
        // obj element; readItem and readObject add both to the list in document order.
        return line(level, "<item" + attribute("value", unsignedNumber(id)) + "/>");
    }

    bool writeHex(const uint8* data, uint32 size, int32 tabs) {
        static const char8 digits[] = "0123456789ABCDEF";
        // Each line takes up to 32 bytes, so 70 bytes give lines of 32, 32 and 6. The tabs and
        // line breaks are free to choose, because the reader skips what is not a hex digit. Size 0
        // writes no line and leaves an empty element.
        for (uint32 start = 0; start < size; start += 32) {
            buffer.assign(size_t(tabs), '\t');
            for (uint32 i = start; i < size && i < start + 32; i++) {
                buffer += digits[data[i] >> 4];
                buffer += digits[data[i] & 15];
            }
            buffer += "\r\n";
            if (!put(buffer)) return false;
        }
        return true;
    }

    bool writeList(const std::string& name, FAttrList* list, int32 level) {
        // Writing has a side effect on the list: its cursor ends at 0, wherever it stood before.
        list->cursor = 0;
        int32 n = list->count();
        // An empty list writes no entry at all, so after reading the name is missing and does not
        // hold an empty list.
        if (n == 0) return true;
        bool done = true;
        if (list->isTypeOf("FSubList")) {
            auto* trees = static_cast<FSubList*>(list);
            done = line(level, "<list" + name + attribute("type", "list") + ">");
            for (int32 i = 0; done && i < n; i++) {
                FAttributes* tree = trees->treeAt(i);
                // A missing tree still gets its start and end tag, which keeps the positions of
                // the items behind it. The pair of tags matters, as readItem refuses an empty
                // element in a list of trees; what comes back is a tree without entries.
                done = line(level + 1, "<item>") && (!tree || writeEntries(*tree, level + 2)) &&
                       line(level + 1, "</item>");
            }
        } else if (list->isTypeOf("FObjectList")) {
            CmArray* items = static_cast<FObjectList*>(list)->items;
            done = line(level, "<list" + name + attribute("type", "obj") + ">");
            for (int32 i = 0; done && i < n; i++) done = writeObjectOrId(items->at(i), nullptr, level + 1);
        } else if (list->isTypeOf("FIntList")) {
            done = line(level, "<list" + name + attribute("type", "int") + ">");
            for (int64 value : static_cast<FIntList*>(list)->items)
                if (done) done = line(level + 1, "<item" + attribute("value", number(value)) + "/>");
        } else if (list->isTypeOf("FFloatList")) {
            done = line(level, "<list" + name + attribute("type", "float") + ">");
            for (double value : static_cast<FFloatList*>(list)->items)
                if (done) done = line(level + 1, "<item" + attribute("value", real(value)) + "/>");
        } else if (list->isTypeOf("FStringList")) {
            done = line(level, "<list" + name + attribute("type", "string") + ">");
            for (const char16* item : static_cast<FStringList*>(list)->items) {
                if (!done) break;
                // A null item is written as empty text to keep its place, and it reads back as an
                // empty string. Unlike string entries, list items carry no wide mark: they are
                // written as UTF-8, and readItem converts them from the document's code page.
                std::string escaped = escapeWide(item ? item : u"");
                int32 length = item ? ConstString(item).length() : 0;
                if (fitsAttribute(length, escaped))
                    done = line(level + 1, "<item" + attribute("value", escaped) + "/>");
                else
                    done = line(level + 1, "<item>") && line(0, contentLine(escaped)) &&
                           line(level + 1, "</item>");
            }
        } else {
            // A list of another class is left out without an error. No start tag has been written
            // on this path, so none is left open.
            return true;
        }
        list->cursor = 0;
        return done && line(level, "</list>");
    }

public:
    // The object must have been entered before, as its id is only looked up here. The name is null
    // for list items and deferred definitions, which are found by position or id.
    bool writeDefinition(CmObject* object, const std::string* name, int32 level) {
        // Looked up before an instance is exchanged for its object below: the id was entered under
        // the wrapper's key, and the object's address could give another one.
        uint64 id = known(object);
        FAttributes* attributes = nullptr;
        FAttributes state;
        std::string className;
        if (object->isTypeOf("FXmlInstance")) {
            auto* instance = static_cast<FXmlInstance*>(object);
            attributes = instance->getAttributes();
            // An instance whose object was never made still has its stored attributes and is
            // written from them under its stored class name, so even a class unknown here passes
            // through unchanged. Once the object is made the attributes are gone, and the object
            // stores itself anew; with neither of them the document fails.
            if (attributes) {
                className = instance->getClassName8();
            } else {
                object = instance->getObject();
                if (!object) return false;
            }
        }
        if (!attributes) {
            // The local tree holds what the object stored until its entries are written, including
            // objects made only for storing.
            if (!object->storeAttributes(state)) return false;
            attributes = &state;
            // The name of the class record comes first, with the object's own class name as the
            // fallback when there is no record or it has no name.
            const MetaClass* meta = object->getMetaClass();
            className = meta && meta->getClassName() ? meta->getClassName() : object->getClassName();
        }
        std::string tag = "<obj" + attribute("class", escapeNarrow(className.c_str()));
        if (name) tag += *name;
        tag += attribute("ID", unsignedNumber(id)) + ">";
        return line(level, tag) && writeEntries(*attributes, level + 1) && line(level, "</obj>");
    }

private:
    FStream* stream;
    std::unordered_map<uint64, uint64> written;
    std::deque<CmObject*> deferred;
    uint64 nextId = 1;
    std::string buffer;
};

// Removes what the writer puts after the text of a long string: the line break and the
// indentation of the end tag. The text's own line breaks are references, so a raw line break
// followed only by blanks can only be the writer's.
void stripClosingLine(std::string& text) {
    // With "abc", CR, LF and three blanks, the end moves from 8 to 5 over the blanks, then to 4
    // over LF and to 3 over CR, leaving "abc". At most one line break goes.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) end--;
    // Without a line break before them the trailing blanks belong to the text, so nothing is cut.
    if (end == 0 || (text[end - 1] != '\n' && text[end - 1] != '\r')) return;
    const char8 last = text[end - 1];
    end--;
    if (last == '\n' && end > 0 && text[end - 1] == '\r') end--;
    text.resize(end);
}

bool isAsciiText(const char8* text) {
    for (; *text; text++)
        if (uint8(*text) >= 0x80) return false;
    return true;
}

// One reading context: what the children of the element being read go into.
struct ReadContext {
    enum Kind {
        kDocument,
        kTree,
        kBinary,
        kIntList,
        kFloatList,
        kStringList,
        kObjectList,
        kTreeList,
        kListItemTree,
        kStringText,
    };
    Kind kind;
    // Not retained; the function that started the nested parse keeps it alive. Its real class
    // follows from the kind, and the casts in the reader rely on the two matching. Null for a
    // document and for string text.
    CmObject* object = nullptr;
    // Set only for string text, where the raw content is collected.
    std::string* text = nullptr;
    // The high half of a byte whose second digit has not come yet, or -1. It is kept here because
    // character data may arrive in several pieces that split a byte.
    int32 pendingNibble = -1;
};

// startElement chooses by tag name and calls parse again for an element with content of its own,
// so the nesting of elements is the nesting of calls. When read uses it the receiving tree is
// null; when readTree uses it the two root lists are null, and elements that need what is null are
// refused.
class FXmlArchiveReader : public FXmlReader {
public:
    FXmlArchiveReader(FStream* stream, const char8* rootName, FAttributes* tree, CmArray** rootReferences,
                      CmArray** roots, const char8* wantedRootName)
        : FXmlReader(stream), rootName(rootName), receivingTree(tree), rootReferences(rootReferences),
          roots(roots), wantedRootName(wantedRootName) {}

    bool readDocument() {
        ReadContext document{ReadContext::kDocument};
        bool parsed = parse(&document);
        if (!parsed || !rootSeen) return false;
        // Resolving waits for the end because deferred definitions come after the references to
        // them. When parsing fails it does not run, although entries read so far are already with
        // the caller.
        table.resolve();
        return true;
    }

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void* contextPointer) override {
        auto* context = static_cast<ReadContext*>(contextPointer);
        if (isSkipping() || !context) return true;
        if (context->kind == ReadContext::kDocument && !rootSeen) {
            if (std::strcmp(name, rootName) != 0) return fail();
            // No nested parse starts here, so the children of the root element, and those of
            // rootObjects below, arrive with the same document context.
            rootSeen = true;
            return true;
        }
        FAttributes* tree = currentTree(*context);
        const char8* entryName = valueOf(attributes, "name");
        if (!std::strcmp(name, "rootObjects")) return true;
        if (!std::strcmp(name, "root")) return readRoot(attributes, empty, entryName);
        if (!std::strcmp(name, "int") || !std::strcmp(name, "float")) {
            // A number outside a tree is an error even without a name; inside a tree a nameless
            // one is just ignored.
            if (!tree) return fail();
            if (!entryName) return true;
            const char8* value = valueOf(attributes, "value");
            if (name[0] == 'i') return tree->setInt(entryName, scanInteger(value), kXmlAppend);
            return tree->setFloat(entryName, value ? scanFloat(value) : 0.0, kXmlAppend);
        }
        if (!std::strcmp(name, "string")) return readString(tree, attributes, empty, entryName);
        if (!std::strcmp(name, "member")) {
            if (!entryName) return true;
            if (!tree) return fail();
            auto* member = new FAttributes;
            ReadContext inner{ReadContext::kTree, member};
            bool done = empty || parse(&inner);
            // Set even after a failed parse, since this hands the new tree over to its owner;
            // leaving early would leak it. Lists and binary content are attached in the same way.
            tree->setObject(entryName, member, true, 0);
            return done;
        }
        if (!std::strcmp(name, "list")) return readList(tree, attributes, empty, entryName);
        if (!std::strcmp(name, "item")) return readItem(*context, attributes, empty);
        if (!std::strcmp(name, "bin")) {
            if (!entryName || !tree) return fail();
            auto* bytes = new FMemoryStream;
            ReadContext inner{ReadContext::kBinary, bytes};
            bool done = empty || parse(&inner);
            // The stream stands behind the last byte after the writes, so it is set back for
            // whoever reads it next.
            bytes->rewind();
            tree->setObject(entryName, bytes, true, kXmlAppend);
            return done;
        }
        if (!std::strcmp(name, "obj")) return readObject(*context, tree, attributes, empty, entryName);
        return fail();
    }

    // Nothing to finish here: each nested parse returns at the end of its element, and the
    // function that started it completes the entry.
    bool endElement(const char8*, void*) override { return true; }

    void characterData(const char8* text, int64 length, void* contextPointer) override {
        auto* context = static_cast<ReadContext*>(contextPointer);
        if (!context || length <= 0) return;
        if (context->kind == ReadContext::kStringText) {
            // Collected raw, as a character reference may be split between two pieces;
            // readContentText decodes the whole.
            context->text->append(text, size_t(length));
        } else if (context->kind == ReadContext::kBinary) {
            auto* bytes = static_cast<FMemoryStream*>(context->object);
            for (int64 i = 0; i < length; i++) {
                int32 digit = hexDigit(text[i]);
                // Skips the tabs and line breaks that writeHex puts between the digits.
                if (digit < 0) continue;
                if (context->pendingNibble < 0) {
                    context->pendingNibble = digit;
                } else {
                    // For "3C" the 3 waits as the pending half, then 3 shifted by four bits and
                    // joined with 12 gives 60. A single digit left at the end is dropped.
                    uint8 byte = uint8(context->pendingNibble << 4 | digit);
                    bytes->writeRaw(&byte, 1);
                    context->pendingNibble = -1;
                }
            }
        }
    }

private:
    bool fail() {
        // An error the parser has already set is kept, as it tells more than the unexpected tag.
        if (getError() == kNoError) setError(kUnexpectedTag);
        return false;
    }

    // Null means that named entries have no place in this context, such as directly inside a list
    // or binary content.
    FAttributes* currentTree(const ReadContext& context) const {
        if (context.kind == ReadContext::kDocument) return receivingTree;
        if (context.kind == ReadContext::kTree || context.kind == ReadContext::kListItemTree)
            return static_cast<FAttributes*>(context.object);
        return nullptr;
    }

    // Null for a missing attribute, an empty text for one without characters; callers tell the two
    // apart. The text belongs to the attribute container, and the first match wins.
    static const char8* valueOf(CmContainer* attributes, const char8* name) {
        for (int32 i = 0; attributes && i < attributes->count(); i++) {
            auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
            if (!std::strcmp(a->name.text8(), name)) return a->value.text8();
        }
        return nullptr;
    }

    // The first number in the text, as the attribute tree reads numbers from texts; 0 without one.
    static int64 scanInteger(const char8* text) {
        int64 value = 0;
        if (!text || !ConstString(text).scanInt64(value, 0, true)) return 0;
        return value;
    }

    static double scanFloat(const char8* text) {
        CLocaleScope scope;
        double value = 0;
        // Text after the number is ignored, so "1.5abc" gives 1.5. The text must not be null;
        // callers test that first.
        if (sscanf(text, "%lf", &value) != 1) return 0.0;
        return value;
    }

    static uint64 scanId(const char8* text) {
        if (!text) return 0;
        // A negative id is taken as a signed 32-bit number whose bits are kept without extending
        // the sign: "-1" becomes 4294967295. Definitions and references both pass through here, so
        // they still match.
        if (text[0] == '-') return uint64(uint32(int32(std::strtol(text, nullptr, 10))));
        uint64 id = 0;
        return ConstString(text).scanUInt64(id) ? id : 0;
    }

    static int32 hexDigit(char8 c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // A reference for the caller, resolved after the document is read. Id 0 is an object whose
    // definition was missing when it was written: it stays null, with nothing to resolve.
    FXmlReference* newReference(uint64 id) {
        // The caller gets a reference of its own to pass on; the table retains the object
        // separately.
        auto* reference = new FXmlReference(id);
        if (id != 0) table.addReference(reference);
        return reference;
    }

    // The text of an element's content, without the writer's closing line, references decoded.
    bool readContentText(std::string& text) {
        ReadContext inner{ReadContext::kStringText};
        inner.text = &text;
        if (!parse(&inner)) return false;
        // Must run before decoding: line breaks of the text itself are still character references
        // here and cannot be mistaken for the writer's closing line.
        stripClosingLine(text);
        // The text is decoded in place and needs a closing zero, hence the copy.
        std::vector<char8> decoded(text.begin(), text.end());
        decoded.push_back(0);
        decodeEntities(decoded.data(), nullptr, (getFlags() & kMacRomanEntities) != 0);
        text.assign(decoded.data());
        return true;
    }

    bool readRoot(CmContainer* attributes, bool empty, const char8* entryName) {
        if (!entryName || !rootReferences || !roots) return fail();
        // The form of the element tells the two kinds of root apart: an empty one names an object
        // by id, one with content holds the root's attributes directly. Id 0 is refused, as
        // nothing could be found under it.
        if (empty) {
            uint64 id = scanId(valueOf(attributes, "ID"));
            if (id == 0) return fail();
            if (wantedRootName) {
                if (std::strcmp(entryName, wantedRootName) != 0) return true;
                // Roots with another name are not recorded. The id stays 0 until the wanted name
                // is met, and while it is 0 readObject reads each definition that has an id.
                wantedRootId = id;
            }
            setAttributeObject(rootReferences, entryName, newReference(id), 1, kXmlAppend);
            return true;
        }
        auto* root = new FAttributes;
        ReadContext inner{ReadContext::kTree, root};
        bool done = parse(&inner);
        setAttributeObject(roots, entryName, root, 1, kXmlAppend);
        return done;
    }

    bool readString(FAttributes* tree, CmContainer* attributes, bool empty, const char8* entryName) {
        if (!tree) return fail();
        const char8* wideText = valueOf(attributes, "wide");
        bool wide = wideText && (!std::strcmp(wideText, "true") || !std::strcmp(wideText, "1"));
        const char8* value = valueOf(attributes, "value");
        std::string content;
        // Content is read even when the entry has no name, so that it is consumed before the entry
        // is dropped.
        if (!value && !empty && !readContentText(content)) return false;
        if (!entryName) return true;
        // Only plain ASCII from the value attribute is stored narrow, where the code page makes no
        // difference. Other text, and any taken from element content, is converted to wide
        // characters first.
        if (value && !wide && isAsciiText(value)) return tree->setString8(entryName, value, true, kXmlAppend);
        String text(value ? value : content.c_str());
        if (text.isEmpty()) return tree->setString(entryName, u"", true, kXmlAppend);
        // Text that does not convert loses this entry but does not stop the reading.
        if (!text.toWideString(wide ? kCodePageUtf8 : kCodePageAnsi)) return true;
        return tree->setString(entryName, text.text16(), true, kXmlAppend);
    }

    bool readList(FAttributes* tree, CmContainer* attributes, bool empty, const char8* entryName) {
        const char8* type = valueOf(attributes, "type");
        if (!tree || !entryName || !type) return fail();
        FAttrList* list = nullptr;
        ReadContext::Kind kind;
        if (!std::strcmp(type, "obj")) {
            list = new FObjectList(1);
            kind = ReadContext::kObjectList;
        } else if (!std::strcmp(type, "list")) {
            list = new FSubList;
            kind = ReadContext::kTreeList;
        } else if (!std::strcmp(type, "int")) {
            list = new FIntList;
            kind = ReadContext::kIntList;
        } else if (!std::strcmp(type, "float")) {
            list = new FFloatList;
            kind = ReadContext::kFloatList;
        } else if (!std::strcmp(type, "string")) {
            auto* strings = new FStringList;
            strings->owned = true;
            list = strings;
            kind = ReadContext::kStringList;
        } else {
            // The list is passed over without an error. Its items then arrive in the context of
            // the surrounding tree, where readItem ignores them.
            return true;
        }
        ReadContext inner{kind, list};
        bool done = empty || parse(&inner);
        tree->setObject(entryName, list, true, kXmlAppend);
        return done;
    }

    bool readItem(ReadContext& context, CmContainer* attributes, bool empty) {
        const char8* value = valueOf(attributes, "value");
        switch (context.kind) {
        // Numbers and object ids stand in the value attribute, so an item with content is refused
        // in these lists. A missing or unreadable number is kept as 0, which leaves the later
        // items in their places.
        case ReadContext::kIntList:
            if (!empty) return fail();
            static_cast<FIntList*>(context.object)->items.push_back(scanInteger(value));
            return true;
        case ReadContext::kFloatList:
            if (!empty) return fail();
            static_cast<FFloatList*>(context.object)->items.push_back(value ? scanFloat(value) : 0.0);
            return true;
        case ReadContext::kStringList: {
            std::string content;
            // Items too long for an attribute value are written as element content.
            if (!empty && !readContentText(content)) return false;
            String text(value ? value : content.c_str());
            // An item that does not convert is kept as an empty text.
            if (text.isEmpty() || !text.toWideString(uint32(getCodePage()))) text.assign(u"");
            return static_cast<FStringList*>(context.object)->add(text.text16(), true, true);
        }
        case ReadContext::kObjectList: {
            if (!empty) return fail();
            // Id 0 also adds a reference, one that stays null, so the positions in the list match
            // those that were written.
            return static_cast<FObjectList*>(context.object)->items->add(newReference(scanId(value)));
        }
        case ReadContext::kTreeList: {
            if (empty) return fail();
            auto* tree = new FAttributes;
            ReadContext inner{ReadContext::kListItemTree, tree};
            bool done = parse(&inner);
            static_cast<FSubList*>(context.object)->items->add(tree);
            return done;
        }
        default:
            return true;
        }
    }

    bool readObject(ReadContext& context, FAttributes* tree, CmContainer* attributes, bool empty,
                    const char8* entryName) {
        const char8* className = valueOf(attributes, "class");
        uint64 id = scanId(valueOf(attributes, "ID"));
        bool inList = context.kind == ReadContext::kObjectList;
        if (className) {
            if (id == 0 || (wantedRootId != 0 && id != wantedRootId)) return empty || skipElement();
            // The number must be taken before the attributes are parsed, since the table counts
            // what is read until endDefinition as lying inside this definition. endDefinition is
            // reached after a failed parse too, which keeps the two calls paired.
            int32 definition = table.beginDefinition();
            auto* state = new FAttributes;
            ReadContext inner{ReadContext::kTree, state};
            bool done = empty || parse(&inner);
            // The instance takes over the attribute tree, so the tree is not released here.
            // Nothing is made from the class name yet.
            auto* instance = new FXmlInstance(id, className, state);
            table.endDefinition(definition, instance);
            // A definition with no place of its own, as the deferred ones are, is released here
            // and lives on through the table. After resolving, the references to it keep it; one
            // that nothing refers to goes when the reader does.
            if (tree && entryName)
                tree->setObject(entryName, instance, true, kXmlAppend);
            else if (inList)
                static_cast<FObjectList*>(context.object)->items->add(instance);
            else
                instance->release();
            // The one reference counted is that of the wanted root itself, so the definition just
            // read names no other object by a nonzero id, and the rest of the document can stay
            // unread.
            if (done && wantedRootId != 0 && id == wantedRootId && table.countReferences() == 1)
                setStop(true);
            return done;
        }
        // A reference with neither a named entry nor a list to go into is ignored.
        if (!(tree && entryName) && !inList) return true;
        FXmlReference* reference = newReference(id);
        if (tree && entryName) return tree->setObject(entryName, reference, true, kXmlAppend);
        return static_cast<FObjectList*>(context.object)->items->add(reference);
    }

    const char8* rootName;
    FAttributes* receivingTree;
    CmArray** rootReferences;
    CmArray** roots;
    const char8* wantedRootName;
    // Set by readRoot when the wanted name is met; 0 means that no definition is left out because
    // of its id.
    uint64 wantedRootId = 0;
    bool rootSeen = false;
    // Keeps the instances and references alive until the reader is destroyed, which is after
    // readDocument has resolved them.
    FXmlInstanceTable table;
};

} // namespace

FXmlRootArchive::FXmlRootArchive(FStream* stream, int32 writing) : stream(stream), writing(writing) {}

FXmlRootArchive::~FXmlRootArchive() {
    if (rootReferences) rootReferences->release();
    if (roots) roots->release();
}

// The object's attributes are written inside its root element without an id. If another entry
// refers to the same object, it gets a separate definition there.
bool FXmlRootArchive::addRoot(const char8* name, CmObject* object) {
    return name && setAttributeObject(&roots, name, object, 0, kXmlAppend);
}

// Only the object's id is written under the name, and its definition follows behind the roots, so
// one object can stand under several names.
bool FXmlRootArchive::addRootReference(const char8* name, CmObject* object) {
    return name && setAttributeObject(&rootReferences, name, object, 0, kXmlAppend);
}

bool FXmlRootArchive::writeTree(const char8* rootName, FAttributes* tree) {
    if (!stream || !rootName || !tree) return false;
    ArchiveWriter writer(stream);
    // The order is fixed by the chain: the queue is filled by writeEntries and must be emptied
    // before the root element is closed, as the definitions have to lie inside it.
    return writer.line(0, kDeclaration) && writer.line(0, std::string("<") + rootName + ">") &&
           writer.writeEntries(*tree, 1) && writer.writeDeferred() &&
           writer.line(0, std::string("</") + rootName + ">");
}

bool FXmlRootArchive::write(const char8* rootName) {
    if (!stream || !rootName) return false;
    ArchiveWriter writer(stream);
    if (!writer.line(0, kDeclaration) || !writer.line(0, std::string("<") + rootName + ">") ||
        !writer.line(1, "<rootObjects>"))
        return false;
    for (int32 i = 0; rootReferences && i < rootReferences->count(); i++) {
        auto* cell = static_cast<FStringIDAttribute*>(rootReferences->at(i));
        CmObject* object = standIn(cell->getObject());
        // A root must lead to something that can be defined. In a tree an unresolved reference
        // becomes id 0, but readRoot refuses that id, so the document fails here instead.
        if (!object || isUnresolvedReference(object)) return false;
        uint64 id = writer.known(object);
        // An object under two names is entered and queued once; the second root element repeats
        // the first id.
        if (id == 0) {
            id = writer.enter(object);
            writer.defer(object);
        }
        std::string name = attribute("name", escapeNarrow(cell->getName()));
        if (!writer.line(2, "<root" + name + attribute("ID", unsignedNumber(id)) + "/>")) return false;
    }
    for (int32 i = 0; roots && i < roots->count(); i++) {
        auto* cell = static_cast<FStringIDAttribute*>(roots->at(i));
        CmObject* object = cell->getObject();
        if (!object) return false;
        // A new tree for each root, since the entries of one must not show up in the next. Objects
        // it refers to may be defined in place or queued, as in other trees.
        FAttributes state;
        if (!object->storeAttributes(state)) return false;
        if (!writer.line(2, "<root" + attribute("name", escapeNarrow(cell->getName())) + ">") ||
            !writer.writeEntries(state, 3) || !writer.line(2, "</root>"))
            return false;
    }
    // Deferred definitions come after the end of rootObjects but still inside the root element,
    // where the reader has the document context.
    return writer.line(1, "</rootObjects>") && writer.writeDeferred() &&
           writer.line(0, std::string("</") + rootName + ">");
}

bool FXmlRootArchive::read(const char8* rootName, const char8* wantedRootName, bool alternateEntities) {
    if (!stream || !rootName) return false;
    // Lists that exist already are kept, so the reader adds to them instead of starting anew. They
    // are made before parsing and are there even when it fails.
    if (!rootReferences) getOrCreateAttributeList(&rootReferences);
    if (!roots) getOrCreateAttributeList(&roots);
    FXmlArchiveReader reader(stream, rootName, nullptr, &rootReferences, &roots, wantedRootName);
    reader.setFlags(FXmlReader::kStopAtRootEnd | (alternateEntities ? FXmlReader::kMacRomanEntities : 0));
    return reader.readDocument();
}

bool FXmlRootArchive::readTree(const char8* rootName, FAttributes* tree) {
    if (!stream || !rootName || !tree) return false;
    // Without root lists a root element is refused, and the entries directly under the root
    // element go into the caller's tree.
    FXmlArchiveReader reader(stream, rootName, tree, nullptr, nullptr, nullptr);
    reader.setFlags(FXmlReader::kStopAtRootEnd);
    return reader.readDocument();
}

bool FXmlRootArchive::restoreRoot(const char8* name, CmObject* object) {
    FStringIDAttribute* cell = name && roots ? findAttributeByName(roots, name) : nullptr;
    // Works on roots that were read with content, which are attribute trees. The tree stays in the
    // list, so several objects can be restored from the same root.
    FAttributes* tree = cell ? castToFAttributes(cell->getObject()) : nullptr;
    return tree && object && object->restoreAttributes(*tree);
}

// Answers an object the caller must release, or null. The instance keeps the object it made, so
// asking again under the same name gives the same one. An entry that is neither an instance nor a
// reference, such as a live object given to addRootReference, answers null.
CmObject* FXmlRootArchive::getRootReference(const char8* name, const char8* className) {
    FStringIDAttribute* cell = name && rootReferences ? findAttributeByName(rootReferences, name) : nullptr;
    CmObject* entry = cell ? cell->getObject() : nullptr;
    FXmlInstance* instance = nullptr;
    if (entry && entry->isTypeOf("FXmlInstance"))
        instance = static_cast<FXmlInstance*>(entry);
    else if (entry && entry->isTypeOf("FXmlReference"))
        instance = static_cast<FXmlReference*>(entry)->getInstance();
    // The object made from the stored class name is type-tested before it restores itself.
    CmObject* object = instance ? instance->makeObject(className) : nullptr;
    // The second test is needed because makeObject returns an object made earlier without
    // comparing its class, for instance when it was first asked for under another one. A null
    // class name accepts any type.
    if (!object || (className && !object->isTypeOf(className, true))) return nullptr;
    object->addRef();
    return object;
}

bool FXmlRootArchive::readObjectFromXml(FStream* stream, const char8* rootName, CmObject* object) {
    if (!object) return false;
    FXmlRootArchive archive(stream, 0);
    FAttributes tree;
    // The entries under the root element are taken as the object's own attributes. The tree goes
    // when this returns, so the object has to keep what it needs while it restores itself.
    return archive.readTree(rootName, &tree) && object->restoreAttributes(tree);
}
