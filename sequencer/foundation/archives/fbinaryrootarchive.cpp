/*
 * Stores attribute trees, and lists of root objects, as nested records in which every value
 * follows its name and kind. An object is written in full the first time and by id afterwards.
 * Reading works in two phases: records become FXmlInstance and ids become FXmlReference, both
 * noted in a table, and once the input has been read the table ties references to instances. Only
 * after that does readRoots make real objects from the instances. FAttributes saves and loads
 * itself through a short-lived archive of this kind.
 */
#include "sequencer/foundation/archives/fbinaryrootarchive.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/archives/iarchiveerrorreporter.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/attributes/fattrlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"

namespace {

constexpr int32 kBinaryAppend = FAttributeValue::kCreateAppend;

// Passing false leaves out derived classes, so an object derived from FAttributes is not written
// as a plain tree but goes on to the later forms.
bool isBinaryClassExactly(CmObject* object, const char8* className) {
    return object->isTypeOf(className, false);
}

} // namespace

// The stream must not be null, since the methods use it unchecked. The archive may be null; then
// the entries whose objects are read through it fail.
FBinaryRootArchive::FBinaryRootArchive(FStream* stream, bool writing, CmArchive* archive)
    : stream(stream), writing(writing), archive(archive) {}

FBinaryRootArchive::~FBinaryRootArchive() = default;

// An FXmlObject is known by the id it carries, any other object by its address. An address
// identifies an object only while it lives, so objects must stay alive until writing is done.
uint64 FBinaryRootArchive::keyOf(CmObject* object) {
    if (object->isTypeOf("FXmlObject")) return static_cast<FXmlObject*>(object)->getId();
    return uint64(reinterpret_cast<uintptr_t>(object));
}

// Layout: an int32 count, then for each entry its name, a 16-bit kind and the value. readTreeAt
// must consume exactly the same bytes for each kind, as entries carry no length.
bool FBinaryRootArchive::writeTree(FAttributes& tree) {
    int32 count = tree.countAttributes();
    if (!stream->writeInt32(count)) return false;
    for (int32 i = 0; i < count; i++) {
        FStringIDAttribute* cell = tree.entryAt(i);
        uint16 type = uint16(cell->getFlags() & FAttributeValue::kKindMask);
        if (!stream->writeStringRecord(cell->getName()) || !stream->writeUInt16(type)) return false;
        switch (type) {
        case FAttributeValue::kInteger:
            if (!stream->writeInt64(cell->getIntRaw())) return false;
            break;
        case FAttributeValue::kFloat:
            if (!stream->writeDouble(cell->getFloatRaw())) return false;
            break;
        case FAttributeValue::kString: {
            // Wide and narrow text go through different overloads, so the string record keeps the
            // form the attribute holds.
            ConstString text = cell->textView();
            bool done = text.isWide() ? stream->writeStringRecord(text.text16())
                                      : stream->writeStringRecord(text.text8());
            if (!done) return false;
            break;
        }
        case FAttributeValue::kObject:
            if (!writeEntryObject(cell->getObject())) return false;
            break;
        // Interface and pointer entries end here: their name and kind are stored without a value,
        // and the reader steps over them in the same way.
        default:
            break;
        }
    }
    return true;
}

