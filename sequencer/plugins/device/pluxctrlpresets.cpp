// The controller device's presets: preset streams, preset files with their meta information, the
// default preset and the import of the older generation's program and bank files.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/plugins/device/pluxlegacyfile.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/pluxfolders.h"
#include "sequencer/plugins/host/pluxmessage.h"
#include "sequencer/plugins/host/pluxmetainfo.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Releases an interface of the plug-in when the scope ends.
template <class Interface> class HeldPluginInterface {
public:
    // Takes over the caller's reference without adding one. Null is allowed, so the result of a
    // failed query can be held directly.
    explicit HeldPluginInterface(Interface* held) : held(held) {}
    ~HeldPluginInterface() {
        if (held) held->release();
    }
    // A copy would release the same reference twice.
    HeldPluginInterface(const HeldPluginInterface&) = delete;
    HeldPluginInterface& operator=(const HeldPluginInterface&) = delete;
    Interface* get() const { return held; }

private:
    Interface* held;
};

// Closes a stream of the native file system when the scope ends.
class PresetFileStreamHolder {
public:
    // The error code is not passed on. A failed open leaves the stream null, so callers test
    // `get()` before they use it.
    PresetFileStreamHolder(FNPath* path, int32 flags) {
        int32 error = 0;
        stream = FNFileSystem::instance()->openStream(path, flags, &error);
    }
    ~PresetFileStreamHolder() {
        if (stream) FNFileSystem::instance()->closeStream(stream);
    }
    // A copy would close the same stream twice.
    PresetFileStreamHolder(const PresetFileStreamHolder&) = delete;
    PresetFileStreamHolder& operator=(const PresetFileStreamHolder&) = delete;
    FStream* get() const { return stream; }

private:
    FStream* stream = nullptr;
};

// Returns a converted copy. A pointer from `text16()` on the result lasts only to the end of the
// full expression, so use it within the same call and do not store it.
String presetWideText(const String& text) {
    String wide(text);
    wide.toWideString();
    return wide;
}

// The legacy file: its size checked against the ceiling before anything is read, then all of it.
int32 readLegacyBytes(FNPath* path, std::string& bytes) {
    // Here `kLegacyImported` means only that every byte was read; `importLegacyFile` goes on from
    // there to check the contents.
    std::string native;
    if (!path || !FNFileSystem::toNativePath(path, native)) return PluxCtrlInternalEffect::kLegacyCannotOpen;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return PluxCtrlInternalEffect::kLegacyCannotOpen;
    // Type and size are taken from the open descriptor, not the path, so they belong to the very
    // file that is read. A folder can be opened read-only too, hence the test for a regular file.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return PluxCtrlInternalEffect::kLegacyCannotOpen;
    }
    const int64 size = int64(info.st_size);
    // A file of exactly the maximum size still passes.
    if (size > PluxCtrlInternalEffect::kMaxLegacyFileSize) {
        ::close(fd);
        return PluxCtrlInternalEffect::kLegacyTooLarge;
    }
    bytes.assign(size_t(size), '\0');
    int64 done = 0;
    // One `read` may return less than was asked for. With 10 bytes, a first read of 6 leaves
    // `done` at 6 and the next asks for the remaining 4. An interrupted call is repeated; end of
    // file or another error ends the loop and shows up as `done != size`.
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    // A file that ends before its size said (it shrank while it was read) is ignored.
    if (done != size) return PluxCtrlInternalEffect::kLegacyIncomplete;
    return PluxCtrlInternalEffect::kLegacyImported;
}

int32 importResultOf(PluxLegacyFile::Result walked) {
    switch (walked) {
    case PluxLegacyFile::kOk:
        return PluxCtrlInternalEffect::kLegacyImported;
    case PluxLegacyFile::kIncomplete:
        return PluxCtrlInternalEffect::kLegacyIncomplete;
    // Any walk result other than success or an incomplete file counts as a bad header.
    default:
        return PluxCtrlInternalEffect::kLegacyBadHeader;
    }
}

