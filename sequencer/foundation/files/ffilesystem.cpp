#include "sequencer/foundation/files/ffilesystem.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <atomic>
#include <memory>

CMOBJECT_REGISTER_ABSTRACT(FFileSystem, CmObject, 0)
CMOBJECT_REGISTER(FFileIterator, CmObject, 0)

namespace {

FTranslatedString kCopyingFile = {WideLiteralCache::instance()->wideString("Copying File: "), nullptr};

constexpr int64 kFileCopyBlock = 65536;
constexpr int64 kMaxProgressValue = 2147483647;

} // namespace

FFileIterator::FFileIterator(FPath* listedFolder) : folder(listedFolder) {
    if (folder) folder->addRef();
}

FFileIterator::~FFileIterator() {
    if (folder) folder->release();
}

CmObject* FFileIterator::clone() const {
    return new FFileIterator(folder);
}

FPath* FFileIterator::current() {
    return nullptr;
}

FPath* FFileIterator::next() {
    return nullptr;
}

void FFileIterator::reset() {}

FStream* FFileSystem::createStream(FPath*, int32, int32*) {
    return nullptr;
}
FStream* FFileSystem::openStream(FPath*, int32, int32*) {
    return nullptr;
}
bool FFileSystem::closeStream(FStream*) {
    return false;
}
bool FFileSystem::deleteFile(FPath*) {
    return false;
}
bool FFileSystem::fileExists(FPath*) {
    return false;
}
bool FFileSystem::rename(FPath*, const char16*) {
    return false;
}
bool FFileSystem::move(FPath*, FPath*, bool) {
    return false;
}

FPath* FFileSystem::copy(FPath* path, FPath* destination, UProgressNotifier* progress, int32* error) {
    return copyFileBetween(*this, path, *this, destination, progress, false, error);
}

bool FFileSystem::createFolder(FPath*) {
    return false;
}
bool FFileSystem::setCurrentFolder(FPath*) {
    return false;
}
bool FFileSystem::getVolumeName(FPath*, String&) {
    return false;
}
bool FFileSystem::deleteFolder(FPath*, bool) {
    return false;
}
bool FFileSystem::getFileTimes(FPath*, int64&, int64&) {
    return true;
}
int64 FFileSystem::getStreamSize(FStream*) {
    return 0;
}
int64 FFileSystem::getFileSize(FPath*) {
    return 0;
}
bool FFileSystem::isVolumeLocked(FPath*) {
    return false;
}
bool FFileSystem::makeValidName(String&, char16, bool) {
    return true;
}
FFileIterator* FFileSystem::newIterator(FPath*, int32) {
    return nullptr;
}

int32 FFileSystem::countEntries(FPath* folder, bool countFolders, bool recursive, int64* totalSize) {
    std::unique_ptr<FFileIterator> iterator(newIterator(folder, 1));
    if (!iterator) return 0;
    iterator->reset();
    int32 count = 0;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            if (countFolders) ++count;
            if (recursive) {
                // The entry is refilled by the next call: count a copy.
                FPath* sub = static_cast<FPath*>(entry->clone());
                count += countEntries(sub, countFolders, recursive, totalSize);
                sub->release();
            }
        } else {
            ++count;
            if (totalSize) *totalSize += getFileSize(entry);
        }
    }
    return count;
}

FPath* FFileSystem::copyFileBetween(FFileSystem& sourceSystem, FPath* source, FFileSystem& destinationSystem,
                                    FPath* destination, UProgressNotifier* progress, bool overwrite,
                                    int32* error) {
    if (!source || !destination || !sourceSystem.fileExists(source)) return nullptr;
    if (!overwrite && destinationSystem.fileExists(destination)) return nullptr;

    int64 total = 0;
    if (progress) {
        total = sourceSystem.getFileSize(source);
        if (total <= 0) progress = nullptr;
    }
    FStream* in = sourceSystem.openStream(source, 5, error);
    if (!in) return nullptr;
    FStream* out = destinationSystem.createStream(destination, 2, error);
    if (!out) {
        sourceSystem.closeStream(in);
        return nullptr;
    }

    std::atomic<bool> localCancel{false};
    bool installedCancel = false;
    int64 divisor = 1;
    if (progress) {
        divisor = progress->getScale();
        if (divisor < 1) divisor = 1;
        if (total > kMaxProgressValue && divisor == 1) divisor = total / kMaxProgressValue + 1;
        if (!progress->getCancelFlag()) {
            progress->setCancelFlag(&localCancel);
            installedCancel = true;
        }
        progress->begin();
        progress->setRange(0, static_cast<int32>(total / divisor));
        progress->setValue(0);
        String info(FTranslatedString::get(kCopyingFile));
        info.append(source->getName());
        progress->setText(info);
    }

    std::unique_ptr<uint8[]> buffer(new uint8[kFileCopyBlock]);
    bool failed = false, cancelled = false;
    int64 copied = 0;
    for (;;) {
        int64 got = in->readRaw(buffer.get(), kFileCopyBlock);
        if (got <= 0) {
            // A read error is no end of file.
            if (got < 0) failed = true;
            break;
        }
        int64 written = out->writeRaw(buffer.get(), got);
        if (written != got) {
            failed = true;
            break;
        }
        if (progress) {
            copied += written;
            progress->setValue(static_cast<int32>(copied / divisor));
            if (progress->isCancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    if (progress) {
        if (installedCancel) progress->setCancelFlag(nullptr);
        progress->end();
    }
    sourceSystem.closeStream(in);
    destinationSystem.closeStream(out);
    if (failed || cancelled) {
        destinationSystem.deleteFile(destination);
        return nullptr;
    }
    return destination;
}

StreamCloser::~StreamCloser() {
    if (stream) FNFileSystem::instance()->closeStream(stream);
}
