// Puts the program folder (and, when given, the user data folder) at native folders of a test
// while the object lives; the other standard folders stay where they are without a provider.
// The folders must exist. One object at a time.
#pragma once

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <string>

class StandardFoldersAt : public IStandardFolders {
public:
    explicit StandardFoldersAt(std::string programFolder, std::string userFolder = std::string())
        : program(std::move(programFolder)), user(std::move(userFolder)) {
        FNPath::setStandardFolders(this);
    }
    ~StandardFoldersAt() override { FNPath::setStandardFolders(nullptr); }
    StandardFoldersAt(const StandardFoldersAt&) = delete;
    StandardFoldersAt& operator=(const StandardFoldersAt&) = delete;

    bool getStandardFolder(int32 which, String& out) override {
        const std::string* native = which == FNPath::kProgramFolder                     ? &program
                                    : which == FNPath::kUserDataFolder && !user.empty() ? &user
                                                                                        : nullptr;
        if (!native) return FNPath::getDefaultStandardFolder(which, out);
        out = FNFileSystem::fromNativePath(native->c_str());
        return true;
    }

private:
    std::string program;
    std::string user;
};
