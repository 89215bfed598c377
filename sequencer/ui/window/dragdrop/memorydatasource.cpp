/*
 * Answers a source from plain members: the setters store into two vectors, two strings and a
 * bitmap pointer, and the has, count and get methods read those members back without changing
 * them. The random id that queryInterface compares with is drawn by a static initialiser here. An
 * added object gains a reference, while an added path or bitmap brings the caller's, so the
 * destructor releases one reference for every pointer held.
 */
#include "sequencer/ui/window/dragdrop/memorydatasource.h"

#include "sequencer/foundation/files/fpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

#include <new>
#include <sys/random.h>

namespace {

// A fresh random id; an all-zero id only when the system gives no random bytes, which leaves the
// id still unlike every constant id of the program.
TUID makeFreshDataSourceId() {
    TUID id{};
    size_t filled = 0;
    while (filled < sizeof id.bytes) {
        // The system may hand over fewer bytes than asked, so the loop asks again for the rest. An
        // error or a zero ends it, and the bytes not yet filled stay zero.
        const ssize_t got = getrandom(id.bytes + filled, sizeof id.bytes - filled, 0);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    // Marked as a random (version 4, variant 1) GUID.
    id.bytes[7] = uint8((id.bytes[7] & 0x0F) | 0x40);
    // Keeps the low six bits and forces the top two to binary 10: 0xFF becomes 0xBF and 0x00
    // becomes 0x80.
    id.bytes[8] = uint8((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

} // namespace

const TUID IDataSource::iid = makeFreshDataSourceId();

IMutableDataSource* MemoryDataSource::create() {
    return new (std::nothrow) MemoryDataSource;
}

MemoryDataSource::MemoryDataSource() = default;

MemoryDataSource::~MemoryDataSource() {
    for (FObject* object : objects) object->release();
    for (FPath* path : files) path->release();
    if (bitmap) bitmap->release();
}

// A matching id hands out a new reference, which the caller must release. A null obj falls through
// to the base class.
tresult MemoryDataSource::queryInterface(const TUID& id, void** obj) {
    if (obj && (id == IDataSource::iid || id == IMutableDataSource::iid)) {
        addRef();
        *obj = static_cast<IMutableDataSource*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

bool MemoryDataSource::hasObjects() {
    return !objects.empty();
}

int32 MemoryDataSource::objectCount() {
    return static_cast<int32>(objects.size());
}

FObject* MemoryDataSource::objectAt(int32 index) {
    return index >= 0 && index < objectCount() ? objects[size_t(index)] : nullptr;
}

bool MemoryDataSource::hasText() {
    return !text.isEmpty();
}

bool MemoryDataSource::getText(String& out) {
    if (text.isEmpty()) return false;
    out = text;
    return true;
}

bool MemoryDataSource::hasRichText() {
    return !richText.isEmpty();
}

bool MemoryDataSource::getRichText(String& out) {
    if (richText.isEmpty()) return false;
    out = richText;
    return true;
}

bool MemoryDataSource::hasFiles() {
    return !files.empty();
}

int32 MemoryDataSource::fileCount() {
    return static_cast<int32>(files.size());
}

// The entry's type is checked at run time, so a null answer inside the range is possible and does
// not mean the list has ended.
FPath* MemoryDataSource::fileAt(int32 index) {
    if (index < 0 || index >= fileCount()) return nullptr;
    FPath* path = files[size_t(index)];
    return path->isTypeOf("FPath") ? path : nullptr;
}

bool MemoryDataSource::hasBitmap() {
    return bitmap != nullptr;
}

UBitmap* MemoryDataSource::getBitmap() {
    return bitmap;
}

bool MemoryDataSource::addObject(FObject* object) {
    if (!object) return false;
    object->addRef();
    objects.push_back(object);
    return true;
}

bool MemoryDataSource::setText(const String& value) {
    text = value;
    return true;
}

bool MemoryDataSource::setRichText(const String& value) {
    richText = value;
    return true;
}

// Refusing null here lets fileAt and the destructor use the entries without a test.
bool MemoryDataSource::addFile(FPath* path) {
    if (!path) return false;
    files.push_back(path);
    return true;
}

bool MemoryDataSource::setBitmap(UBitmap* value) {
    // The caller's reference replaces ours, also when it is the same bitmap again.
    if (bitmap) bitmap->release();
    bitmap = value;
    return true;
}
