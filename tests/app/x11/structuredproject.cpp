#include "tests/app/x11/structuredproject.h"

#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "tests/app/pprojectfiletesting.h"

#include <vector>

namespace livetest {

namespace {

std::u16string structuredWide(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c; ++c) wide += char16_t(*c);
    return wide;
}

// The take of a track: the first audio event of its content node.
MAudioEvent* structuredTakeOf(MEvent* track) {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    MEvent* event = node && node->getEventCount() > 0 ? node->getEventAt(0) : nullptr;
    return event && event->isTypeOf("MAudioEvent") ? static_cast<MAudioEvent*>(event) : nullptr;
}

bool structuredFail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Gives the opened project its structure; false with the reason when it lacks what it needs.
bool structureProject(MRoot* root, std::string* error) {
    MDataNode* tracks = root ? root->getDataNode() : nullptr;
    if (!tracks || tracks->getEventCount() < kStructuredFolderTracks + 2)
        return structuredFail(error, "the project holds too few tracks");
    std::vector<MTrackEvent*> list;
    for (int32 k = 0; k < tracks->getEventCount(); ++k) {
        MEvent* event = tracks->getEventAt(k);
        if (!event || !event->isTypeOf("MTrackEvent") || !structuredTakeOf(event))
            return structuredFail(error, "track " + std::to_string(k + 1) + " holds no take");
        list.push_back(static_cast<MTrackEvent*>(event));
    }

    // The folder goes where its first track was; its tracks move into it in their order, each
    // take on the lane of its place.
    auto* folder = new MFolderTrack(root, structuredWide(kStructuredFolderName).c_str());
    for (int32 k = 0; k < kStructuredFolderTracks; ++k) {
        MTrackEvent* track = list[size_t(k)];
        structuredTakeOf(track)->setLane(k);
        // The list hands its reference over with the track; the folder's list takes it.
        if (!tracks->removeEvent(track) || !folder->getChildList()->addEvent(track)) {
            folder->release();
            return structuredFail(error, "a track did not move into the folder");
        }
    }
    if (!tracks->addEvent(folder)) {
        folder->release();
        return structuredFail(error, "the folder was not taken into the track list");
    }

    // The group lives on the fourth track and binds its take and the fifth track's.
    MTrackEvent* fourth = list[size_t(kStructuredFolderTracks)];
    MTrackEvent* fifth = list[size_t(kStructuredFolderTracks + 1)];
    auto* group = new MVirtualGroupEvent(structuredWide(kStructuredGroupName).c_str());
    if (!group->getGroup()->addEvent(structuredTakeOf(fourth)) ||
        !group->getGroup()->addEvent(structuredTakeOf(fifth)) || !fourth->getDataNode()->addEvent(group)) {
        group->release();
        return structuredFail(error, "the virtual group could not be made");
    }

    fourth->setColorIndex(kStructuredColorIndex);
    fifth->setColor(kStructuredColorValue);
    return true;
}

// The product's application as the reader and writer see it, keeping the live program's take
// count through the file as the program does.
class StructuredApplication : public ProjectApplication {
public:
    ~StructuredApplication() override { takeCount->release(); }
    bool readExtraRoots(FXmlRootArchive& archive) override { return takeCount->restore(archive); }
    bool writeExtraRoots(FXmlRootArchive& archive) override { return takeCount->store(archive); }

private:
    RLTakeCountHolder* takeCount = new RLTakeCountHolder;
};

} // namespace

bool writeStructuredProject(const std::string& nativePath, std::string* error) {
    if (!AudioClusterClipAudio::install())
        return structuredFail(error, "the clip audio could not be installed");
    PrivateSettingsFolders settings;
    SharedPtr<StructuredApplication> app = SharedPtr<StructuredApplication>::adopt(new StructuredApplication);
    FNPath path(FNFileSystem::fromNativePath(nativePath.c_str()).text16(), FPath::kFile);
    PArrangement* document = app->openProject(&path, 0, nullptr);
    if (!document)
        return structuredFail(error,
                              "the project did not open: " +
                                  (app->texts.empty() ? std::string("no reason given") : app->texts.back()));
    bool done = structureProject(document->getRoot(), error);
    if (done && !app->writeProject(document, path))
        done =
            structuredFail(error, "the project could not be written: " + utf8(app->getProjectWriteFailure()));
    while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
    document->release();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(app.get()));
    return done;
}

} // namespace livetest
