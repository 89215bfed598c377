#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/ipath.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <cstring>

namespace {

FUnknown* newPathInterface() {
    return FPathInterface::adopt(new FNPath(FPath::kFile));
}

FUnknown* newUserDataFolderInterface() {
    auto* path = new FNPath(FPath::kFolder);
    path->setStandardFolder(FNPath::kUserDataFolder, nullptr, false);
    return FPathInterface::adopt(path);
}

FUnknown* newFolderIterator() {
    return static_cast<IFolderIterator*>(new FFolderIteratorObject);
}

MetaClass pathById(nullptr, &newPathInterface, &IPath::iid, nullptr);
MetaClass pathByAlternativeId(nullptr, &newPathInterface, &IPath::kAlternativeIid, nullptr);
MetaClass userDataFolderById(nullptr, &newUserDataFolderInterface, &IPath::kUserDataFolderCid, nullptr);
MetaClass folderIteratorById(nullptr, &newFolderIterator, &IFolderIterator::iid, nullptr);

int16 mapKind(int32 kind) {
    if (kind == FPath::kFolder || kind == FPath::kLink || kind == FPath::kFolderVariant)
        return static_cast<int16>(kind);
    return FPath::kFile;
}

// Copies the text with its terminator; a text that does not fit leaves an empty buffer.
tresult copyPathText(const ConstString& text, char16* buffer, int32 limit = kPathBufferSize) {
    if (!buffer) return kInvalidArgument;
    int32 length = text.length();
    if (length >= limit) {
        buffer[0] = 0;
        return kResultFalse;
    }
    memcpy(buffer, text.text16(), static_cast<size_t>(length) * sizeof(char16));
    buffer[length] = 0;
    return kResultOk;
}

// The field's last byte is its terminator, whatever the plug-in left there.
String narrowField(const char8* field, size_t size) {
    return String(field, static_cast<int32>(strnlen(field, size - 1)), false);
}

void writeField(const ConstString& text, char8* field, size_t size) {
    memset(field, 0, size);
    String narrow(text);
    const char8* bytes = narrow.text8();
    size_t length = strnlen(bytes, size - 1);
    memcpy(field, bytes, length);
}

} // namespace

void fileTypeFromRecord(FFileType& type, const FileTypeRecord& record) {
    type.clear();
    type.setTypeCode(record.typeCode);
    String extension = narrowField(record.extension, sizeof(record.extension));
    extension.toLower();
    type.setExtension(extension.text16());
    String description = narrowField(record.description, sizeof(record.description));
    type.setDescription(description.text16());
}

void fileTypeToRecord(const FFileType& type, FileTypeRecord& record) {
    record.typeCode = type.getTypeCode();
    writeField(type.getExtension(), record.extension, sizeof(record.extension));
    writeField(type.getDescription(), record.description, sizeof(record.description));
}

FPathInterface::FPathInterface(FPath* path) : path(path) {
    path->addRef();
}

FPathInterface::~FPathInterface() {
    path->release();
}

IPath* FPathInterface::make(FPath* path) {
    return path ? new FPathInterface(path) : nullptr;
}

IPath* FPathInterface::adopt(FPath* path) {
    IPath* made = make(path);
    if (path) path->release();
    return made;
}

FPath* FPathInterface::toPath(FUnknown* unknown) {
    return FPath::fromUnknown(unknown);
}

tresult FPathInterface::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    if (id == IPath::iid || id == IPath::kAlternativeIid || id == FUnknown::iid) {
        addRef();
        *obj = static_cast<IPath*>(this);
        return kResultOk;
    }
    // The object query finds the path itself.
    if (id == FObject::iid) return path->queryInterface(id, obj);
    *obj = nullptr;
    return kNoInterface;
}