// Writes a 16-bit code and then the payload that code announces. The tests run from the special
// forms to the general one: plain tree, typed lists, raw bytes, and finally a reference or a full
// object record.
bool FBinaryRootArchive::writeEntryObject(CmObject* object) {
    // Null is stored as a reference with id 0, so the entry keeps its name and place.
    if (!object) return stream->writeUInt16(kObjectId) && stream->writeUInt64(0);
    if (isBinaryClassExactly(object, "FAttributes"))
        return stream->writeUInt16(kTree) && writeTree(*static_cast<FAttributes*>(object));
    if (object->isTypeOf("FAttrList")) {
        auto* list = static_cast<FAttrList*>(object);
        list->cursor = 0;
        int32 n = list->count();
        if (object->isTypeOf("FSubList")) {
            auto* trees = static_cast<FSubList*>(object);
            if (!stream->writeUInt16(kSubList) || !stream->writeInt32(n)) return false;
            for (int32 i = 0; i < n; i++) {
                FAttributes* each = trees->treeAt(i);
                FAttributes empty;
                // A missing tree is written as an empty one, because n has already been stored and
                // the reader expects that many trees.
                if (!writeTree(each ? *each : empty)) return false;
            }
            return true;
        }
        if (object->isTypeOf("FObjectList")) {
            auto* items = static_cast<FObjectList*>(object)->items;
            if (!stream->writeUInt16(kObjectList) || !stream->writeInt32(n)) return false;
            for (int32 i = 0; i < n; i++)
                if (!writeListItem(items->at(i))) return false;
            list->cursor = 0;
            return true;
        }
        if (object->isTypeOf("FIntList")) {
            auto* ints = static_cast<FIntList*>(object);
            if (!stream->writeUInt16(kIntList) || !stream->writeInt32(n)) return false;
            for (int64 value : ints->items)
                if (!stream->writeInt64(value)) return false;
            return true;
        }
        if (object->isTypeOf("FFloatList")) {
            auto* floats = static_cast<FFloatList*>(object);
            if (!stream->writeUInt16(kFloatList) || !stream->writeInt32(n)) return false;
            for (double value : floats->items)
                if (!stream->writeDouble(value)) return false;
            return true;
        }
        if (object->isTypeOf("FStringList")) {
            auto* strings = static_cast<FStringList*>(object);
            if (!stream->writeUInt16(kStringList) || !stream->writeInt32(n)) return false;
            for (char16* item : strings->items)
                if (!stream->writeStringRecord(static_cast<const char16*>(item))) return false;
            return true;
        }
    }
    const void* data = nullptr;
    uint32 size = 0;
    // An object with raw content is stored as bytes. Only the others are tracked by id, so a block
    // that occurs twice is written twice.
    if (!binaryContentOf(object, data, size)) {
        if (object->isTypeOf("FXmlReference") && static_cast<FXmlReference*>(object)->getInstance())
            object = static_cast<FXmlReference*>(object)->getInstance();
        auto known = written.find(keyOf(object));
        if (known != written.end() || object->isTypeOf("FXmlReference")) {
            // A reference without an instance that matches no written object cannot be stored in
            // full and gets id 0.
            uint64 id = known == written.end() ? 0 : known->second;
            return stream->writeUInt16(kObjectId) && stream->writeUInt64(id);
        }
        return stream->writeUInt16(kObjectRecord) && writeObjectRecord(object);
    }
    // The length is stored as an int32, so larger content is refused before anything of it is
    // written.
    if (size > uint32(INT32_MAX)) return false;
    return stream->writeUInt16(kBinary) && stream->writeInt32(int32(size)) &&
           (size == 0 || stream->writeRaw(data, size) == int64(size));
}

// List items have just two forms, a full record or an id, which are the two that readListItem
// accepts. The item must not be null; writeRoots tests its roots for that beforehand.
bool FBinaryRootArchive::writeListItem(CmObject* item) {
    if (item->isTypeOf("FXmlReference") && static_cast<FXmlReference*>(item)->getInstance())
        item = static_cast<FXmlReference*>(item)->getInstance();
    auto known = written.find(keyOf(item));
    if (known == written.end() && !item->isTypeOf("FXmlReference"))
        return stream->writeUInt16(kObjectRecord) && writeObjectRecord(item);
    uint64 id = known == written.end() ? 0 : known->second;
    return stream->writeUInt16(kObjectId) && stream->writeUInt64(id);
}

bool FBinaryRootArchive::writeObjectRecord(CmObject* object) {
    uint64 id = nextId++;
    // Entered before the contents are written. If A holds B and B holds A, the inner A is found
    // here and stored as an id, where otherwise the two would write each other without end.
    written[keyOf(object)] = id;
    if (object->isTypeOf("FXmlInstance")) {
        auto* instance = static_cast<FXmlInstance*>(object);
        // An instance that still has its attributes is written back from them under its stored
        // class name, so its class need not be registered.
        if (FAttributes* attributes = instance->getAttributes())
            return stream->writeStr8(instance->getClassName8()) && stream->writeUInt64(id) &&
                   writeTree(*attributes);
        // Without attributes the state comes from the object made from the instance. The id stays
        // filed under the instance, whose key was taken above.
        object = instance->getObject();
        if (!object) return false;
    }
    FAttributes state;
    // The state is collected before the class name goes out, since a failing object makes the
    // whole write fail.
    if (!object->storeAttributes(state)) return false;
    const MetaClass* meta = object->getMetaClass();
    const char8* className = meta ? meta->getClassName() : object->getClassName();
    return stream->writeStr8(className) && stream->writeUInt64(id) && writeTree(state);
}

// Tells whether count items of at least itemSize bytes can still follow. Dividing avoids overflow
// in a product: with 100 bytes left and items of 8, 100 / 8 is 12, so 13 is refused. A negative
// remainder means the length is unknown, and the count is accepted. itemSize must be above zero.
bool FBinaryRootArchive::fits(int64 count, int64 itemSize) {
    if (count < 0) return false;
    int64 remaining = stream->remainingBytes();
    return remaining < 0 || count <= remaining / itemSize;
}

