// Writes that last a crash: the small steps every "write a temporary file, then put it in place"
// of the program shares (the settings store, the take journal, the skin's mutations list, the
// file system's replace).
//
// A reader of the target sees the old file or the new one, never a part of either; once these
// steps answered true, the new one is on the disk, entry and all. Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace fdurable {

// The suffix of the file written beside its target before it takes the target's place: a file
// of that name that a kill left behind is the half-written one.
inline constexpr char kSavingSuffix[] = ".saving";

// Writes all `size` bytes to fd, going on after a short write or an interrupt; false on an error
// or a write that wrote nothing (a full disk).
bool writeAll(int fd, const char* data, size_t size);
inline bool writeAll(int fd, const std::string& bytes) {
    return writeAll(fd, bytes.data(), bytes.size());
}

// Syncs the folder that holds `target`, so that a new or renamed entry there lasts a crash.
void syncFolderOf(const std::string& target);

// Renames the written and synced `temporary` over `target`, then syncs the target's folder so
// that the new entry lasts a crash too. The temporary is removed when the rename fails.
bool renameDurably(const std::string& temporary, const std::string& target);

// Puts `bytes` in the place of `target` (which need not exist yet, its folder must): they are
// written to `target` + `suffix`, a file made anew (never written through a link) with `mode` less
// the umask, synced, then renamed durably over the target. False when any step fails; the old
// target is then as it was and no temporary file is left.
bool replaceWithBytes(const std::string& target, const std::string& bytes, unsigned mode,
                      const char* suffix = kSavingSuffix);

} // namespace fdurable
