/*
 * Reads the elements that carry resources and turns their files or text into usable objects.
 * Reading attributes only stores paths, texts and flags; files are opened later, when build,
 * loadPreset or readFile gets a file system. Cursors and compiled scripts are cached in their
 * element and released when it is destroyed, while presets and translations are read from the file
 * again at each call. The skin element hands out its sections and creates one that is absent.
 */
#include "sequencer/ui/skin/uiresourceelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/skin/uiattributelist.h"

const UIKeyword UIAnimationElement::kModeWords[] = {{"once", 0},
                                                    {"repeat", 1},
                                                    {"forward", 16},
                                                    {"backward", 32},
                                                    {"interrupt", 64},
                                                    {"done-draw-nothing", 512},
                                                    {"done-draw-disable", 256},
                                                    {nullptr, 0}};
const UIKeyword UIPresetElement::kFlagWords[] = {{"temporary", kTemporary}, {nullptr, 0}};

int32 parseAnimationMode(const char8* text) {
    return int32(parseFlagWords(text, UIAnimationElement::kModeWords));
}

UIResElement::UIResElement(const char16* name, const char16* text)
    : UIKindElement(name), path(new String(text ? text : u"")) {}

UIResElement::~UIResElement() {
    delete path;
}

void UIResElement::setPath(const char16* text) {
    *path = text ? text : u"";
}

void UIResElement::setPath(const char8* text) {
    *path = text ? text : "";
}

// Gives a file name with backslashes, so "images/knob.png" becomes "images\knob.png". A null text
// or one that fails to convert from UTF-8 gives an empty name, which for a resource path makes
// isValid answer false.
void readSkinFileName(const char8* text, String& out) {
    out = "";
    if (!text) return;
    if (!out.fromUTF8(text)) {
        out = "";
        return;
    }
    // One character replaces one character, so the length and the running index stay right during
    // the loop.
    for (int32 i = 0; i < out.length(); ++i)
        if (out.getChar16(uint32(i)) == u'/') out.replace(uint32(i), 1, u"\\", 1);
}

void UIResElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    readSkinFileName(attributes.getValue("path"), *path);
}

bool UIResElement::isValid() const {
    return !path->isEmpty();
}

// Asking for a section can change the tree: when no child has exactly the section's kind, a new
// one is appended and owned by this element. The kind table below must follow the order of the
// Section enum, which indexes both it and the cache.
UIElement* UISkinElement::getSection(Section section) {
    static constexpr int32 kSectionKinds[kSectionCount] = {kHeader,    kResources, kScheme,
                                                           kTemplates, kScripts,   kDefinitions};
    UIElement*& cached = sections[section];
    // The cached section is trusted only while it is still one of the children (compared as a
    // pointer: a section taken out of the tree may be gone).
    for (int32 i = 0; cached && i < countChildren(); ++i)
        if (getChild(i) == cached) return cached;
    const int32 kind = kSectionKinds[section];
    cached = nullptr;
    for (int32 i = 0; i < countChildren() && !cached; ++i)
        if (getChild(i)->getKind() == kind) cached = getChild(i);
    if (!cached) {
        cached = UIElement::createForKind(kind);
        addChild(cached);
    }
    return cached;
}

UIScriptElement::~UIScriptElement() {
    if (compiled) compiled->release();
}

// Compiles on first use and keeps the result, so sourceName matters only for the call that really
// compiles. A compile that gives null is tried again at the next call. The element holds on to its
// reference, and setText, appendText and dropCompiled release it, so fetch the script again after
// any of them.
UIScript* UIScriptElement::getCompiled(const char8* sourceName) {
    if (!compiled) compiled = UIScript::compile(source.c_str(), sourceName);
    return compiled;
}

void UIScriptElement::dropCompiled() {
    if (compiled) compiled->release();
    compiled = nullptr;
}

void UIScriptElement::setText(const char8* text) {
    source = text ? text : "";
    dropCompiled();
}

// The script is dropped after every piece, so the next getCompiled sees the whole text gathered so
// far.
void UIScriptElement::appendText(const char8* text) {
    if (text) source += text;
    dropCompiled();
}

void UICommentElement::readAttributes(const UIAttributeList& attributes) {
    setName(attributes.getText("comment"));
}

UIInfoElement::UIInfoElement(const char16* name, const char16* text)
    : UIKindElement(name), value(new String(text ? text : u"")) {}

UIInfoElement::~UIInfoElement() {
    delete value;
}

void UIInfoElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    *value = attributes.getText("value");
}

UIIncludeElement::UIIncludeElement() : condition(new String) {}