uint32 FPathInterface::addRef() {
    return static_cast<uint32>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 FPathInterface::release() {
    int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return static_cast<uint32>(left < 0 ? 0 : left);
}

tresult FPathInterface::getFullPath(char16* buffer) {
    String full;
    path->getFullPath(full);
    return copyPathText(full, buffer);
}

tresult FPathInterface::setFullPath(const char16* text, int32 kind) {
    if (!text) return kInvalidArgument;
    path->setFullPath(text, mapKind(kind));
    if (kind < 0 && castToFNPath(path)) {
        path->setKind(-1);
        FNFileSystem::instance()->resolveKind(path);
        if (path->getKind() < 0) path->setKind(FPath::kFile);
    }
    return kResultOk;
}

tresult FPathInterface::setName(const char16* name) {
    if (!name) return kInvalidArgument;
    path->setName(name);
    return kResultOk;
}

tresult FPathInterface::getName(char16* buffer) {
    return copyPathText(path->getName(), buffer);
}

tresult FPathInterface::getFolder(char16* buffer) {
    return copyPathText(path->getFolder(), buffer);
}

tresult FPathInterface::getKind(int32* out) {
    if (!out) return kInvalidArgument;
    int16 kind = path->getKind();
    *out = kind == FPath::kFolder || kind == FPath::kFolderVariant ? 1 : kind == FPath::kLink ? 2 : 0;
    return kResultOk;
}

tresult FPathInterface::append(const char16* name, int32 kind) {
    if (!name) return kInvalidArgument;
    path->append(name, mapKind(kind));
    return kResultOk;
}

tresult FPathInterface::goToParent() {
    return path->goToParent() ? kResultOk : kResultFalse;
}

tresult FPathInterface::getFileType(FileTypeRecord* out) {
    if (!out) return kInvalidArgument;
    fileTypeToRecord(path->getFileType(), *out);
    return kResultOk;
}

tresult FPathInterface::setFileType(const FileTypeRecord* type) {
    if (!type) return kInvalidArgument;
    FFileType fileType;
    fileTypeFromRecord(fileType, *type);
    path->setFileType(fileType);
    return kResultOk;
}

tresult FPathInterface::makeUniqueName() {
    return path->makeUniqueName() ? kResultOk : kResultFalse;
}

tresult FPathInterface::clone(IPath** out) {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    auto* copy = static_cast<FPath*>(path->clone());
    if (!copy) return kResultFalse;
    *out = adopt(copy);
    return kResultOk;
}

tresult FPathInterface::appendFileTypeExtension(bool replace) {
    path->appendFileTypeExtension(replace);
    return kResultOk;
}

tresult FPathInterface::getExtension(char16* buffer) {
    if (!buffer) return kInvalidArgument;
    String extension;
    if (!path->getExtension(extension) || extension.length() >= 32) return kResultFalse;
    return copyPathText(extension, buffer);
}

tresult FPathInterface::getNameWithoutExtension(char16* buffer) {
    if (!buffer) return kInvalidArgument;
    String name;
    if (!path->getNameWithoutExtension(name, false)) return kResultFalse;
    return copyPathText(name, buffer);
}

FFolderIteratorObject::~FFolderIteratorObject() {
    if (iterator) iterator->release();
}

tresult FFolderIteratorObject::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    if (id == IFolderIterator::iid) {
        addRef();
        *obj = static_cast<IFolderIterator*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

tresult FFolderIteratorObject::open(IPath* folder, bool flags) {
    FNPath* native = castToFNPath(FPathInterface::toPath(folder));
    if (!native) return kInvalidArgument;
    if (iterator) iterator->release();
    iterator = FNFileSystem::instance()->newIterator(native, flags ? 1 : 0);
    return iterator ? kResultOk : kResultFailed;
}

IPath* FFolderIteratorObject::next() {
    FPath* entry = iterator ? iterator->next() : nullptr;
    if (!entry) return nullptr;
    return FPathInterface::adopt(static_cast<FPath*>(entry->clone()));
}

tresult FFolderIteratorObject::reset() {
    if (!iterator) return kUnexpected;
    iterator->reset();
    return kResultOk;
}
