/*
 * Describes one build of a program and carries that description to and from two stored forms. The
 * archive form has no field names, so load must read in exactly the order save writes, and the
 * stored version tells which fields exist. The attribute form finds values by key and can
 * therefore accept missing ones singly.
 */
#include "sequencer/app/project/pappversion.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstdio>
#include <cstring>

CMOBJECT_REGISTER(PAppVersion, CmObject, PAppVersion::kClassVersion)
static MetaClass appVersionSecondName(&PAppVersion::metaClass, PAppVersion::kSecondName);

PAppVersion::PAppVersion() = default;

// The base is constructed afresh instead of copied, so its state stays with the other object. A
// new field has to be added to this list by hand.
PAppVersion::PAppVersion(const PAppVersion& other)
    : CmObject(), application(other.application), version(other.version), buildDate(other.buildDate),
      internalNumber(other.internalNumber), platform(other.platform), flavour(other.flavour),
      encoding(other.encoding), language(other.language) {}

// Null texts become empty ones. Without a locale object the language falls back to the code of
// index 0.
PAppVersion::PAppVersion(const char16* applicationName, const char16* versionText, int32 number,
                         const char16* flavourText)
    : application(applicationName ? applicationName : u""), version(versionText ? versionText : u""),
      internalNumber(number), platform(kPlatform), flavour(flavourText ? flavourText : u""),
      encoding(kEncoding) {
    getProgramBuildDate(buildDate);
    FLocale* locale = FLocale::instance();
    language = FLocale::getLanguageCode(locale ? locale->getLanguageIndex() : 0);
}

// Compares name and version only; builds that differ in number, platform or language are still the
// same product. Null matches an empty text.
bool PAppVersion::isSameProduct(const char16* name, const char16* versionText) const {
    return application.compare(ConstString(name ? name : u"")) == 0 &&
           version.compare(ConstString(versionText ? versionText : u"")) == 0;
}

void PAppVersion::getText(String& out) const {
    out = application;
    out.append(" ");
    out.append(version);
}

void PAppVersion::getProgramBuildDate(String& out) {
    // The compiler's date is "Mmm dd yyyy" with a blank before a one-digit day.
    const char* date = __DATE__;
    // Three letters and the terminator, matching the "%3s" limit below.
    char month[4] = {};
    int day = 0;
    int year = 0;
    // "%d" skips any run of blanks, so "Mmm  5 yyyy" comes out as "Mmm 5 yyyy". A date of another
    // shape is passed on unchanged.
    if (std::sscanf(date, "%3s %d %d", month, &day, &year) != 3) {
        out = date;
        return;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%s %d %d", month, day, year);
    out = text;
}

// Reads straight into the members, so a failed load can leave the object partly replaced.
bool PAppVersion::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 stored = archive.getVersion();
    if (!application.readFromArchive(archive) || !version.readFromArchive(archive) ||
        !buildDate.readFromArchive(archive))
        return false;
    int32 number = 0;
    if (!stream->readInt32(number)) return false;
    internalNumber = number;
    // Version 0 ends after the number, version 1 adds the platform, and version 2 adds flavour,
    // encoding and language.
    if (stored > 0 && !platform.readFromArchive(archive)) return false;
    if (stored < 2) {
        // Cleared so that the values of the running program do not pass for those of the older
        // data.
        flavour = "";
        encoding = "";
        language = "";
    } else if (!flavour.readFromArchive(archive) || !encoding.readFromArchive(archive) ||
               !language.readFromArchive(archive)) {
        return false;
    }
    return archive.checkStream() == 0;
}

bool PAppVersion::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The chain stops at the first failed write. Its order is the format: a change here needs the
    // same change in load and a new version.
    bool ok = application.writeToArchive(archive) && version.writeToArchive(archive) &&
              buildDate.writeToArchive(archive) && stream->writeInt32(internalNumber) &&
              platform.writeToArchive(archive) && flavour.writeToArchive(archive) &&
              encoding.writeToArchive(archive) && language.writeToArchive(archive);
    return ok && archive.checkStream() == 0;
}

bool PAppVersion::storeAttributes(FAttributes& attributes) {
    attributes.setString("Application", application);
    attributes.setString("Version", version);
    attributes.setString("BuildDate", buildDate);
    attributes.setInt("InternalNumber", internalNumber);
    attributes.setString("Platform", platform);
    // An empty flavour is left out; restoreAttributes turns the missing key back into an empty
    // text.
    if (!flavour.isEmpty()) attributes.setString("Flavour", flavour);
    attributes.setString("Encoding", encoding);
    attributes.setString("Language", language);
    return true;
}

bool PAppVersion::restoreAttributes(FAttributes& attributes) {
    String name;
    String text;
    // Name and version are required and read into locals first, so a refusal leaves the object
    // untouched.
    if (!attributes.getString("Application", name) || !attributes.getString("Version", text)) return false;
    application = name;
    version = text;
    attributes.getString("BuildDate", buildDate);
    int32 number = internalNumber;
    if (attributes.getInt("InternalNumber", number)) internalNumber = number;
    attributes.getString("Platform", platform);
    // Missing keys give empty texts here, while a missing number above keeps its present value.
    if (!attributes.getString("Flavour", flavour)) flavour = "";
    if (!attributes.getString("Encoding", encoding)) encoding = "";
    if (!attributes.getString("Language", language)) language = "";
    return true;
}
