// What another program hands over through the clipboard or a drop, read as the program reads it:
// an `OleImportDataSource` over the forms of the input. The first byte chooses how the forms
// arrive: as X targets (bit 0x80 clear: UTF8_STRING, its MIME name, STRING, text/rtf,
// text/uri-list, image/png, image/bmp, through the forms map) or as the program's own formats
// (bit 0x80 set: CF_UNICODETEXT, CF_TEXT, rich text, the CF_HDROP DROPFILES block, CF_DIB). Then
// records follow, each a form index byte, a 32-bit little-endian length and that many bytes.
//
// Whatever the bytes, the text holds no zero, every file is an absolute path that fits a native
// path, asking twice answers the same, and a bitmap has a size. A drop reads the same source
// through a data converter, where the files (as "file" URLs, through the program's converter),
// the text and the bitmap are the drag's objects: each of them is there.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/urlpathconverter.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/dragdrop/udataconverter.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/oleimportdatasource.h"
#include "tests/fuzz/fuzzsupport.h"

#include <map>
#include <string>
#include <vector>

using fuzz::fail;

namespace {

const char* const kTargets[] = {
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/rtf", "text/uri-list", "image/png",
    "image/bmp"};

class RecordReader final : public XFormReader {
public:
    explicit RecordReader(std::map<std::string, std::vector<uint8>> forms) : forms(std::move(forms)) {
        for (const auto& form : this->forms) names.push_back(form.first);
    }
    const std::vector<std::string>& targets() override { return names; }
    bool read(const std::string& target, std::vector<uint8>& out) override {
        auto found = forms.find(target);
        if (found == forms.end()) return false;
        out = found->second;
        return true;
    }

private:
    std::map<std::string, std::vector<uint8>> forms;
    std::vector<std::string> names;
};

// The program's own formats, as a data object of this process would hand them out.
class RawDataObject final : public FObject, public ole::IDataObject {
public:
    explicit RawDataObject(std::map<uint16, std::vector<uint8>> blocks) : blocks(std::move(blocks)) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult GetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium) override {
        auto found = blocks.find(format.cfFormat);
        if (found == blocks.end()) return ole::DV_E_FORMATETC;
        medium.tymed = ole::TYMED_HGLOBAL;
        medium.hGlobal = found->second;
        return ole::S_OK;
    }
    tresult GetDataHere(const ole::FORMATETC&, ole::STGMEDIUM&) override { return ole::E_NOTIMPL; }
    tresult QueryGetData(const ole::FORMATETC& format) override {
        return blocks.count(format.cfFormat) ? ole::S_OK : ole::DV_E_FORMATETC;
    }
    tresult GetCanonicalFormatEtc(const ole::FORMATETC&, ole::FORMATETC&) override { return ole::E_NOTIMPL; }
    tresult SetData(const ole::FORMATETC&, ole::STGMEDIUM&, bool) override { return ole::E_NOTIMPL; }
    tresult EnumFormatEtc(uint32, ole::IEnumFORMATETC**) override { return ole::E_NOTIMPL; }
    tresult DAdvise(const ole::FORMATETC&, uint32, FUnknown*, uint32*) override { return ole::E_NOTIMPL; }
    tresult DUnadvise(uint32) override { return ole::E_NOTIMPL; }
    tresult EnumDAdvise(FUnknown**) override { return ole::E_NOTIMPL; }

private:
    std::map<uint16, std::vector<uint8>> blocks;
};

void checkText(String& text) {
    const char16* wide = text.text16();
    for (int32 i = 0; wide && i < text.length(); i++)
        if (wide[i] == 0) fail("imported text holds a zero");
}

void readEverything(OleImportDataSource& import) {
    if (import.hasObjects() || import.objectCount() != 0 || import.objectAt(0))
        fail("foreign data has objects");
    String text;
    if (import.getText(text)) checkText(text);
    String rich;
    if (import.getRichText(rich)) checkText(rich);
    const int32 files = import.fileCount();
    if (files > 0 && !import.hasFiles()) fail("files but no has-files");
    for (int32 i = 0; i < files; i++) {
        FPath* path = import.fileAt(i);
        if (!path) fail("a file entry that is no path");
        char16 native[FNPath::kMaxNativePath];
        static_cast<FNPath*>(path)->getNativePath(native);
        if (native[0] != u'\\') fail("an imported file is not absolute");
    }
    if (import.fileCount() != files) fail("the file list changed");
    UBitmap* bitmap = import.getBitmap();
    if (bitmap && (bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)) fail("a bitmap without a size");
    if (bitmap && import.getBitmap() != bitmap) fail("the bitmap was not kept");
    if (bitmap && !import.hasBitmap()) fail("a bitmap but no has-bitmap");

    auto* converter = new UDataConverter(&import, UDataConverter::kConvertAll);
    const int32 objects = converter->objectCount();
    if (objects > files + 2) fail("more objects than forms");
    // A source that offers a form answers has-objects even when nothing of it reads (a file
    // list of no usable path): only objects without has-objects are wrong.
    if (objects > 0 && !converter->hasObjects()) fail("objects but no has-objects");
    for (int32 i = 0; i < objects; i++)
        if (!converter->objectAt(i)) fail("a missing object");
    String converted;
    if (converter->getText(converted) != import.getText(text) || !(converted == text))
        fail("the converter changed the text");
    if (converter->fileCount() != files) fail("the converter changed the file list");
    converter->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // No input may make the decoders fill a gigabyte.
        win32::core::setImagePixelLimit(uint64_t(1) << 22);
        // The converter the program registers at start-up, through which dropped files become
        // "file" URLs.
        registerUrlPathConverter();
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        Graphics::setFactory(factory);
        if (factory) factory->release();
        return factory != nullptr;
    }();
    if (!ready || size < 1) return 0;
    const bool raw = (data[0] & 0x80) != 0;
    std::map<std::string, std::vector<uint8>> forms;
    std::map<uint16, std::vector<uint8>> blocks;
    const uint16 rawFormats[] = {ole::CF_UNICODETEXT, ole::CF_TEXT, ole::richTextFormat(), ole::CF_HDROP,
                                 ole::CF_DIB};
    size_t at = 1;
    while (at + 5 <= size) {
        const uint8 index = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8 | size_t(data[at + 3]) << 16 |
                        size_t(data[at + 4]) << 24;
        at += 5;
        length = std::min(length, size - at);
        std::vector<uint8> bytes(data + at, data + at + length);
        at += length;
        if (raw)
            blocks[rawFormats[index % std::size(rawFormats)]] = std::move(bytes);
        else
            forms[kTargets[index % std::size(kTargets)]] = std::move(bytes);
    }
    ole::IDataObject* object = nullptr;
    if (raw)
        object = new RawDataObject(std::move(blocks));
    else
        object = new ForeignDataObject(new RecordReader(std::move(forms)));
    auto* import = new OleImportDataSource(object);
    object->release();
    readEverything(*import);
    import->release();
    return 0;
}
