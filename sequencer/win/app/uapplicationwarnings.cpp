// The warnings collected while a project is read: each unsupported kind of data is reported
// once per load; at the end they are shown in a list, with a way to export them to a text file.
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/app/substitutetext.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"

#include <set>
#include <string>

namespace {

// The exported list is a plain file of the user's (less the umask).
constexpr unsigned kExportFileMode = 0644;

FTranslatedString kIgnoredData = {
    WideLiteralCache::instance()->wideString("The project file contains '%s' data which is not supported by "
                                             "this program version. The data is ignored."),
    nullptr};
FTranslatedString kDiscardedData = {WideLiteralCache::instance()->wideString(
                                        "The project file contains '%s' data which is not supported by this "
                                        "program version. The data is being discarded."),
                                    nullptr};
FTranslatedString& kOk = FStandardTexts::kOk;
FTranslatedString kExportWarnings = {WideLiteralCache::instance()->wideString("Export Warnings"), nullptr};
FTranslatedString kWarnings = {WideLiteralCache::instance()->wideString(" Warnings"), nullptr};
FTranslatedString kOnLoading = {WideLiteralCache::instance()->wideString("On loading: "), nullptr};
FTranslatedString kExportFailed = {
    WideLiteralCache::instance()->wideString("The warnings could not be written to '%s'."), nullptr};

// Names reported during this load, compared exactly.
std::set<std::string>& reportedNames() {
    // One set for the process, built on first use; clearWarnings empties it, so a name is held
    // back only until the next clearing.
    static std::set<std::string> names;
    return names;
}

// Writes each unit low byte first: U+20AC becomes the bytes AC 20. A null text adds nothing.
void appendUnits(std::string& bytes, const char16* text) {
    for (const char16* c = text; c && *c; ++c) {
        bytes.push_back(static_cast<char>(*c & 0xFF));
        bytes.push_back(static_cast<char>(*c >> 8));
    }
}

} // namespace

void UApplication::addWarning(const char16* text) {
    if (!collectingWarnings || !text || !*text) return;
    warnings->add(new CmString(text));
}

void UApplication::addUnsupportedDataWarning(const char8* name, const char16* text) {
    if (!collectingWarnings || !name) return;
    // insert tells whether the name was new, so the test and the recording are one step; a
    // repeated name ends here.
    if (!reportedNames().insert(name).second) return;
    addWarning(text);
}

// Shares its set of names with addUnsupportedDataWarning, so a name reported through either is
// silent in the other. The name only identifies the kind of data; kindText is what the user reads.
void UApplication::addUnsupportedData(const char8* name, const char16* kindText, bool ignored) {
    if (!collectingWarnings || !name || !kindText) return;
    if (!reportedNames().insert(name).second) return;
    const String text =
        substituteText(FTranslatedString::get(ignored ? kIgnoredData : kDiscardedData), String(kindText));
    warnings->add(new CmString(text.text16()));
}

// List and names go together: names left behind would suppress their warnings in the next load.
void UApplication::clearWarnings() {
    warnings->removeAll();
    reportedNames().clear();
}

int32 UApplication::countWarnings() const {
    return warnings->count();
}

// Null when the entry is no CmString. The pointer leads into the list's own entry, so it must not
// be kept beyond clearWarnings.
const String* UApplication::getWarning(int32 index) const {
    const CmString* entry = dynamic_cast<const CmString*>(warnings->at(index));
    return entry ? &entry->getString() : nullptr;
}

int32 UApplication::warningListRows(int32 count) {
    return count < kMinWarningRows ? kMinWarningRows : count > kMaxWarningRows ? kMaxWarningRows : count;
}

// Builds the whole file in memory: a title line with the date, the project's path when there is
// one, a rule, the warnings one to a line, and a closing rule. It reads the live list, so it must
// run before clearWarnings.
std::string UApplication::warningsExportBytes(const FNPath* document) const {
    const char16* lineEnd = u"\r\n";
    std::string separator(54, '-');
    std::u16string separator16(separator.begin(), separator.end());
    // The UTF-16 little-endian byte order mark, matching the low-byte-first order of appendUnits.
    std::string bytes("\xFF\xFE", 2);
    appendUnits(bytes, getName().text16());
    appendUnits(bytes, FTranslatedString::get(kWarnings));
    appendUnits(bytes, u" (");
    CmDate today;
    today.setToday();
    String date;
    today.print(date, CmDate::kLongDate);
    appendUnits(bytes, date.text16());
    appendUnits(bytes, u")");
    appendUnits(bytes, lineEnd);
    if (document) {
        String full;
        document->getFullPath(full);
        appendUnits(bytes, FTranslatedString::get(kOnLoading));
        appendUnits(bytes, full.text16());
        appendUnits(bytes, lineEnd);
    }
    appendUnits(bytes, separator16.c_str());
    appendUnits(bytes, lineEnd);
    appendUnits(bytes, lineEnd);
    for (int32 i = 0; i < warnings->count(); ++i) {
        // An entry without text still gets its line end and so shows as an empty line.
        if (const String* text = getWarning(i)) appendUnits(bytes, text->text16());
        appendUnits(bytes, lineEnd);
    }
    appendUnits(bytes, lineEnd);
    appendUnits(bytes, separator16.c_str());
    appendUnits(bytes, lineEnd);
    return bytes;
}

