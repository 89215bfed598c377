// The image codecs of the "GDI+" back end: `GdiPlusImageCodec`, one image format with the GDI+
// decoder and encoder that read and write it, and `GdiPlusImageEncoder`, which collects frames
// and writes them to a stream in one go. The bitmap factory lists the codecs (`collectCodecs`).
//
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace win32 {
struct ImageCodecInfo;
} // namespace win32

namespace Graphics {

class GdiPlusBitmap;

// One image format: its GDI+ format id, the class ids of its decoder and encoder (all zero when
// there is none), the format's description and its file extensions (lower case, without "*" and
// "."). Derives from `CmObject` so that the object lists the codecs are collected into can hold
// it.
class GdiPlusImageCodec : public CmObject, public IImageCodec {
public:
    FOBJECT_TYPE(GdiPlusImageCodec, CmObject)

    // From a GDI+ codec record, as its decoder or as its encoder.
    GdiPlusImageCodec(const win32::ImageCodecInfo& info, bool asEncoder);
    GdiPlusImageCodec(const GdiPlusImageCodec&) = delete;
    GdiPlusImageCodec& operator=(const GdiPlusImageCodec&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    const char16* getName() override;
    int32 countPatterns() override;
    // The index-th extension ("jpg"); null outside the list.
    const char16* getPattern(int32 index) override;
    // Always null in this back end.
    const char16* getTypeIdentifier() override;
    bool canDecode() override;
    bool canEncode() override;
    // Null without an encoder.
    IImageEncoder* createEncoder() override;

    const TUID& getFormatId() const { return formatId; }
    // Takes the encoder class id of a record of the same format.
    void setEncoder(const TUID& classId) { encoderId = classId; }

    // Adds one codec per image format GDI+ lists (a decoder and an encoder of one format id make
    // one codec) to container, a `CmContainer`: 0 when added, 1 when GDI+ lists none, 0x80070057
    // for a missing container or another object.
    static int32 collectCodecs(FUnknown* container);
    // Cuts a GDI+ extension list ("*.JPG;*.JPEG") at each ";" and keeps each extension without "*"
    // and "." in lower case ("jpg", "jpeg").
    static std::vector<String> splitPatterns(const char16* extensions);

private:
    TUID formatId = {};
    TUID decoderId = {};
    TUID encoderId = {};
    String name;
    std::vector<String> patterns;
};

// Writes frames through one GDI+ encoder. Frames are added (with an options object each, kept but
// not used), `save` writes them all to a stream and empties the lists.
class GdiPlusImageEncoder : public FObject, public IImageEncoder {
public:
    FOBJECT_TYPE(GdiPlusImageEncoder, FObject)

    explicit GdiPlusImageEncoder(const TUID& encoderClassId);
    ~GdiPlusImageEncoder() override;
    GdiPlusImageEncoder(const GdiPlusImageEncoder&) = delete;
    GdiPlusImageEncoder& operator=(const GdiPlusImageEncoder&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Not implemented: 0x80004001.
    tresult setProperty(const char16* name, FUnknown* value) override;
    // A `GdiPlusBitmap` holding a bitmap, or a "GdiBitmap" of the GDI back end holding a handle
    // (copied into a GDI+ bitmap): 0. 0x80004005 when the copy fails, 0x80070057 for any other
    // object.
    tresult addFrame(IBitmap* bitmap, FUnknown* options) override;
    // stream: any of the program's streams. 0 when GDI+ wrote every frame, else 1; 1 and nothing
    // written without a frame. The frames are released either way.
    tresult save(FUnknown* stream) override;

    int32 countFrames() const { return static_cast<int32>(frames.size()); }

    // Reads the bitmap handle of a "GdiBitmap" of the GDI back end (null when it holds none). That
    // back end installs it; until then a "GdiBitmap" counts as holding no handle.
    using GdiBitmapHandleReader = HBITMAP (*)(FObject* gdiBitmap);
    // Answers the reader installed before, so that one installed for a while can be put back.
    static GdiBitmapHandleReader setGdiBitmapHandleReader(GdiBitmapHandleReader reader);

private:
    void clearFrames();

    TUID encoderId;
    std::vector<GdiPlusBitmap*> frames;
    std::vector<FUnknown*> options;
};

} // namespace Graphics
