// Seeds of the clipboardimport harness, written by the program's own writers: the forms a
// `QeltDataObject` offers other clients (as X targets) and the blocks it hands out inside the
// program (its own formats, the DROPFILES block among them), for text, rich text, a file list
// and a picture.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <functional>
#include <string>

namespace clipboardimportseeds {

// A record of the harness: form index, 32-bit little-endian length, bytes.
inline std::string record(uint8 index, const std::vector<uint8>& bytes) {
    std::string out(1, char(index));
    const uint32 n = static_cast<uint32>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((n >> shift) & 0xFF));
    out.append(bytes.begin(), bytes.end());
    return out;
}

inline void
write(const std::function<void(const std::string&, const std::string&, const std::string&)>& seed) {
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    Graphics::setFactory(factory);
    if (factory) factory->release();
    struct Data {
        const char* name;
        std::function<void(IMutableDataSource&)> fill;
    };
    const Data kinds[] = {
        {"text", [](IMutableDataSource& s) { s.setText(String(u"Take 3 \u00e9 \u20ac")); }},
        {"richtext",
         [](IMutableDataSource& s) {
             s.setText(String("Take"));
             s.setRichText(String("{\\rtf1\\ansi Take \\'e9}"));
         }},
        {"files",
         [](IMutableDataSource& s) {
             s.addFile(new FNPath(u"/tmp/take 1.wav", FPath::kFile));
             s.addFile(new FNPath(u"/tmp/Session", FPath::kFolder));
         }},
        {"picture", [](IMutableDataSource& s) { s.setBitmap(new UBitmap(UPoint(5, 3), 0)); }},
    };
    const char* const targets[] = {
        "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/rtf", "text/uri-list", "image/png",
        "image/bmp"};
    const uint16 formats[] = {ole::CF_UNICODETEXT, ole::CF_TEXT, ole::richTextFormat(), ole::CF_HDROP,
                              ole::CF_DIB};
    for (const Data& kind : kinds) {
        IMutableDataSource* source = MemoryDataSource::create();
        kind.fill(*source);
        auto* data = new QeltDataObject(source);
        source->release();
        std::string forms(1, '\0');
        for (uint8 i = 0; i < std::size(targets); i++) {
            std::vector<uint8> bytes;
            if (exportForm(*data, targets[i], bytes)) forms += record(i, bytes);
        }
        seed("clipboardimport", std::string("x-") + kind.name, forms);
        std::string blocks(1, char(0x80));
        for (uint8 i = 0; i < std::size(formats); i++) {
            ole::STGMEDIUM medium;
            if (data->GetData(ole::formatEtc(formats[i]), medium) == ole::S_OK)
                blocks += record(i, medium.hGlobal);
            ole::releaseStgMedium(medium);
        }
        seed("clipboardimport", std::string("program-") + kind.name, blocks);
        data->release();
    }
    Graphics::setFactory(nullptr);
}

} // namespace clipboardimportseeds
