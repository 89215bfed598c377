/*
 * Turns GDI+'s lists of decoders and encoders into one codec object per image format, and writes
 * collected bitmaps to a stream through one of those encoders. `collectCodecs` reads both lists,
 * joins records that share a format id and hands the codecs to a container; a codec then makes
 * encoders that know only a class id. An encoder holds a reference on its frames from `addFrame`
 * until `save` or its destructor lets them go, so a second `save` needs its frames added again.
 * Bitmaps of the GDI back end can be added only once a handle reader is installed.
 */
#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/istreamwrapper.h"
#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <cstring>
#include <new>

namespace Graphics {

using namespace win32;

namespace {

constexpr tresult kFailure = static_cast<tresult>(0x80004005);

// `toTUID` and `toGUID` copy the bytes blindly, so a difference in size would make them read or
// write past a `GUID`.
static_assert(sizeof(GUID) == sizeof(TUID), "a GDI+ GUID and an id have the same 16 bytes");

TUID toTUID(const GUID& guid) {
    TUID id;
    std::memcpy(id.bytes, &guid, sizeof id.bytes);
    return id;
}

GUID toGUID(const TUID& id) {
    GUID guid;
    std::memcpy(&guid, id.bytes, sizeof id.bytes);
    return guid;
}

// GDI+'s codec records of one direction, in a buffer that also holds their texts; empty when
// GDI+ lists none or answers sizes that cannot hold the records.
class CodecList {
public:
    // GDI+ is asked twice: first for the number of records and bytes, then for the records
    // themselves. On every early return `listed` stays 0, so a loop up to `count()` simply sees no
    // codec.
    CodecList(GpStatus (*getSize)(UINT*, UINT*), GpStatus (*getList)(UINT, UINT, ImageCodecInfo*)) {
        UINT count = 0, size = 0;
        if (getSize(&count, &size) != Ok || count == 0) return;
        // The byte size covers the records and the texts they point to, so it may exceed the
        // records alone but not fall short of them. The product is taken in 64 bits so that a
        // large count cannot wrap round and pass.
        if (uint64(count) * sizeof(ImageCodecInfo) > size) return;
        // Rounds up to whole records, so that the buffer has at least `size` bytes and is aligned
        // for its elements. If a record took 100 bytes, a size of 250 would give (250 + 99) / 100
        // = 3 elements. The vector can thus be longer than the list, which is why `count()`
        // answers `listed`.
        records.resize((size + sizeof(ImageCodecInfo) - 1) / sizeof(ImageCodecInfo));
        if (getList(count, size, records.data()) != Ok) {
            records.clear();
            return;
        }
        listed = count;
    }

