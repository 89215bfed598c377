// Image codecs of the GDI+-shaped stand-in: the decoder and encoder lists over the core's codec
// table, loading an image from a COM stream and saving one to it (with the multi-frame save
// sequence).
#include "sequencer/foundation/streams/icomstream.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace win32::gdip {

// Holds a multi-frame save between GdipSaveImageToStream, which creates it with the first frame,
// and GdipSaveAdd with the flush value, which writes and frees it. GdipSaveAddImage and
// GdipSaveAdd append frames in between. While a bitmap points at one, a second save of that bitmap
// answers WrongState.
struct BitmapObject::PendingSave {
    // Index into core::imageCodecs(), so 0 is a real codec and not a sign of "none".
    size_t codec = 0;
    // Carries a reference of its own, taken when the save begins and given back by
    // freePendingSave.
    IStream* stream = nullptr;
    std::vector<core::DecodedImage> frames;
};

// Drops the stream reference and the frames without writing anything. The caller has to clear the
// bitmap's pending pointer itself, as GdipSaveAdd does, or it would dangle.
void freePendingSave(BitmapObject::PendingSave* pending) {
    if (pending->stream) pending->stream->release();
    delete pending;
}

namespace {

enum class Role { Decoder, Encoder };

// Hashes one 16-bit unit at a time by xor and multiply; the unsigned product wraps by design.
// ASCII letters are folded to upper case first, so "png" and "PNG" give the same ids.
uint64_t nameHash(const std::u16string& name) {
    uint64_t hash = 1469598103934665603ull;
    for (char16_t c : name) {
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        hash = (hash ^ uint64_t(c)) * 1099511628211ull;
    }
    return hash;
}

// Stores the lowest byte first whatever the machine's byte order: 0x0102030405060708 puts 0x08 in
// Data4[0] and 0x01 in Data4[7].
void fillData4(GUID& guid, uint64_t hash) {
    for (int i = 0; i < 8; ++i) guid.Data4[i] = uint8_t(hash >> (8 * i));
}

// Codecs of one name share a format id, so that an encoder-only codec of a format joins the
// decoder of that format.
GUID formatId(const core::ImageCodec& codec) {
    GUID guid{0xB96B3CA0, 0x0728, 0x11D3, {}};
    // The leading fields are the same for every format, so the name hash alone tells formats
    // apart.
    fillData4(guid, nameHash(codec.name));
    return guid;
}

// Builds the id from the table position, the direction and the name. Entry 3 gets Data1
// 0x557CF403, with Data2 0x1A04 as a decoder and 0x1A05 as an encoder. Reordering the codec table
// therefore changes the ids, which matters to a caller that keeps one.
GUID classId(size_t index, Role role) {
    GUID guid{0x557CF400u | uint32_t(index & 0xFF),
              role == Role::Decoder ? uint16_t(0x1A04) : uint16_t(0x1A05),
              0x11D3,
              {}};
    fillData4(guid, nameHash(core::imageCodecs()[index].name));
    return guid;
}

// Needs the flag and the function both, so code that picked a codec through this test can call
// encode without checking it again.
bool hasRole(const core::ImageCodec& codec, Role role) {
    return role == Role::Decoder ? codec.canDecode && codec.decode : codec.canEncode && codec.encode;
}

// Folds a to z only, so the result does not depend on a locale; other characters pass unchanged.
std::u16string upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

struct InfoTexts {
    std::u16string codecName, description, extensions, mime;
};

// Extensions "jpg" and "jpeg" become "*.JPG;*.JPEG"; a codec without extensions gets an empty
// text. Both the size count and the fill use this function, which keeps their lengths equal.
InfoTexts textsOf(const core::ImageCodec& codec) {
    InfoTexts texts;
    texts.codecName = u"Built-in " + codec.name + u" Codec";
    texts.description = codec.name;
    for (const auto& extension : codec.extensions) {
        if (!texts.extensions.empty()) texts.extensions += u';';
        texts.extensions += u"*." + upper(extension);
    }
    texts.mime = codec.mimeType;
    return texts;
}

// The 4 is one terminating zero for each text. A codec "BMP" with extension "bmp" and type
// "image/bmp" takes 18 + 3 + 5 + 9 + 4 = 39 units. A further text has to be added here and in
// fillList together, or the fill would run past the counted size.
size_t textBytes(const InfoTexts& t) {
    return (t.codecName.size() + t.description.size() + t.extensions.size() + t.mime.size() + 4) *
           sizeof(WCHAR);
}

void listSize(Role role, UINT& count, UINT& size) {
    count = 0;
    size_t bytes = 0;
    for (const core::ImageCodec& codec : core::imageCodecs()) {
        if (!hasRole(codec, role)) continue;
        ++count;
        bytes += sizeof(ImageCodecInfo) + textBytes(textsOf(codec));
    }
    size = UINT(bytes);
}

// Lays out the caller's buffer as count records followed directly by their texts. Both numbers
// must equal a fresh listSize, so a buffer that is merely larger is refused too.
GpStatus fillList(Role role, UINT count, UINT size, ImageCodecInfo* out) {
    UINT wantCount = 0, wantSize = 0;
    listSize(role, wantCount, wantSize);
    if (!out || count != wantCount || size != wantSize) return InvalidParameter;
    auto* text = reinterpret_cast<WCHAR*>(out + count);
    // Copies one text with its terminator and moves the shared cursor on. The returned pointer
    // leads into the caller's buffer, so the records are valid only while that buffer stays where
    // it is.
    auto place = [&text](const std::u16string& value) {
        const WCHAR* start = text;
        std::memcpy(text, value.data(), value.size() * sizeof(WCHAR));
        text += value.size();
        *text++ = 0;
        return start;
    };
    UINT slot = 0;
    const auto& codecs = core::imageCodecs();
    for (size_t i = 0; i < codecs.size(); ++i) {
        if (!hasRole(codecs[i], role)) continue;
        InfoTexts texts = textsOf(codecs[i]);
        // Fields not set below, such as DllName and the signature ones, keep their null and zero
        // defaults.
        ImageCodecInfo info;
        info.Clsid = classId(i, role);
        info.FormatID = formatId(codecs[i]);
        info.CodecName = place(texts.codecName);
        info.FormatDescription = place(texts.description);
        info.FilenameExtension = place(texts.extensions);
        info.MimeType = place(texts.mime);
        info.Flags = ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin |
                     (role == Role::Decoder ? ImageCodecFlagsDecoder : ImageCodecFlagsEncoder);
        info.Version = 1;
        // The slot counts listed codecs while i counts table entries: if only entries 0 and 2
        // match, they fill slots 0 and 1 but keep class ids made from 0 and 2.
        out[slot++] = info;
    }
    return Ok;
}

// The codec whose encoder has the class id, or -1.
long encoderOf(const CLSID& id) {
    // Recomputes each encoder's id as the list call does. A decoder's class id finds nothing,
    // since its Data2 differs.
    const auto& codecs = core::imageCodecs();
    for (size_t i = 0; i < codecs.size(); ++i)
        if (hasRole(codecs[i], Role::Encoder) && classId(i, Role::Encoder) == id) return long(i);
    return -1;
}

// The value of the EncoderSaveFlag parameter, or -1 without one.
long saveFlag(const EncoderParameters* parameters) {
    if (!parameters) return -1;
    // Parameter is declared with one element but runs on for Count entries. At most 64 are looked
    // at, whatever Count claims.
    for (UINT i = 0; i < parameters->Count && i < 64; ++i) {
        const EncoderParameter& p = parameters->Parameter[i];
        if (p.Guid == EncoderSaveFlag && p.Type == EncoderParameterValueTypeLong && p.NumberOfValues >= 1 &&
            p.Value)
            return *static_cast<const int32_t*>(p.Value);
    }
    return -1;
}

// Takes a snapshot as tightly packed 32bppARGB rows, width * 4 bytes each, so later drawing on the
// bitmap does not alter a frame already taken. Returns false only when the pixel memory cannot be
// had.
bool frameOf(BitmapObject& bitmap, core::DecodedImage& frame) {
    frame.width = bitmap.width;
    frame.height = bitmap.height;
    // Both ARGB formats carry this bit (0x0026200A and 0x000E200B); 32bppRGB (0x00022009) does
    // not.
    frame.hasAlpha = (bitmap.format & PixelFormatAlpha) != 0;
    frame.dpiX = bitmap.dpiX;
    frame.dpiY = bitmap.dpiY;
    try {
        frame.pixels.resize(size_t(bitmap.width) * size_t(bitmap.height) * 4);
    } catch (...) {
        return false;
    }
    // The loop reads the held pixels directly, so they have to be brought up to date first.
    bitmap.syncHeld();
    for (int32_t y = 0; y < bitmap.height; ++y)
        convertPixels(bitmap.held + ptrdiff_t(y) * bitmap.heldStride, bitmap.format,
                      frame.pixels.data() + size_t(y) * size_t(bitmap.width) * 4, PixelFormat32bppARGB,
                      bitmap.width);
    return true;
}

// Write takes a 32-bit length, so the data goes out in pieces of at most 1 GiB; 2.5 GiB takes
// three calls. A short write counts as a failure and is not retried, and pieces already written
// stay in the stream.
GpStatus writeAll(IStream* stream, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        uint32_t chunk = uint32_t(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
        uint32 written = 0;
        if (stream->Write(bytes.data() + done, chunk, &written) != comresult::kOk || written != chunk)
            return Win32Error;
        done += chunk;
    }
    return Ok;
}

// Formats of one frame write the first frame.
GpStatus encodeAndWrite(size_t codec, const core::DecodedImage& frame, IStream* stream) {
    // The whole file is encoded in memory first, so a refusing encoder leaves the stream
    // untouched.
    std::vector<uint8_t> bytes;
    if (!core::imageCodecs()[codec].encode(frame, bytes)) return GenericError;
    return writeAll(stream, bytes);
}

} // namespace

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

