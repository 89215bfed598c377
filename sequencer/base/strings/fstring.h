// The text types of the program: `ConstString`, a non-owning view of a zero-terminated narrow or
// UTF-16 text, and `String`, which owns its buffer and converts itself between the two widths on
// demand.
//
// Narrow text is in the program's code page (Windows-1252, see codepage.h); wide text is UTF-16.
// A `String` allocates exactly length + 1 units of its current width on the C heap, and an empty
// `String` normally has no buffer at all. Reading a `String` through the other width converts it
// in place (text8 leaves it narrow, text16 wide), which is why even reading operations may
// reallocate: a `String` is used by one thread at a time, and a `ConstString` view must not
// outlive the buffer it points into.
//
// Case-insensitive operations fold case with one rule everywhere: ICU's simple lower-case mapping,
// per byte through Windows-1252 for narrow text and per code unit for UTF-16.
// Failures (no memory, a conversion that fails) leave the string unchanged and are reported by
// the result; nothing here throws.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstdarg>

class CmArchive;
class FStream;
class IAttributeStore;
class String;
class IStringResult;
class IString;
struct FTaggedValue;

class ConstString {
public:
    enum CompareMode { kCaseSensitive = 0, kCaseInsensitive = 1 };
    // Unicode normal forms known to `isNormalized` and `normalize`.
    enum NormalizationForm { kNormalizationC = 0 };
    // Character groups of trimming and removal.
    enum CharGroup { kSpace = 0, kNotAlphaNum = 1, kNotAlpha = 2 };
    static constexpr uint32 kMaxLength = 0x3FFFFFFF;

    ConstString();
    ConstString(const char8* text);
    ConstString(const char16* text);
    // View of other's buffer from offset on (only a positive offset moves the start).
    ConstString(const ConstString& other, int32 offset = 0);
    // View of a narrow or wide text value; other values give an empty narrow view.
    ConstString(const FTaggedValue& value);
    virtual ~ConstString();

    ConstString& operator=(const ConstString&) = delete;

    virtual int32 length() const;
    // Never null: "" when there is no narrow text.
    virtual const char8* text8() const;
    // Never null: the empty UTF-16 literal when there is no wide text.
    virtual const char16* text16() const;
    virtual const char16* text() const;
    // The raw buffer; null when there is none.
    virtual const void* ptr() const;
    virtual char8 getChar8(uint32 index) const;
    virtual char16 getChar16(uint32 index) const;

    bool isWide() const { return (lengthWord & kWideFlag) != 0; }
    bool isEmpty() const { return !buffer || (lengthWord & kLengthMask) == 0; }

    bool testChar8(uint32 index, char8 c) const;
    bool testChar16(uint32 index, char16 c) const;
    bool testChar(uint32 index, char16 c) const { return testChar16(index, c); }

    bool extract(String& result, uint32 index, int32 n = -1) const;
    int32 copyTo8(char8* out, uint32 index = 0, int32 count = -1) const;
    int32 copyTo16(char16* out, uint32 index = 0, int32 count = -1) const;
    int32 copyTo(char16* out, uint32 index = 0, int32 count = -1) const {
        return copyTo16(out, index, count);
    }
    void copyToResult(IStringResult* result) const;
    void copyToString(IString* string) const;

    int32 compare(const ConstString& other, int32 n, CompareMode mode = kCaseSensitive) const;
    int32 compare(const ConstString& other, CompareMode mode = kCaseSensitive) const {
        return compare(other, -1, mode);
    }
    int32 compareAt(uint32 index, const ConstString& other, int32 n = -1,
                    CompareMode mode = kCaseSensitive) const;
    int32 naturalCompare(const ConstString& other, CompareMode mode = kCaseSensitive) const;
    bool startsWith(const ConstString& other, CompareMode mode = kCaseSensitive) const;
    bool endsWith(const ConstString& other, CompareMode mode = kCaseSensitive) const;
    bool contains(const ConstString& other, CompareMode mode = kCaseSensitive) const;

    int32 findNext(int32 startIndex, const ConstString& str, int32 n = -1, CompareMode mode = kCaseSensitive,
                   int32 endIndex = -1) const;
    int32 findNext(int32 startIndex, char8 c, CompareMode mode = kCaseSensitive, int32 endIndex = -1) const;
    int32 findNext(int32 startIndex, char16 c, CompareMode mode = kCaseSensitive, int32 endIndex = -1) const;
    int32 findPrev(int32 startIndex, const ConstString& str, int32 n = -1,
                   CompareMode mode = kCaseSensitive) const;
    int32 findPrev(int32 startIndex, char8 c, CompareMode mode = kCaseSensitive) const;
    int32 findPrev(int32 startIndex, char16 c, CompareMode mode = kCaseSensitive) const;
    int32 countOccurrences(char8 c, uint32 startIndex = 0, CompareMode mode = kCaseSensitive) const;
    int32 countOccurrences(char16 c, uint32 startIndex = 0, CompareMode mode = kCaseSensitive) const;
    int32 getFirstDifferent(const ConstString& other, CompareMode mode = kCaseSensitive) const;

