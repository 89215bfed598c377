/*
 * Converts between native file paths and "file" URLs, in both directions. An FNPath becomes an
 * FUrl, and an FUrl that names a local file becomes an FNPath. The source object alone decides the
 * direction; the requested class name only has to be one that the result may be asked for as. One
 * converter is queued with ObjectConverter, either by the start-up procedure or by an earlier
 * direct call.
 */
#include "sequencer/foundation/net/urlpathconverter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/furl.h"

#include <cstring>
#include <mutex>

CMOBJECT_REGISTER(UrlPathConverter, ObjectConverter, 0)

namespace {

// "CmObject" is accepted for both directions, so a caller that names no specific class still gets
// the conversion.
bool isOneOf(const char8* className, const char8* a, const char8* b) {
    return className && (std::strcmp(className, a) == 0 || std::strcmp(className, b) == 0 ||
                         std::strcmp(className, "CmObject") == 0);
}

// The native path a "file" URL names, or false.
bool localPathOf(CmObject* object, String& out) {
    // The type test must come first, as the static_cast is valid only for an FUrl.
    return object && object->isTypeOf("FUrl") && static_cast<FUrl*>(object)->getLocalFilePath(out);
}

} // namespace

tresult UrlPathConverter::canConvert(FUnknown* object, const char8* className) {
    CmObject* source = castToCmObject(object);
    if (!source) return kResultFalse;
    if (source->isTypeOf("FNPath")) return isOneOf(className, "FUrl", "FPath") ? kResultOk : kResultFalse;
    // The path is extracted only to learn whether there is one; convert extracts it again.
    String local;
    if (localPathOf(source, local)) return isOneOf(className, "FNPath", "FPath") ? kResultOk : kResultFalse;
    return kResultFalse;
}

FUnknown* UrlPathConverter::convert(FUnknown* object, const char8* className) {
    // This check also covers the code below: source is not null, and one that is not an FNPath is
    // an FUrl with a local path, so the result of localPathOf need not be tested.
    if (canConvert(object, className) != kResultOk) return nullptr;
    CmObject* source = castToCmObject(object);
    if (source->isTypeOf("FNPath")) {
        String text;
        static_cast<FNPath*>(source)->getFullPath(text);
        // URLs separate folders with "/", so "Songs\a.mid" becomes "Songs/a.mid" before it is
        // encoded.
        text.replaceChars(u"\\", u'/');
        // Encoded, so that a "%" or blank in a file name comes back unchanged from the decoding
        // on the way back.
        auto* url = new FUrl(u"file", u"", uint16(0), u"");
        url->setFile(text.text16(), true);
        return static_cast<FObject*>(url);
    }
    String local;
    localPathOf(source, local);
    return static_cast<FObject*>(new FNPath(local.text16(), FPath::kFile));
}

void registerUrlPathConverter() {
    static std::once_flag once;
    // Lets a direct call and the start-up procedure both run, in either order or on different
    // threads, while adding a single converter.
    std::call_once(once, [] {
        auto* converter = new UrlPathConverter;
        ObjectConverter::addPendingConverter(converter);
        converter->release();
    });
}

namespace {

// Gives the registration the bool result that start-up procedures return.
bool registerUrlPathConverterAtStart() {
    registerUrlPathConverter();
    return true;
}

// The converter waits for the registry from start-up on, as the other converters do.
const OneTimeProcedure urlPathConverterProcedure(true, &registerUrlPathConverterAtStart, "UrlPathConverter",
                                                 50);

} // namespace