// References met on the way stay unresolved; the caller runs resolveReferences once reading is
// over.
bool FBinaryRootArchive::readTree(FAttributes& tree) {
    return readTreeAt(tree, 0);
}

bool FBinaryRootArchive::readTreeAt(FAttributes& tree, int32 depth) {
    // Trees inside trees, sub-lists and object records all return here with depth + 1, so this one
    // test bounds the recursion.
    if (depth > kMaxNesting) return false;
    int32 count = 0;
    if (!stream->readInt32(count)) return false;
    // A count of zero or below is an empty tree, not an error.
    if (count < 1) return true;
    // The smallest entry is a length and a kind: six bytes.
    if (!fits(count, 6)) return false;
    String name;
    for (int32 i = 0; i < count; i++) {
        uint16 type = 0;
        if (!stream->readStringRecord(name) || !stream->readUInt16(type)) return false;
        // Points into name, which belongs to this call. Nested trees read into a name of their
        // own, so key stays valid until the next entry is read.
        const char8* key = name.text8();
        switch (type) {
        case FAttributeValue::kInteger: {
            int64 value = 0;
            if (!stream->readInt64(value)) return false;
            tree.setInt(key, value, kBinaryAppend);
            break;
        }
        case FAttributeValue::kFloat: {
            double value = 0;
            if (!stream->readDouble(value)) return false;
            tree.setFloat(key, value, kBinaryAppend);
            break;
        }
        case FAttributeValue::kString: {
            String text;
            if (!stream->readStringRecord(text)) return false;
            // An empty string creates no attribute, so after reading it looks the same as a
            // missing one.
            if (text.isEmpty()) break;
            if (text.isWide())
                tree.setString(key, text.text16(), true, kBinaryAppend);
            else
                tree.setString8(key, text.text8(), true, kBinaryAppend);
            break;
        }
        case FAttributeValue::kObject:
            if (!readObjectEntry(tree, key, depth)) return false;
            break;
        case FAttributeValue::kInterface:
        case FAttributeValue::kPointer:
            // Written without payload.
            break;
        default:
            // Anything else cannot be walked over: reading on would take value bytes for entries.
            return false;
        }
    }
    return true;
}

// Reads class name, id and attribute tree without looking the class up, so a record of an
// unregistered class is still read to its end. The object itself is made later from the instance.
FXmlInstance* FBinaryRootArchive::readObjectRecord(int32 depth) {
    String className;
    uint64 id = 0;
    if (!stream->readStringRecord(className) || !stream->readUInt64(id)) return nullptr;
    // The definition is opened before the tree is read, since records and references inside it
    // reach the same table. Each opened definition is closed on both paths, with null when the
    // tree fails.
    int32 definition = table.beginDefinition();
    auto* attributes = new FAttributes;
    if (!readTreeAt(*attributes, depth + 1)) {
        table.endDefinition(definition, nullptr);
        attributes->release();
        return nullptr;
    }
    // The instance takes over attributes, which is why only the failure path above releases it.
    auto* instance = new FXmlInstance(id, className.text8(), attributes);
    table.endDefinition(definition, instance);
    return instance;
}

FXmlReference* FBinaryRootArchive::readReference() {
    uint64 id = 0;
    if (!stream->readUInt64(id)) return nullptr;
    auto* reference = new FXmlReference(id);
    // The record with this id may come later in the stream or still be open around this reference,
    // so the table only notes it until resolve runs.
    table.addReference(reference);
    return reference;
}

namespace {

// Makes an object of a stored class and restores it from tree; unknown names are reported.
CmObject* makeNamedObject(const String& className, FAttributes& tree) {
    const ClassFactory* factory = ClassFactory::instance();
    const MetaClass* meta = factory ? factory->findByName(className.text8()) : nullptr;
    if (!meta) {
        reportArchiveError(CmArchive::kUnknownClass, className.text8());
        return nullptr;
    }
    FUnknown* made = meta->createInstance();
    CmObject* object = made ? castToCmObject(made) : nullptr;
    // A class may create something that is not a CmObject; it is released here, as castToCmObject
    // then gives nothing to return.
    if (made && !object) made->release();
    if (object && !object->restoreAttributes(tree)) {
        object->release();
        object = nullptr;
    }
    return object;
}

} // namespace

// Null means the input cannot be read on: either the stream failed, or the code is neither a
// record nor an id and its size is unknown.
CmObject* FBinaryRootArchive::readListItem(int32 depth) {
    uint16 code = 0;
    if (!stream->readUInt16(code)) return nullptr;
    if (code == kObjectRecord) return readObjectRecord(depth);
    if (code == kObjectId) return readReference();
    return nullptr;
}

