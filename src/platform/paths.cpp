/*
 * Turns the game's backslash-separated, case-blind file names into real paths under a settable
 * root, then opens or replaces files through those paths. Resolve walks the name one component at
 * a time. It takes the exact spelling when it exists, otherwise the smallest case-insensitive
 * match in the folder, and after the first miss it appends the rest as written. The open helpers
 * refuse anything but a regular file and do not block on FIFOs or devices while checking.
 * Whole-file replacement writes hidden temporaries beside each target, syncs them and renames them
 * over it, and TemporaryOf with RemoveStaleTemporaries finds and clears temporaries that an
 * interrupted write left.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

// A function-local static, so the root exists before first use whatever order other statics start
// in; it stays empty until SetGameRoot, and GameRoot hands out a reference to this same string.
std::string& RootStorage() {
  static std::string root;
  return root;
}

bool Exists(const std::string& path) {
  struct stat st;
  // An empty path stands for the working directory, as it does while the root is unset; stat
  // follows links, so a link to an existing target counts as existing.
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// Folds only ASCII A to Z; every other byte compares as it is, so names differing in non-ASCII
// case never match.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes length, so a size mismatch already rules out a match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// The entry of `dir` equal to `name` without regard to case. When several
// differ only in case, the smallest in byte order wins so that every machine
// picks the same one.
bool FindNoCase(const std::string& dir, std::string_view name, std::string& found) {
  // An empty dir means the working directory; a folder that cannot be opened (missing, no
  // permission, not a folder) counts as no match.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (const dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (!EqualNoCase(entry, name)) continue;
    // Example: entries "Hub.lua" and "hub.lua" both match "HUB.LUA"; uppercase sorts before
    // lowercase in byte order, so "Hub.lua" is kept whatever order readdir returns them in.
    if (!any || entry < found) found.assign(entry);
    any = true;
  }
  ::closedir(d);
  return any;
}

// Empty parts from doubled, leading or trailing separators are dropped, and so are "." parts; ".."
// is kept. Example: "\max\.\archive.DIR/" gives "max" and "archive.DIR". The views point into
// `name`, which must outlive the vector.
std::vector<std::string_view> SplitComponents(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one past the end so that the last part is flushed even without a trailing separator.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      std::string_view part = name.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    }
  }
  return parts;
}

void Append(std::string& path, std::string_view part) {
  // No separator after an empty path or one already ending in '/', so the root "/" gives "/x", not
  // "//x".
  if (!path.empty() && path.back() != '/') path += '/';
  path += part;
}

std::string Resolve(std::string_view game_name) {
  // Only '/' marks a real path; a leading '\' is split away like any other separator, so
  // "\scripts" resolves under the root.
  const bool absolute = !game_name.empty() && game_name[0] == '/';
  std::string path = absolute ? std::string("/") : GameRoot();
  bool matching = true;  // stop searching once a component is missing
  for (std::string_view part : SplitComponents(game_name)) {
    if (matching) {
      // The exact spelling is tried first: it costs one stat instead of reading the whole folder,
      // and a name that exists as written wins even over a twin that sorts before it.
      std::string exact = path;
      Append(exact, part);
      if (Exists(exact)) {
        path = std::move(exact);
        continue;
      }
      std::string found;
      // `path` is the already resolved parent, so only this one component is searched in it.
      if (FindNoCase(path, part, found)) {
        Append(path, found);
        continue;
      }
      // Once a component is missing nothing below it can exist, so the rest is appended as written
      // without further stat calls or folder reads.
      matching = false;
    }
    Append(path, part);
  }
  // An empty root with a name made only of separators and dots gives ".", the working directory.
  if (path.empty()) path = ".";
  return path;
}

}  // namespace

// Example: "C:\game\" is stored as "C:/game"; a lone "/" keeps its slash. Only resolutions made
// after this call see the new root.
void SetGameRoot(std::string_view root) {
  std::string& r = RootStorage();
  r.assign(root);
  for (char& c : r) {
    if (c == '\\') c = '/';
  }
  while (r.size() > 1 && r.back() == '/') r.pop_back();
}

const std::string& GameRoot() { return RootStorage(); }

std::string ProgramFolder() {
  std::error_code ec;
  // Reads the /proc link of the running program; if that fails, the working directory is used, and
  // if that fails too the error code leaves an empty string.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && self.has_parent_path()) return self.parent_path().string();
  return std::filesystem::current_path(ec).string();
}

std::string ResolveGamePath(std::string_view game_name) { return Resolve(game_name); }

// Matching the last component of any case already covers an existing file;
// a new one keeps its name as written because nothing matches it.
std::string ResolveNewGamePath(std::string_view game_name) { return Resolve(game_name); }

std::FILE* OpenGameFile(std::string_view game_name, const char* mode) {
  // Any 'w' or 'a' anywhere in the mode counts as writing, so "r+" goes through ResolveGamePath.
  const bool writes = std::strpbrk(mode, "wa") != nullptr;
  const std::string path = writes ? ResolveNewGamePath(game_name) : ResolveGamePath(game_name);
  return OpenRegularStream(path, mode);
}

int OpenRegularFile(const std::string& path, int flags, int create_mode) {
  // O_NONBLOCK keeps open from waiting on a FIFO with no writer or on a device; O_CLOEXEC keeps
  // the descriptor out of child processes.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, create_mode);
  if (fd < 0) return -1;
  struct stat st;
  // fstat on the descriptor checks the very file that was opened, not whatever the path names a
  // moment later.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularStream(const std::string& path, const char* mode) {
  // Only the first letter picks the access; a '+' anywhere makes it read-write and 'b' changes
  // nothing. Example: "r+b" gives O_RDWR, "ab" gives O_WRONLY|O_CREAT|O_APPEND.
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  const int fd = OpenRegularFile(path, flags);
  if (fd < 0) return nullptr;
  // fdopen gets the same mode string, so its access agrees with the flags; if it fails, no stream
  // owns the descriptor, so it is closed here.
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}

namespace {

// Writes the bytes under a fresh hidden name beside `path`; the errno of a
// failure (no file left then), or 0 with the name in `temp`.
int WriteHiddenTemp(const std::string& path, std::string_view bytes, std::string& temp) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Example: "/saves/slot1" gives "/saves/.slot1" followed by kTemporaryMark and six X's. A path
  // without a slash puts the temporary in the working directory.
  temp = path.substr(0, nameStart) + "." + path.substr(nameStart) + std::string(kTemporaryMark) + "XXXXXX";
  // mkostemp creates the file exclusively and rewrites the six X's inside `temp` itself, which is
  // why temp.data() is passed.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  ::fchmod(fd, 0644);
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried, and a short write only advances `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moves no bytes would loop forever, so it is reported as a full disk.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  // Synced before closing, so the rename that follows never puts in place a file whose bytes are
  // not yet stored.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // A close error is kept only when nothing failed earlier, so the first error is the one
  // reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace

// Two passes. A failed write ends the first pass, and the second then unlinks every temporary
// already made. A failed rename leaves the files renamed before it replaced, and it unlinks its
// own temporary and all later ones.
bool ReplaceFilesWhole(std::span<const FileContents> files, std::string* why) {
  std::vector<std::string> temps;
  int error = 0;
  for (const FileContents& file : files) {
    std::string temp;
    error = WriteHiddenTemp(file.path, file.bytes, temp);
    if (error != 0) break;
    temps.push_back(temp);
  }
  for (size_t i = 0; i < temps.size(); ++i) {
    if (error == 0 && ::rename(temps[i].c_str(), files[i].path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temps[i].c_str());
  }
  // The text of the first error; `why` is left untouched on success.
  if (error != 0 && why) *why = std::strerror(error);
  return error == 0;
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, std::string* why) {
  // Only the view is copied into FileContents; the bytes it refers to must stay alive for the
  // call.
  const FileContents file{path, bytes};
  return ReplaceFilesWhole(std::span(&file, 1), why);
}

std::optional<std::string> TemporaryOf(std::string_view fileName) {
  constexpr size_t kSuffix = 6;  // mkostemp's XXXXXX
  const std::string_view mark = kTemporaryMark;
  // The shortest name accepted: the leading dot, a one-character name, the mark and six random
  // characters.
  if (fileName.size() < 1 + 1 + mark.size() + kSuffix || fileName.front() != '.') return std::nullopt;
  const std::string_view suffix = fileName.substr(fileName.size() - kSuffix);
  // Only ASCII letters and digits may fill the last six places.
  const bool random = std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  const std::string_view rest = fileName.substr(0, fileName.size() - kSuffix);
  if (!random || !rest.ends_with(mark)) return std::nullopt;
  // Strips the leading dot and the mark. Example: ".save1", then kTemporaryMark, then "a1B2c3"
  // gives "save1".
  const std::string_view name = rest.substr(1, rest.size() - 1 - mark.size());
  if (name.empty() || name.front() == '.') return std::nullopt;  // the game never writes a hidden file
  return std::string(name);
}

int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  // Iteration ends quietly at the first error, including a folder that does not exist; the files
  // unlinked up to then are still counted.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<std::string> target = TemporaryOf(it->path().filename().string());
    std::error_code statusError;
    // Never through a link: only a file of this folder itself.
    if (!target || !ours(*target) || !fs::is_regular_file(it->symlink_status(statusError))) continue;
    // A file that cannot be unlinked is skipped and not counted.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool GameFileExists(std::string_view game_name) { return Exists(ResolveGamePath(game_name)); }

std::string WithSystemSeparators(std::string text) {
  // The text is taken by value and changed in place.
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool SameGameName(std::string_view a, std::string_view b) { return EqualNoCase(a, b); }

bool HasDotOrSpaceAtAnEnd(std::string_view name) {
  const auto edge = [](char c) { return c == '.' || c == ' '; };
  // Only ASCII '.' and ' ' count, and an empty name never qualifies.
  return !name.empty() && (edge(name.front()) || edge(name.back()));
}

}  // namespace platform
