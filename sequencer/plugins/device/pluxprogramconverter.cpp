// The legacy program converter and the controller device's conversion of a wrapped plug-in's
// programs into preset files.
#include "sequencer/plugins/device/pluxprogramconverter.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/pluxfolders.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/window/core/idialogs.h"

#include <string>

CMOBJECT_REGISTER(PluxLegacyProgramConverter, CmObject, 0)

namespace {

constexpr int32 kOlderListId = PluxCtrlInternalEffect::kOlderProgramListId;

// The texts of the conversion.
FTranslatedString convertTitle = {PluxCtrlInternalEffect::kConvertProgramListEntry, nullptr};
FTranslatedString existsText = {PluxCtrlInternalEffect::kPresetExistsText, nullptr};
FTranslatedString overwriteText = {PluxCtrlInternalEffect::kOverwriteButton, nullptr};
FTranslatedString uniqueText = {PluxCtrlInternalEffect::kMakeUniqueButton, nullptr};
FTranslatedString dontConvertText = {PluxCtrlInternalEffect::kDontConvertButton, nullptr};

String convertedWide(const String& text) {
    String wide(text);
    wide.toWideString();
    return wide;
}

// The preset bytes of one program: header, "Prog" with the list id and the data, chunk list,
// then (for a registered class) the meta information naming the plug-in.
bool programPresetBytes(const FUID& classId, FComponentDescription* description, IPluxStream* data,
                        std::string& out) {
    auto* preset = new FMemoryStream;
    Plux::PresetArchive archive(preset);
    archive.setClassId(classId.getTUID());
    bool written =
        archive.writeHeader() && archive.storeProgramData(data, kOlderListId) && archive.writeChunkList();
    std::string bytes;
    if (written) bytes.assign(static_cast<const char*>(preset->getData()), size_t(preset->tell()));
    preset->release();
    if (!written) return false;
    if (!description) {
        out = bytes;
        return true;
    }
    PluxPresetMedium medium;
    IMediaAttributes* attributes = medium.getAttributes();
    attributes->setAttribute(PluxPresetMedium::kPlugInName,
                             FTaggedValue(convertedWide(description->getName()).text16()), 0);
    attributes->setAttribute(PluxPresetMedium::kPlugInCategory,
                             FTaggedValue(convertedWide(description->subCategories).text16()), 0);
    attributes->setAttribute(PluxPresetMedium::kPlugInVendor,
                             FTaggedValue(convertedWide(description->getVendor()).text16()), 0);
    return medium.rewriteMetaInfo(bytes, out);
}

} // namespace

//------------------------------------------------------------------------------------------------
// The converter

PluxLegacyProgramConverter::PluxLegacyProgramConverter(PluxCtrlInternalEffect* controller, int32 mode)
    : controller(controller), mode(mode) {}

PluxLegacyProgramConverter::PluxLegacyProgramConverter(const PluxLegacyProgramConverter& other)
    : CmObject(other), controller(other.controller), mode(other.mode), outputStream(other.outputStream) {}

PluxLegacyProgramConverter::~PluxLegacyProgramConverter() {
    if (xmlSource) {
        xmlSource->detachTarget();
        xmlSource->release();
    }
}

int32 PluxLegacyProgramConverter::count() {
    return mode == kXmlPresets ? countXmlPresets() : countPrograms();
}

int32 PluxLegacyProgramConverter::countPrograms() {
    PluxEditController* edit = controller ? controller->getEditController() : nullptr;
    IPluxUnitInfo* units = edit ? edit->getUnitInfo() : nullptr;
    if (!units) return 0;
    const int32 lists = units->getProgramListCount();
    for (int32 i = 0; i < lists; i++) {
        Plux::ProgramListInfo info{};
        if (units->getProgramListInfo(i, &info) != kResultOk) continue;
        if (info.id == kOlderListId) return info.programCount > 0 ? info.programCount : 0;
    }
    return 0;
}

int32 PluxLegacyProgramConverter::countXmlPresets() {
    PluxAudioComponent* processor = controller ? controller->getProcessor() : nullptr;
    FPresetPool* pool = FPresetPool::existingInstance();
    if (!processor || !pool) return 0;
    if (!xmlSource) {
        String name = convertedWide(processor->getName());
        FPresetList* list = pool->getPresetList(name.text16(), kXmlPresetKind);
        if (!list) return 0;
        xmlSource = new UPresetListValue(controller, list, &dataReceiver, 0);
        list->releaseList();
    }
    return xmlSource->getMax() + 1;
}

