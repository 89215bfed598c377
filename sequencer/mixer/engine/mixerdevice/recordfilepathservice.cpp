#include "sequencer/mixer/engine/mixerdevice/irecordfilepathservice.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <atomic>
#include <string>

namespace {

std::atomic<IRecordFilePathService*> installedService{nullptr};

// A name that would mean a folder ("", "." or "..") is no file name.
String fileNameFor(const String& name) {
    String legal = makeLegalRecordFileName(name);
    std::u16string text(legal.text16());
    if (text.find_first_not_of(u'.') == std::u16string::npos) return String(u"Audio");
    return legal;
}

} // namespace

FNPath* RecordFilePathService::makeRecordFilePath(const String& name, const FNPath* folder) {
    PluxDeck* deck = PluxDeck::instance();
    const FNPath* base = folder ? folder : deck ? deck->getRecordFolder() : nullptr;
    if (!base) return nullptr;
    FNFileSystem* files = FNFileSystem::instance();
    auto* directory = new FNPath(*base);
    if (!files->folderExists(directory) && !files->createFolder(directory)) {
        directory->release();
        return nullptr;
    }
    String extension(u"wav");
    FFileType* type = deck ? deck->getRecordFileType() : nullptr;
    if (type && !type->getExtension().isEmpty()) extension = type->getExtension();
    String fileName = fileNameFor(name);
    fileName.append(u".");
    fileName.append(extension);
    auto* path = new FNPath(fileName.text16(), *directory, FPath::kFile);
    directory->release();
    // The path carries the type itself: types that share an extension (Wave and Broadcast Wave)
    // differ in what the writer puts into the file.
    if (type) path->setFileType(*type);
    // A file of that name already there is never written over: the name gets a number (the
    // renaming succeeds only on a name no file holds).
    if (!path->makeUniqueName()) {
        path->release();
        return nullptr;
    }
    return path;
}

namespace {
RecordFilePathService leastService;
}

String makeLegalRecordFileName(const String& name) {
    // The characters no file name may hold, as everywhere in the program; then the control
    // characters, which a record name from the user may carry.
    String legal(name);
    FNFileSystem::instance()->makeValidName(legal, u'_', false);
    std::u16string text(legal.text16());
    for (char16& c : text)
        // C0, DEL and C1 (U+0085 is a line break to some readers).
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u'_';
    return String(text.c_str());
}

void setRecordFilePathService(IRecordFilePathService* service) {
    installedService.store(service, std::memory_order_release);
}

IRecordFilePathService* recordFilePathService() {
    IRecordFilePathService* service = installedService.load(std::memory_order_acquire);
    return service ? service : &leastService;
}
