/*
 * Implements GDI-style handles for DCs, bitmaps, fonts, pens, brushes and regions as entries of
 * one process-wide table. Creation functions allocate an entry and pack its slot and generation
 * into a handle; later calls turn the handle back into an entry and refuse it when it is stale or
 * of the wrong kind. A DC refers to its selected objects by handle, while the objects track which
 * DCs hold them, so SelectObject, DeleteObject and the DC teardown must keep both sides in step.
 * Drawing code reaches a DC's surface, origin, clip and font through the accessors in the core
 * namespace and reports window areas with addDrawnArea, which ReleaseDC then presents.
 */
#include "sequencer/win/draw/core/gdi.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/dcstate.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/plat/desktop.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace win32 {

namespace {

using core::Surface;

// Unused marks a free slot; lookupHandle refuses such an entry even when the generation matches.
enum class HandleKind : uint8_t { Unused, DC, Bitmap, Font, Pen, Brush, Region };
// The kind decides how a DC ends: Screen and Window DCs go back through ReleaseDC, Memory and
// Context DCs through DeleteDC. Only a Memory DC takes a bitmap, and only a Window DC gathers a
// drawn area.
enum class DCKind : uint8_t { Screen, Window, Memory, Context };

// One record serves every kind of handle, so only the fields of its kind mean anything. Entries
// live by value in a vector: a pointer or reference to one holds until the next allocate, which
// may move them all.
struct HandleEntry {
    HandleKind kind = HandleKind::Unused;
    // Starts at 1 and grows each time the slot is freed. It is the one field that survives the
    // resets in allocate and freeEntry.
    uint32_t generation = 1;
    // Stock objects are shared by all DCs; DeleteObject answers success for them but leaves them
    // in place.
    bool stock = false;

    // DCs.
    DCKind dcKind = DCKind::Screen;
    uint32_t window = 0;
    Surface* surface = nullptr; // window and context DCs: their own reference
    // A counted reference to the Cairo surface behind a context DC. The DC's own surface wraps
    // that image's pixels, so the image has to live as long as the DC.
    cairo_surface_t* contextTarget = nullptr;
    POINT origin;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    // The bounding box of what was drawn through a window DC; meaningful only while hasDrawn is
    // set.
    RECT drawn;
    bool hasDrawn = false;
    core::DCDrawState drawState;