bool FBinaryRootArchive::writeRoots(CmObject* const* roots, int32 count) {
    if (!writing || count < 0 || (count > 0 && !roots)) return false;
    // All roots are tested before the count is written, so a null among them leaves the stream
    // untouched.
    for (int32 i = 0; i < count; i++)
        if (!roots[i]) return false;
    if (!stream->writeInt32(count)) return false;
    for (int32 i = 0; i < count; i++)
        if (!writeListItem(roots[i])) return false;
    return stream->isOk();
}

bool FBinaryRootArchive::readRoots(CmArray& out, const char8* expectedClass) {
    // The array must take over the reference each root is handed out with.
    if (writing || out.getOwnership() != CmContainer::kOwning) return false;
    int32 count = 0;
    // Each item takes at least the two bytes of its code.
    if (!stream->readInt32(count) || !fits(count, 2)) return false;
    std::vector<CmObject*> items;
    bool done = true;
    for (int32 i = 0; i < count && done; i++) {
        CmObject* item = readListItem(0);
        if (item)
            items.push_back(item);
        else
            done = false;
    }
    // Has to run before the loop below, which asks references for their instances. It also runs
    // after a failed read, while the items are still held.
    resolveReferences();
    // Made only once every record is in, so that a root stored inside another one comes out as
    // the same object. A root of an unknown class or of another type is left out alone.
    for (size_t i = 0; done && i < items.size(); i++) {
        // The items come from readListItem, so one that is not a reference is an FXmlInstance and
        // the cast holds.
        CmObject* item = items[i];
        FXmlInstance* instance = item->isTypeOf("FXmlReference")
                                     ? static_cast<FXmlReference*>(item)->getInstance()
                                     : static_cast<FXmlInstance*>(item);
        CmObject* object = instance ? instance->makeObject(expectedClass) : nullptr;
        if (!object || (expectedClass && !object->isTypeOf(expectedClass, true))) continue;
        // The instance keeps its own hold on the object, so the array needs a reference of its
        // own; it is given back if add refuses the object.
        object->addRef();
        if (!out.add(object)) object->release();
    }
    // Released only after all objects are made, because a reference among the items may lead to an
    // instance that another item keeps alive. After a failed read the loop above is skipped and
    // out receives nothing.
    for (CmObject* item : items) item->release();
    return done;
}

