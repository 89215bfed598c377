/*
 * Turns preset and list names into file paths within a folder, and opens, replaces and closes the
 * files behind them. A name passes through makeFileName before pathInFolder builds a path from it.
 * Reading goes through openBounded and closeFile, while writeReplacing opens and closes its own
 * stream around the caller's callback.
 */
#include "sequencer/ui/presets/presetfiles.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"

namespace presetfiles {

const FFileType& presetFileType() {
    static const FFileType type(u"Tolvane Preset File", u"TEXT", u"xml", u"xml");
    return type;
}

const FFileType& ownFileListType() {
    static const FFileType type(u"Tolvane Preset File", u"TEXT", u"pxml", u"pxml");
    return type;
}

// Replaces separators and control characters one for one, so "../x" becomes ".._x".
bool makeFileName(const ConstString& name, String& out) {
    out.assign(u"");
    out.toWideString();
    const uint32 length = uint32(name.length());
    for (uint32 i = 0; i < length; ++i) {
        const char16 c = name.getChar16(i);
        const bool refused = c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F;
        out.append(refused ? char16(u'_') : c);
    }
    // These names hold no refused character, so the loop lets them through, yet none can name a
    // file inside a folder.
    if (out.isEmpty() || out.compare(ConstString(u".")) == 0 || out.compare(ConstString(u"..")) == 0) {
        out.assign(u"");
        return false;
    }
    return true;
}

bool pathInFolder(const FNPath& folder, const ConstString& name, int16 kind, const FFileType* type,
                  FNPath& out) {
    String component;
    if (!makeFileName(name, component)) return false;
    FNPath path(component.text16(), folder, kind);
    if (type) {
        path.setFileType(*type);
        path.appendFileTypeExtension(false);
    }
    // Checks the finished path, extension included; out is assigned only after this, so a refusal
    // leaves it untouched.
    if (!path.isInside(folder)) return false;
    out = path;
    return true;
}

bool writeReplacing(const FNPath& target, const std::function<bool(FStream*)>& write) {
    FNFileSystem* files = FNFileSystem::instance();
    FNPath destination(target);
    FNPath beside = besidePath(target);
    FStream* stream = files->createStream(&beside, 0x02, nullptr);
    if (!stream) return false;
    bool written = write(stream);
    stream->flush();
    // Taken after the flush, so an error in writing buffered data also keeps the old file.
    written = written && stream->isOk();
    files->closeStream(stream);
    if (written && files->replaceFile(&beside, &destination)) return true;
    files->deleteFile(&beside);
    return false;
}

FStream* openBounded(const FNPath& path) {
    FNFileSystem* files = FNFileSystem::instance();
    // The stream keeps a reference to its path: the path lives on the heap.
    auto* file = new FNPath(path);
    FStream* stream = nullptr;
    // A file of exactly kMaxFileBytes is still opened; a missing or larger one gives null.
    if (files->fileExists(file) && files->getFileSize(file) <= kMaxFileBytes)
        stream = files->openStream(file, 0x01, nullptr);
    file->release();
    return stream;
}

void closeFile(FStream* stream) {
    if (stream) FNFileSystem::instance()->closeStream(stream);
}

} // namespace presetfiles