    bool isDigit(uint32 index) const;
    bool isAsciiString() const;
    bool isNormalized(NormalizationForm form = kNormalizationC) const;

    // A non-owned text value over this string's buffer.
    void toTaggedValue(FTaggedValue& out) const;
    // Hands the text to an attribute interface (a plug-in's or another module's) as the value of
    // id; true when the interface answered success.
    bool setTaggedValue(IAttributeStore* attributes, const char8* id) const;

    // Number parsing: false (out unchanged) without text or for offset >= length. Without
    // scanToEnd only the text at offset is tried; with it, one character further on each time
    // until a number is read.
    bool scanInt64(int64& value, uint32 offset = 0, bool scanToEnd = false) const;
    bool scanUInt64(uint64& value, uint32 offset = 0, bool scanToEnd = false) const;
    bool scanInt32(int32& value, uint32 offset = 0, bool scanToEnd = false) const;
    bool scanUInt32(uint32& value, uint32 offset = 0, bool scanToEnd = false) const;
    bool scanHex(uint8& value, uint32 offset = 0, bool scanToEnd = false) const;
    // Accepts one decimal comma.
    bool scanFloat(double& value, uint32 offset = 0, bool scanToEnd = false) const;

    // Start of the trailing run of decimal digits, -1 when there is none (or, with a width, when
    // the run is not exactly that long).
    int32 getTrailingNumberIndex(uint32 width = 0) const;
    int64 getTrailingNumber(int64 fallback) const;

    // Length byte (at most 255), the characters and a 0 into out, which holds 257 bytes.
    void toPascalString(char8* out) const;

protected:
    static constexpr uint32 kLengthMask = 0x3FFFFFFF;
    static constexpr uint32 kWideFlag = 0x40000000;

    uint32 len() const { return lengthWord & kLengthMask; }
    const char8* buffer8() const { return static_cast<const char8*>(buffer); }
    const char16* buffer16() const { return static_cast<const char16*>(buffer); }
    void setLength(uint32 n) const { lengthWord = (lengthWord & ~kLengthMask) | (n & kLengthMask); }
    void setWide(bool wide) const {
        lengthWord = wide ? (lengthWord | kWideFlag) : (lengthWord & ~kWideFlag);
    }

    // Mutable because a `String` converts itself on reading, which does not change its text.
    mutable void* buffer = nullptr;
    mutable uint32 lengthWord = 0;
};

class String : public ConstString {
public:
    String();
    String(const char8* text, int32 n = -1, bool isTerminated = true);
    String(const char16* text, int32 n = -1, bool isTerminated = true);
    String(const ConstString& other, int32 n = -1);
    String(const String& other);
    String(String&& other) noexcept;
    String(const FTaggedValue& value);
    ~String() override;

    // Replaces the text with a duration in words (see durationtext.h).
    String& setDuration(uint32 seconds, bool coarse);

    String& operator=(const String& other) { return assign(other); }
    String& operator=(const ConstString& other) { return assign(other); }
    String& operator=(String&& other) noexcept;
    String& operator=(const char8* text) { return assign(text); }
    String& operator=(const char16* text) { return assign(text); }

    // Reading through the other width converts the string in place.
    const char8* text8() const override;
    const char16* text16() const override;
    char8 getChar8(uint32 index) const override;
    char16 getChar16(uint32 index) const override;

    String& assign(const char8* text, int32 n = -1, bool isTerminated = true);
    String& assign(const char16* text, int32 n = -1, bool isTerminated = true);
    String& assign(const ConstString& other, int32 n = -1);
    String& assign(char8 c, int32 n);
    String& assign(char16 c, int32 n);

    String& append(const char8* text, int32 n = -1);
    String& append(const char16* text, int32 n = -1);
    String& append(const ConstString& other, int32 n = -1);
    String& append(char8 c, int32 count = 1);
    String& append(char16 c, int32 count = 1);

    String& insertAt(uint32 index, const char8* text, int32 n = -1);
    String& insertAt(uint32 index, const char16* text, int32 n = -1);
    String& insertAt(uint32 index, const ConstString& other, int32 n = -1);

    String& replace(uint32 index, int32 n, const char8* text, int32 textLength = -1);
    String& replace(uint32 index, int32 n, const char16* text, int32 textLength = -1);
    String& replace(uint32 index, int32 n, const ConstString& text, int32 textLength = -1);
    // Returns the number of replacements; with all the search resumes after each replacement.
    int32 replaceText(const char8* toReplace, const char8* replacement, bool all);
    int32 replaceText(const char16* toReplace, const char16* replacement, bool all);