// Reads the payload that follows an object entry's code and stores the result under key.
// Containers are mostly attached to the tree before they are filled, so a failure halfway needs no
// release: the tree already holds them. False ends the whole read, since the position is then
// unknown.
bool FBinaryRootArchive::readObjectEntry(FAttributes& tree, const char8* key, int32 depth) {
    uint16 code = 0;
    if (!stream->readUInt16(code)) return false;
    int32 count = 0;
    switch (code) {
    case kTree: {
        auto* sub = new FAttributes;
        // Unlike the lists, a nested tree is attached only after it has been read whole, so it has
        // to be released here on failure.
        if (!readTreeAt(*sub, depth + 1)) {
            sub->release();
            return false;
        }
        tree.setObject(key, sub, true, 0);
        return true;
    }
    case kIntList:
    case kFloatList: {
        if (!stream->readInt32(count) || !fits(count, 8)) return false;
        for (int32 i = 0; i < count; i++) {
            if (code == kIntList) {
                int64 value = 0;
                if (!stream->readInt64(value)) return false;
                // The list comes into being with its first value, so a stored list of length 0
                // leaves no attribute.
                tree.addToIntList(key, value);
            } else {
                double value = 0;
                if (!stream->readDouble(value)) return false;
                tree.addToFloatList(key, value);
            }
        }
        return true;
    }
    case kStringList:
    case kUtf8StringList: {
        // Four bytes is the least a string record takes, namely its length.
        if (!stream->readInt32(count) || !fits(count, 4)) return false;
        auto* list = new FStringList;
        list->owned = true;
        tree.setObject(key, list, true, kBinaryAppend);
        String text;
        for (int32 i = 0; i < count; i++) {
            if (!stream->readStringRecord(text)) return false;
            if (!text.isWide()) {
                // The conversion writes into text, so its source must be a separate copy. The code
                // decides whether narrow bytes are taken as UTF-8 or by the default conversion.
                String narrow(text);
                if (code == kUtf8StringList ? !text.fromUTF8(narrow.text8()) : !text.toWideString())
                    text.assign(u"");
            }
            list->add(text.text16(), true, true);
        }
        return true;
    }
    case kSubList: {
        // The smallest tree is its four-byte count, so 10 trees need at least 40 bytes.
        if (!stream->readInt32(count) || !fits(count, 4)) return false;
        auto* list = new FSubList;
        tree.setObject(key, list, true, kBinaryAppend);
        for (int32 i = 0; i < count; i++) {
            auto* sub = new FAttributes;
            // Added before it is read, so the list already holds it if reading fails.
            list->items->add(sub);
            if (!readTreeAt(*sub, depth + 1)) return false;
        }
        return true;
    }
    case kBinary: {
        if (!stream->readInt32(count) || !fits(count, 1)) return false;
        auto* block = new FMemoryStream;
        // A count of 0 skips the read and still attaches an empty block, which keeps the attribute
        // present.
        if (count > 0 && !block->readFrom(*stream, uint32(count))) {
            block->release();
            return false;
        }
        // Reading left the position at the end of the block; whoever uses it next starts at the
        // first byte.
        block->rewind();
        tree.setObject(key, block, true, kBinaryAppend);
        return true;
    }
    case kObjectRecord: {
        FXmlInstance* instance = readObjectRecord(depth);
        if (!instance) return false;
        tree.setObject(key, instance, true, kBinaryAppend);
        return true;
    }
    case kObjectId: {
        FXmlReference* reference = readReference();
        if (!reference) return false;
        tree.setObject(key, reference, true, kBinaryAppend);
        return true;
    }
    case kObjectList: {
        if (!stream->readInt32(count) || !fits(count, 2)) return false;
        auto* list = new FObjectList(CmContainer::kOwning);
        tree.setObject(key, list, true, kBinaryAppend);
        for (int32 i = 0; i < count; i++) {
            // Depth is passed on unchanged, because readObjectRecord adds the level when it reads
            // the record's tree.
            CmObject* item = readListItem(depth);
            if (!item) return false;
            list->items->add(item);
        }
        return true;
    }
    case kArchiveObjectList: {
        if (!archive || !stream->readInt32(count) || !fits(count, 4)) return false;
        auto* list = new FObjectList(CmContainer::kOwning);
        tree.setObject(key, list, true, kBinaryAppend);
        for (int32 i = 0; i < count; i++) {
            // These objects are read by the enclosing archive from its own position and in its own
            // format. Null as class name sets no expected type, and true enters the object in that
            // archive's numbering.
            CmObject* object = archive->readObject(nullptr, true);
            if (object)
                list->items->add(object);
            else if (archive->getStatus() == CmArchive::kStreamError)
                return false;
        }
        return true;
    }
    case kArchiveObject: {
        if (!archive) return false;
        CmObject* object = archive->readObject(nullptr, true);
        if (object)
            tree.setObject(key, object, true, 0);
        else if (archive->getStatus() == CmArchive::kStreamError)
            return false;
        return true;
    }
    case kNamedObjectList:
    case kNamedObject: {
        // A single named object is read as a list of one, without a stored count.
        count = 1;
        FObjectList* list = nullptr;
        if (code == kNamedObjectList) {
            // At least eight bytes each: four for the length of the class name and four for the
            // count of the tree.
            if (!stream->readInt32(count) || !fits(count, 8)) return false;
            list = new FObjectList(CmContainer::kOwning);
            tree.setObject(key, list, true, kBinaryAppend);
        }
        String className;
        for (int32 i = 0; i < count; i++) {
            if (!stream->readStringRecord(className)) return false;
            FAttributes state;
            // The state is read in full before the class is looked up, so an unknown class costs
            // only this object and the stream stands at the next one.
            if (!readTreeAt(state, depth + 1)) return false;
            CmObject* object = makeNamedObject(className, state);
            if (!object) continue;
            if (list)
                list->items->add(object);
            else
                tree.setObject(key, object, true, kBinaryAppend);
        }
        return true;
    }
    default:
        return false;
    }
}

// To be called once the last record has been read, since a reference may come before the record it
// names.
void FBinaryRootArchive::resolveReferences() {
    table.resolve();
}

bool FAttributes::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Each tree gets a writer of its own, so ids hold only within that tree: an object shared by
    // two separately saved trees is written in full in both.
    FBinaryRootArchive writer(stream, true, &archive);
    return writer.writeTree(*this) && archive.checkStream() == 0;
}

bool FAttributes::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    FBinaryRootArchive reader(stream, false, &archive);
    bool done = reader.readTree(*this);
    // Runs even when reading failed, and before reader goes away, since the table of references
    // belongs to it.
    reader.resolveReferences();
    if (!done) archive.setError(CmArchive::kStreamError, "FAttributes");
    return done && archive.checkStream() == 0;
}