    UINT count() const { return listed; }
    const ImageCodecInfo& at(UINT index) const { return records[index]; }

private:
    std::vector<ImageCodecInfo> records;
    UINT listed = 0;
};

GdiPlusImageEncoder::GdiBitmapHandleReader gdiBitmapHandleReader = nullptr;

} // namespace

// Fills just one of the two class ids. A format found in both lists is built from its decoder
// record and gets the other id through `setEncoder`.
GdiPlusImageCodec::GdiPlusImageCodec(const ImageCodecInfo& info, bool asEncoder)
    : formatId(toTUID(info.FormatID)), name(info.FormatDescription ? info.FormatDescription : u""),
      patterns(splitPatterns(info.FilenameExtension)) {
    (asEncoder ? encoderId : decoderId) = toTUID(info.Clsid);
}

tresult GdiPlusImageCodec::queryInterface(const TUID& id, void** obj) {
    if (id == IImageCodec::iid) return answerInterface(this, static_cast<IImageCodec*>(this), obj);
    return CmObject::queryInterface(id, obj);
}

const char16* GdiPlusImageCodec::getName() {
    return name.text16();
}

int32 GdiPlusImageCodec::countPatterns() {
    return static_cast<int32>(patterns.size());
}

const char16* GdiPlusImageCodec::getPattern(int32 index) {
    if (index < 0 || index >= countPatterns()) return nullptr;
    return patterns[static_cast<size_t>(index)].text16();
}

const char16* GdiPlusImageCodec::getTypeIdentifier() {
    return nullptr;
}

bool GdiPlusImageCodec::canDecode() {
    return decoderId != TUID{};
}

bool GdiPlusImageCodec::canEncode() {
    return encoderId != TUID{};
}

IImageEncoder* GdiPlusImageCodec::createEncoder() {
    if (!canEncode()) return nullptr;
    // The encoder keeps its own copy of the class id, so it may outlive this codec.
    return new (std::nothrow) GdiPlusImageEncoder(encoderId);
}

int32 GdiPlusImageCodec::collectCodecs(FUnknown* target) {
    CmObject* object = castToCmObject(target);
    // The class name has to be tested first, because the `static_cast` below checks nothing.
    if (!object || !object->isTypeOf("CmContainer")) return kInvalidArgument;
    auto* container = static_cast<CmContainer*>(object);

    CodecList decoders(&GdipGetImageDecodersSize, &GdipGetImageDecoders);
    CodecList encoders(&GdipGetImageEncodersSize, &GdipGetImageEncoders);
    std::vector<GdiPlusImageCodec*> codecs;
    for (UINT i = 0; i < decoders.count(); ++i)
        if (auto* codec = new (std::nothrow) GdiPlusImageCodec(decoders.at(i), false))
            codecs.push_back(codec);
    // The decoders are already in the list, so an encoder record either completes the codec of its
    // format or starts one that can only encode. If two encoders share a format id, the later
    // class id replaces the earlier.
    for (UINT i = 0; i < encoders.count(); ++i) {
        const ImageCodecInfo& info = encoders.at(i);
        TUID format = toTUID(info.FormatID);
        GdiPlusImageCodec* same = nullptr;
        for (GdiPlusImageCodec* codec : codecs)
            if (codec->getFormatId() == format) {
                same = codec;
                break;
            }
        if (same)
            same->setEncoder(toTUID(info.Clsid));
        else if (auto* codec = new (std::nothrow) GdiPlusImageCodec(info, true))
            codecs.push_back(codec);
    }
    if (codecs.empty()) return kFailed;

    // A sharing container keeps references of its own; an owning one takes over ours, and one that
    // neither owns nor shares is handed ours too, so that no codec it lists is destroyed under it.
    bool keepsOwnReference = container->getOwnership() == CmContainer::kSharing;
    for (GdiPlusImageCodec* codec : codecs) {
        bool added = container->add(codec);
        if (keepsOwnReference || !added) codec->release();
    }
    return kDone;
}

std::vector<String> GdiPlusImageCodec::splitPatterns(const char16* extensions) {
    std::vector<String> cut;
    if (!extensions) return cut;
    const char16* start = extensions;
    for (const char16* c = extensions;; ++c) {
        // The terminating zero closes a pattern just as a semicolon does, so the last one needs no
        // code of its own. "*.JPG;*.JPEG" is cut at offsets 5 and 12, giving "jpg" and "jpeg". An
        // empty text gives one empty pattern, a null one gives none.
        if (*c != u';' && *c != 0) continue;
        String pattern;
        pattern.assign(start, static_cast<int32>(c - start));
        pattern.removeChars(u"*.");
        pattern.toLower();
        cut.push_back(pattern);
        if (*c == 0) break;
        start = c + 1;
    }
    return cut;
}

GdiPlusImageEncoder::GdiPlusImageEncoder(const TUID& classId) : encoderId(classId) {}

GdiPlusImageEncoder::~GdiPlusImageEncoder() {
    clearFrames();
}

tresult GdiPlusImageEncoder::queryInterface(const TUID& id, void** obj) {
    if (id == IImageEncoder::iid) return answerInterface(this, static_cast<IImageEncoder*>(this), obj);
    return FObject::queryInterface(id, obj);
}

tresult GdiPlusImageEncoder::setProperty(const char16*, FUnknown*) {
    return kNotImplemented;
}

GdiPlusImageEncoder::GdiBitmapHandleReader
GdiPlusImageEncoder::setGdiBitmapHandleReader(GdiBitmapHandleReader reader) {
    GdiBitmapHandleReader previous = gdiBitmapHandleReader;
    gdiBitmapHandleReader = reader;
    return previous;
}

// Each entry of `frames` owns one reference: one added here for a GDI+ bitmap, or the one a fresh
// copy is created with. `clearFrames` can therefore release them all alike.
tresult GdiPlusImageEncoder::addFrame(IBitmap* bitmap, FUnknown* frameOptions) {
    GdiPlusBitmap* frame = GdiPlusBitmap::fromUnknown(bitmap);
    if (frame && frame->getGpBitmap()) {
        frame->addRef();
    } else {
        FObject* object = gdiplusObjectOf(bitmap, "GdiBitmap");
        if (!object) return kInvalidArgument;
        HBITMAP handle = gdiBitmapHandleReader ? gdiBitmapHandleReader(object) : nullptr;
        if (!handle) return kInvalidArgument;
        GpBitmap* copy = nullptr;
        GpStatus status = GdipCreateBitmapFromHBITMAP(handle, nullptr, &copy);
        if (!copy) return kFailure;
        // Until a `GdiPlusBitmap` takes the copy over, each failing path has to dispose it by
        // hand.
        if (status != Ok) {
            GdipDisposeImage(copy);
            return kFailure;
        }
        frame = new (std::nothrow) GdiPlusBitmap(copy);
        if (!frame) {
            GdipDisposeImage(copy);
            return kFailure;
        }
    }
    frames.push_back(frame);
    if (frameOptions) frameOptions->addRef();
    // A missing options object is pushed as null, so that both lists keep the same length and
    // order.
    options.push_back(frameOptions);
    return kDone;
}

tresult GdiPlusImageEncoder::save(FUnknown* stream) {
    // Without a frame nothing is written: the stream is left as it was.
    if (frames.empty()) return kFailed;
    void* found = nullptr;
    if (!stream || stream->queryInterface(kIPluxStreamIid, &found) != kResultOk || !found) {
        clearFrames();
        return kFailed;
    }
    auto* plux = static_cast<IPluxStream*>(found);
    auto* wrapper = new (std::nothrow) IStreamWrapper(plux);
    // Gives back the reference `queryInterface` added. This comes before the test of `wrapper`, so
    // that a failed allocation does not leave it behind.
    plux->release();
    if (!wrapper) {
        clearFrames();
        return kFailed;
    }

    int32 value = 0;
    EncoderParameters parameters;
    parameters.Count = 1;
    parameters.Parameter[0].Guid = EncoderSaveFlag;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
    // The parameter holds the address of `value`, not its content: each assignment to `value`
    // below changes what the next GDI+ call reads.
    parameters.Parameter[0].Value = &value;

    CLSID encoder = toGUID(encoderId);
    GpBitmap* first = frames.front()->getGpBitmap();
    GpStatus status;
    if (frames.size() == 1) {
        status = GdipSaveImageToStream(first, wrapper, &encoder, nullptr);
    } else {
        // Several frames need a fixed order of calls: the first bitmap opens the file with the
        // multi-frame flag, each further one is appended through that same first bitmap, and the
        // flush closes the file. Three frames make one save, two adds and one flush.
        value = EncoderValueMultiFrame;
        GdipSaveImageToStream(first, wrapper, &encoder, &parameters);
        value = EncoderValueFrameDimensionPage;
        for (size_t i = 1; i < frames.size(); ++i)
            GdipSaveAddImage(first, frames[i]->getGpBitmap(), &parameters);
        value = EncoderValueFlush;
        status = GdipSaveAdd(first, &parameters);
    }

    clearFrames();
    wrapper->release();
    return status == Ok ? kDone : kFailed;
}

void GdiPlusImageEncoder::clearFrames() {
    // The lists hold plain pointers, so clearing them alone would drop no reference.
    for (GdiPlusBitmap* frame : frames) frame->release();
    for (FUnknown* option : options)
        if (option) option->release();
    frames.clear();
    options.clear();
}

} // namespace Graphics
