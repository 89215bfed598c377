// `IRecordFilePathService`: where a new record file of an audio channel goes.
//
// The live-recording layer installs its own service (its take naming) when it starts; until
// then, and after it withdraws, the least service answers: the channel's record folder, else
// the audio device's, the record name, and the extension of the device's record file type,
// made unique so that no file is ever overwritten. Missing folders are created.
//
// The installed service is not owned. Main thread and the recorder's control thread (which
// prepares the next file after a stop); the least service keeps no state.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FNPath;
class String;

class IRecordFilePathService {
public:
    virtual ~IRecordFilePathService() = default;
    // A new path (the caller releases it) for a record file named after name; folder is the
    // channel's own record folder or null. Null when no path can be made (no folder, a folder
    // that cannot be created, no unique name).
    virtual FNPath* makeRecordFilePath(const String& name, const FNPath* folder) = 0;
};

// The least service: folder, else the audio device's record folder (none without a device);
// name, else "Audio"; the extension of the device's record file type ("wav" without a device
// or for an unknown type), made unique by `FNPath::makeUniqueName`; the path carries the type,
// so that a Broadcast Wave type gives a Broadcast Wave file. The name is made a legal file name
// first, so that it never leaves the folder.
class RecordFilePathService : public IRecordFilePathService {
public:
    FNPath* makeRecordFilePath(const String& name, const FNPath* folder) override;
};

// name as a legal file name: "\ * ? / : < > |", the double quote and every control character
// become "_" (a separator or a line break never reaches the file system).
String makeLegalRecordFileName(const String& name);

// Installs the application's service (null: the least one again).
void setRecordFilePathService(IRecordFilePathService* service);
// The installed service, else the least one; never null.
IRecordFilePathService* recordFilePathService();
