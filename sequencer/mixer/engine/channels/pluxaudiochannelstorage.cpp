// An audio channel's own part of the stored settings (its record folder and the arrangement of its
// input bus) and the setup from a track's channel data: the track's speaker arrangement and its
// input and output busses.
//
// A project comes from outside, so the record folder it names for a channel is used only when it
// lies inside the project's folder after resolving links; another folder is kept (and stored
// again with the project) but not recorded into until the user confirms it, through the same
// check the audio device applies to the project's own record folder.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/device/pluxrecordfolders.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/iapplicationside.h"

namespace {

// The arrangement type kept when none was stored.
constexpr int32 kArrangementTypeUnset = -3;
// The legacy stream's type code of "that many speakers of no named layout".
constexpr int32 kLegacyCountedSpeakers = -2;

bool isEditionOn(const char8* editionKey) {
    return !EditionStore::isEditionValueOff(editionKey);
}

// The application applies its live-recording rules to a channel whose settings or track set-up
// changed; without an application nothing is sent.
void sendConfigure(PLUXAudioChannel& channel) {
    IApplicationSide* application = IApplicationSide::instance();
    if (!application) return;
    FMessage message("ConfigureAudioChannel");
    message.setObject("channel", &channel, 0);
    application->handleMessage(&message);
}

// The arrangement a channel may use for a track's: stereo for more than two speakers without
// surround, six speakers at most when the edition says so.
ASpeakerArrangement limitedArrangement(const ASpeakerArrangement& wanted, int32& channels) {
    channels = wanted.getSpeakerCount();
    if (!isEditionOn(EditionKey::kSurround)) {
        if (channels > 2) {
            channels = 2;
            return ASpeakerArrangement(ASpeakerArrangement::kStereo);
        }
        return wanted;
    }
    if (isEditionOn(EditionKey::kSurroundSixChannelMax) && channels > 6) {
        channels = 6;
        if (wanted.hasSpeaker(ASpeakerProperty::kLfe)) return ASpeakerArrangement(ASpeakerArrangement::k51);
        if (wanted.hasSpeaker(ASpeakerProperty::kCenter))
            return ASpeakerArrangement(ASpeakerArrangement::k60Cine);
        return ASpeakerArrangement(ASpeakerArrangement::k60Music);
    }
    return wanted;
}

// The folder of the project open now, into folder; false without one.
bool currentProjectFolder(FNPath& folder) {
    IDeckProjectSide* side = deckProjectSide();
    IDeckDocument* document = side ? side->getCurrentDocument() : nullptr;
    return document && document->getFolder(folder);
}

} // namespace

void PLUXAudioChannel::KeptFolderDeleter::operator()(FNPath* path) const {
    if (path) path->release();
}

//------------------------------------------------------------------------------------------------
// Store and restore

bool PLUXAudioChannel::storeAttributes(FAttributes& attributes) {
    const bool result = PLUXChannel::storeAttributes(attributes);
    if (externalRecordFolder)
        attributes.storeObject(kRecordDirKey, externalRecordFolder);
    else if (keptRecordFolder)
        attributes.storeObject(kRecordDirKey, keptRecordFolder.get());
    if (recorderBus) {
        const ASpeakerArrangement* output = recorderBus->getOutputArrangement(0);
        const ASpeakerArrangement copy = output ? ASpeakerArrangement(*output) : ASpeakerArrangement();
        attributes.setInt(kArrangementTypeKey, copy.getType());
    }
    return result;
}

bool PLUXAudioChannel::restoreSettings(FAttributes& attributes, int32 mode, int32 passOn) {
    const bool result = PLUXChannel::restoreSettings(attributes, mode, passOn);
    // The restored name is the channel's title, set without a change message: the record name
    // follows it as it follows an edit.
    if (const char16* text = getTitle()) setRecordName(String(text));
    if (mode != kRestoreTrackDevice) {
        restoreRecordFolder(attributes);
        int32 type = kArrangementTypeUnset;
        if (!attributes.getInt(kArrangementTypeKey, type)) type = kArrangementTypeUnset;
        inputBusArrangementType = type;
    }
    sendConfigure(*this);
    return result;
}

