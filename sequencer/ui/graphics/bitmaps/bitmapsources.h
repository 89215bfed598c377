// Where bitmap images come from and where they go: loading a back-end bitmap from a path, a URL
// (a member of an archive included) or a stream, the image codecs the back end offers with the
// file types made from them for file dialogs, and the file selections for images. Saving is
// `UBitmap::save` and `UBitmap::saveToStream`, defined beside these.
//
// Everything here goes through the process graphics factory (`Graphics::getFactory`); without it
// loading answers null and the codec list is empty. The codec list is process-wide, made on first
// use and released by the "UBitmap" shut-down procedure. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class FFileType;
class FNPath;
class FPath;
class String;
namespace Graphics {
class IBitmap;
class IImageCodec;
} // namespace Graphics

// A new back-end bitmap (one reference) from location, an `FPath` or `FUrl`, or null. A path
// inside an archive is read as a stream from the archive's file system; a "file" URL becomes the
// native path it names (percent escapes decoded; refused when the decoded path holds a zero
// byte); anything else goes to the back end's loadFile as it is.
Graphics::IBitmap* loadNativeBitmap(FUnknown* location);
// A new back-end bitmap (one reference) from the image data of stream (an `IPluxStream`),
// expanded first when it carries the program's compression; null when it holds no image.
Graphics::IBitmap* loadNativeBitmapFromStream(FUnknown* stream);

// The back end's codecs (`Graphics::IImageCodec` objects), borrowed; null when the back end
// offers none, and the next call asks again.
CmContainer* getImageCodecs();
// Releases the codec list; the next getImageCodecs collects it anew. Always true.
bool releaseImageCodecs();
// Adds a new `FFileType` per extension of every codec that reads (forReading) or writes images;
// list is made to own its entries. False without codecs.
bool addImageFileTypes(CmContainer& list, bool forReading);
// The types of the codecs that write images.
bool addWritableImageFileTypes(CmContainer& list);
// The first codec one of whose extensions matches type (borrowed), or null.
Graphics::IImageCodec* findImageCodec(const FFileType& type);
// True when a codec serves the file type of path.
bool isImageFile(FPath& path);
// The image the user chose to open (one reference), or null when cancelled.
FNPath* selectImageToOpen(const char16* title);
// The file the user chose to save an image as (one reference), or null. start is used only when
// it is an `FNPath`.
FNPath* selectImageToSave(const char16* title, FPath* start, FObject* extra = nullptr);