    // Drawing objects.
    Surface* pixels = nullptr;  // bitmaps: one reference
    HDC selectedInto = nullptr; // bitmaps: the one memory DC holding it
    int selectCount = 0;        // fonts, pens, brushes: the DCs holding it
    LOGFONTW logfont;
    COLORREF colour = 0;
    bool nullObject = false;
    core::PenRecord penRecord; // pens made by the drawing calls
    bool hasPenRecord = false;
    RECT region; // regions
};

struct HandleTable {
    std::vector<HandleEntry> entries;
    std::vector<uint32_t> freeSlots;
    // Indexed by the stock object constants and filled on first request; null means not made yet.
    HGDIOBJ stockObjects[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ stockBitmap = nullptr;

    // At exit the table lets go of the surfaces it still holds: the stock bitmap of memory DCs
    // and whatever the program never deleted. A surface is only memory here (a window surface
    // names its window and draws nothing while it goes), so no other part of the process is
    // needed for this.
    ~HandleTable() {
        for (HandleEntry& entry : entries) {
            if (entry.pixels) core::release(entry.pixels);
            if (entry.surface) core::release(entry.surface);
            entry.pixels = nullptr;
            entry.surface = nullptr;
        }
    }
};

HandleTable& handleTable() {
    static HandleTable instance;
    return instance;
}

// The shift by 32 in handleOf and the one in lookupHandle need a 64-bit uintptr_t.
uintptr_t valueOf(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// A handle is its slot + 1 in the low 32 bits and the slot's generation above them, so that a
// handle freed and handed out again never reaches the new object.
template <typename H> H handleOf(uint32_t slot, uint32_t generation) {
    // Slot 0 in generation 1 gives 0x1'00000001. The + 1 keeps the low half from being zero, which
    // lookupHandle takes as no handle. Once that slot is freed and reused, the new handle is
    // 0x2'00000001 and the old one no longer matches.
    return reinterpret_cast<H>((uintptr_t(generation) << 32) | uintptr_t(slot + 1));
}

// Answers null for a null handle, a slot outside the table, a free slot or an older generation, so
// callers can pass whatever they were given. The pointer must not be kept across a call that makes
// a new handle.
HandleEntry* lookupHandle(const void* handle) {
    const uintptr_t value = valueOf(handle);
    if (!value) return nullptr;
    const uint64_t low = value & 0xFFFFFFFFu;
    const uint32_t generation = static_cast<uint32_t>(uint64_t(value) >> 32);
    HandleTable& t = handleTable();
    if (low == 0 || low > t.entries.size()) return nullptr;
    HandleEntry& entry = t.entries[low - 1];
    if (entry.kind == HandleKind::Unused || entry.generation != generation) return nullptr;
    return &entry;
}

HandleEntry* lookupDC(HDC dc) {
    HandleEntry* entry = lookupHandle(dc);
    return entry && entry->kind == HandleKind::DC ? entry : nullptr;
}

HandleEntry* lookupObject(HGDIOBJ object, HandleKind kind) {
    HandleEntry* entry = lookupHandle(object);
    return entry && entry->kind == kind ? entry : nullptr;
}

// A new entry; answers its slot. References into the table move when it grows.
uint32_t allocate(HandleKind kind) {
    // Freed slots are reused before the table grows, the last one freed first. The entry is reset
    // to its defaults, which clears whatever the previous object left, and only the generation is
    // carried over.
    HandleTable& t = handleTable();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.entries.size());
        t.entries.emplace_back();
    }
    HandleEntry& entry = t.entries[slot];
    const uint32_t generation = entry.generation;
    entry = HandleEntry{};
    entry.generation = generation;
    entry.kind = kind;
    return slot;
}

void freeEntry(HandleEntry& entry) {
    HandleTable& t = handleTable();
    const uint32_t slot = static_cast<uint32_t>(&entry - t.entries.data());
    // Raising the generation here makes all handles to this slot stale at once. After 0xFFFFFFFF
    // it continues with 1, so generation 0 is never used. The caller must already have released
    // any surfaces, because the reset below just forgets the pointers.
    const uint32_t generation = entry.generation + 1 == 0 ? 1 : entry.generation + 1;
    entry = HandleEntry{};
    entry.generation = generation;
    t.freeSlots.push_back(slot);
}

// Returns a handle instead of the entry, so that callers look the entry up again after any growth
// of the table.
HGDIOBJ makeObject(HandleKind kind, bool stock) {
    const uint32_t slot = allocate(kind);
    HandleEntry& entry = handleTable().entries[slot];
    entry.stock = stock;
    return handleOf<HGDIOBJ>(slot, entry.generation);
}

HGDIOBJ makeFont(const LOGFONTW& description, bool stock) {
    HGDIOBJ font = makeObject(HandleKind::Font, stock);
    lookupHandle(font)->logfont = description;
    return font;
}

LOGFONTW fontDescription(const char16_t* face, LONG height) {
    LOGFONTW description;
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters, which leaves the last place of the name for its
    // terminator.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) description.lfFaceName[i] = face[i];
    return description;
}

// Makes a stock object on its first request and hands out the same handle from then on. An index
// out of range or without a case below gives null, and nothing is stored for it.
HGDIOBJ stock(int index) {
    HandleTable& t = handleTable();
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    if (t.stockObjects[index]) return t.stockObjects[index];
    HGDIOBJ made = nullptr;
    // Brushes and pens differ only in kind here. A null brush or pen is marked by the flag and not
    // by its colour, since colour 0 is also plain black.
    auto colourObject = [&](HandleKind kind, COLORREF colour, bool none) {
        made = makeObject(kind, true);
        HandleEntry* entry = lookupHandle(made);
        entry->colour = colour;
        entry->nullObject = none;
    };
    switch (index) {
    case WHITE_BRUSH:
        colourObject(HandleKind::Brush, 0xFFFFFF, false);
        break;
    case LTGRAY_BRUSH:
        colourObject(HandleKind::Brush, 0xC0C0C0, false);
        break;
    case GRAY_BRUSH:
        colourObject(HandleKind::Brush, 0x808080, false);
        break;
    case DKGRAY_BRUSH:
        colourObject(HandleKind::Brush, 0x404040, false);
        break;
    case BLACK_BRUSH:
        colourObject(HandleKind::Brush, 0x000000, false);
        break;
    case NULL_BRUSH:
        colourObject(HandleKind::Brush, 0, true);
        break;
    case WHITE_PEN:
        colourObject(HandleKind::Pen, 0xFFFFFF, false);
        break;
    case BLACK_PEN:
        colourObject(HandleKind::Pen, 0x000000, false);
        break;
    case NULL_PEN:
        colourObject(HandleKind::Pen, 0, true);
        break;
    // A new DC's font: "System" at 16 px em.
    case SYSTEM_FONT:
        made = makeFont(fontDescription(u"System", -16), true);
        break;
    case DEFAULT_GUI_FONT:
        made = makeFont(fontDescription(u"Microsoft Sans Serif", -11), true);
        break;
    default:
        return nullptr;
    }
    t.stockObjects[index] = made;
    return made;
}

// The 1x1 bitmap a memory DC holds until another is selected.
HGDIOBJ stockBitmap() {
    HandleTable& t = handleTable();
    if (t.stockBitmap) return t.stockBitmap;
    HGDIOBJ bitmap = makeObject(HandleKind::Bitmap, true);
    lookupHandle(bitmap)->pixels = core::createMemorySurface(1, 1);
    t.stockBitmap = bitmap;
    return bitmap;
}

// Selection counts of the objects a DC holds.
void hold(HGDIOBJ object, HDC dc) {
    // Bitmaps record the one DC that holds them, other objects only a count. The stock bitmap
    // records nothing, because many memory DCs hold it at the same time.
    HandleEntry* entry = lookupHandle(object);
    if (!entry) return;
    if (entry->kind == HandleKind::Bitmap) {
        if (!entry->stock) entry->selectedInto = dc;
    } else {
        ++entry->selectCount;
    }
}

// The counterpart of hold. A null or stale handle is ignored, which dropDC relies on: window,
// screen and context DCs have no bitmap to let go.
void letGo(HGDIOBJ object) {
    HandleEntry* entry = lookupHandle(object);
    if (!entry) return;
    if (entry->kind == HandleKind::Bitmap)
        entry->selectedInto = nullptr;
    else if (entry->selectCount > 0)
        --entry->selectCount;
}

// Takes over the caller's reference to the surface; dropDC releases it. The surface is null for
// screen and memory DCs, and a memory DC finds its pixels through the selected bitmap instead.
HDC makeDC(DCKind kind, uint32_t window, Surface* surface) {
    // The stock objects first: making them may grow the table.
    HGDIOBJ bitmap = kind == DCKind::Memory ? stockBitmap() : nullptr;
    HGDIOBJ font = stock(SYSTEM_FONT);
    HGDIOBJ pen = stock(BLACK_PEN);
    HGDIOBJ brush = stock(WHITE_BRUSH);
    const uint32_t slot = allocate(HandleKind::DC);
    // This reference stays valid to the end of the function because hold only looks entries up and
    // never adds one.
    HandleEntry& entry = handleTable().entries[slot];
    entry.dcKind = kind;
    entry.window = window;
    entry.surface = surface;
    entry.bitmap = bitmap;
    entry.font = font;
    entry.pen = pen;
    entry.brush = brush;
    HDC dc = handleOf<HDC>(slot, entry.generation);
    hold(font, dc);
    hold(pen, dc);
    hold(brush, dc);
    return dc;
}

// Lets go of the selected objects first, so that they can be deleted once no other DC holds them.
// The surface wrapping a context's pixels is released before the image that owns them, and
// freeEntry comes last because it wipes the fields read here.
void dropDC(HandleEntry& entry) {
    letGo(entry.bitmap);
    letGo(entry.font);
    letGo(entry.pen);
    letGo(entry.brush);
    if (entry.surface) core::release(entry.surface);
    if (entry.contextTarget) cairo_surface_destroy(entry.contextTarget);
    freeEntry(entry);
}

const char* handleKindName(HandleKind kind) {
    switch (kind) {
    case HandleKind::DC:
        return "dc";
    case HandleKind::Bitmap:
        return "bitmap";
    case HandleKind::Font:
        return "font";
    case HandleKind::Pen:
        return "pen";
    case HandleKind::Brush:
        return "brush";
    case HandleKind::Region:
        return "region";
    case HandleKind::Unused:
        break;
    }
    return "stale";
}

std::string decimalArg(long long value) {
    return std::to_string(value);
}

// The fixed system colours (COLORREF, 0x00BBGGRR): the classic light Windows palette.
constexpr DWORD kSysColors[] = {
    0xC8C8C8, // COLOR_SCROLLBAR
    0x000000, // COLOR_BACKGROUND
    0xD1B499, // COLOR_ACTIVECAPTION
    0xDBCDBF, // COLOR_INACTIVECAPTION
    0xF0F0F0, // COLOR_MENU
    0xFFFFFF, // COLOR_WINDOW
    0x646464, // COLOR_WINDOWFRAME
    0x000000, // COLOR_MENUTEXT
    0x000000, // COLOR_WINDOWTEXT
    0x000000, // COLOR_CAPTIONTEXT
    0xB4B4B4, // COLOR_ACTIVEBORDER
    0xFCF7F4, // COLOR_INACTIVEBORDER
    0xABABAB, // COLOR_APPWORKSPACE
    0xD77800, // COLOR_HIGHLIGHT
    0xFFFFFF, // COLOR_HIGHLIGHTTEXT
    0xF0F0F0, // COLOR_BTNFACE
    0xA0A0A0, // COLOR_BTNSHADOW
    0x6D6D6D, // COLOR_GRAYTEXT
    0x000000, // COLOR_BTNTEXT
    0x000000, // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF, // COLOR_BTNHIGHLIGHT
    0x696969, // COLOR_3DDKSHADOW
    0xE3E3E3, // COLOR_3DLIGHT
    0x000000, // COLOR_INFOTEXT
    0xE1FFFF, // COLOR_INFOBK
    0x000000, // 25, not used
    0xCC6600, // COLOR_HOTLIGHT
    0xEAD1B9, // COLOR_GRADIENTACTIVECAPTION
    0xF2E4D7, // COLOR_GRADIENTINACTIVECAPTION
    0xD77800, // COLOR_MENUHILIGHT
    0xF0F0F0, // COLOR_MENUBAR
};

} // namespace

