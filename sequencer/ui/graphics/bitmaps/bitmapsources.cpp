/*
 * Turns paths, URLs and streams into back-end bitmaps and writes bitmaps back out through the back
 * end's encoders. Loading sorts a location by kind: an archive member is opened as a stream,
 * unpacked and decoded from memory, while other locations end in the factory's loadFile. The
 * file-type lists, the codec search and saving share one lazily collected codec list, whose
 * entries are handed out as borrowed pointers. Saving finds a codec by file type, creates an
 * encoder, adds the bitmap as a frame and then saves. Codec pointers therefore must not be kept
 * past releaseImageCodecs.
 */
#include "sequencer/ui/graphics/bitmaps/bitmapsources.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/farchivemanager.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/dialogs/ufileselector.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"

using Graphics::IBitmap;
using Graphics::IBitmapFactory;
using Graphics::IImageCodec;
using Graphics::IImageEncoder;

namespace {

// Owns one reference on the collected list. Null means not collected yet, or released, and makes
// getImageCodecs ask the back end again.
CmContainer* codecList = nullptr;

const OneTimeProcedure codecShutdown(false, &releaseImageCodecs, "UBitmap", 50);

// The result is borrowed, so callers don't release it. They must test it for null, which is how a
// process without a graphics factory shows itself here.
IBitmapFactory* sourceBitmapFactory() {
    Graphics::IFactory* factory = Graphics::getFactory(true);
    return factory ? factory->getBitmapFactory() : nullptr;
}

// The codec interface of a list entry, borrowed (the list keeps the object alive).
IImageCodec* codecAt(const CmContainer& list, int32 index) {
    CmObject* entry = list.at(index);
    void* found = nullptr;
    if (!entry || entry->queryInterface(IImageCodec::iid, &found) != kResultOk || !found) return nullptr;
    auto* codec = static_cast<IImageCodec*>(found);
    // queryInterface handed out a reference of its own. It is given back at once because the
    // list's reference keeps the codec alive, so callers must not release what they get.
    codec->release();
    return codec;
}

// Codecs may give a null or an empty type identifier; both count as having none.
bool hasSourceText(const char16* text) {
    return text && *text;
}

// Reads the member an archive serves for path; null when no archive serves it (handled, false).
IBitmap* loadArchiveMember(FPath* path, bool& handled) {
    handled = false;
    FArchiveManager* manager = FArchiveManager::instance();
    FFileSystem* archive = manager ? manager->resolveFileSystem(path) : nullptr;
    if (!archive) return nullptr;
    // From here on the archive answers for the path, even if the member can't be opened or
    // decoded. The caller then gets null with handled true and doesn't try the path as an ordinary
    // file.
    handled = true;
    IBitmap* image = nullptr;
    if (FPath* inner = FArchiveManager::getInnerPath(path)) {
        if (FStream* stream =
                archive->openStream(inner, FFileSystem::kRead | FFileSystem::kShareRead, nullptr)) {
            image = loadNativeBitmapFromStream(static_cast<FObject*>(stream));
            // The stream goes back to the archive that opened it, before the archive's own
            // reference is dropped below.
            archive->closeStream(stream);
        }
        inner->release();
    }
    archive->release();
    return image;
}

// The encoder of the codec for type, with one reference; null when no codec writes that type.
IImageEncoder* encoderFor(const FFileType& type) {
    IImageCodec* codec = findImageCodec(type);
    // The codec is borrowed and stays unreleased on both ways out; the encoder is a separate
    // object that the caller must release.
    if (!codec || !codec->canEncode()) return nullptr;
    return codec->createEncoder();
}

// Hands bitmap to the encoder and writes it to stream; true only when both steps succeed.
bool encode(IImageEncoder& encoder, IBitmap* bitmap, FUnknown* options, FStream& stream) {
    // The frame has to be in the encoder before save, and a refused frame ends here with nothing
    // saved to the stream.
    if (encoder.addFrame(bitmap, options) != Graphics::kDone) return false;
    return encoder.save(static_cast<FObject*>(&stream)) == Graphics::kDone;
}

} // namespace

