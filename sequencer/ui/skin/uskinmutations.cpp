/*
 * Reads the title texts kept beside a skin into a list, takes in new ones and writes the list back
 * when it grew. The constructor fills `entries` through the skin's file system, then fixes the
 * target folder and the count read. `collect` only appends, so `save` can tell a change by
 * comparing the size with that count. `shutDown` makes the process's list if there is none yet and
 * then saves it.
 */
#include "sequencer/ui/skin/uskinmutations.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Typed as `FObject*` because its address is handed to `addSingleton`; `instance` casts it back.
FObject* theMutations = nullptr;

// Every "string" element with a "title", wherever it stands.
class MutationsReader : public FXmlReader {
public:
    MutationsReader(FStream* stream, std::vector<std::string>& out) : FXmlReader(stream), out(out) {}

    bool startElement(const char8* name, CmContainer* attributes, bool, void*) override {
        // The size includes what the vector held before this read, so the cap applies to the whole
        // list. Beyond it, elements are passed over without stopping the parse.
        if (std::strcmp(name, USkinMutations::kEntryTag) != 0 || out.size() >= USkinMutations::kMaxEntries)
            return true;
        for (int32 i = 0; attributes && i < attributes->count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            if (std::strcmp(attribute->name.text8(), USkinMutations::kTextAttribute) == 0) {
                // Repeated texts in the file are kept, since only `collect` compares entries.
                out.emplace_back(attribute->value.text8());
                break;
            }
        }
        return true;
    }

private:
    std::vector<std::string>& out;
};

// Appends an entry as attribute text with the XML writer's basic escape (&, <, >, ").
void appendEscaped(std::string& out, const std::string& text) {
    Buffer escaped;
    if (!::appendEscaped(escaped, text.c_str(), true)) return;
    out.append(escaped.str8() ? escaped.str8() : "", escaped.getFillSize());
}

// The skin folder of a description read from a folder of the native file system that this
// process may write; empty for a package, for a folder it may not write and without a source.
std::string writableFolderOf(UIDescription* description) {
    FFileSystem* source = description ? description->getFileSystem() : nullptr;
    // The skin's file system is a wrapper; only when the one inside it is native does the root
    // folder stand for a real directory. The type checks also guard the casts.
    if (!source || !source->isTypeOf("FVFileSystem")) return {};
    auto* skin = static_cast<FVFileSystem*>(source);
    FFileSystem* inner = skin->getInner();
    FNPath* root = skin->getRootFolder();
    if (!inner || !root || !inner->isTypeOf("FNFileSystem")) return {};
    std::string folder;
    // Trailing slashes are then dropped because `save` adds its own: "/skins/dark//" becomes
    // "/skins/dark", while "/" alone stays.
    if (!FNFileSystem::toNativePath(root, folder) || folder.empty()) return {};
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The folder is tested rather than the file, since renaming a new file into place needs write
    // permission on the folder, and the file may not exist yet.
    return ::access(folder.c_str(), W_OK) == 0 ? folder : std::string();
}

const OneTimeProcedure mutationsProcedure(false, &USkinMutations::shutDown, USkinMutations::kProcedureName,
                                          0);

} // namespace

USkinMutations::USkinMutations(UIWizard* wizard) {
    if (!wizard) wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    FFileSystem* source = description ? description->getFileSystem() : nullptr;
    if (source) {
        FPath file(String(kFileName).text16(), u"\\", FPath::kFile);
        if (FStream* stream = source->openStream(&file, FFileSystem::kRead, nullptr)) {
            readEntries(stream, entries);
            source->closeStream(stream);
        }
    }
    // Worked out once, so a later change of skin does not send this list into another skin's
    // folder.
    writableFolder = writableFolderOf(description);
    // Must come after the reading: with 12 entries read and 2 collected later, 14 differs from 12
    // and `save` writes.
    loadedCount = entries.size();
}

USkinMutations* USkinMutations::instance() {
    return static_cast<USkinMutations*>(theMutations);
}

bool USkinMutations::shutDown() {
    if (!theMutations && !singletonsDestroyed()) {
        theMutations = new USkinMutations;
        addSingleton(&theMutations);
    }
    if (USkinMutations* list = instance()) list->save();
    return true;
}

void USkinMutations::collect(const FXmlAttribute* attribute, const String* text) {
    if (!attribute || !text) return;
    const char8* name = attribute->name.text8();
    if (std::strcmp(name, kTitleName) != 0 && std::strcmp(name, kTipName) != 0) return;
    const std::string entry = text->text8();
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) return;
    // The same cap as the reader's, so a saved list is not cut when it is read again.
    if (entries.size() >= kMaxEntries) return;
    entries.push_back(entry);
}

bool USkinMutations::save() {
    if (entries.size() == loadedCount || writableFolder.empty()) return false;
    const std::string target = writableFolder + "/" + kFileName;
    // On failure `loadedCount` keeps its old value, so the next `save` tries again.
    if (!fdurable::replaceWithBytes(target, writeEntries(entries), 0644)) return false;
    loadedCount = entries.size();
    return true;
}

bool USkinMutations::readEntries(FStream* stream, std::vector<std::string>& out) {
    if (!stream) return false;
    MutationsReader reader(stream, out);
    return reader.parse(nullptr);
}

std::string USkinMutations::writeEntries(const std::vector<std::string>& list) {
    std::string text = "<";
    text += kRootTag;
    text += ">\n\t<";
    text += kListTag;
    text += ">\n";
    for (const std::string& entry : list) {
        text += "\t\t<";
        text += kEntryTag;
        text += ' ';
        text += kTextAttribute;
        text += "=\"";
        // Escaping keeps a quote or an ampersand in a title from ending the attribute or breaking
        // the XML.
        appendEscaped(text, entry);
        text += "\"/>\n";
    }
    text += "\t</";
    text += kListTag;
    text += ">\n</";
    text += kRootTag;
    text += ">\n";
    return text;
}
