/*
 * Reads a plug-in preset file into an attribute set and writes the set's MetaInfo back into the
 * file. On the way in, the constructor calls readFile, which resets the state, sets the entries
 * that need no file content and hands an open stream to readPreset. On the way out, storeMetaInfo
 * loads the file, rewriteMetaInfo builds the new bytes in memory, and only the finished result
 * replaces the file. Both ways share one attribute set, so storing works from whatever callers
 * changed through getAttributes.
 */
#include "sequencer/plugins/host/pluxpresetmedium.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/plugins/host/pluxmetainfo.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CMOBJECT_REGISTER(PluxPresetMedium, CmObject, 0)

namespace {

// Media attribute flags of the computed entries.
constexpr int32 kHiddenFlag = 0x01;
constexpr int32 kWriteProtectedFlag = 0x02;
constexpr int32 kNotStoredFlag = 0x08;

// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& native, std::string& out) {
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Asks the open descriptor rather than the name, so the check holds for the very file that is
    // read. A directory can be opened read-only and is turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A read may return less than the buffer holds, so pieces are added until a read gives 0.
        // With full reads, 150000 bytes arrive as 65536, 65536 and 18928.
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

} // namespace

PluxPresetMedium::PluxPresetMedium(FNPath* presetPath) : attributes(new TolMedia::PAttributes) {
    attributes->setOptions(TolMedia::PAttributes::kRetainObjects);
    if (presetPath) {
        path = presetPath;
        path->addRef();
        readFile();
    } else {
        attributes->setAttribute(AudioFileAttributes::kMediaType, FTaggedValue(kMediaTypeValue),
                                 kWriteProtectedFlag);
    }
}

// The copy shares the attribute set instead of duplicating it, so a change made through a clone
// shows in the original too.
PluxPresetMedium::PluxPresetMedium(const PluxPresetMedium& other)
    : CmObject(other), IAudioFileAttributes(), pluginInstalled(other.pluginInstalled), readOk(other.readOk),
      path(other.path), attributes(other.attributes), classID(other.classID) {
    if (path) path->addRef();
    attributes->addRef();
}

PluxPresetMedium::~PluxPresetMedium() {
    if (path) path->release();
    attributes->release();
}

