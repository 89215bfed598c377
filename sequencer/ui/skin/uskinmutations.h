// `USkinMutations`: the list of title and tooltip texts kept beside a skin in "mutations.xml":
// `<skin><mutations><string title="..."/>...</mutations></skin>`. One process-wide object, made
// by the shut-down procedure "Mutations" (level 0), which then saves it.
//
// Reading is lenient: every "string" element anywhere in the file that has a "title" adds one
// entry, in file order; other elements and the nesting are not looked at. At most kMaxEntries
// entries are read; a longer file is cut there. A missing or unreadable file, or no skin, gives
// an empty list.
//
// The file is read from the current skin (its folder or package) and written back beside the
// file it came from, only when the skin is a folder that can be written, only when the number of
// entries changed since reading, and by a temporary file renamed over the old one: a packed or
// read-only skin is never written, nor is any other folder.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <string>
#include <vector>

class FStream;
class FXmlAttribute;
class String;
class UIWizard;

class USkinMutations : public FObject {
public:
    FOBJECT_TYPE(USkinMutations, FObject)

    static constexpr const char8* kFileName = "mutations.xml";
    static constexpr const char8* kRootTag = "skin";
    static constexpr const char8* kListTag = "mutations";
    static constexpr const char8* kEntryTag = "string";
    static constexpr const char8* kTextAttribute = "title";
    // The attribute names whose texts collect keeps.
    static constexpr const char8* kTitleName = "[title]";
    static constexpr const char8* kTipName = "[tip]";
    static constexpr size_t kMaxEntries = 10000;
    // The shut-down procedure that makes and saves the list.
    static constexpr const char8* kProcedureName = "Mutations";

    // Reads the list of wizard's skin (the global skin manager when null).
    explicit USkinMutations(UIWizard* wizard = nullptr);

    // The process's list; null until the shut-down procedure made it.
    static USkinMutations* instance();
    // The shut-down procedure's work: makes the list once (not after the singletons went), then
    // saves it. Always true.
    static bool shutDown();

    // Adds text when attribute is named "[title]" or "[tip]" (exactly) and the list does not
    // hold it yet.
    void collect(const FXmlAttribute* attribute, const String* text);
    // Writes the file when the entry count changed since reading (see above); false when
    // nothing was written.
    bool save();

    const std::vector<std::string>& getEntries() const { return entries; }
    size_t getLoadedCount() const { return loadedCount; }
    // The folder the list is written to; empty for a packed, read-only or missing skin.
    const std::string& getWritableFolder() const { return writableFolder; }

    // The lenient reader over any stream; false when the stream does not parse to its end (the
    // entries read until then are kept).
    static bool readEntries(FStream* stream, std::vector<std::string>& out);
    // The file's text for the entries, as the writer writes it.
    static std::string writeEntries(const std::vector<std::string>& entries);

private:
    std::vector<std::string> entries;
    size_t loadedCount = 0;
    std::string writableFolder;
};