void PLUXAudioChannel::restoreRecordFolder(FAttributes& attributes) {
    if (!attributes.getAttributes(kRecordDirKey)) return;
    auto* stored = new FNPath(FPath::kFolder);
    if (!attributes.restoreObject(kRecordDirKey, stored)) {
        stored->release();
        return;
    }
    PluxDeck* deck = PluxDeck::instance();
    FNPath* deviceFolder = deck ? deck->getRecordFolder() : nullptr;
    if (!stored->isAbsolute() && deviceFolder) {
        // A relative folder means the audio device's own, which is no project data.
        setExternalRecordFolder(deviceFolder);
        keptRecordFolder.reset();
        stored->release();
        return;
    }
    FNPath project(FPath::kFolder);
    FNPath resolved(FPath::kFolder);
    const ProjectRecordFolder verdict = currentProjectFolder(project)
                                            ? checkProjectRecordFolder(*stored, project, &resolved)
                                            : ProjectRecordFolder::kKeepOnly;
    switch (verdict) {
    case ProjectRecordFolder::kUse: {
        auto* folder = new FNPath(resolved);
        if (setExternalRecordFolder(folder)) keptRecordFolder.reset();
        folder->release();
        break;
    }
    case ProjectRecordFolder::kKeepOnly:
        // Kept in the project, never recorded into without the user's yes.
        keptRecordFolder.reset(stored);
        stored = nullptr;
        break;
    case ProjectRecordFolder::kMissing:
        break;
    }
    if (stored) stored->release();
}

//------------------------------------------------------------------------------------------------
// Setup from track data

void PLUXAudioChannel::setupFromTrack(FObject* setup, FAttributes* attributes) {
    int32 version = 0;
    if (attributes && attributes->getInt("Version", version) && version >= kFullSettingsVersion) return;
    setupFromTrackData(setup, nullptr);
}

void PLUXAudioChannel::setupFromTrackData(FObject* setup, FStream* versionStream) {
    if (versionStream) {
        String text;
        int32 version = 0;
        if (versionStream->readStringRecord(text) && versionStream->readInt32(version) &&
            version >= kFullSettingsVersion)
            return;
    }
    int32 channels = 2;
    ASpeakerArrangement arrangement;
    int32 inputBusId = 0;
    int32 outputBusId = 0;
    bool haveArrangement = false;

    if (!setup) {
        arrangement = ASpeakerArrangement(ASpeakerArrangement::kStereo);
        haveArrangement = true;
    } else if (setup->isTypeOf("FAttributes")) {
        auto* attributes = static_cast<FAttributes*>(setup);
        CmObject* stored = attributes->getObject("speakerArr");
        if (stored && stored->isTypeOf("ASpeakerArrangement")) {
            arrangement = limitedArrangement(*static_cast<ASpeakerArrangement*>(stored), channels);
            haveArrangement = true;
        }
        // The entry answered a reference of its own.
        if (stored) stored->release();
        // The take-preview volume ("takePreviewVolume") comes with the mixer's preview channel.
        attributes->getInt("inputBusID", inputBusId);
        attributes->getInt("outputBusID", outputBusId);
    } else if (setup->isTypeOf("ASpeakerArrangement")) {
        arrangement = limitedArrangement(*static_cast<ASpeakerArrangement*>(setup), channels);
        haveArrangement = true;
    } else if (setup->isTypeOf("FMemoryStream")) {
        auto* stream = static_cast<FMemoryStream*>(setup);
        stream->rewind();
        int32 type = 0;
        int32 count = 0;
        // The count comes from stored data: only counts a channel can play are taken.
        if (stream->readInt32(type) && stream->readInt32(count) && count >= 1 &&
            count <= kMaxLegacySetupChannels) {
            if (type == kLegacyCountedSpeakers) {
                arrangement = ASpeakerArrangement::ofChannels(count);
            } else {
                arrangement = ASpeakerArrangement(type);
                // A layout that names other speakers than the count said plays as that many.
                if (arrangement.getSpeakerCount() != count)
                    arrangement = ASpeakerArrangement::ofChannels(count);
            }
            channels = count;
            haveArrangement = true;
        }
    }

    if (haveArrangement) {
        if (FMessenger* messenger = FMessenger::instance()) {
            auto* message = new FMessage(kSetupBuffersMessage);
            message->setInt(kSetupBuffersChannelsKey, channels);
            messenger->postMessage(this, message, true);
        }
        if (PluxOpTrack* track = getTrackOperator()) {
            {
                if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
                resumeEngineLater later;
                track->setArrangements(arrangement, arrangement);
                // Back at the head of the chain, so that the chain takes the new width.
                reinstallSourceOperator();
            }
            UValueEditSuppression programmatic;
            PLUXBusValue* input = getInputBusValue();
            if (inputBusId != 0 && input && offersBusChoice(input, inputBusId))
                input->setValue(inputBusId);
            else
                connectDefaultInput(arrangement);
            PLUXBusValue* output = getOutputBusValue();
            if (outputBusId != 0 && output && offersBusChoice(output, outputBusId)) {
                output->setValue(outputBusId);
            } else if (output) {
                PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
                PluxOpBus* main = mixer ? mixer->getDefaultOutputBus(false) : nullptr;
                if (main) output->setValue(main->getBusId());
            }
            if (hasRecordFile()) renewRecordFile();
        }
    }
    sendConfigure(*this);
}
