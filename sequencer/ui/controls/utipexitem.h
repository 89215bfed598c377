// `UTipExItem`: one extended tip of "tipex.xml": its identifier (the key the views name with
// "tipexID"), a title, an optional longer explanation ("brief"), an optional link to a help page
// (a path relative to the tip file's language folder) and flags. Entries compare and hash by
// identifier, case-sensitively, so a table finds one by a probe entry holding only the
// identifier.
//
// `readTipFile` is the reader of the tip file: UTF-8 XML in which only "tip" (with "ID"),
// "title", "brief", "link" and "dynamic" (with "style") count; everything else is ignored. A
// "tip" inside an open tip makes the whole file fail. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmHashTable;

class UTipExItem : public CmObject {
public:
    CMOBJECT_CLASS(UTipExItem, CmObject)

    enum Flags : int32 {
        kShowsKeyCode = 1, // the title is followed by the key binding of the view's command
        kLinkOnly = 2,     // made by a "link" element outside any tip
    };

    explicit UTipExItem(const char16* identifier = nullptr);
    UTipExItem(const UTipExItem& other);
    UTipExItem& operator=(const UTipExItem&) = delete;
    CmObject* clone() const override { return new UTipExItem(*this); }
    CMOBJECT_DECLARE_VALUE_OPS

    String id;
    String title;
    String brief;
    String link;
    int32 flags = 0;
};

// The file of the tips and its elements.
struct TipFile {
    static constexpr const char8* kFileName = "tipex.xml";
    static constexpr const char8* kTipTag = "tip";
    static constexpr const char8* kIdAttribute = "ID";
    static constexpr const char8* kTitleTag = "title";
    static constexpr const char8* kBriefTag = "brief";
    static constexpr const char8* kLinkTag = "link";
    static constexpr const char8* kDynamicTag = "dynamic";
    static constexpr const char8* kStyleAttribute = "style";
    static constexpr const char8* kKeyCodeStyle = "keyCode";
    // A tip file larger than this is not read.
    static constexpr int64 kMaxFileSize = 16 * 1024 * 1024;
    // Texts of one element are cut at this length.
    static constexpr int32 kMaxTextLength = 64 * 1024;
};

// Adds the entries of a tip file to the table (which owns them). False for a file that does not
// parse, with the reader's error text in error when given; the entries read before the error
// stay in the table for the caller to remove.
bool readTipFile(const char8* data, int64 size, CmHashTable& table, String* error);