tresult PluxPresetMedium::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IAudioFileAttributes::iid) {
        addRef();
        *obj = static_cast<IAudioFileAttributes*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

IMediaAttributes* PluxPresetMedium::getAttributes() {
    return attributes;
}

void PluxPresetMedium::readFile() {
    pluginInstalled = false;
    readOk = false;
    classID = FUID();
    attributes->removeAll();
    // The type and the path are set before the file is opened, so a preset that cannot be opened
    // still has both.
    attributes->setAttribute(AudioFileAttributes::kMediaType, FTaggedValue(kMediaTypeValue),
                             kWriteProtectedFlag);
    attributes->setAttribute(AudioFileAttributes::kFilePath, FTaggedValue(static_cast<FUnknown*>(path)),
                             kWriteProtectedFlag | kNotStoredFlag);
    int32 error = 0;
    FStream* stream = FNFileSystem::instance()->openStream(path, FFileSystem::kRead, &error);
    if (!stream) return;
    readPreset(stream);
    stream->release();
}

bool PluxPresetMedium::readPreset(IPluxStream* stream) {
    Plux::PresetArchive archive(stream);
    if (!archive.readChunkList()) return false;
    // From here on the preset counts as read, whether or not its plug-in is registered or its
    // MetaInfo is usable.
    readOk = true;
    classID = archive.getClassId();
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* description = registry.findComponent(classID);
    pluginInstalled = description != nullptr;

    if (archive.getEntry(Plux::PresetArchive::kProgramData))
        attributes->setAttribute(kUnitTypePath, FTaggedValue(kUnitTypeProgram),
                                 kHiddenFlag | kWriteProtectedFlag);
    char8 idText[33];
    classID.toString(idText);
    attributes->setAttribute(kUniqueID, FTaggedValue(static_cast<const char8*>(idText)),
                             kHiddenFlag | kWriteProtectedFlag);
    if (description) {
        String category(description->subCategories);
        category.toWideString();
        String name(description->getName());
        name.toWideString();
        String vendor(description->getVendor());
        vendor.toWideString();
        attributes->setAttribute(kPlugInCategory, FTaggedValue(category.text16()), kWriteProtectedFlag);
        attributes->setAttribute(kPlugInName, FTaggedValue(name.text16()), kWriteProtectedFlag);
        attributes->setAttribute(kPlugInVendor, FTaggedValue(vendor.text16()), kWriteProtectedFlag);
        // Only the start of the text counts: "Instrument|Synth" matches, "Fx|Instrument" does not.
        // The entry's value is the plug-in's name, not a yes or no.
        if (category.startsWith(ConstString(kInstrumentPrefix)))
            attributes->setAttribute(kMusicalMidiInstrument, FTaggedValue(name.text16()),
                                     kWriteProtectedFlag);
    }
    if (path) {
        String fileName(path->getName());
        fileName.toWideString();
        attributes->setAttribute(AudioFileAttributes::kFileName, FTaggedValue(fileName.text16()),
                                 kNotStoredFlag);
    }

    int32 size = 0;
    // The first call passes no buffer and asks for the size; the second fills a buffer of that
    // size.
    if (archive.readMetaInfo(nullptr, size)) {
        std::string xml(size_t(size), '\0');
        if (archive.readMetaInfo(xml.data(), size) && size > 0)
            PluxMetaInfo::read(xml.data(), size, *attributes);
    }
    return true;
}

bool PluxPresetMedium::rewriteMetaInfo(const std::string& preset, std::string& out) {
    // The stream takes int32 counts, so more than 2147483647 bytes could not be passed on without
    // the cast changing the number.
    if (preset.size() > size_t(0x7FFFFFFF)) return false;
    FMemoryStream stream;
    if (!preset.empty()) {
        int32 written = 0;
        if (stream.write(preset.data(), int32(preset.size()), &written) != kResultOk ||
            written != int32(preset.size()))
            return false;
    }
    Plux::PresetArchive archive(&stream);
    // The archive works on the copy in memory, so giving up at any step from here leaves out
    // untouched.
    if (!archive.readChunkList() || !archive.prepareMetaInfoUpdate()) return false;
    std::string xml;
    if (!PluxMetaInfo::write(*attributes, xml)) return false;
    if (!archive.writeMetaInfo(xml.data(), int32(xml.size()), true) || !archive.writeChunkList())
        return false;
    // Nothing of an older, longer "Info" chunk or chunk list stays after the new list.
    int64 end = stream.tell();
    // The length comes from the write position after the chunk list, not from the stream's size:
    // if 5000 bytes went in and the new list ends at 4800, out gets 4800.
    out.assign(static_cast<const char*>(stream.getData()), size_t(end));
    return true;
}

bool PluxPresetMedium::storeMetaInfo() {
    if (!path) return false;
    std::string native;
    if (!FNFileSystem::toNativePath(path, native)) return false;
    struct stat info;
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::string preset;
    if (!readWholeFile(native, preset)) return false;
    std::string rewritten;
    if (!rewriteMetaInfo(preset, rewritten)) return false;
    // The mask keeps the permission bits and drops the file type, so 0100644 is passed on as 0644.
    return fdurable::replaceWithBytes(native, rewritten, info.st_mode & 07777);
}

bool PluxPresetMedium::isWritable() {
    if (!path) return false;
    FNFileSystem* system = FNFileSystem::instance();
    // Says nothing about the preset's content, so saveAttributes can still fail after a true
    // answer.
    return system->fileExists(path) && system->isWritable(path);
}
