/*
 * Creates a new, empty audio file named after the cluster's own file and with the same format, and
 * provides the checked cast to a cluster.
 */
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"

AudioFile* AudioCluster::createFileLikeStream(FNPath* folder, bool temporary) {
    FPath* own = getFile();
    if (!own) return nullptr;
    SharedPtr<FPath> path;
    if (folder) {
        if (!folder->isFolder()) return nullptr;
        path = SharedPtr<FPath>::adopt(new FNPath(own->getName().text16(), *folder, FPath::kFile));
    } else {
        // Cloned because the type, extension and unique name set below would otherwise alter the
        // path of the existing file.
        path = SharedPtr<FPath>::adopt(static_cast<FPath*>(own->clone()));
    }
    path->setFileType(own->getFileType());
    path->appendFileTypeExtension(true);
    // Never over an existing file: without a free name there is no new file.
    if (!path->makeUniqueName()) return nullptr;

    auto* file = new AudioFile(path.get(), true);
    if (temporary) file->setStateFlag(AudioFile::kTemporary, true);
    if (AudioFile* source = getAudioFile()) {
        file->copyFormatFrom(source, true);
        // Only the format is wanted from the source; the new file starts with no frames.
        file->setFrameCount(0);
    }
    return file;
}

AudioCluster* castToAudioCluster(FObject* object) {
    return object && object->isTypeOf("AudioCluster") ? static_cast<AudioCluster*>(object) : nullptr;
}