IBitmap* loadNativeBitmapFromStream(FUnknown* stream) {
    IBitmapFactory* bitmaps = sourceBitmapFactory();
    if (!bitmaps || !stream) return nullptr;
    void* found = nullptr;
    if (stream->queryInterface(kIPluxStreamIid, &found) != kResultOk || !found) return nullptr;
    auto* plux = static_cast<IPluxStream*>(found);
    // unpackToMemory reads from plux, so the reference from queryInterface is kept until it
    // returns. After that only plain is needed, and it is held until loadStream has finished.
    IPluxStream* plain = unpackToMemory(plux);
    plux->release();
    if (!plain) return nullptr;
    IBitmap* image = bitmaps->loadStream(plain);
    plain->release();
    return image;
}

IBitmap* loadNativeBitmap(FUnknown* location) {
    IBitmapFactory* bitmaps = sourceBitmapFactory();
    if (!bitmaps || !location) return nullptr;
    FPath* path = FPath::fromUnknown(location);
    if (path) {
        bool handled = false;
        IBitmap* member = loadArchiveMember(path, handled);
        // A null member is returned as it is: falling through would hand the back end a path that
        // leads into an archive.
        if (handled) return member;
    }
    if (path && path->isTypeOf("FUrl")) {
        auto* url = static_cast<FUrl*>(path);
        // Only the "file" protocol is turned into a native path; a URL with another protocol
        // reaches loadFile below unchanged.
        if (url->getProtocol().compare(ConstString(u"file")) == 0) {
            String text = url->getFile();
            // A decoded zero byte would cut the name short and name another file.
            if (!FUrl::percentDecode(text)) return nullptr;
            // Slashes are replaced after decoding, so that one written as an escape is converted
            // too. For example, "C:/Pics/a%20b.png" becomes "C:\Pics\a b.png".
            text.replaceChars(u"/", u'\\');
            auto* native = new FNPath(text.text16(), FPath::kFile);
            IBitmap* image = bitmaps->loadFile(static_cast<FObject*>(native));
            native->release();
            return image;
        }
    }
    return bitmaps->loadFile(location);
}

CmContainer* getImageCodecs() {
    if (codecList) return codecList;
    IBitmapFactory* bitmaps = sourceBitmapFactory();
    if (!bitmaps) return nullptr;
    FUnknown* made = createObjectList();
    CmObject* object = made ? castToCmObject(made) : nullptr;
    // A list of the expected class is used directly and its creation reference becomes ours.
    // Anything else is released, and a CmLinkedList takes its place.
    CmContainer* list =
        object && object->isTypeOf("CmContainer") ? static_cast<CmContainer*>(object) : nullptr;
    if (!list) {
        if (made) made->release();
        list = new CmLinkedList;
    }
    // Set before collecting, so that releasing the list also lets go of the codecs put into it,
    // including a partly filled list after a failure.
    list->setOwnership(CmContainer::kOwning);
    if (bitmaps->collectCodecs(static_cast<FObject*>(list)) != Graphics::kDone) {
        list->release();
        return nullptr;
    }
    // Stored only after collecting succeeded; a failed attempt leaves codecList null and can be
    // repeated.
    codecList = list;
    return codecList;
}

bool releaseImageCodecs() {
    if (codecList) codecList->release();
    codecList = nullptr;
    return true;
}

// Without codecs, list is left untouched, its ownership mode included. Otherwise the entries are
// created here with new and belong to list.
bool addImageFileTypes(CmContainer& list, bool forReading) {
    CmContainer* codecs = getImageCodecs();
    if (!codecs) return false;
    list.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < codecs->count(); ++i) {
        IImageCodec* codec = codecAt(*codecs, i);
        if (!codec || !(forReading ? codec->canDecode() : codec->canEncode())) continue;
        const char16* description = codec->getName();
        const char16* typeId = codec->getTypeIdentifier();
        int32 patterns = codec->countPatterns();
        // A type identifier names the whole format: one entry, under the first extension.
        if (hasSourceText(typeId) && patterns > 1) patterns = 1;
        for (int32 p = 0; p < patterns; ++p)
            list.add(new FFileType(description, nullptr, codec->getPattern(p), nullptr, nullptr, typeId));
        // A format known only by its identifier has no pattern for the loop above, so it gets one
        // entry without an extension.
        if (patterns == 0 && hasSourceText(typeId))
            list.add(new FFileType(description, nullptr, nullptr, nullptr, nullptr, typeId));
    }
    return true;
}