GpStatus GdipGetImageDecodersSize(UINT* count, UINT* size) {
    record("GdipGetImageDecodersSize");
    if (!running()) return GdiplusNotInitialized;
    if (!count || !size) return InvalidParameter;
    listSize(Role::Decoder, *count, *size);
    return Ok;
}

GpStatus GdipGetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders) {
    record("GdipGetImageDecoders", count, size);
    if (!running()) return GdiplusNotInitialized;
    return fillList(Role::Decoder, count, size, decoders);
}

GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size) {
    record("GdipGetImageEncodersSize");
    if (!running()) return GdiplusNotInitialized;
    if (!count || !size) return InvalidParameter;
    listSize(Role::Encoder, *count, *size);
    return Ok;
}

GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    record("GdipGetImageEncoders", count, size);
    if (!running()) return GdiplusNotInitialized;
    return fillList(Role::Encoder, count, size, encoders);
}

// Reads from the stream's current position up to its end, then decodes the collected bytes.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** out) {
    record("GdipLoadImageFromStream", stream ? "stream" : "0");
    if (!running()) return GdiplusNotInitialized;
    if (!stream || !out) return InvalidParameter;
    *out = nullptr;
    std::vector<uint8_t> data;
    // A stream longer than the memory can hold is refused, as one over the file limit is.
    try {
        std::vector<uint8_t> chunk(65536);
        for (;;) {
            uint32 got = 0;
            tresult result = stream->Read(chunk.data(), uint32(chunk.size()), &got);
            // kFalse is accepted like kOk; only a read of zero bytes ends the loop, so short reads
            // simply continue.
            if (result != comresult::kOk && result != comresult::kFalse) return Win32Error;
            // A count above the buffer size would make the insert below read past the chunk.
            if (got > chunk.size()) return Win32Error;
            if (got == 0) break;
            // Tested before the insert, so the collected data never grows beyond the limit.
            if (data.size() + got > kMaxImageFileBytes) return OutOfMemory;
            data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    GpBitmap* bitmap = nullptr;
    GpStatus status = decodeToBitmap(data.data(), data.size(), &bitmap);
    *out = bitmap;
    return status;
}

GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                               const EncoderParameters* parameters) {
    long flag = saveFlag(parameters);
    record("GdipSaveImageToStream", image, stream ? "stream" : "0", encoder ? "clsid" : "0",
           static_cast<int>(flag));
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(image, Kind::Bitmap);
    if (!bitmap || !stream || !encoder) return InvalidParameter;
    long codec = encoderOf(*encoder);
    if (codec < 0) return InvalidParameter;
    // A second save would overwrite the pending pointer and lose the open one with its stream
    // reference.
    if (bitmap->locked || bitmap->pending) return WrongState;
    core::DecodedImage frame;
    if (!frameOf(*bitmap, frame)) return OutOfMemory;
    // Nothing is written on this path; any other flag value, or none, encodes at once.
    if (flag == EncoderValueMultiFrame) {
        auto* pending = new (std::nothrow) BitmapObject::PendingSave;
        if (!pending) return OutOfMemory;
        pending->codec = size_t(codec);
        pending->stream = stream;
        // The caller may release its own reference before the flush comes.
        stream->addRef();
        pending->frames.push_back(std::move(frame));
        bitmap->pending = pending;
        return Ok;
    }
    return encodeAndWrite(size_t(codec), frame, stream);
}

GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* parameters) {
    long flag = saveFlag(parameters);
    record("GdipSaveAdd", image, static_cast<int>(flag));
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(image, Kind::Bitmap);
    // Unlike the first save, this call needs a save flag, so a missing one (-1) is refused.
    if (!bitmap || flag < 0) return InvalidParameter;
    if (!bitmap->pending) return WrongState;
    // Appends the bitmap's own pixels as they are now, which lets a caller redraw one bitmap for
    // each page.
    if (flag == EncoderValueFrameDimensionPage) {
        core::DecodedImage frame;
        if (!frameOf(*bitmap, frame)) return OutOfMemory;
        bitmap->pending->frames.push_back(std::move(frame));
        return Ok;
    }
    if (flag != EncoderValueFlush) return InvalidParameter;
    // Detached before the write, so the bitmap can be saved again even when encoding or writing
    // fails. The front frame exists because the save began with one.
    BitmapObject::PendingSave* pending = bitmap->pending;
    bitmap->pending = nullptr;
    GpStatus status = encodeAndWrite(pending->codec, pending->frames.front(), pending->stream);
    freePendingSave(pending);
    return status;
}

GpStatus GdipSaveAddImage(GpImage* image, GpImage* frameImage, const EncoderParameters* parameters) {
    // The parameters are only recorded here; their flag does not steer the call.
    record("GdipSaveAddImage", image, frameImage, static_cast<int>(saveFlag(parameters)));
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(image, Kind::Bitmap);
    BitmapObject* frameBitmap = lookup<BitmapObject>(frameImage, Kind::Bitmap);
    if (!bitmap || !frameBitmap) return InvalidParameter;
    if (!bitmap->pending || frameBitmap->locked) return WrongState;
    core::DecodedImage frame;
    if (!frameOf(*frameBitmap, frame)) return OutOfMemory;
    bitmap->pending->frames.push_back(std::move(frame));
    return Ok;
}

} // namespace win32