bool PluxLegacyProgramConverter::getProgramName(int32 index, String& out) {
    String name;
    if (mode == kXmlPresets) {
        FPresetList* list = nullptr;
        int32 presetIndex = -1;
        if (!xmlSource || !xmlSource->locate(index, list, presetIndex) || !list) return false;
        const char16* text = list->getPresetName(presetIndex);
        if (!text) return false;
        name = String(text);
    } else {
        PluxEditController* edit = controller ? controller->getEditController() : nullptr;
        IPluxUnitInfo* units = edit ? edit->getUnitInfo() : nullptr;
        if (!units) return false;
        Plux::String128 text{};
        if (units->getProgramName(kOlderListId, index, text) != kResultOk) return false;
        text[127] = 0;
        name = PluxCtrlInternalEffect::pluginText(text);
    }
    name.toMultiByte();
    if (name.length() > kMaxNameLength) name.remove(uint32(kMaxNameLength));
    out = name;
    return true;
}

bool PluxLegacyProgramConverter::getProgramData(int32 index, IPluxStream* stream) {
    if (mode == kXmlPresets) {
        if (!xmlSource) return false;
        outputStream = stream;
        xmlSource->setValue(index);
        outputStream = nullptr;
        return true;
    }
    PluxAudioComponent* processor = controller ? controller->getProcessor() : nullptr;
    return processor && processor->getProgramData(kOlderListId, index, stream);
}

bool PluxLegacyProgramConverter::receiveData(CmObject* data) {
    if (!outputStream || !data || !data->isTypeOf("FMemoryStream", true)) return false;
    auto* memory = static_cast<FMemoryStream*>(data);
    outputStream->seek(0, FStreamer::kSeekSet, nullptr);
    memory->rewind();
    const auto* bytes = static_cast<const uint8*>(memory->getData());
    for (int64 i = 0; i < memory->getSize(); i++) {
        int32 written = 0;
        if (outputStream->write(bytes + i, 1, &written) != kResultOk || written != 1) break;
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// The conversion

int32 PluxCtrlInternalEffect::convertPrograms(int32 mode) {
    if (!getEditController()) return 0;
    PluxLegacyProgramConverter converter(this, mode);
    const int32 programs = converter.count();
    if (programs <= 0) return 0;
    FNPath* folder = getPresetFolder();
    if (!folder) return 0;
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->createFolder(folder)) {
        folder->release();
        return 0;
    }

    // A running plug-in is taken out of processing for the conversion, the engine held meanwhile.
    EngineChangeScope engine;
    PluxAudioComponent* holder = getProcessor();
    const bool wasActive = holder && holder->isActive();
    if (wasActive) holder->setActive(false);

    UProgressNotifier* progress = nullptr;
    if (IDialogs* dialogs = IDialogs::instance())
        progress = dialogs->createProgressDialog(FTranslatedString::get(convertTitle), nullptr, 0);
    if (progress) {
        progress->setMin(0);
        progress->setMax(programs);
        progress->begin();
    }

    FComponentDescription* description = getComponentRegistry().findComponent(getClassID());
    bool notAgain = false;
    int32 lastAnswer = 0;
    int32 written = 0;
    for (int32 i = 0; i < programs && !(progress && progress->isCancelled()); i++) {
        if (progress) progress->setValue(i);
        String name;
        if (!converter.getProgramName(i, name)) continue;
        String fileName = convertedWide(name);
        files->makeValidName(fileName, u'_', true);
        // A name of nothing but spaces would give a hidden file of the extension alone.
        if (fileName.isEmpty()) continue;
        FNPath path(fileName.text16(), *folder, FPath::kFile);
        path.setFileType(PluxFolders::presetFileType());
        path.appendFileTypeExtension(false);
        if (files->fileExists(&path)) {
            int32 answer = lastAnswer;
            if (!notAgain || answer == 0) {
                String text;
                text.printf(FTranslatedString::get(existsText), String(path.getName()).text16());
                answer = askUserWithCheck(
                    text.text16(), AlertKinds::kQuestion, FTranslatedString::get(overwriteText),
                    FTranslatedString::get(uniqueText), FTranslatedString::get(dontConvertText), &notAgain);
                lastAnswer = answer;
            }
            if (answer == kMakeUniqueAnswer) {
                if (!path.makeUniqueName()) continue;
            } else if (answer != kOverwriteAnswer) {
                continue;
            }
        }
        auto* data = new FMemoryStream;
        const bool haveData = converter.getProgramData(i, data);
        data->rewind();
        std::string bytes;
        const bool made = haveData && programPresetBytes(getClassID(), description, data, bytes);
        data->release();
        std::string native;
        if (made && FNFileSystem::toNativePath(&path, native) &&
            fdurable::replaceWithBytes(native, bytes, 0666))
            written++;
    }

    if (progress) {
        progress->end();
        progress->release();
    }
    if (wasActive) holder->setActive(true);
    folder->release();
    return written;
}
