/*
 * Hands a file or a stream to GDI+ for decoding, after turning it into the form GDI+ accepts. Both
 * functions report separately whether GDI+ was asked at all and what it answered.
 */
#include "sequencer/ui/graphics/backend/gdiplusloading.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/istreamwrapper.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <new>
#include <string>

namespace Graphics {

using namespace win32;

namespace {

// The longest native file name handed to GDI+, without its terminator.
constexpr size_t kMaxFileName = 260;

} // namespace

bool createBitmapFromPath(FUnknown* file, GpBitmap** bitmap, GpStatus* status) {
    // The extra zeroed element terminates even a name of 260 characters, because the copy below
    // writes no terminator.
    char16 name[kMaxFileName + 1] = {};
    std::string native;
    FPath* path = FPath::fromUnknown(file);
    if (!path || !FNFileSystem::toNativePath(path, native)) return false;
    std::u16string wide;
    if (!utf8ToUtf16(native.c_str(), wide) || wide.empty() || wide.size() > kMaxFileName) return false;
    wide.copy(name, wide.size());
    *status = GdipCreateBitmapFromFile(name, bitmap);
    // True means only that GDI+ was called; a failed decode shows in status alone.
    return true;
}

bool loadImageFromStream(FUnknown* stream, GpImage** image, GpStatus* status) {
    if (!stream) return false;
    void* found = nullptr;
    if (stream->queryInterface(kIPluxStreamIid, &found) != kResultOk || !found) return false;
    auto* plux = static_cast<IPluxStream*>(found);
    auto* wrapper = new (std::nothrow) IStreamWrapper(plux);
    // Released before the null check, so a failed wrapper allocation does not leak the queried
    // reference.
    plux->release();
    if (!wrapper) return false;
    *status = GdipLoadImageFromStream(wrapper, image);
    wrapper->release();
    return true;
}

} // namespace Graphics
