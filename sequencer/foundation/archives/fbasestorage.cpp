// The persistence services the base library's storable classes (class ids, delegating wrappers)
// ask for through `IBaseStorage`: archive strings, attribute trees and components by class id.
#include "sequencer/foundation/archives/fbasestorage.h"

#include "sequencer/base/objects/ibasestorage.h"
#include "sequencer/base/objects/onetimeprocedure.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

namespace {

// Copies at most size - 1 bytes and always terminates: with size 4, "Track" becomes "Tra". Null
// text gives an empty string; a null out or a size below 1 leaves everything untouched.
void copyOut(const char8* text, char8* out, int32 size) {
    if (!out || size <= 0) return;
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size_t(size)) n = size_t(size) - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// Stateless adapter that forwards each service to the archive's stream, the class factory or
// FAttributes. Trees come in as CmObject and are cast back here, so an object of another class is
// refused by a null or false answer.
class FBaseStorage : public IBaseStorage {
public:
    bool writeString(CmArchive& archive, const char8* text) override {
        FStream* stream = archive.getStream();
        return stream && stream->writeStringRecord(text);
    }

    bool readString(CmArchive& archive, char8* out, int32 size) override {
        FStream* stream = archive.getStream();
        String text;
        if (!stream || !stream->readStringRecord(text)) {
            // A failed read leaves an empty string in out rather than old contents. Text that was
            // cut to fit still counts as success.
            copyOut(nullptr, out, size);
            return false;
        }
        copyOut(text.text8(), out, size);
        return true;
    }

    bool setStringAttribute(FAttributes& attributes, const char8* id, const char8* text) override {
        return attributes.setString8(id, text, true);
    }

    bool getStringAttribute(FAttributes& attributes, const char8* id, char8* out, int32 size) override {
        const char8* text = attributes.getString8(id);
        // A missing attribute leaves out as it was, unlike a failed readString.
        if (!text) return false;
        copyOut(text, out, size);
        return true;
    }

    FUnknown* createComponent(const TUID& classId) override {
        ClassFactory* factory = ClassFactory::instance();
        return factory ? factory->createInstance(classId) : nullptr;
    }

    CmObject* newAttributes() override { return new FAttributes; }

    IAttributeStore* getAttributeStore(CmObject* tree) override {
        FAttributes* attributes = castToFAttributes(tree);
        // The cast selects the IAttributeStore2 base, which then converts to the returned
        // IAttributeStore.
        return attributes ? static_cast<IAttributeStore2*>(attributes) : nullptr;
    }

    bool writeAttributes(CmArchive& archive, CmObject* tree) override {
        FAttributes* attributes = castToFAttributes(tree);
        return attributes && attributes->save(archive);
    }

    CmObject* readAttributes(CmArchive& archive) override {
        auto* attributes = new FAttributes;
        if (!attributes->load(archive)) {
            // A tree that loaded only in part is dropped; on success the new object's reference
            // passes to the caller.
            attributes->release();
            return nullptr;
        }
        return attributes;
    }

    // Uses up the caller's reference to tree, even when tree is refused because it is not an
    // attribute tree. The caller must not release it afterwards.
    bool setAttributesObject(FAttributes& attributes, const char8* id, CmObject* tree) override {
        if (!castToFAttributes(tree)) {
            if (tree) tree->release();
            return false;
        }
        return attributes.setObject(id, tree, true);
    }

    CmObject* getAttributesObject(FAttributes& attributes, const char8* id) override {
        // A nested tree is looked for first, then the attributes of an object stored under id. No
        // reference is added here for the caller.
        if (FAttributes* tree = attributes.getAttributes(id)) return tree;
        return attributes.getObjectAttributes(id);
    }
};

FBaseStorage theBaseStorage;

// Gives installBaseStorage the bool result that the start-up procedure's function returns.
bool installAtStartUp() {
    installBaseStorage();
    return true;
}

// Defined after theBaseStorage, so within this file the storage object is initialised first.
OneTimeProcedure installProcedure(true, &installAtStartUp, "Base Storage", 0);

} // namespace

void installBaseStorage() {
    // Passes the address of a static object, so a repeated call installs the same one again.
    setBaseStorage(&theBaseStorage);
}
