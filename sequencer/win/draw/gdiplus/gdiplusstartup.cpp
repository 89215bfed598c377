// Start-up and shutdown of the GDI+-shaped stand-in, the table of live objects and the call
// recorder's line format.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <set>
#include <unordered_map>

namespace win32::gdip {
namespace {

// The table knows objects only by untyped address, so each entry carries its kind, for checking
// handles, and a function that can free it as its real type.
struct LiveObjectEntry {
    Kind kind;
    void (*destroy)(void*);
};

// A static inside a function is built on first use, so code running during another file's static
// initialisation can already use the table.
std::unordered_map<const void*, LiveObjectEntry>& objectTable() {
    static std::unordered_map<const void*, LiveObjectEntry> objects;
    return objects;
}

// Holds one token for each startup not yet shut down; running() is simply whether this set has
// entries.
std::set<ULONG_PTR>& liveTokens() {
    static std::set<ULONG_PTR> tokens;
    return tokens;
}

// Starts at 1 because GdiplusStartup writes 0 into the caller's token when it fails.
ULONG_PTR nextToken = 1;
bool startupFails = false;

// Frees every object still alive, graphics first (they refer to bitmaps), bitmaps last.
void destroyAll() {
    forgetSharedFonts();
    // Kinds are freed in exactly this order. A kind missing from the list would stay in the table,
    // so a new Kind has to be added here, after the kinds that refer to it.
    static const Kind order[] = {Kind::Graphics, Kind::Attributes, Kind::Pen,    Kind::Brush,
                                 Kind::Path,     Kind::Matrix,     Kind::Region, Kind::Font,
                                 Kind::Family,   Kind::Collection, Kind::Bitmap};
    for (Kind kind : order) {
        // The matching entries are copied out first, since erasing from the table while looping
        // over it would invalidate the loop's iterator.
        std::vector<std::pair<const void*, LiveObjectEntry>> doomed;
        for (const auto& item : objectTable())
            if (item.second.kind == kind) doomed.push_back(item);
        for (const auto& item : doomed) {
            // The entry goes before the object does, so the table never lists an address whose
            // object is already freed.
            objectTable().erase(item.first);
            item.second.destroy(const_cast<void*>(item.first));
        }
    }
}

// Handed out by GdiplusStartup when the caller suppresses the background thread. There is no
// thread to stand in for, so the token is a fixed 1, which the unhook call ignores.
GpStatus notificationHook(ULONG_PTR* token) {
    record("GdiplusNotificationHook");
    if (!token) return InvalidParameter;
    *token = 1;
    return Ok;
}

void notificationUnhook(ULONG_PTR) {
    record("GdiplusNotificationUnhook");
}

// Recorded lines use these words in place of addresses, so the same calls give the same text from
// one run to the next.
const char* objectKindName(Kind kind) {
    switch (kind) {
    case Kind::Graphics:
        return "g";
    case Kind::Pen:
        return "pen";
    case Kind::Brush:
        return "brush";
    case Kind::Path:
        return "path";
    case Kind::Matrix:
        return "matrix";
    case Kind::Region:
        return "region";
    case Kind::Bitmap:
        return "bitmap";
    case Kind::Attributes:
        return "attributes";
    case Kind::Font:
        return "font";
    case Kind::Family:
        return "family";
    case Kind::Collection:
        return "collection";
    }
    return "?";
}

// The kind comes from the pointer's declared type and not from the table, so a stale handle is
// written like a live one; only null differs, as 0.
void putHandle(std::string& line, const void* handle, Kind kind) {
    line += handle ? objectKindName(kind) : "0";
}

} // namespace

bool running() {
    return !liveTokens().empty();
}

void addObject(const void* object, Kind kind, void (*destroy)(void*)) {
    objectTable()[object] = LiveObjectEntry{kind, destroy};
}

// Drops the entry without freeing the object. An address that is not in the table is ignored.
void removeObject(const void* object) {
    objectTable().erase(object);
}

// Compares the address and never reads through it, so a stale or foreign pointer can be tested. A
// live object of another kind also gives false.
bool isObject(const void* object, Kind kind) {
    auto found = objectTable().find(object);
    return found != objectTable().end() && found->second.kind == kind;
}

bool recording() {
    return core::callRecording();
}

void appendFloat(std::string& line, double value) {
    // Negative zero equals 0 as well, and to_chars would write it as "-0".
    if (value == 0) {
        line += '0';
        return;
    }
    char buffer[64];
    // Writes the shortest text that reads back as the same value and ignores the locale, so the
    // decimal sign is always a point. The buffer is ample for any double in that form.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

void put(std::string& line, int value) {
    line += std::to_string(value);
}
void put(std::string& line, unsigned value) {
    line += std::to_string(value);
}
void put(std::string& line, float value) {
    if (value == 0) {
        line += '0'; // also -0
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}
void put(std::string& line, double value) {
    appendFloat(line, value);
}
void put(std::string& line, const char* value) {
    line += value;
}
void put(std::string& line, Colour value) {
    char buffer[16];
    // Eight digits with alpha first, so opaque green is 0xFF00FF00; ten characters and the
    // terminator fit the buffer.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value.value));
    line += buffer;
}
void put(std::string& line, Text value) {
    if (!value.text) {
        line += "0";
        return;
    }
    int length = value.length;
    // A negative length means the text ends at its first zero character. Null text is written as 0
    // without quotes, which keeps it distinct from an empty string, written as "".
    if (length < 0) {
        length = 0;
        while (value.text[length]) ++length;
    }
    line += '"';
    line += utf16ToUtf8(value.text, length);
    line += '"';
}
// The count comes first, then the pairs: points (0, 0) and (10, 5) give 2,0,0,10,5. With a null
// list only the count is written, and a negative count reads nothing.
void put(std::string& line, Points value) {
    put(line, value.count);
    for (int i = 0; value.points && i < value.count; ++i) {
        line += ',';
        put(line, value.points[i].X);
        line += ',';
        put(line, value.points[i].Y);
    }
}
void put(std::string& line, Rects value) {
    put(line, value.count);
    for (int i = 0; value.rects && i < value.count; ++i) {
        for (REAL v : {value.rects[i].X, value.rects[i].Y, value.rects[i].Width, value.rects[i].Height}) {
            line += ',';
            put(line, v);
        }
    }
}
void put(std::string& line, Floats value) {
    put(line, value.count);
    for (int i = 0; value.values && i < value.count; ++i) {
        line += ',';
        put(line, value.values[i]);
    }
}
void put(std::string& line, HDC dc) {
    line += core::handleName(dc);
}
void put(std::string& line, const GpGraphics* handle) {
    putHandle(line, handle, Kind::Graphics);
}
void put(std::string& line, const GpPen* handle) {
    putHandle(line, handle, Kind::Pen);
}
void put(std::string& line, const GpBrush* handle) {
    putHandle(line, handle, Kind::Brush);
}
void put(std::string& line, const GpPath* handle) {
    putHandle(line, handle, Kind::Path);
}
void put(std::string& line, const GpMatrix* handle) {
    putHandle(line, handle, Kind::Matrix);
}
void put(std::string& line, const GpRegion* handle) {
    putHandle(line, handle, Kind::Region);
}
void put(std::string& line, const GpImage* handle) {
    putHandle(line, handle, Kind::Bitmap);
}
void put(std::string& line, const GpImageAttributes* handle) {
    putHandle(line, handle, Kind::Attributes);
}
void put(std::string& line, const GpFont* handle) {
    putHandle(line, handle, Kind::Font);
}
void put(std::string& line, const GpFontFamily* handle) {
    putHandle(line, handle, Kind::Family);
}
void put(std::string& line, const GpFontCollection* handle) {
    putHandle(line, handle, Kind::Collection);
}
// String formats are written with a fixed word instead of going through putHandle, as
// objectKindName has no entry for them.
void put(std::string& line, const GpStringFormat* handle) {
    line += handle ? "format" : "0";
}
void finishLine(std::string line) {
    core::recordCall(std::move(line));
}

std::string pathToUtf8(const WCHAR* path) {
    return path ? utf16ToUtf8(path, -1) : std::string();
}

// Reads in chunks, so the size need not be known beforehand. When it returns false, out may be
// unchanged, partly filled or empty, so its content counts only on true.
bool readFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got == 0) {
            // A read of 0 bytes means either the end or an error, and ferror tells them apart. An
            // empty file succeeds with empty output.
            ok = !std::ferror(file);
            break;
        }
        // Checked before appending, so out never grows beyond maxBytes; a file of exactly that
        // size is accepted.
        if (out.size() + got > maxBytes) {
            ok = false;
            break;
        }
        // A file larger than memory holds is refused like an unreadable one.
        try {
            out.insert(out.end(), chunk, chunk + got);
        } catch (const std::bad_alloc&) {
            out.clear();
            ok = false;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    // Recording happens before the null check further down, so each field is read only if there is
    // an input, and 0 is written otherwise.
    record("GdiplusStartup", input ? static_cast<int>(input->GdiplusVersion) : 0,
           input ? static_cast<int>(input->DebugEventCallback != nullptr) : 0,
           input ? static_cast<int>(input->SuppressBackgroundThread) : 0,
           input ? static_cast<int>(input->SuppressExternalCodecs) : 0);
    if (!token || !input) return InvalidParameter;
    *token = 0;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    if (startupFails) return GenericError;
    if (output) {
        // Both hooks are cleared first, so a caller that keeps the background thread sees null
        // rather than leftover values.
        output->NotificationHook = nullptr;
        output->NotificationUnhook = nullptr;
        if (input->SuppressBackgroundThread) {
            output->NotificationHook = notificationHook;
            output->NotificationUnhook = notificationUnhook;
        }
    }
    *token = nextToken++;
    // From here on running() is true and the other calls stop returning GdiplusNotInitialized.
    liveTokens().insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    record("GdiplusShutdown");
    // Erasing yields 0 for an unknown or already used token, so a repeated shutdown frees nothing.
    // After two startups the first shutdown leaves all objects alive, and the second one destroys
    // them.
    if (liveTokens().erase(token) && liveTokens().empty()) destroyAll();
}

} // namespace win32

namespace win32::gdiplustest {

int liveStartups() {
    return static_cast<int>(gdip::liveTokens().size());
}

// Stays in force until set back. While on, a startup with valid arguments and version returns
// GenericError and leaves a zero token; startups already live are not affected.
void setStartupFails(bool fails) {
    gdip::startupFails = fails;
}

} // namespace win32::gdiplustest