HDC GetDC(HWND hwnd) {
    // Calls are recorded before their arguments are checked, so refused calls appear in the record
    // too. Calls that free a handle also need this order: afterwards handleName could only answer
    // "stale".
    if (core::callRecording()) core::recordCall("GetDC", {decimalArg(fromHWND(hwnd))});
    if (!hwnd) return makeDC(DCKind::Screen, 0, nullptr);
    const uint32_t window = fromHWND(hwnd);
    Surface* surface = core::windowSurface(window);
    // A window without a surface gets no DC, so callers must be ready for null.
    if (!surface) return nullptr;
    return makeDC(DCKind::Window, window, surface);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    if (core::callRecording())
        core::recordCall("ReleaseDC", {decimalArg(fromHWND(hwnd)), core::handleName(dc)});
    HandleEntry* entry = lookupDC(dc);
    // The DC must go back with the window it was made for; a screen DC carries window 0.
    if (!entry || entry->window != fromHWND(hwnd)) return 0;
    if (entry->dcKind != DCKind::Window && entry->dcKind != DCKind::Screen) return 0;
    // Drawing through a window DC is presented here, as one rectangle covering all reported areas.
    // It has to happen before dropDC, which releases the surface and clears the rectangle. A DC
    // that drew nothing presents nothing.
    if (entry->dcKind == DCKind::Window && entry->hasDrawn) core::present(entry->surface, entry->drawn);
    dropDC(*entry);
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    if (core::callRecording()) core::recordCall("CreateCompatibleDC", {core::handleName(dc)});
    // A null DC is accepted, a stale one is not. The given DC is otherwise unused: the new one
    // starts with the stock objects and takes over none of its selections.
    if (dc && !lookupDC(dc)) return nullptr;
    return makeDC(DCKind::Memory, 0, nullptr);
}