UStringList* UApplication::createWarningList() const {
    const int32 rows = warningListRows(warnings->count());
    const URect frame(FRect(0, 0, kWarningListWidth, rows * kWarningRowHeight));
    auto* list = new UStringList(frame, 0);
    list->setRowHeight(kWarningRowHeight);
    // Whole rows of the warnings' own height.
    list->setSize(frame, false);
    // Without a scheme the list keeps the colour and font size it was made with.
    if (UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme())) {
        list->setBackgroundColor(scheme->getColor(0).getARGB());
        list->setFontSize(scheme->getFont(kWarningFontIndex).getSize() + kWarningFontGrowth);
    }
    for (int32 i = 0; i < warnings->count(); ++i)
        if (const String* text = getWarning(i)) list->addString(text->text16());
    return list;
}

// Shows the collected warnings, offers the export and then clears them, whichever button was
// chosen. An empty list returns at once with no dialog.
void UApplication::showWarnings(const FNPath* document) {
    if (warnings->count() == 0) return;
    // The report is built in the dialog scheme, when there is one, while it is shown.
    UScheme* previousOverride = UScheme::getActiveScheme(nullptr);
    // Held across the dialog, because the override is replaced below and put back afterwards.
    if (previousOverride) previousOverride->addRef();
    UScheme* dialog = UScheme::getDialogScheme();
    if (dialog) UScheme::setActiveOverride(dialog);

    // The list shows the warnings; the same lines as text are the question's record.
    String report;
    for (int32 i = 0; i < warnings->count(); ++i) {
        if (i > 0) report.append(u"\n");
        if (const String* text = getWarning(i)) report.append(*text);
    }
    // createWarningList runs as part of this call, after the override is set, so it looks up its
    // scheme while the override is in force.
    const int32 answer = UAlertController::alertWithView(
        createWarningList(), UAlertController::kWarning, FTranslatedString::get(kOk),
        FTranslatedString::get(kExportWarnings), nullptr, nullptr, report.text16());
    // Put back before the export, so the file dialog and a failure alert run under the previous
    // scheme again.
    if (dialog) UScheme::setActiveOverride(previousOverride);
    if (previousOverride) previousOverride->release();

    // The buttons count from 1 in the order of the texts passed above, so 2 is Export Warnings.
    if (answer == 2) {
        String name(getName());
        name.append(FTranslatedString::get(kWarnings));
        if (document) {
            name.append(u" - ");
            name.append(document->getName());
        }
        // For a document named "Song" the suggestion is the application's name followed by "
        // Warnings - Song", with the text type's extension added.
        FNPath suggested(FPath::kFile);
        suggested.setName(name.text16());
        FFileType type(textFileType());
        suggested.setFileType(type);
        suggested.appendFileTypeExtension(false);
        if (FNPath* chosen =
                FShellActions::selectFileToSave(FTranslatedString::get(kExportWarnings), &type, &suggested)) {
            // Written beside the chosen file and put in its place in one step: a failure leaves
            // the file that was there as it was.
            std::string native;
            // A path that cannot be converted and a failed write end in the same alert; after a
            // failed conversion no write is attempted.
            if (!FNFileSystem::toNativePath(chosen, native) ||
                !fdurable::replaceWithBytes(native, warningsExportBytes(document), kExportFileMode)) {
                String full;
                chosen->getFullPath(full);
                UAlertController::alert(substituteText(FTranslatedString::get(kExportFailed), full).text16(),
                                        UAlertController::kWarning, FTranslatedString::get(kOk));
            }
            // selectFileToSave hands over a reference, which ends here on success and failure
            // alike.
            chosen->release();
        }
    }
    clearWarnings();
}