bool legacyHasExtension(FNPath& path, const char16* extension) {
    String found;
    // A path without an extension matches nothing, so `importLegacyFile` treats such a file as a
    // program, not a bank.
    if (!path.getExtension(found)) return false;
    found.toWideString();
    return found.compare(ConstString(extension), false) == 0;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Preset streams

bool PluxCtrlInternalEffect::writePresetStream(IPluxStream* stream) {
    // The component is required, the controller optional: without one the archive gets null for
    // it.
    PluxAudioComponent* holder = getProcessor();
    if (!holder || !holder->getComponent() || !stream) return false;
    PluxEditController* controller = getEditController();
    return Plux::PresetArchive::savePreset(stream, getClassID().getTUID(), holder->getComponent(),
                                           controller ? controller->getController() : nullptr);
}

// On failure the parameters are not refreshed and the stream stays where the archive stopped
// reading, so a caller that wants to try again must seek back itself, as `loadPresetFile` does.
bool PluxCtrlInternalEffect::loadPresetStream(IPluxStream* stream) {
    PluxAudioComponent* holder = getProcessor();
    if (!holder || !holder->getComponent() || !stream) return false;
    PluxEditController* controller = getEditController();
    if (!Plux::PresetArchive::loadPreset(stream, getClassID().getTUID(), holder->getComponent(),
                                         controller ? controller->getController() : nullptr))
        return false;
    // The plug-in has changed its values behind the device's back, so the device's parameters must
    // be read again.
    refreshParameters(true, true);
    return true;
}

//------------------------------------------------------------------------------------------------
// Preset files

bool PluxCtrlInternalEffect::loadPresetFile(FNPath* path, const int32* listId, int32 programIndex) {
    // Tries the file as a whole preset first, then as program or unit data for the same class.
    // Name, last file and notifications follow only after one of these succeeded. A null `listId`
    // means that the caller names no list or unit.
    PluxAudioComponent* holder = getProcessor();
    if (!holder || !path) return false;
    // Declared before the plug-in's stream is made and closed at return, so the file stays open
    // for as long as that stream reads from it.
    PresetFileStreamHolder file(path, FFileSystem::kRead);
    if (!file.get()) return false;

    // The plug-in reads the file through a stream that carries the preset's meta information.
    PluxPresetMedium medium(path);
    // Unreadable meta information does not stop the load: the list stays empty and the preset is
    // later named after its path.
    auto* attributes = new PluxAttributeList;
    if (medium.isReadOk()) attributes->copyFrom(*medium.getAttributes());
    auto* stream = new PluxStream(file.get(), path, attributes);
    attributes->release();

    bool loaded = loadPresetStream(stream);
    if (!loaded) {
        // The first attempt has moved the position, and the chunk list must be read from the
        // start.
        stream->seek(0, FStreamer::kSeekSet, nullptr);
        Plux::PresetArchive archive(stream);
        // If the chunk list cannot be read, a default ID is compared instead of whatever the
        // archive holds.
        const FUID fileClass(archive.readChunkList() ? FUID(archive.getClassId()) : FUID());
        // The catalogue names no further classes whose presets this class accepts.
        if (archive.getEntryCount() > 0 && fileClass == getClassID()) {
            PluxEditController* controller = getEditController();
            IPluxUnitInfo* unitInfo = controller ? controller->getUnitInfo() : nullptr;
            // Program data has precedence. Unit data is asked for only when the plug-in has no
            // program data interface, so a list refused by the first does not lead to a try with
            // the second.
            HeldPluginInterface<IPluxProgramListData> programData(
                holder->queryPlugin<IPluxProgramListData>());
            HeldPluginInterface<IPluxUnitData> unitData(
                programData.get() ? nullptr : holder->queryPlugin<IPluxUnitData>());
            if (programData.get()) {
                // The plug-in is asked about support only for a list the caller named.
                if (!listId || programData.get()->programDataSupported(*listId) == kResultOk) {
                    loaded = archive.restoreProgramData(programData.get(), listId, programIndex);
                    if (loaded) {
                        // The data went straight to the plug-in, so the program list has to be
                        // told that its bank changed.
                        PluxUnitNode* root = getRootUnit();
                        if (PluxUnitProgramList* list = root ? root->getProgramList(false) : nullptr)
                            list->notifyBankChanged(0, 0);
                        // The controller gets the same data after the processor took it, so that
                        // both sides agree. Its call needs a list ID, so null becomes 0: with no
                        // list and program 3 it receives list 0, program 3.
                        if (unitInfo)
                            archive.restoreProgramData(unitInfo, listId ? *listId : 0, programIndex);
                    }
                }
            } else if (unitData.get()) {
                if (!listId || unitData.get()->unitDataSupported(*listId) == kResultOk) {
                    // In this branch `*listId` is used as a unit ID, and the controller is given
                    // -1 in place of a program index.
                    loaded = archive.restoreProgramData(unitData.get(), listId);
                    if (loaded && unitInfo) archive.restoreProgramData(unitInfo, listId ? *listId : 0, -1);
                }
            }
        }
    }
    // Released while the file is still open, on success and failure alike.
    stream->release();
    if (!loaded) return false;

    // The preset's name: the meta information's file name, else the path's, without extension.
    String name;
    // The stored name may be 16-bit or 8-bit text. Another kind or a null pointer leaves `text`
    // empty, and the path supplies the name.
    FTaggedValue fileName;
    IMediaAttributes* meta = medium.isReadOk() ? medium.getAttributes() : nullptr;
    if (meta && meta->hasAttribute(AudioFileAttributes::kFileName)) {
        meta->getAttribute(AudioFileAttributes::kFileName, fileName);
        String text;
        if (fileName.getKind() == FTaggedValue::kString16 && fileName.value.string16)
            text = String(fileName.value.string16);
        else if (fileName.getKind() == FTaggedValue::kString8 && fileName.value.string8)
            text = String(fileName.value.string8);
        if (!text.isEmpty()) {
            // The last component of the stored name, without its extension.
            FNPath named(*path);
            // Works on a copy so that `path` keeps its own name. A stored "Pad.x" in place of the
            // file's name gives "Pad".
            named.setName(presetWideText(text).text16());
            named.getNameWithoutExtension(name, false);
        }
    }
    if (name.isEmpty()) path->getNameWithoutExtension(name, false);
    getProgramNameValue()->setString(presetWideText(name).text16());
    lastPresetFile = path;
    // Needed for program and unit data, which do not pass through the refresh in
    // `loadPresetStream`. The notification comes after the name and last file are set, so
    // listeners that read them find the new ones.
    refreshParameters(true, true);
    notifyChanged(kChangePresetLoaded);
    setModified();
    return true;
}

// Builds the complete preset in memory and touches the file only once that has worked, so a
// plug-in that fails to save leaves an existing preset as it was.
bool PluxCtrlInternalEffect::savePresetFile(FNPath* path) {
    PluxAudioComponent* holder = getProcessor();
    if (!holder || !holder->getComponent() || !path) return false;
    std::string native;
    if (!FNFileSystem::toNativePath(path, native)) return false;

    // The meta information names the class, so that the preset shows its plug-in in the browser.
    std::string xml;
    // A class the registry does not know is saved without meta information: `xml` stays empty and
    // the archive gets null with size 0.
    if (FComponentDescription* description = getComponentRegistry().findComponent(getClassID())) {
        PluxPresetMedium medium;
        IMediaAttributes* attributes = medium.getAttributes();
        attributes->setAttribute(PluxPresetMedium::kPlugInName,
                                 FTaggedValue(presetWideText(description->getName()).text16()), 0);
        attributes->setAttribute(PluxPresetMedium::kPlugInCategory,
                                 FTaggedValue(presetWideText(description->subCategories).text16()), 0);
        attributes->setAttribute(PluxPresetMedium::kPlugInVendor,
                                 FTaggedValue(presetWideText(description->getVendor()).text16()), 0);
        PluxMetaInfo::write(*attributes, xml);
    }
    auto* memory = new FMemoryStream;
    PluxEditController* controller = getEditController();
    const bool written =
        Plux::PresetArchive::savePreset(memory, getClassID().getTUID(), holder->getComponent(),
                                        controller ? controller->getController() : nullptr,
                                        xml.empty() ? nullptr : xml.data(), int32(xml.size()));
    std::string bytes;
    // The position after saving is taken as the length, so `savePreset` must leave the stream at
    // its end. The bytes are copied before the stream that owns them is released.
    if (written) bytes.assign(static_cast<const char*>(memory->getData()), size_t(memory->tell()));
    memory->release();
    return written && fdurable::replaceWithBytes(native, bytes, 0666);
}

// Returns null for an invalid class ID. The caller releases the folder, as `getDefaultPresetPath`
// does.
FNPath* PluxCtrlInternalEffect::getPresetFolder() {
    if (!getClassID().isValid()) return nullptr;
    return PluxFolders::getUserPresetFolder(getComponentRegistry(), getClassID());
}

// The caller owns the returned path and must release it; null means there is no preset folder.
FNPath* PluxCtrlInternalEffect::getDefaultPresetPath() {
    FNPath* folder = getPresetFolder();
    if (!folder) return nullptr;
    auto* path = new FNPath(kDefaultPresetName, *folder, FPath::kFile);
    folder->release();
    // The type is set first because the extension appended next comes from it.
    path->setFileType(PluxFolders::presetFileType());
    path->appendFileTypeExtension(true);
    return path;
}

bool PluxCtrlInternalEffect::saveDefaultPreset() {
    FNPath* path = getDefaultPresetPath();
    if (!path) return false;
    // The folder has to exist before the file can be written; if it cannot be created, no save is
    // tried.
    const bool saved = FNFileSystem::instance()->createFolder(path) && savePresetFile(path);
    path->release();
    return saved;
}

// Falls back to the reset value when the preset file is absent or cannot be loaded. Without a
// preset path it returns false before trying the reset.
bool PluxCtrlInternalEffect::loadDefaultPreset() {
    FNPath* path = getDefaultPresetPath();
    if (!path) return false;
    const bool loaded = loadPresetFile(path);
    path->release();
    if (loaded) return true;
    // A controller that resets itself through a value of its own: a momentary press.
    UValue* reset = findValue(kResetValueName);
    if (!reset) return false;
    // Set to 1 as an edit, then back to 0, so the next reset is a change again. The result is true
    // once the value was found, whatever the controller does with the press.
    reset->setValueWith(1, true);
    reset->setValue(0);
    return true;
}

//------------------------------------------------------------------------------------------------
// Legacy import

int32 PluxCtrlInternalEffect::importLegacyFile() {
    // Static, so the types are built once, at the first call, and the pointers put into the list
    // stay valid while the dialog is open.
    static FFileType programType(kLegacyProgramTypeTitle, kLegacyProgramTypeCode, kLegacyProgramExtension);
    static FFileType bankType(kLegacyBankTypeTitle, kLegacyBankTypeCode, kLegacyBankExtension);
    CmArray types;
    types.add(&programType);
    types.add(&bankType);
    FNPath* chosen = FShellActions::selectFileToOpen(kImportLegacyTitle, &types, 0, nullptr);
    types.removeAll();
    // No chosen file is reported as a cancelled import, which callers can tell from a failed one.
    if (!chosen) return kLegacyCancelled;
    const int32 result = importLegacyFile(chosen);
    chosen->release();
    return result;
}

// Each stage returns its own code at the first failure. The plug-in is given nothing until the
// file has been read completely and its structure walked.
int32 PluxCtrlInternalEffect::importLegacyFile(FNPath* path) {
    PluxAudioComponent* holder = getProcessor();
    if (!holder) return kLegacyNoPlugin;
    std::string bytes;
    int32 result = readLegacyBytes(path, bytes);
    if (result != kLegacyImported) return result;
    // The extension alone decides between bank and program; the walk is then told which of the two
    // to expect.
    const bool bank = legacyHasExtension(*path, kLegacyBankExtension);
    PluxLegacyFile::Header header;
    result = importResultOf(PluxLegacyFile::walk(reinterpret_cast<const uint8*>(bytes.data()),
                                                 int64(bytes.size()), bank, header));
    if (result != kLegacyImported) return result;

    auto* stream = new FMemoryStream;
    int32 written = 0;
    // A short write counts as a failed copy. `taken` then stays false and the import ends as
    // `kLegacyRefused`.
    const bool copied =
        bytes.empty() || (stream->write(bytes.data(), int32(bytes.size()), &written) == kResultOk &&
                          written == int32(bytes.size()));
    // Writing left the position at the end; the plug-in has to read from the first byte.
    stream->rewind();
    bool taken = false;
    if (copied && bank) {
        // A bank replaces the processor's state, while a program goes through `setProgramData`
        // below.
        taken = setProcessorStateFromStream(stream, -1);
        if (taken) {
            PluxUnitNode* root = getRootUnit();
            UValue* program = root ? root->getProgramValue() : nullptr;
            // After a new bank the first program is selected. From program 5, setting 0 is a
            // change in itself. If the value is already 0, setting it again would change nothing,
            // so the list is told of the new bank directly.
            if (program && program->getValue() != 0)
                program->setValue(0);
            else if (PluxUnitProgramList* list = root ? root->getProgramList(false) : nullptr)
                list->notifyBankChanged(0, 0);
        }
    } else if (copied) {
        taken = holder->setProgramData(kOlderProgramListId, -1, stream);
    }
    stream->release();
    return taken ? kLegacyImported : kLegacyRefused;
}