UIIncludeElement::~UIIncludeElement() {
    delete condition;
}

void UIIncludeElement::readAttributes(const UIAttributeList& attributes) {
    String file;
    readSkinFileName(attributes.getValue("file"), file);
    setName(file.text16());
    setData(attributes.getText("data"));
    *condition = attributes.getText("condition");
}

UICursorElement::UICursorElement(const char16* name, const char16* path) : UIKindElement(name, path) {}

UICursorElement::~UICursorElement() {
    if (cursor) cursor->release();
}

void UICursorElement::readAttributes(const UIAttributeList& attributes) {
    FPoint read;
    const bool readsHotspot = attributes.getPoint("hotspot", read);
    const FPoint newHotspot = readsHotspot ? read : FPoint(0, 0);
    if (cursor && (!(getPath() == attributes.getText("path")) || !(newHotspot == hotspot))) {
        cursor->release();
        cursor = nullptr;
    }
    if (readsHotspot) hotspot = read;
    // Has to come after the comparison above, since it overwrites the stored path.
    UIResElement::readAttributes(attributes);
}

// Answers true at once when a cursor is already there, even without a file system.
bool UICursorElement::build(FFileSystem* files) {
    if (cursor || !files) return cursor != nullptr;
    FPath file(getPath().text16(), FPath::kFile);
    FStream* stream = files->openStream(&file, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return false;
    stream->setFileType(file.getFileType());
    cursor = UCursor::loadCursorFile(stream);
    // The cursor loader may have moved the stream, so it goes back to the start before the same
    // bytes are tried as a bitmap. Only this second way uses the hotspot attribute.
    if (!cursor && stream->seek(0, FStreamer::kSeekSet) == 0) {
        auto* image = new UBitmap(static_cast<IPluxStream*>(stream));
        if (image->isValid()) cursor = UCursor::createFromBitmap(image, UPoint(hotspot.x, hotspot.y));
        image->release();
    }
    files->closeStream(stream);
    return cursor != nullptr;
}

UIAnimationElement::~UIAnimationElement() {
    if (kept) kept->release();
}

void UIAnimationElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    if (kept) kept->release();
    kept = static_cast<UIAttributeList*>(attributes.clone());
    // The modes are bits, so "repeat backward" gives 1 | 32 = 33. All the words together make 881,
    // which fits the 16-bit field; "once" adds nothing.
    mode = int16(parseAnimationMode(attributes.getValue("mode")));
}

void UIPresetElement::readAttributes(const UIAttributeList& attributes) {
    UIResElement::readAttributes(attributes);
    flags = int32(parseFlagWords(attributes.getValue("flags"), kFlagWords));
}

CmObject* UIPresetElement::loadPreset(FFileSystem* files) const {
    if (!files) return nullptr;
    FPath file(getPath().text16(), FPath::kFile);
    // The file is outside data: its size is bounded before the reader sees it.
    const int64 size = files->getFileSize(&file);
    // An empty file is refused along with one above the limit; a size of exactly kMaxFileSize
    // still passes.
    if (size <= 0 || size > kMaxFileSize) return nullptr;
    FStream* stream = files->openStream(&file, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return nullptr;
    // Works on a copy, so the element's data stays unchanged: the data "Filter" looks for the root
    // "FilterPreset".
    String root(getData());
    root.append("Preset");
    FAttributes tree;
    CmObject* preset = nullptr;
    {
        // The block ends the archive's life before the stream it reads from is closed.
        FXmlRootArchive archive(stream, 0);
        if (archive.readTree(root.text8(), &tree)) preset = tree.getObject("Preset", "CmObject");
    }
    files->closeStream(stream);
    return preset;
}

bool UITranslationsElement::readFile(FFileSystem* files, std::string& out) const {
    out.clear();
    if (!files) return false;
    FPath file(getFile().text16(), FPath::kFile);
    // The file is outside data: its size is bounded before anything is allocated for it.
    const int64 size = files->getFileSize(&file);
    if (size <= 0 || size > kMaxFileSize) return false;
    FStream* stream = files->openStream(&file, FFileSystem::kRead, nullptr);
    if (!stream) return false;
    out.resize(size_t(size));
    const int64 read = stream->readRaw(out.data(), size);
    files->closeStream(stream);
    if (read <= 0) {
        out.clear();
        return false;
    }
    // Fewer bytes than the file size may arrive; the text is cut to what was read, so 60 of 100
    // bytes leave a length of 60 and no trailing zeros.
    out.resize(size_t(read));
    return true;
}
