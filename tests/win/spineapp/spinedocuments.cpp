/*
 * Plays the user's part for the File commands: the answers come from files named by environment
 * variables, and the outcomes go out through the Report callback. start has to run before the
 * first key, as it puts in the selector, the commands and the alert count that later counts are
 * compared with. For each key the application calls handleKey, lets the frame handle the key if
 * that returned false, and ends with afterKey. Between keys the only value kept here is the number
 * of alerts already reported.
 */
#include "tests/win/spineapp/spinedocuments.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

// The spine program's document: its text, stored as a length and the bytes.
class SpineDocument : public GDocument {
public:
    CMOBJECT_CLASS(SpineDocument, GDocument)

    bool save(CmArchive& archive) override {
        // The length goes first so that load knows how many bytes follow: "new" is stored as the
        // number 3 and three bytes. An empty text is the number 0 alone.
        FStream* stream = archive.getStream();
        if (!stream->writeInt32(static_cast<int32>(text.size()))) return false;
        int32 written = 0;
        return text.empty() ||
               stream->write(text.data(), static_cast<int32>(text.size()), &written) == kResultOk;
    }
    bool load(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        int32 size = 0;
        // The length is checked before the text is resized, so a damaged file fails the load
        // without a huge allocation and leaves the old text as it was.
        if (!stream->readInt32(size) || size < 0 || size > 65536) return false;
        text.assign(static_cast<size_t>(size), '\0');
        int32 read = 0;
        // A short read must fail: the text already has its full size and would otherwise end in
        // zero bytes.
        return size == 0 || (stream->read(text.data(), size, &read) == kResultOk && read == size);
    }

    // Changed directly from outside the class, so whoever changes it must also call setModified.
    std::string text;
};
CMOBJECT_REGISTER(SpineDocument, GDocument, 0)

namespace spinedocuments {

namespace {

// Returns the named file's content without its trailing line ends, so "2\n" gives "2". An unset
// variable, a file that can't be opened and an empty file all give an empty string, which callers
// take as no answer. Reading anew on each call lets a test change its answer while the program
// runs.
std::string fileText(const char* variable) {
    const char* name = std::getenv(variable);
    if (!name || !*name) return {};
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The file selector as the test answers it.
class AnsweringSelector : public IFileSelector {
public:
    // The request is ignored: whatever is asked for, the answer is the path now in the file, with
    // 1 returned for one chosen path and 0 for none.
    int32 run(const FileSelectorRequest&, CmContainer& chosen, int16&) override {
        const std::string answer = fileText("SPINE_SELECTOR_FILE");
        if (answer.empty()) return 0;
        String text;
        text.fromUTF8(answer.c_str());
        chosen.add(new FNPath(text.text16(), FPath::kFile));
        return 1;
    }
};

// Static, because start hands out its address and the object must outlive that use.
AnsweringSelector selector;
int32 alertsSeen = 0;

GDocument* activeDocument(GApplication& application) {
    return application.getActiveDocument();
}

} // namespace

std::string nativePath(const FNPath& path) {
    String full;
    path.getFullPath(full);
    std::string native(full.text8());
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool enabled() {
    const char* text = std::getenv("SPINE_DOCUMENTS");
    return text && *text && *text != '0';
}

void start(const Report&) {
    FShellActions::setFileSelector(&selector);
    GCommandManager* commands = GCommandManager::instance();
    // The lock is lifted only while commands and keys are added, then put back as it was found, so
    // a table that came unlocked stays unlocked.
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    GApplication::registerCommands();
    // Revert has no default key: the test gives it one.
    const UKeyCode revert(u'r', 0, UKeyCode::kControl);
    commands->bindKey(GCommand::kFileCategory, GCommand::kRevertName, revert);
    commands->setLocked(locked);
    // Alerts raised before this point count as seen, so the first key doesn't report them.
    alertsSeen = UAlertController::countAlerts();
}

const FFileType& fileType() {
    static const FFileType type(u"Spine Document", nullptr, u"spd");
    return type;
}

GDocument* newDocument(GApplication& application, const Report& report) {
    auto* document = new SpineDocument;
    document->setTitle(String(u"Untitled"));
    document->text = "new";
    document->setModified();
    // The document list holds it from now on.
    application.addDocument(document);
    // Gives up the reference from new. The returned pointer lives on the list's reference, so the
    // caller must not release it.
    document->release();
    report("new Untitled");
    return document;
}

bool handleKey(GApplication& application, const UKeyCode& key, const Report& report) {
    const std::string answer = fileText("SPINE_ALERT_FILE");
    // Set before the key is examined, since a key passed on to the frame may raise the question.
    // Text that is no number becomes 0.
    if (!answer.empty()) UAlertController::setAnswer(std::atoi(answer.c_str()));
    if (key.modifiers == 0 && (key.character == u'm' || key.character == u'M')) {
        if (auto* document = dynamic_cast<SpineDocument*>(activeDocument(application))) {
            document->text += " changed";
            document->setModified();
            report("changed " + std::string(document->getTitle().text8()));
        }
        // Consumed even when there is no test document to change, so a plain "m" never reaches the
        // frame.
        return true;
    }
    if (key.modifiers == UKeyCode::kControl && key.character == u'1') {
        if (GRecentDocumentPaths* recent = GApplication::getRecentDocuments()) {
            // Imitates the menu's choice: tag 0 stands for the first entry.
            FMessage select(UMenuItem::kSelectMessage);
            select.setInt(UMenuItem::kTagAttribute, 0);
            recent->handleMessage(&select);
        }
        return true;
    }
    return false;
}

void afterKey(GApplication& application, const Report& report) {
    // Comparing counts, not texts, reports a question that is asked again. Several alerts within
    // one key give a single line with the last text.
    if (UAlertController::countAlerts() != alertsSeen) {
        alertsSeen = UAlertController::countAlerts();
        report("alert " + std::string(UAlertController::getLastText().text8()));
    }
    report("documents " + std::to_string(application.countDocuments()));
}

} // namespace spinedocuments
