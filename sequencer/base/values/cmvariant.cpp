/*
 * Keeps one value as a type word plus a union, where the word alone decides which union member is
 * live and whether it has to be freed. Setters call clear() before they write, so an owned text or
 * object is given up before its storage is reused. Comparisons go by kind: two texts of different
 * width meet as UTF-16, other mixed pairs meet as doubles through getFloat(). Storing writes the
 * type word beside the value, and restoring checks that word before it picks a union member.
 */
#include "sequencer/base/values/cmvariant.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

CMOBJECT_REGISTER(CmVariant, CmObject, 0)

namespace {

// The extra byte brings the terminating zero along, so "abc" takes four. Text must not be null;
// the copy comes from new[], which clear() matches with delete[].
char8* copyText8(const char8* text) {
    const size_t length = std::strlen(text);
    auto* copy = new char8[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Lengths count char16 units, not bytes; char_traits does the scaling, and the extra unit is the
// terminator.
char16* copyText16(const char16* text) {
    const size_t length = std::char_traits<char16>::length(text);
    auto* copy = new char16[length + 1];
    std::char_traits<char16>::copy(copy, text, length + 1);
    return copy;
}

// 1 when a is greater, 0 when equal, -1 otherwise (a NaN on either side included).
int32 compareNumbers(double a, double b) {
    if (a > b) return 1;
    if (a == b) return 0;
    return -1;
}

// strcmp and string compare promise only a sign, so a difference of 25 becomes 1 here.
int32 signOf(int32 difference) {
    return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

// Two texts as UTF-16 (a narrow text widened through the code page), case-sensitive.
int32 compareTexts(const String& a, const String& b) {
    const std::u16string wideA(a.text16());
    const std::u16string wideB(b.text16());
    // The order follows UTF-16 code units, not an alphabet: "Z" sorts before "a".
    return signOf(wideA.compare(wideB));
}

// Lets a null text read as an empty one where a null pointer would break the callers.
const char8* orEmpty(const char8* text) {
    return text ? text : "";
}

const char16* orEmpty(const char16* text) {
    return text ? text : u"";
}

} // namespace

CmVariant::CmVariant(const char16* text) {
    setString16(text, true);
}

// The member defaults make this an empty variant before the body runs, so the assignment's clear()
// finds nothing to free.
CmVariant::CmVariant(const CmVariant& other) : CmObject(other) {
    *this = other;
}

CmVariant& CmVariant::operator=(const CmVariant& other) {
    // Without this test clear() would free the very text or object that is about to be copied.
    if (this == &other) return *this;
    clear();
    // Leaving kOwned out means ownership is decided anew: a copy of a borrowed text is an owned
    // one.
    const uint16 kind = other.getKind();
    switch (kind) {
    case kText8:
        setString8(other.text8, true);
        break;
    case kText16:
        setString16(other.text16, true);
        break;
    case kObject:
        // Type and pointer first form a borrowed null object. kOwned is added only once clone()
        // has returned something that clear() can release.
        type = kObject;
        object = nullptr;
        if (other.object) {
            object = other.object->clone();
            if (object) type = kObject | kOwned;
        }
        break;
    default:
        // Empty, integer and float share this branch, as the 64-bit member covers the whole value.
        type = kind;
        integer = other.integer;
        break;
    }
    return *this;
}

CmVariant::~CmVariant() {
    clear();
}

bool CmVariant::isValidType(int64 word) {
    // 0x3F is the five kind bits and kOwned together; anything outside is refused before the bit
    // tests.
    if (word < 0 || word > 0x3F) return false;
    const int64 kind = word & ~int64(kOwned);
    // kOwned alone (0x20) also leaves kind 0, but it is refused: only a plain 0 is empty.
    if (kind == 0) return word == 0;
    // Passes when a single bit is set: 0x8 & 0x7 is 0, while two kinds such as 0xC & 0xB leave 0x8
    // and fail.
    return (kind & (kind - 1)) == 0;
}

void CmVariant::clear() {
    if (isOwned()) {
        if (getKind() == kText8) delete[] text8;
        if (getKind() == kText16) delete[] text16;
        // restoreAttributes() sets kOwned without looking at the object, so a null pointer has to
        // be expected here.
        if (getKind() == kObject && object) object->release();
    }
    // Resetting the word makes a second clear() do nothing, which the setters and the destructor
    // rely on.
    type = kEmpty;
    integer = 0;
}

void CmVariant::setInteger(int64 value) {
    // Has to come before the write: the union shares its storage, so the number would overwrite a
    // pointer that still needs freeing.
    clear();
    type = kInteger;
    integer = value;
}

void CmVariant::setFloat(double value) {
    clear();
    type = kFloat;
    floating = value;
}

void CmVariant::setString8(const char8* text, bool copy) {
    // Runs before the copy is made, so text must not point into a buffer this variant owns.
    clear();
    // A null text is never marked as owned, even when a copy is asked for.
    const bool own = copy && text;
    type = static_cast<uint16>(own ? kText8 | kOwned : kText8);
    // The const_cast only fits the union member; a borrowed text is neither written nor freed
    // through it.
    text8 = own ? copyText8(text) : const_cast<char8*>(text);
}

void CmVariant::setString16(const char16* text, bool copy) {
    clear();
    const bool own = copy && text;
    type = static_cast<uint16>(own ? kText16 | kOwned : kText16);
    text16 = own ? copyText16(text) : const_cast<char16*>(text);
}

void CmVariant::setObject(FUnknown* value) {
    clear();
    type = kObject;
    object = castToCmObject(value);
    // Testing value as well keeps a null interface from getting a wrapper.
    if (!object && value) {
        object = new CmDelegatingUnknown(value);
        type = kObject | kOwned;
    }
}

void CmVariant::setObject(CmObject* value, bool own) {
    clear();
    if (own && value) value->addRef();
    // Uses the same condition as the addRef() above, so each reference taken here is matched by
    // the release in clear().
    type = static_cast<uint16>(own && value ? kObject | kOwned : kObject);
    object = value;
}

// Replaces the pointer in place and leaves the borrowed text to its holder. Objects stay borrowed;
// they need setObject() with own set.
void CmVariant::makeOwned() {
    // Copying an owned text again would lose the only pointer to the first copy.
    if (isOwned()) return;
    if (getKind() == kText8 && text8) {
        text8 = copyText8(text8);
        type |= kOwned;
    } else if (getKind() == kText16 && text16) {
        text16 = copyText16(text16);
        type |= kOwned;
    }
}

void CmVariant::fromTaggedValue(const FTaggedValue& value) {
    // The setters clear too; this call serves the default branch, which sets nothing and would
    // otherwise keep the old value.
    clear();
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        setInteger(value.value.intValue);
        break;
    case FTaggedValue::kFloat:
        setFloat(value.value.floatValue);
        break;
    case FTaggedValue::kString8:
        setString8(value.value.string8, true);
        break;
    case FTaggedValue::kString16:
        setString16(value.value.string16, true);
        break;
    case FTaggedValue::kObject:
        setObject(value.value.object);
        // An object the tagged value held a reference on is held by the variant too.
        if (value.isOwned() && object && !isOwned() && castToCmObject(value.value.object)) {
            // setObject() has only borrowed at this point, so this is the reference clear()
            // releases later. A wrapped foreign object does not get here, since its variant is
            // already marked as owned.
            object->addRef();
            type |= kOwned;
        }
        break;
    default:
        break;
    }
}

double CmVariant::getFloat() const {
    switch (getKind()) {
    case kFloat:
        return floating;
    case kInteger:
        // A double holds integers exactly only up to 2^53, so 9007199254740993 becomes
        // 9007199254740992.
        return double(integer);
    case kText8: {
        double value = 0;
        // sscanf reads as far as the text fits a number: "12.5 dB" gives 12.5, "dB" gives 0. The
        // decimal mark follows the C locale.
        if (!text8 || std::sscanf(text8, "%lf", &value) != 1) return 0;
        return value;
    }
    case kText16: {
        double value = 0;
        if (!text16 || !ConstString(text16).scanFloat(value, 0, true)) return 0;
        return value;
    }
    default:
        return 0;
    }
}

int64 CmVariant::getInt() const {
    switch (getKind()) {
    case kInteger:
        return integer;
    case kFloat:
        // 2.9 gives 2 and -2.9 gives -2; the helper also covers NaN and values out of range, where
        // a plain cast is undefined.
        return floatToInt64(floating);
    case kText8: {
        // One decimal number after optional blanks; beyond the 64-bit range the nearest bound.
        if (!text8) return 0;
        char* end = nullptr;
        const long long value = std::strtoll(text8, &end, 10);
        // end stays at the start when there are no digits, so "px" gives 0 while "42px" gives 42.
        return end != text8 ? int64(value) : 0;
    }
    case kText16: {
        int64 value = 0;
        if (!text16 || !ConstString(text16).scanInt64(value, 0, true)) return 0;
        return value;
    }
    default:
        return 0;
    }
}

bool CmVariant::toString(String& out) const {
    switch (getKind()) {
    case kText8:
        out.assign(orEmpty(text8));
        return true;
    case kText16:
        out.assign(orEmpty(text16));
        return true;
    case kInteger:
        out.printf("%I64d", integer);
        return true;
    case kFloat:
        out.printf("%.2lf", floating);
        return true;
    case kObject:
        if (!object) return false;
        // The static_cast relies on this name test, so both must name the same class; the same
        // holds for `CmTime` below.
        if (object->isTypeOf("CmString")) {
            out.assign(static_cast<const CmString*>(object)->getString());
            return true;
        }
        if (object->isTypeOf("CmTime")) {
            const auto* time = static_cast<const CmTime*>(object);
            String date;
            String clock;
            time->date().print(date, 0);
            time->print(clock, false);
            out.assign(date);
            out.append(u' ');
            out.append(clock);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CmVariant::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmVariant")) return CmObject::isEqual(other);
    const auto& that = *static_cast<const CmVariant*>(other);
    // Settled before the kinds are compared, or an empty variant would equal integer 0 through
    // getFloat().
    if (that.isEmpty()) return isEmpty();
    if (isEmpty()) return false;
    const uint16 kind = getKind();
    if (kind != that.getKind()) {
        if (isText() && that.isText()) {
            String a;
            String b;
            toString(a);
            that.toString(b);
            return compareTexts(a, b) == 0;
        }
        // Text "5" equals integer 5 this way.
        return getFloat() == that.getFloat();
    }
    switch (kind) {
    case kFloat:
        return floating == that.floating;
    case kText8:
        // A null text and an empty one count as equal.
        return std::strcmp(orEmpty(text8), orEmpty(that.text8)) == 0;
    case kText16:
        return std::u16string(orEmpty(text16)) == std::u16string(orEmpty(that.text16));
    case kObject:
        // Both pointers must be set, so two null objects are not equal.
        return object && that.object && object->isEqual(that.object);
    default:
        return integer == that.integer;
    }
}

int32 CmVariant::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmVariant")) return CmObject::compare(other);
    const auto& that = *static_cast<const CmVariant*>(other);
    const uint16 kind = getKind();
    if (kind != that.getKind()) {
        if (isText() && that.isText()) {
            String a;
            String b;
            toString(a);
            that.toString(b);
            return compareTexts(a, b);
        }
        return compareNumbers(getFloat(), that.getFloat());
    }
    // If either text is null, the pair falls through to the numeric comparison at the end, where
    // the null counts as 0.
    if (kind == kText8 && text8 && that.text8) return signOf(std::strcmp(text8, that.text8));
    if (kind == kText16 && text16 && that.text16)
        return signOf(std::u16string(text16).compare(std::u16string(that.text16)));
    if (kind == kObject && object && that.object) return object->compare(that.object);
    return compareNumbers(getFloat(), that.getFloat());
}

bool CmVariant::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kTypeKey, type);
    switch (getKind()) {
    case kObject:
        if (object) {
            // The tree holds a reference of its own: the variant may let go of the object first.
            object->addRef();
            attributes.setObject(kObjectKey, object, true);
        }
        break;
    case kFloat:
        attributes.setFloat(kFloatKey, floating);
        break;
    case kText8:
        attributes.setString8(kTextKey, text8, true);
        break;
    case kText16:
        attributes.setString(kTextKey, text16, true);
        break;
    default:
        // An empty variant lands here too and stores 0, a value that restoring does not read.
        attributes.setInt(kIntegerKey, integer);
        break;
    }
    return true;
}

bool CmVariant::restoreAttributes(FAttributes& attributes) {
    clear();
    int64 word = 0;
    // A word of two kinds would read one stored value as both (a number freed as a text): only a
    // real type word is taken.
    if (!attributes.getInt(kTypeKey, word) || !isValidType(word)) return false;
    // A text stored as borrowed (0x8) and one stored as owned (0x28) take the same branch.
    const uint16 kind = static_cast<uint16>(word & ~int64(kOwned));
    switch (kind) {
    case kEmpty:
        break;
    case kObject:
        object = attributes.getObject(kObjectKey);
        type = kObject | kOwned;
        break;
    case kFloat:
        type = static_cast<uint16>(word);
        floating = attributes.getFloatValue(kFloatKey);
        break;
    case kText8:
        type = kText8;
        // Borrowed from the tree only until makeOwned() has copied it; a null text stays unowned.
        text8 = const_cast<char8*>(attributes.getString8(kTextKey));
        makeOwned();
        break;
    case kText16:
        type = kText16;
        text16 = const_cast<char16*>(attributes.getString(kTextKey));
        makeOwned();
        break;
    default:
        // Only kInteger gets here, as isValidType() has refused every word outside the known
        // kinds.
        type = static_cast<uint16>(word);
        integer = attributes.getIntValue(kIntegerKey);
        break;
    }
    return true;
}
