// The shapes of OLE's data transfer that the drag and drop and clipboard classes are written in:
// the result codes, the clipboard format ids, FORMATETC and STGMEDIUM, and the data object and
// format enumerator interfaces. They stay inside this layer: the seam below speaks X targets and
// bytes (sequencer/win/plat/selection.h, dragdrop.h), the window system above speaks
// `IDataSource` and drag results 0, 1 and 2.
//
// A medium's "global memory" is a byte block owned by the medium; `releaseStgMedium` frees it.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

namespace ole {

// Result codes, with the values OLE gives them.
enum : tresult {
    S_OK = 0,
    S_FALSE = 1,
    DRAGDROP_S_DROP = 0x00040100,
    DRAGDROP_S_CANCEL = 0x00040101,
    DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102,
    E_NOTIMPL = static_cast<tresult>(0x80004001),
    E_NOINTERFACE = static_cast<tresult>(0x80004002),
    E_FAIL = static_cast<tresult>(0x80004005),
    E_UNEXPECTED = static_cast<tresult>(0x8000FFFF),
    E_OUTOFMEMORY = static_cast<tresult>(0x8007000E),
    DV_E_FORMATETC = static_cast<tresult>(0x80040064),
    STG_E_INSUFFICIENTMEMORY = static_cast<tresult>(0x800300FD),
};

// Clipboard formats. Registered formats ("Rich Text Format") get ids from 0xC000 on.
enum : uint16 { CF_TEXT = 1, CF_DIB = 8, CF_UNICODETEXT = 13, CF_HDROP = 15 };
constexpr uint16 kFirstRegisteredFormat = 0xC000;
// The name of the rich text format.
constexpr const char* kRichTextFormatName = "Rich Text Format";

enum : uint32 { DVASPECT_CONTENT = 1 };
enum : uint32 { TYMED_NULL = 0, TYMED_HGLOBAL = 1 };

// OLE key state bits of drop notifications.
enum : uint32 {
    MK_LBUTTON = 0x01,
    MK_RBUTTON = 0x02,
    MK_SHIFT = 0x04,
    MK_CONTROL = 0x08,
    MK_MBUTTON = 0x10,
    MK_ALT = 0x20,
};

enum : uint32 { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };

struct FORMATETC {
    uint16 cfFormat = 0;
    void* ptd = nullptr; // target device: always none
    uint32 dwAspect = DVASPECT_CONTENT;
    int32 lindex = -1;
    uint32 tymed = TYMED_HGLOBAL;
};

// The format's full FORMATETC as this layer hands it out.
inline FORMATETC formatEtc(uint16 format) {
    FORMATETC etc;
    etc.cfFormat = format;
    return etc;
}

struct STGMEDIUM {
    uint32 tymed = TYMED_NULL;
    std::vector<uint8> hGlobal; // the medium's memory block
    FUnknown* pUnkForRelease = nullptr;
};

// Frees the medium's memory and releases its release object.
void releaseStgMedium(STGMEDIUM& medium);

// The id of a registered clipboard format, made on first use and kept for the process; 0 for an
// empty name.
uint16 registerClipboardFormat(const char* name);
// The id of "Rich Text Format".
uint16 richTextFormat();

class IEnumFORMATETC : public FUnknown {
public:
    // {00000103-0000-0000-C000-000000000046}
    static constexpr TUID iid = makeTUID(0x00000103, 0x00000000, 0xC0000000, 0x00000046);

    virtual tresult Next(uint32 count, FORMATETC* out, uint32* fetched) = 0;
    virtual tresult Skip(uint32 count) = 0;
    virtual tresult Reset() = 0;
    virtual tresult Clone(IEnumFORMATETC** out) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

enum : uint32 { DATADIR_GET = 1, DATADIR_SET = 2 };

class IDataObject : public FUnknown {
public:
    // {0000010E-0000-0000-C000-000000000046}
    static constexpr TUID iid = makeTUID(0x0000010E, 0x00000000, 0xC0000000, 0x00000046);

    virtual tresult GetData(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual tresult GetDataHere(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual tresult QueryGetData(const FORMATETC& format) = 0;
    virtual tresult GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) = 0;
    virtual tresult SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) = 0;
    virtual tresult EnumFormatEtc(uint32 direction, IEnumFORMATETC** out) = 0;
    virtual tresult DAdvise(const FORMATETC& format, uint32 flags, FUnknown* sink, uint32* connection) = 0;
    virtual tresult DUnadvise(uint32 connection) = 0;
    virtual tresult EnumDAdvise(FUnknown** out) = 0;

protected:
    ~IDataObject() = default;
};

class IDropSource : public FUnknown {
public:
    // {00000121-0000-0000-C000-000000000046}
    static constexpr TUID iid = makeTUID(0x00000121, 0x00000000, 0xC0000000, 0x00000046);

    virtual tresult QueryContinueDrag(bool escapePressed, uint32 keyState) = 0;
    virtual tresult GiveFeedback(uint32 effect) = 0;

protected:
    ~IDropSource() = default;
};

// Asked of a data object of this process: the object itself, to read its drag image.
// {49876961-11B9-4542-8CD4-DC9905751333}
constexpr TUID kDragImageIid = makeTUID(0x49876961, 0x11B94542, 0x8CD4DC99, 0x05751333);

} // namespace ole
