#include "sequencer/foundation/files/fpath.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/ipath.h"

#include <unicode/uchar.h>

#include <string>

CMOBJECT_REGISTER(FPath, CmObject, 0)

namespace {

FTranslatedString kDirectory = {WideLiteralCache::instance()->wideString("Directory"), nullptr};

std::u16string pathUnits(const ConstString& text) {
    return std::u16string(text.text16(), text.length());
}

char16 foldCase(char16 c) {
    return static_cast<char16>(u_tolower(c));
}

} // namespace

FPath::FPath() = default;

FPath::FPath(const char16* nameText, const char16* folderText, int16 pathKind) : kind(pathKind) {
    name.assign(nameText ? nameText : u"");
    FPath::setFolder(folderText);
}

FPath::FPath(const char16* fullPath, int16 pathKind) {
    FPath::setFullPath(fullPath, pathKind);
}

FPath::FPath(const FPath& other) : CmObject() {
    assign(other);
}

FPath::FPath(const char16* nameText, const FPath& parent, int16 pathKind) : kind(pathKind) {
    folder = parent.folder;
    if (parent.isFolder() && !parent.name.isEmpty()) {
        folder.append(parent.name);
        folder.append(u"\\");
    }
    name.assign(nameText ? nameText : u"");
}

FPath::FPath(IPath& source) {
    assignFrom(source);
}

void FPath::assignFrom(IPath& source) {
    // The interface promises kPathBufferSize characters; a larger buffer with a forced end keeps
    // a careless foreign implementation from running past it.
    std::u16string text(4 * kPathBufferSize, u'\0');
    if (source.getFullPath(text.data()) != kResultOk) text[0] = 0;
    text.back() = 0;
    int32 sourceKind = kFile;
    if (source.getKind(&sourceKind) != kResultOk) sourceKind = kFile;
    int16 pathKind = sourceKind == 1 ? kFolder : sourceKind == 2 ? kLink : kFile;
    setFullPath(text.c_str(), pathKind);
    FileTypeRecord record = {};
    fileType.clear();
    if (source.getFileType(&record) == kResultOk) fileTypeFromRecord(fileType, record);
}

FPath& FPath::assign(const FPath& other) {
    if (this == &other) return *this;
    name = other.name;
    folder = other.folder;
    kind = other.kind;
    fileType.assign(other.fileType);
    flags = other.flags;
    return *this;
}

bool FPath::isEqual(const CmObject* other) const {
    return other && other->isTypeOf("FPath") && compare(other) == 0;
}

int32 FPath::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FPath")) return -1;
    String mine, theirs;
    getFullPath(mine);
    static_cast<const FPath*>(other)->getFullPath(theirs);
    return comparePaths(mine, theirs, isCaseSensitive());
}

