// `StringTableReader`: reads one string table (a file's bytes, a resource or a block of memory)
// and hands its languages and entries to an `IStringTableHandler`.
//
// A table lists languages with their display names and, for every key (the English text), its
// text in each language:
//     <Translation>
//       <LanguageTable><language key="de">Deutsch</language></LanguageTable>
//       <StringTable><String Key="Cancel"><de>Abbrechen</de></String></StringTable>
//     </Translation>
// It comes in two forms. The UTF-8 form is well-formed XML (it starts with the byte-order mark or
// declares encoding="utf-8" near its start) and goes through the XML parser. The legacy form is
// 8-bit text in a looser syntax, read by a scanner of its own that converts texts with the ANSI
// page (Windows-1252), or with code page 932 in a "jp" element, and reports errors with a context
// window around the place they were found. In both forms backslash-n and backslash-t in keys and
// texts stand for a line feed and a tab, and a text "=" means the key itself.
//
// The data is outside data: the legacy scanner holds one start tag (its name and at most eight
// attributes) or one text in a fixed 32,768-byte token buffer and refuses elements nested deeper
// than kMaxDepth. One reader per read, on one thread; the data must not change meanwhile.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

class IStringTableHandler;

class StringTableReader {
public:
    static constexpr uint32 kTokenBufferSize = 32768;
    static constexpr int32 kMaxAttributes = 8;
    // Elements inside each other, counted from the outermost; the tables need four.
    static constexpr int32 kMaxDepth = 16;

    // The legacy form's error texts.
    static constexpr const char8* kUnsupportedBangTag = "Non supported '<!' tag";
    static constexpr const char8* kCommentTooLong = "Too long comment";
    static constexpr const char8* kCommentNotClosed = "Non closed comment";
    static constexpr const char8* kInstructionTooLong = "Too long processing instruction";
    static constexpr const char8* kInstructionNotClosed = "Non closed processing instruction ( '<? ... ?>')";
    static constexpr const char8* kEndTagSyntax = "syntax error at end tag";
    static constexpr const char8* kUnexpectedEndTag = "Non expected end tag";
    static constexpr const char8* kTooManyAttributes = "Too many attribute/value pairs";
    static constexpr const char8* kAttributeNotValid = "Attribute field not valid";
    static constexpr const char8* kNameNotLegal = "Name is not legal";
    static constexpr const char8* kNameTooLong = "Name too long";
    static constexpr const char8* kValueNotValid = "Attribute value invalid (or too long)";
    static constexpr const char8* kLanguageAttributeName = "This tag doesnt support this attribute name!";
    static constexpr const char8* kLanguageAttributeCount =
        "The language tag requires a single key/value pair!";
    static constexpr const char8* kTagNotSupported = "This tag is not supported in that context!";
    static constexpr const char8* kKeyAlreadySet = "The string key is already set!";
    static constexpr const char8* kStringAttributeName =
        "The string tag doesn't support this attribute name!";
    static constexpr const char8* kStringAttributeCount =
        "The string tag requires a single 'key' attribute with value!";
    static constexpr const char8* kKeyFirst = "You must set the string key first!";
    static constexpr const char8* kNoAttributesHere =
        "Attribute/value pairs are not supported in that context!";
    static constexpr const char8* kTranslationNotFinished = "You haven't finished the previous translation!";
    static constexpr const char8* kNoAttributesOrUnknown =
        "This tag doesn't support attributes (or unknown tag)!";
    static constexpr const char8* kLanguageCodeNotSet =
        "The language code is not set! Can't read a language name yet!";
    static constexpr const char8* kKeyNotSet = "The key is not set!";
    static constexpr const char8* kLanguageNotSet = "The language is not set!";
    static constexpr const char8* kNoContextForText = "The context is not valid for raw text yet!";
    static constexpr const char8* kNestedTooDeeply = "Elements nested too deeply";
    // Between the context before an error and the bytes after it.
    static constexpr const char8* kErrorMarker = "  <====== HERE ======  ";
    // The format check's text, filled with the line.
    static constexpr const char8* kPrintfMismatch = "printf mismatch at line %d";

    // Neither handler nor data are owned. Without readLanguageNames the language elements are
    // checked but not handed on.
    StringTableReader(IStringTableHandler* handler, const uint8* data, uint32 size, bool readLanguageNames);

    // Reads the whole table: true when it was read to the end. On failure the error text and line
    // are set and, with showErrors, shown in an alert box. Entries handed on before stay.
    bool read(bool showErrors);

    // Whether the data is read as the UTF-8 form.
    static bool isUtf8Form(const uint8* data, uint32 size);

    const String& getErrorMessage() const { return errorMessage; }
    int32 getErrorLine() const { return errorLine; }

private:
    bool readUtf8();
    bool readLegacy();

    IStringTableHandler* handler;
    const uint8* data;
    uint32 size;
    bool readLanguageNames;
    String errorMessage;
    int32 errorLine = -1;
};

// Reads a table without alerts and checks that the printf formats of every text match its key's
// ("%s" against "%s", "%d" against "%d", ...). True when the table was read to the end; otherwise
// error is the mismatch (kPrintfMismatch) or the reader's error text, and line its line.
bool checkStringTableFormats(const uint8* data, uint32 size, String& error, int32& line);
