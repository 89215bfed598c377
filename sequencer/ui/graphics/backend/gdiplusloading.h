// Opening files and streams through GDI+, which the GDI and GDI+ bitmap factories both decode
// with: a file named by an `FPath` is handed over by its native wide name, a stream by its
// `IPluxStream` behind an `IStreamWrapper`. Every file and stream is untrusted.
#pragma once

class FUnknown;

namespace win32 {
class GpBitmap;
class GpImage;
enum GpStatus : int;
} // namespace win32

namespace Graphics {

// Decodes the file an `FPath` names with GdipCreateBitmapFromFile and sets `bitmap` and
// `status` to what it answers. False, with nothing decoded, when `file` is no path or its
// native name is empty, not UTF-8, or longer than GDI+ takes.
bool createBitmapFromPath(FUnknown* file, win32::GpBitmap** bitmap, win32::GpStatus* status);

// Decodes a stream with GdipLoadImageFromStream and sets `image` and `status` to what it
// answers. False, with nothing decoded, when `stream` is null or no `IPluxStream`.
bool loadImageFromStream(FUnknown* stream, win32::GpImage** image, win32::GpStatus* status);

} // namespace Graphics