bool addWritableImageFileTypes(CmContainer& list) {
    return addImageFileTypes(list, false);
}

IImageCodec* findImageCodec(const FFileType& type) {
    CmContainer* codecs = getImageCodecs();
    if (!codecs) return nullptr;
    for (int32 i = 0; i < codecs->count(); ++i) {
        IImageCodec* codec = codecAt(*codecs, i);
        if (!codec) continue;
        const char16* typeId = codec->getTypeIdentifier();
        int32 patterns = codec->countPatterns();
        // The cut to the first pattern needs an identifier on both sides. If type carries only an
        // extension, such as "jpeg", all patterns are tried, so a codec listing "jpg" first can
        // still be found through its second one.
        if (hasSourceText(typeId) && !type.getUniformTypeId().isEmpty() && patterns > 1) patterns = 1;
        for (int32 p = 0; p < patterns; ++p) {
            FFileType candidate(nullptr, nullptr, codec->getPattern(p), nullptr, nullptr, typeId);
            // The first match wins, so the order in which the back end delivered its codecs
            // decides between two that share an extension.
            if (candidate.matches(type)) return codec;
        }
    }
    return nullptr;
}

bool isImageFile(FPath& path) {
    return findImageCodec(path.getFileType()) != nullptr;
}

FNPath* selectImageToOpen(const char16* title) {
    // The list lives on the stack and owns the types added to it, so they last for the dialog call
    // and go when the function returns.
    CmLinkedList types;
    if (!addImageFileTypes(types, true)) return nullptr;
    return UFileSelector::selectFile(title, &types, 0, nullptr);
}

FNPath* selectImageToSave(const char16* title, FPath* start, FObject* extra) {
    CmLinkedList types;
    if (!addWritableImageFileTypes(types)) return nullptr;
    // The type test must come before the cast: start may be another kind of path, and the dialog
    // then opens without a starting path.
    FNPath* startPath = start && start->isTypeOf("FNPath") ? static_cast<FNPath*>(start) : nullptr;
    return FShellActions::selectFileToSave(title, &types, 0, startPath, extra);
}

bool UBitmap::save(FPath& path, FUnknown* options) const {
    IBitmap* image = getNativeBitmap();
    if (!image) return false;
    IImageEncoder* encoder = encoderFor(path.getFileType());
    if (!encoder) return false;

    // The image goes into a file beside the target, which replaces the target only once the
    // encoder has written all of it: a failed encode must not destroy the old file.
    FNFileSystem* files = FNFileSystem::instance();
    // The clone keeps the folder of path and only its name changes, so the written file lies next
    // to the target.
    auto* written = static_cast<FPath*>(path.clone());
    written->setName(besideName(path).text16());
    // A file of that name that is not ours stays untouched.
    written->makeUniqueName();
    bool saved = false;
    if (FStream* stream = files->createStream(written, FFileSystem::kWrite, nullptr)) {
        // isOk is asked while the stream is still open, and catches write errors that the encoder
        // didn't report.
        saved = encode(*encoder, image, options, *stream) && stream->isOk();
        files->closeStream(stream);
        // The stream is closed before the file is moved over the target. After a failed encode the
        // replace is skipped through the &&, and the file written so far is deleted.
        saved = saved && files->replaceFile(written, &path);
        if (!saved) files->deleteFile(written);
    }
    written->release();
    encoder->release();
    return saved;
}

// Writes straight into the caller's stream, with no file beside it as in save: bytes written
// before a failure stay there. The stream is left open for the caller, and its file type selects
// the codec.
bool UBitmap::saveToStream(FStream& stream, FUnknown* options) const {
    IBitmap* image = getNativeBitmap();
    if (!image) return false;
    IImageEncoder* encoder = encoderFor(stream.getFileType());
    if (!encoder) return false;
    bool saved = encode(*encoder, image, options, stream);
    encoder->release();
    return saved;
}