BOOL DeleteDC(HDC dc) {
    if (core::callRecording()) core::recordCall("DeleteDC", {core::handleName(dc)});
    HandleEntry* entry = lookupDC(dc);
    // DCs of windows and of the screen go back with ReleaseDC.
    if (!entry || entry->dcKind == DCKind::Window || entry->dcKind == DCKind::Screen) return 0;
    dropDC(*entry);
    return 1;
}

// Answers the object that was selected before, so that the caller can put it back. A failure gives
// null and leaves the DC and all counts as they were. Regions and DCs are refused by the default
// case.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (core::callRecording())
        core::recordCall("SelectObject", {core::handleName(dc), core::handleName(object)});
    HandleEntry* target = lookupDC(dc);
    HandleEntry* entry = lookupHandle(object);
    if (!target || !entry) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (entry->kind) {
    case HandleKind::Bitmap:
        // Only a memory DC takes a bitmap, and a bitmap sits in one DC at a time.
        if (target->dcKind != DCKind::Memory) return nullptr;
        // This test must come before the next one: a bitmap already in this DC has selectedInto
        // set and would otherwise be refused.
        if (target->bitmap == object) return object;
        if (entry->selectedInto) return nullptr;
        slot = &target->bitmap;
        break;
    case HandleKind::Font:
        slot = &target->font;
        break;
    case HandleKind::Pen:
        slot = &target->pen;
        break;
    case HandleKind::Brush:
        slot = &target->brush;
        break;
    default:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Selecting the font, pen or brush the DC already holds takes its count down and up again, so
    // it ends unchanged.
    letGo(previous);
    *slot = object;
    hold(object, dc);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (core::callRecording()) core::recordCall("DeleteObject", {core::handleName(object)});
    HandleEntry* entry = lookupHandle(object);
    // DCs are refused here because they need dropDC to let go of their selections and their
    // surface.
    if (!entry || entry->kind == HandleKind::DC) return 0;
    if (entry->stock) return 1;
    // An object a DC still holds stays alive: the DC would draw with freed memory.
    if (entry->selectedInto || entry->selectCount > 0) return 0;
    if (entry->pixels) core::release(entry->pixels);
    freeEntry(*entry);
    return 1;
}