    String& remove(uint32 index, int32 n = -1);
    bool removeSubString(const ConstString& str);

    // Past the end the gap is filled with spaces; storing 0 truncates.
    bool setChar8(uint32 index, char8 c);
    bool setChar16(uint32 index, char16 c);
    bool setChar(uint32 index, char16 c) { return setChar16(index, c); }

    // The buffer primitive: newLength + 1 units of the given width, terminated; the length field is
    // the caller's. newLength 0 frees the buffer.
    bool resize(uint32 newLength, bool wide, bool fill = false);
    void updateLength();

    bool toWideString(uint32 codePage = 0);
    bool toMultiByte(uint32 codePage = 0);
    bool normalize(NormalizationForm form = kNormalizationC);
    // Assigns the bytes narrow and widens them as UTF-8; false (bytes kept narrow) when invalid.
    bool fromUTF8(const char8* text);

    void swapContent(String& other);
    void take(String& other);
    // Adopts a zero-terminated heap buffer (malloc family) of the given width.
    void take(void* buffer, bool wide);
    // Hands the buffer to the caller, who frees it with free; the string becomes empty.
    void* pass();
    void passToTaggedValue(FTaggedValue& out);

    // Formatting (textformat.h tells the conversions); the result has the format's width and is
    // cut at 4095 characters.
    String& printf(const char8* format, ...);
    String& printf(const char16* format, ...);
    String& vprintf(const char8* format, va_list args);
    String& vprintf(const char16* format, va_list args);
    String& printInt64(int64 value);
    // "%lf" without the trailing zeros, keeping one digit after the point.
    String& printFloat(double value);
    bool assignValue(const FTaggedValue& value);
    // The text of id's value in an attribute interface, assigned as by assignValue; false when
    // the interface has no value for it.
    bool getTaggedValue(IAttributeStore* attributes, const char8* id);
    // Numbered names: "Macro" -> "Macro 01" -> "Macro 02". False only for width above 32.
    bool incrementTrailingNumber(uint32 width = 2, char16 separator = ' ', uint32 minNumber = 1,
                                 bool reformatOnly = false);

    bool trim(CharGroup group = kSpace);
    void removeChars(CharGroup group = kSpace);
    bool removeChars(const char8* characters);
    bool removeChars(const char16* characters);
    // A replacement of 0 means ' '.
    bool replaceChars(const char8* characters, char8 replacement);
    bool replaceChars(const char16* characters, char16 replacement = ' ');

    String& toLower();
    String& toUpper();
    void toLower(uint32 index);
    void toUpper(uint32 index);

    void fromPascalString(const uint8* in);

    // One string record of the archive form (FStream::writeStringRecord/readStringRecord): a
    // narrow string as its bytes, a wide one as UTF-8 with a marker. Reading replaces the text and
    // fails on a broken record; the archive variants use the archive's stream.
    bool writeToStream(FStream& stream) const;
    bool readFromStream(FStream& stream);
    bool writeToArchive(CmArchive& archive) const;
    bool readFromArchive(CmArchive& archive);

    // Base64 (RFC 4648 section 4) over the narrow form of the text; the result is narrow.
    bool encodeBase64();
    bool decodeBase64();
    static bool decodeBase64Char(uint8& c);

private:
    bool ownsPointer(const void* p) const;
    void freeBuffer();
    void finishLength(uint32 n);
    bool storeChar(uint32 index, char16 wide, char8 narrow);
    template <typename C> String& assignUnits(const C* text, uint32 n, bool wide);
    template <typename C> String& insertUnits(uint32 index, const C* text, uint32 n);
    template <typename C> String& replaceUnits(uint32 index, uint32 n, const C* text, uint32 textLength);
    template <typename C> int32 replaceTextImpl(const C* toReplace, const C* replacement, bool all);
    template <typename C> bool trimImpl(CharGroup group);
    template <typename C> void removeGroupImpl(CharGroup group);
    template <typename C> bool removeListImpl(const C* characters);
    template <typename C> bool replaceListImpl(const C* characters, C replacement);
};

String operator+(const ConstString& lhs, const ConstString& rhs);
String operator+(const ConstString& lhs, const char8* rhs);
String operator+(const char8* lhs, const ConstString& rhs);
String operator+(const char16* lhs, const ConstString& rhs);

bool operator==(const ConstString& lhs, const ConstString& rhs);
bool operator!=(const ConstString& lhs, const ConstString& rhs);
bool operator==(const ConstString& lhs, const char8* rhs);
bool operator!=(const ConstString& lhs, const char8* rhs);
bool operator==(const ConstString& lhs, const char16* rhs);
bool operator!=(const ConstString& lhs, const char16* rhs);