int32 FPath::comparePaths(const ConstString& a, const ConstString& b, bool caseSensitive) {
    std::u16string x = pathUnits(a), y = pathUnits(b);
    size_t n = x.size() < y.size() ? x.size() : y.size();
    for (size_t i = 0; i < n; ++i) {
        char16 c = x[i], d = y[i];
        if (!caseSensitive) {
            c = foldCase(c);
            d = foldCase(d);
        }
        if (c == d) continue;
        if (c == u'\\') return -1;
        if (d == u'\\') return 1;
        return c < d ? -1 : 1;
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

uint32 FPath::hash(uint32 size) const {
    if (size == 0) return 0;
    uint32 h = 0;
    for (const String* part : {&folder, &name}) {
        std::u16string text = pathUnits(*part);
        for (char16 c : text) h = (h * 64u + c) % size;
    }
    return h;
}

bool FPath::load(CmArchive&) {
    return false;
}

bool FPath::save(CmArchive&) {
    return false;
}

CmObject* FPath::clone() const {
    return new FPath(*this);
}

void FPath::setName(const char16* text) {
    name.assign(text ? text : u"");
}

const String& FPath::getName() const {
    return name;
}

int32 FPath::findExtensionStart(bool matchType) const {
    std::u16string text = pathUnits(name);
    size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) return -1;
    int32 start = static_cast<int32>(dot + 1);
    if (matchType && fileType.isSet()) {
        String extension(text.c_str() + start);
        const FFileType& type = fileType;
        if ((!type.getExtension().isEmpty() &&
             extension.compare(type.getExtension(), ConstString::kCaseInsensitive) == 0) ||
            (!type.getSecondExtension().isEmpty() &&
             extension.compare(type.getSecondExtension(), ConstString::kCaseInsensitive) == 0))
            return start;
        return -1;
    }
    if (text.find(u' ', start) != std::u16string::npos) return -1;
    return start;
}

bool FPath::getExtension(String& out) const {
    int32 start = findExtensionStart(true);
    if (start < 0) return false;
    out.assign(pathUnits(name).c_str() + start);
    return true;
}

bool FPath::getNameWithoutExtension(String& out, bool matchType) const {
    out = name;
    int32 start = findExtensionStart(matchType);
    if (start > 0) out.remove(static_cast<uint32>(start - 1));
    return true;
}

bool FPath::makeUniqueName() {
    return false;
}

void FPath::setFileType(const FFileType& type) {
    fileType.assign(type);
}

void FPath::appendFileTypeExtension(bool) {}

void FPath::updateFileType(bool) {
    int32 start = findExtensionStart(false);
    if (start < 0) {
        fileType.setExtension(u"???");
        fileType.setSecondExtension(u"???");
        return;
    }
    std::u16string extension = pathUnits(name).substr(start);
    fileType.setExtension(extension.c_str());
    fileType.setSecondExtension(extension.c_str());
}

bool FPath::isFile() const {
    return kind == kFile;
}
bool FPath::isFolder() const {
    return kind == kFolder || kind == kFolderVariant;
}
bool FPath::isLink() const {
    return kind == kLink;
}
bool FPath::isFolderVariant() const {
    return kind == kFolderVariant;
}
bool FPath::isVisible() const {
    return (flags & kHidden) == 0;
}

void FPath::append(const char16* text, int16 newKind) {
    if (folder.isEmpty() || !folder.endsWith(ConstString(u"\\"))) folder.append(u"\\");
    if (!name.isEmpty()) {
        folder.append(name);
        folder.append(u"\\");
    }
    name.assign(text ? text : u"");
    kind = newKind;
}

bool FPath::goToParent() {
    kind = kFolder;
    if (isRootPath(folder.text16())) {
        if (name.isEmpty()) return false;
        name.assign(u"");
        if (!folder.startsWith(ConstString(u"\\")) && folder.endsWith(ConstString(u"\\")))
            folder.remove(static_cast<uint32>(folder.length() - 1));
        return true;
    }
    if (folder.isEmpty()) return false;
    std::u16string text = pathUnits(folder);
    while (!text.empty() && text.back() == u'\\') text.pop_back();
    size_t separator = text.rfind(u'\\');
    if (separator == std::u16string::npos) return false;
    name.assign(text.c_str() + separator + 1);
    folder.assign(text.c_str(), static_cast<int32>(separator + 1));
    return true;
}

bool FPath::isRoot() const {
    String full;
    getFullPath(full);
    return isRootPath(full.text16());
}

bool FPath::isAbsolute() const {
    return folder.isEmpty() || folder.startsWith(ConstString(u"\\"));
}

bool FPath::isInside(const FPath& other) const {
    return liesIn(other, false);
}

bool FPath::isInsideOrSame(const FPath& other) const {
    return liesIn(other, true);
}

bool FPath::liesIn(const FPath& other, bool orSame) const {
    if (!other.isFolder() || other.isCaseSensitive() != isCaseSensitive()) return false;
    String outerText, innerText;
    other.getFullPath(outerText);
    getFullPath(innerText);
    std::u16string outer = pathUnits(outerText), inner = pathUnits(innerText);
    size_t n = outer.size();
    if (n == 0 || n > inner.size() || (n == inner.size() && !orSame)) return false;
    bool caseSensitive = isCaseSensitive();
    for (size_t i = 0; i < n; ++i) {
        char16 c = outer[i], d = inner[i];
        if (!caseSensitive) {
            c = foldCase(c);
            d = foldCase(d);
        }
        if (c != d) return false;
    }
    return n == inner.size() || outer[n - 1] == u'\\' || inner[n] == u'\\';
}

const String& FPath::getFolder() const {
    return folder;
}

void FPath::setFolder(const char16* text) {
    folder.assign(text ? text : u"");
    if (!folder.isEmpty() && !folder.endsWith(ConstString(u"\\"))) folder.append(u"\\");
}

bool FPath::getFullPath(String& out) const {
    out = folder;
    out.append(name);
    return true;
}

void FPath::setFullPath(const char16* path, int16 newKind) {
    kind = newKind;
    std::u16string text = path ? path : u"";
    folder.assign(text.c_str());
    name.assign(u"");
    if (isRootPath(folder.text16())) {
        kind = kFolder;
        return;
    }
    if (!text.empty() && text.back() == u'\\') text.pop_back();
    size_t separator = text.rfind(u'\\');
    if (separator == std::u16string::npos) {
        folder.assign(u"");
        name.assign(text.c_str());
        return;
    }
    std::u16string rest = text.substr(separator + 1);
    size_t first = rest.find_first_not_of(u'\\');
    name.assign(first == std::u16string::npos ? u"" : rest.c_str() + first);
    folder.assign(text.c_str(), static_cast<int32>(separator + 1));
}

bool FPath::isCaseSensitive() const {
    return true;
}

bool FPath::isRootPath(const char16* text) const {
    return text && text[0] == u'\\' && text[1] == 0;
}

const FFileType& FPath::getFileType() {
    if (isFolder()) {
        if (fileType.getDescription().isEmpty()) fileType.setDescription(FTranslatedString::get(kDirectory));
    } else if (!fileType.isSet()) {
        updateFileType(true);
    }
    return fileType;
}

tresult FPath::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    if (id == IPath::iid || id == IPath::kAlternativeIid) {
        *obj = FPathInterface::make(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

FPath* FPath::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("FPath") ? static_cast<FPath*>(object) : nullptr;
}