HGDIOBJ GetStockObject(int index) {
    if (core::callRecording()) core::recordCall("GetStockObject", {decimalArg(index)});
    return stock(index);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) {
    if (core::callRecording()) {
        const BITMAPINFOHEADER header = info ? info->bmiHeader : BITMAPINFOHEADER{};
        core::recordCall("CreateDIBSection",
                         {core::handleName(dc), decimalArg(header.biWidth), decimalArg(header.biHeight),
                          decimalArg(header.biBitCount), decimalArg(usage)});
    }
    // Cleared before any check, so that a caller that ignores the result finds null and not an old
    // pointer.
    if (bits) *bits = nullptr;
    // The bitmap always gets its own memory: a file mapping section or an offset into one is
    // refused, and so are palette colours.
    if (!info || section || offset || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB)
        return nullptr;
    // Rows bottom-up (a positive height) have no Cairo surface; only top-down is offered.
    if (header.biWidth <= 0 || header.biHeight >= 0 || header.biHeight == INT32_MIN) return nullptr;
    // A height of -480 asks for 480 rows with the top row first. The surface is made before the
    // handle, so a failure leaves no entry behind.
    Surface* surface = core::createMemorySurface(header.biWidth, -header.biHeight);
    if (!surface) return nullptr;
    HGDIOBJ bitmap = makeObject(HandleKind::Bitmap, false);
    lookupHandle(bitmap)->pixels = surface;
    // The pointer leads into the bitmap's own surface, so the caller may use it only until the
    // bitmap is deleted.
    if (bits) *bits = core::surfacePixels(surface);
    return bitmap;
}

