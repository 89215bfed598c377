/*
 * Takes a window's picture with two child processes: xwd writes a dump beside the target, and
 * convert turns it into the PNG. The first step that fails ends the call with an empty path and,
 * when the caller passed `error`, the reason. An older picture of the same name is removed first,
 * so a file found at the end comes from this call.
 */
#include "tests/support/windowpicture.h"

#include "tests/support/outsidetool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool runPictureTool(const std::vector<std::string>& argv, std::string* error) {
    const ToolRun run = runTool(argv, std::string(), 30000);
    if (run.started && run.finished && run.exitCode == 0) return true;
    // A tool that started but did not finish is also reported as failed.
    if (error) {
        *error =
            argv[0] + (run.started ? " failed (" + std::to_string(run.exitCode) + "): " + run.output
                                   : std::string(" could not be started: is it installed (scripts/setup)?"));
    }
    return false;
}

} // namespace

bool makeFolderPath(const std::string& path) {
    // Each '/' and the end of the path close a prefix: "a/b" makes "a", then "a/b". Starting at 1
    // skips the empty prefix before a leading '/'.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file, so only this check proves a folder. An
    // empty path skips the loop and fails here.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string saveWindowPicture(unsigned long window, const std::string& folder, const std::string& name,
                              std::string* error) {
    if (!makeFolderPath(folder)) {
        if (error) *error = "the folder " + folder + " could not be made";
        return {};
    }
    const std::string dump = folder + "/" + name + ".xwd";
    const std::string picture = folder + "/" + name + ".png";
    ::unlink(picture.c_str());
    // The window lives on the display the case runs on: $DISPLAY, or the window manager's display
    // when $SEQ_TEST_DISPLAY names that variable.
    std::vector<std::string> xwd{"xwd", "-silent", "-id", std::to_string(window), "-out", dump};
    const char* variable = std::getenv("SEQ_TEST_DISPLAY");
    const char* display = variable && *variable ? std::getenv(variable) : nullptr;
    if (display && *display) {
        xwd.push_back("-display");
        xwd.push_back(display);
    }
    if (!runPictureTool(xwd, error)) return {};
    const bool converted = runPictureTool({"convert", "xwd:" + dump, "png:" + picture}, error);
    ::unlink(dump.c_str());
    if (!converted) return {};
    struct stat info {};
    if (::stat(picture.c_str(), &info) != 0 || info.st_size == 0) {
        if (error) *error = "convert wrote no picture at " + picture;
        return {};
    }
    return picture;
}
