#include "installer/install_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "city/economy.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

InstallWrite g_write = ::write;

// What a played game leaves in its folder: its run-time files and the
// players' own (their profiles with the saves, screenshots). A fresh
// installation starts without them.
bool IsPlayedGameFile(const fs::path& relative) {
  if (relative.has_parent_path()) return false;
  const std::string name = relative.string();
  for (std::string_view skip : {std::string_view(platform::kSettingsFileName),
                                std::string_view("config.cfg"), std::string_view("ZKS.txt"),
                                platform::kInstanceLockName, std::string_view("D3DEnum.txt"),
                                std::string_view("profiles"), std::string_view("__crash.sav")})
    if (name == skip) return true;
  const bool screenshot = name.starts_with("civano") && relative.extension() == ".tga";
  return screenshot || relative.extension() == ".log";
}

bool Inside(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  for (auto i = inner.begin(); o != outer.end(); ++i, ++o)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return std::nullopt;
  return text;
}

// The first file every game folder holds that the source lacks (or holds
// empty), said by its game name; nothing when it has them all. The
// timetables are checked as the game checks them when it reads them: a file
// of blank lines is not empty by its size, yet its people would never leave
// the street.
std::optional<std::string> MissingGameFile(const fs::path& source) {
  for (const platform::GameDataFile& file : platform::kGameDataFiles) {
    const std::string path = platform::ResolveGamePath(source.string() + "/" + file.name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::string(file.name) + " is missing";
    if (fs::file_size(path, ec) == 0 || ec) return std::string(file.name) + " is empty";
    if (std::string_view(file.name) != platform::kTimetablesFile) continue;
    const std::optional<std::string> text = ReadWhole(path);
    if (!text) return std::string(file.name) + " cannot be read";
    const std::string classes = ClassesWithoutADayInTimetableText(*text);
    if (!classes.empty())
      return std::string(file.name) + " gives no day to the people of " + classes +
             ": they would never leave the street";
  }
  return std::nullopt;
}

// One install's changes to the target, undone whole when any step fails:
// every file is first written under a hidden name beside its place, and
// only when all are written are they renamed over the old ones, so a
// failed install (a full disk) leaves the target as it was.
class TargetChanges {
 public:
  ~TargetChanges() {
    if (!done_) Undo();
  }

  // Makes the folder (and those above it) when missing; the errno, or 0.
  int MakeFolder(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) return errno;
      folders_.push_back(*it);
    }
    return fs::is_directory(folder, ec) ? 0 : ENOTDIR;
  }

  // Copies the file to a hidden name beside `to`; the errno, or 0.
  int CopyFile(const fs::path& from, const fs::path& to) {
    // A killed install's temporaries of this name go first.
    const std::string name = to.filename().string();
    platform::RemoveStaleTemporaries(to.parent_path().string(), [&](std::string_view n) { return n == name; });
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
      const int error = errno;
      ::close(in);
      return error;
    }
    std::string temp =
        (to.parent_path() / ("." + name + std::string(platform::kTemporaryMark) + "XXXXXX")).string();
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
      const int error = errno;
      ::close(in);
      return error;
    }
    files_.push_back({temp, to});
    ::fchmod(out, info.st_mode & 07777);
    const int error = CopyBytes(in, out);
    ::close(in);
    if (::close(out) != 0 && error == 0) return errno;
    return error;
  }

  // Puts every copied file in its place; the errno of a rename that failed.
  int Commit() {
    for (const Copied& file : files_)
      if (::rename(file.temp.c_str(), file.to.c_str()) != 0) return errno;
    done_ = true;
    return 0;
  }

 private:
  struct Copied {
    std::string temp;
    fs::path to;
  };

  static int CopyBytes(int in, int out) {
    static char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno;
      if (got == 0) return 0;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = g_write(out, buffer + done, size_t(got - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        done += put;
      }
    }
  }

  void Undo() {
    for (const Copied& file : files_) ::unlink(file.temp.c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::rmdir(it->c_str());
  }

  std::vector<Copied> files_;
  std::vector<fs::path> folders_;  // made by this install, outermost first
  bool done_ = false;
};

bool CopyTree(const fs::path& source, const fs::path& target, TargetChanges& changes, std::string& error) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Lexically: a medium's links are followed for their contents, never
    // for where a file goes.
    const fs::path relative = it->path().lexically_relative(source);
    if (relative.empty()) continue;
    if (IsPlayedGameFile(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const fs::path to = target / relative;
    int failed = 0;
    if (it->is_directory()) {
      failed = changes.MakeFolder(to);
      if (failed != 0) {
        error = "Cannot make the folder " + to.string() + ": " + std::strerror(failed);
        return false;
      }
    } else if (it->is_regular_file()) {
      failed = changes.CopyFile(it->path(), to);
      if (failed != 0) {
        error = "Cannot copy " + it->path().string() + " to " + to.string() + ": " + std::strerror(failed);
        return false;
      }
    }
  }
  if (ec) error = "Cannot read " + source.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

void SetInstallWrite(InstallWrite write) { g_write = write ? write : ::write; }

bool InstallGame(const std::string& source, const std::string& target,
                 const std::string& language, std::string& error) {
  std::error_code ec;
  if (target.empty()) {
    error = "No installation folder was chosen.";
    return false;
  }
  const fs::path from = fs::weakly_canonical(fs::absolute(source, ec), ec);
  const fs::path to = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec || !fs::is_directory(from)) {
    error = "The game files were not found in " + source + ".";
    return false;
  }
  if (Inside(to, from)) {
    error = "The game cannot be installed into the folder it is installed from.";
    return false;
  }
  // A damaged medium installs a game that cannot start: nothing is copied.
  if (const std::optional<std::string> missing = MissingGameFile(from)) {
    error = "The game files in " + from.string() + " are incomplete (" + platform::WithSystemSeparators(*missing) +
            "); nothing was installed.";
    return false;
  }
  const std::optional<std::string> settings = platform::FormatSettingsText(
      {{platform::kSettingLanguage, language},
       {platform::kSettingPath, to.string()},
       {platform::kSettingUninstallPath, to.string()}});
  if (!settings) {
    error = "The folder name cannot be stored: it holds a line break.";
    return false;
  }
  TargetChanges changes;
  if (const int failed = changes.MakeFolder(to); failed != 0) {
    error = "Cannot make the folder " + to.string() + ": " + std::strerror(failed);
    return false;
  }
  if (!CopyTree(from, to, changes, error)) return false;
  if (const int failed = changes.Commit(); failed != 0) {
    error = "Cannot put the game files in place in " + to.string() + ": " + std::strerror(failed);
    return false;
  }
  // A killed install's settings temporaries go first, as a copied file's do.
  platform::RemoveStaleTemporaries(to.string(),
                                   [](std::string_view name) { return name == platform::kSettingsFileName; });
  std::string why;
  if (!platform::ReplaceFileWhole((to / platform::kSettingsFileName).string(), *settings, &why)) {
    error = "Cannot write the settings in " + to.string() + ": " + why;
    return false;
  }
  return true;
}

std::string DefaultInstallFolder() {
  const char* home = std::getenv("HOME");
  return (home && *home ? fs::path(home) : fs::current_path()) / "RentopiaCivano";
}