int GetSystemMetrics(int index) {
    if (core::callRecording()) core::recordCall("GetSystemMetrics", {decimalArg(index)});
    return plat::metric(index);
}

DWORD GetSysColor(int index) {
    if (core::callRecording()) core::recordCall("GetSysColor", {decimalArg(index)});
    // The table has 31 entries, so 30 is the last valid index. Others give 0, which is also the
    // value of black entries.
    if (index < 0 || index >= int(sizeof kSysColors / sizeof kSysColors[0])) return 0;
    return kSysColors[index];
}

// Describes bitmaps and fonts only; pens, brushes, regions and DCs give 0. A null out asks for the
// size needed, and a buffer smaller than the whole record gets nothing written.
int GetObjectW(HGDIOBJ object, int size, void* out) {
    if (core::callRecording()) core::recordCall("GetObjectW", {core::handleName(object), decimalArg(size)});
    HandleEntry* entry = lookupHandle(object);
    if (!entry) return 0;
    if (entry->kind == HandleKind::Bitmap) {
        if (!out) return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP))) return 0;
        BITMAP description;
        description.bmWidth = core::surfaceWidth(entry->pixels);
        description.bmHeight = core::surfaceHeight(entry->pixels);
        // The surface's real row stride, which callers must use to step from row to row.
        description.bmWidthBytes = core::surfaceStride(entry->pixels);
        description.bmPlanes = 1;
        description.bmBitsPixel = 32;
        description.bmBits = entry->stock ? nullptr : core::surfacePixels(entry->pixels);
        std::memcpy(out, &description, sizeof description);
        return int(sizeof(BITMAP));
    }
    if (entry->kind == HandleKind::Font) {
        if (!out) return int(sizeof(LOGFONTW));
        if (size < int(sizeof(LOGFONTW))) return 0;
        std::memcpy(out, &entry->logfont, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    return 0;
}

HFONT CreateFontIndirectW(const LOGFONTW* description) {
    if (core::callRecording()) {
        // The name is recorded as ASCII, with '?' for each other UTF-16 unit. The loop also stops
        // at LF_FACESIZE, as the caller's name may have no terminator.
        std::string face;
        if (description)
            for (int i = 0; i < LF_FACESIZE && description->lfFaceName[i]; ++i)
                face += char(description->lfFaceName[i] < 0x80 ? description->lfFaceName[i] : '?');
        core::recordCall("CreateFontIndirectW",
                         {'"' + face + '"', decimalArg(description ? description->lfHeight : 0),
                          decimalArg(description ? description->lfWeight : 0),
                          decimalArg(description ? description->lfItalic : 0)});
    }
    if (!description) return nullptr;
    LOGFONTW copy = *description;
    copy.lfFaceName[LF_FACESIZE - 1] = 0; // a name without end stays inside the record
    return makeFont(copy, false);
}

namespace core {

// Null means there is nothing to draw on: a bad handle, a screen DC, or a memory DC that still
// holds the stock bitmap. The pointer is borrowed, with no reference added for the caller.
Surface* surfaceOfDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    if (!entry) return nullptr;
    if (entry->dcKind == DCKind::Memory) {
        HandleEntry* bitmap = lookupObject(entry->bitmap, HandleKind::Bitmap);
        return bitmap && !bitmap->stock ? bitmap->pixels : nullptr;
    }
    return entry->surface;
}

POINT originOfDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    return entry ? entry->origin : POINT{};
}

