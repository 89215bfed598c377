// `PAppVersion`: the record of the program that wrote a project file. The writer stores a fresh
// record of the running application as the first root ("Version") of every project file; the
// reader hands the stored record to the application's acceptance test, keeps it in the loaded
// document and quotes its text in messages ("created with %s"). A made-up record stands for old
// files that carry none.
//
// Registered as "PAppVersion" (class version 2) and under the second name "Application Version".
//
// Binary form: application, version and build date (archive strings), the internal number
// (int32 in the stream's byte order), then platform (class version 1 and later), flavour,
// encoding and language (class version 2 and later). Attribute form: "Application", "Version",
// "BuildDate", "InternalNumber", "Platform", "Flavour" (only when not empty), "Encoding",
// "Language"; a restore without "Application" or "Version" fails.
//
// A plain value object; one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class PAppVersion : public CmObject {
public:
    CMOBJECT_CLASS(PAppVersion, CmObject)

    static constexpr int16 kClassVersion = 2;
    static constexpr const char8* kSecondName = "Application Version";
    // This program's platform word.
    static constexpr const char8* kPlatform = "Linux64";
    static constexpr const char8* kEncoding = "UTF-8";

    // Every text empty, internal number 0 (what the class registry makes for a reader).
    PAppVersion();
    PAppVersion(const PAppVersion& other);
    // The record of a running application: the given four fields, with the build date, the
    // platform, the encoding and the user's two-letter interface language filled in.
    PAppVersion(const char16* application, const char16* version, int32 internalNumber,
                const char16* flavour);
    PAppVersion& operator=(const PAppVersion&) = delete;

    // True when application and version equal the given texts exactly (case-sensitive).
    bool isSameProduct(const char16* name, const char16* versionText) const;
    // "<application> <version>".
    void getText(String& out) const;

    const String& getApplication() const { return application; }
    const String& getVersion() const { return version; }
    const String& getBuildDate() const { return buildDate; }
    int32 getInternalNumber() const { return internalNumber; }
    const String& getPlatform() const { return platform; }
    const String& getFlavour() const { return flavour; }
    const String& getEncoding() const { return encoding; }
    const String& getLanguage() const { return language; }

    // This program's build date: three-letter English month, day, four-digit year, separated by
    // blanks ("Dec 20 2026").
    static void getProgramBuildDate(String& out);

    // Load branches on the stored class version and always succeeds unless the stream breaks
    // (a stream error or a broken string record fails the load). Restore fails without
    // "Application" or "Version".
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PAppVersion(*this); }

private:
    String application;
    String version;
    String buildDate;
    int32 internalNumber = 0;
    String platform;
    String flavour;
    String encoding;
    String language;
};
