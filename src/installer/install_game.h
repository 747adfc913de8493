#pragma once
// The set-up program's work: the game's files copied from the folder the
// set-up program runs from into the folder the user chose, and the settings
// store there written with the language and the installation's paths.
#include <sys/types.h>

#include <cstddef>
#include <string>

// The game files copied: everything in `source` but what a game played there
// leaves (settings, config.cfg, the lock, logs, the players' profiles and
// saves, screenshots).
// `target` is made when missing; it must not be `source` or lie inside it.
// A source without every file a game folder holds (platform::kGameDataFiles)
// is refused before anything is copied. On failure, the reason in `error`
// (the system's own, as "No space left on device") and the target as it was:
// what this install copied or made is removed, the files it would have
// replaced are kept.
bool InstallGame(const std::string& source, const std::string& target,
                 const std::string& language, std::string& error);

// The write(2) every copied byte goes through; a test puts a full disk in
// its place. Null puts the system's back.
using InstallWrite = ssize_t (*)(int fd, const void* data, size_t size);
void SetInstallWrite(InstallWrite write);

// The folder offered first: ~/RentopiaCivano (or the current folder's
// RentopiaCivano without a home).
std::string DefaultInstallFolder();