uint32_t windowOfDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    return entry ? entry->window : 0;
}

// Copies the description out, so the caller's copy stays valid when the font is later deselected
// or deleted.
bool fontOfDC(HDC dc, LOGFONTW* out) {
    HandleEntry* entry = lookupDC(dc);
    if (!entry || !out) return false;
    HandleEntry* font = lookupObject(entry->font, HandleKind::Font);
    if (!font) return false;
    *out = font->logfont;
    return true;
}

bool isScreenDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    return entry && entry->dcKind == DCKind::Screen;
}

// The pointer leads into the handle table. Making any new handle may move it and freeing the DC
// resets the state, so callers should fetch it again instead of keeping it.
DCDrawState* drawStateOfDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    return entry ? &entry->drawState : nullptr;
}

// False stands both for a DC without a clip and for a bad handle; out may be null when only the
// answer matters.
bool clipOfDC(HDC dc, RECT* out) {
    HandleEntry* entry = lookupDC(dc);
    if (!entry || !entry->drawState.hasClip) return false;
    if (out) *out = entry->drawState.clip;
    return true;
}

HGDIOBJ createPenObject(const PenRecord& pen) {
    HGDIOBJ made = makeObject(HandleKind::Pen, false);
    HandleEntry* entry = lookupHandle(made);
    // The full record is kept for penRecordOf; hasPenRecord tells these pens from the stock ones,
    // which have only a colour and the null flag.
    entry->penRecord = pen;
    entry->hasPenRecord = true;
    entry->colour = pen.colour;
    return made;
}

HGDIOBJ createBrushObject(COLORREF colour) {
    HGDIOBJ made = makeObject(HandleKind::Brush, false);
    // Keeps the three colour bytes and drops the top one: 0x02112233 is stored as 0x112233.
    lookupHandle(made)->colour = colour & 0xFFFFFF;
    return made;
}

HGDIOBJ createRegionObject(const RECT& rect) {
    HGDIOBJ made = makeObject(HandleKind::Region, false);
    lookupHandle(made)->region = rect;
    return made;
}

bool penRecordOf(HGDIOBJ pen, PenRecord* out) {
    HandleEntry* entry = lookupObject(pen, HandleKind::Pen);
    if (!entry || !out) return false;
    if (entry->hasPenRecord) {
        *out = entry->penRecord;
    } else {
        // Stock pens: solid, one pixel; the null pen's style is PS_NULL (5).
        *out = PenRecord{};
        out->style = entry->nullObject ? 5 : 0;
        out->colour = entry->colour;
    }
    return true;
}

// Either output may be null. For the null brush the colour is 0, so callers need the none flag to
// tell it from a black brush.
bool brushColourOf(HGDIOBJ brush, COLORREF* colour, bool* none) {
    HandleEntry* entry = lookupObject(brush, HandleKind::Brush);
    if (!entry) return false;
    if (colour) *colour = entry->colour;
    if (none) *none = entry->nullObject;
    return true;
}

bool regionRectOf(HGDIOBJ region, RECT* out) {
    HandleEntry* entry = lookupObject(region, HandleKind::Region);
    if (!entry || !out) return false;
    *out = entry->region;
    return true;
}

HGDIOBJ penOfDC(HDC dc) {
    HandleEntry* entry = lookupDC(dc);
    return entry ? entry->pen : nullptr;
}

// Unlike surfaceOfDC, this also answers the pixels of the stock bitmap.
Surface* surfaceOfBitmap(HBITMAP bitmap) {
    HandleEntry* entry = lookupObject(bitmap, HandleKind::Bitmap);
    return entry ? entry->pixels : nullptr;
}

// Makes a DC that draws straight into the pixels of a Cairo context's target. Only image surfaces
// with 32-bit pixels qualify; a context in an error state or another target gives null. The DC
// ends with DeleteDC.
HDC createDCForContext(cairo_t* context) {
    if (!context || cairo_status(context) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_t* target = cairo_get_target(context);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    // Cairo requires a flush before the pixels of a surface are touched directly, so that its
    // pending drawing is in them.
    cairo_surface_flush(target);
    Surface* surface =
        wrapMemorySurface(cairo_image_surface_get_data(target), cairo_image_surface_get_width(target),
                          cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target));
    if (!surface) return nullptr;
    double x = 0, y = 0, offsetX = 0, offsetY = 0;
    // Maps the user-space point (0, 0) to device space. Only this point is kept, so a scale or
    // rotation of the context does not reach the DC. With a translation of (10, 20) and a device
    // offset of (-5, 0) the origin becomes (5, 20).
    cairo_user_to_device(context, &x, &y);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    HDC dc = makeDC(DCKind::Context, 0, surface);
    HandleEntry* entry = lookupDC(dc);
    entry->contextTarget = cairo_surface_reference(target);
    entry->origin = {LONG(clampCoordinate(x + offsetX)), LONG(clampCoordinate(y + offsetY))};
    return dc;
}

HDC createDCForSurface(Surface* surface, POINT origin) {
    if (!surface) return nullptr;
    // dropDC releases one reference, so the DC takes its own here and the caller keeps its one.
    retain(surface);
    // The DC carries the surface's window, but as a Context DC: ReleaseDC refuses it, and areas
    // drawn through it are not gathered for presenting.
    HDC dc = makeDC(DCKind::Context, surfaceWindow(surface), surface);
    lookupDC(dc)->origin = origin;
    return dc;
}

void addDrawnArea(HDC dc, const RECT& area) {
    HandleEntry* entry = lookupDC(dc);
    if (!entry || entry->dcKind != DCKind::Window) return;
    // Empty or inverted rectangles are skipped, as they would stretch the box towards a place
    // where nothing was drawn.
    if (area.right <= area.left || area.bottom <= area.top) return;
    if (!entry->hasDrawn) {
        entry->drawn = area;
        entry->hasDrawn = true;
        return;
    }
    // Grows the box to cover both areas: left 0, top 0, right 10, bottom 10 joined with 20, 5, 30,
    // 8 gives 0, 0, 30, 10, including the gap between them.
    entry->drawn.left = std::min(entry->drawn.left, area.left);
    entry->drawn.top = std::min(entry->drawn.top, area.top);
    entry->drawn.right = std::max(entry->drawn.right, area.right);
    entry->drawn.bottom = std::max(entry->drawn.bottom, area.bottom);
}

std::string handleName(const void* handle) {
    if (!handle) return "0";
    HandleEntry* entry = lookupHandle(handle);
    // The number is the slot + 1 without the generation, so the fifth slot holding a bitmap reads
    // "bitmap5", and a later bitmap in that slot gets the same name.
    const uintptr_t slot = valueOf(handle) & 0xFFFFFFFFu;
    return std::string(entry ? handleKindName(entry->kind) : "stale") + std::to_string(slot);
}

// Counts DCs as well as objects. Stock objects are left out, since they are made on demand and
// stay for the life of the process.
size_t liveHandleCount() {
    size_t count = 0;
    for (const HandleEntry& entry : handleTable().entries)
        if (entry.kind != HandleKind::Unused && !entry.stock) ++count;
    return count;
}

} // namespace core
} // namespace win32
