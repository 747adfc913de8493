#include "engine/files/save_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/run_state.h"
#include "platform/message_box.h"
#include "platform/paths.h"

static_assert(std::endian::native == std::endian::little, "save files are little-endian");

const uint8_t kSaveVersionBlock[kSaveVersionLength] = {
    0x12, 0x34, 0x40, 0xFE, 0x34, 0xDD, 0x28, 0x00, 0x34, 0x12, 0xFE, 0x40, 0x04, 0xEF,
    0x21, 0x43, 0x00, 0x82, 0xDD, 0x43, 0x0B, 0x00, 0x00, 0x00, 0, 0, 0, 0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

namespace {

struct LoadEntry {
  LoadHook hook;
  uint32_t fixedLength = 0;
  ChunkCheck check;
  int32_t maxCount = 0;  // chunks of the type one file may hold; 0 any
};

struct SaveRegistry {
  std::map<uint32_t, SaveHook> saveHooks;
  std::vector<uint32_t> hookOrder;
  std::map<int32_t, LoadEntry> loadHooks;
  std::function<std::string()> profileSource;
  std::function<std::string(std::string_view)> pathResolver;
  SaveGameFile* current = nullptr;
};

SaveRegistry& Registry() {
  static SaveRegistry registry;
  return registry;
}

// Marks a save or load as the current one for the duration of a scope.
class CurrentFileScope {
 public:
  explicit CurrentFileScope(SaveGameFile& file) { Registry().current = &file; }
  ~CurrentFileScope() { Registry().current = nullptr; }
  CurrentFileScope(const CurrentFileScope&) = delete;
  CurrentFileScope& operator=(const CurrentFileScope&) = delete;
};


bool IsSingleBit(int32_t type) { return type > 0 && std::has_single_bit(uint32_t(type)); }

// The check of a save's contents: a skipped chunk (so loaders that know no
// check pass over it) holding a tag and the CRC-32 of every byte of the file
// before the chunk. It is taken from the bytes alone, so the saves that the
// machines of a network game write at one tick stay equal.
constexpr char kCheckTag[8] = {'c', 'o', 'n', 't', 'e', 'n', 't', 's'};
constexpr uint32_t kCheckLength = sizeof kCheckTag + 4;

// Eight bytes a step through eight tables (each table k the sum of a byte
// followed by k zero bytes): the same sum as one byte a step, in a fraction
// of the time. The crash save is summed every game hour.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  static const auto tables = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
      for (size_t k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  const uint8_t* at = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; at += 8, left -= 8) {
    const uint32_t low = crc ^ LoadLeU32(at), high = LoadLeU32(at + 4);
    crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^ tables[4][low >> 24] ^
          tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^ tables[1][(high >> 16) & 0xFF] ^
          tables[0][high >> 24];
  }
  for (; left > 0; ++at, --left) crc = tables[0][(crc ^ *at) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

bool IsContentsCheck(std::span<const uint8_t> data) {
  return data.size() == kCheckLength && std::memcmp(data.data(), kCheckTag, sizeof kCheckTag) == 0;
}

// The tag alone, in a skipped chunk right after the version chunk: the file
// ends with a check, so a check whose own chunk was damaged past knowing is
// missed. The check covers this chunk; saves written before it have neither.
bool IsCheckPromise(std::span<const uint8_t> data) {
  return data.size() == sizeof kCheckTag && std::memcmp(data.data(), kCheckTag, sizeof kCheckTag) == 0;
}

// True when the check's sum is that of the bytes before its chunk.
bool ContentsMatch(std::span<const uint8_t> before, std::span<const uint8_t> check) {
  return LoadLeU32(check.data() + sizeof kCheckTag) == Crc32(before);
}

// A save of another version is told in a box, or to the caller that tells
// the player itself why a load failed (a WarningCapture).
void ShowOldSaveNotice() {
  constexpr const char* kText =
      "Sorry, the savefile you are trying to load was saved out with an older version of Civano";
  if (WarningsCaptured()) ReportError(1, 0, kText);
  else platform::ShowMessageBox("Old Savegame File", kText, platform::BoxIcon::Warning);
}

// Reads a whole file into memory; false when it cannot be opened or read, or
// is larger than any save the game writes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int level) {
  int fd = platform::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    ReportErrorF(level, "Cannot open the save game %s: %s.", path.c_str(),
                 errno == EINVAL ? "it is not a regular file" : std::strerror(errno));
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && size_t(st.st_size) > kSaveBufferCapacity) {
    ReportErrorF(level, "Save game %s is larger than any save game.", path.c_str());
    ok = false;
  }
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    if (done != out.size()) {
      ReportErrorF(level, "Unable to read save game %s.", path.c_str());
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

// One chunk of a checked file.
struct ChunkView {
  int32_t type;
  std::span<const uint8_t> data;
};

// Calls visit for each chunk up to the terminator. The file must have passed
// CheckSaveGameFile; visit returns false to stop.
template <typename Visit>
void ForEachChunk(std::span<const uint8_t> bytes, Visit visit) {
  size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    int32_t type = LoadLeI32(&bytes[pos]);
    if (type == kChunkTerminator) return;
    uint32_t length = uint32_t(LoadLeI32(&bytes[pos + 4]));
    if (!visit(ChunkView{type, bytes.subspan(pos + 8, length)})) return;
    pos += 8 + size_t(length);
  }
}

// Hands each chunk whose bit is in the mask to its owner, in file order.
void ApplyChunks(SaveGameFile& file, uint32_t mask) {
  CurrentFileScope scope(file);
  SaveRegistry& reg = Registry();
  ForEachChunk(file.buffer, [&](const ChunkView& chunk) {
    if (mask == 0) return false;
    if (!(uint32_t(chunk.type) & mask)) return true;
    switch (chunk.type) {
      case kChunkVersion:
        mask &= ~uint32_t(kChunkVersion);
        break;
      case kChunkSkipped:
        break;
      default:
        if (auto it = reg.loadHooks.find(chunk.type); it != reg.loadHooks.end() && it->second.hook) {
          it->second.hook(chunk.data);
          // A type held once is served.
          if (it->second.maxCount == 1) mask &= ~uint32_t(chunk.type);
        }
        break;
    }
    return true;
  });
}

// The length a chunk type must have, or 0 for any; false for an unknown type.
bool KnownChunk(int32_t type, uint32_t& fixedLength, const ChunkCheck*& check, int32_t& maxCount) {
  check = nullptr;
  maxCount = 0;
  switch (type) {
    case kChunkVersion: fixedLength = kSaveVersionLength; return true;
    case kChunkSkipped: fixedLength = 0; return true;
    default: break;
  }
  auto& hooks = Registry().loadHooks;
  auto it = hooks.find(type);
  if (it == hooks.end()) return false;
  fixedLength = it->second.fixedLength;
  maxCount = it->second.maxCount;
  if (it->second.check) check = &it->second.check;
  return true;
}

}  // namespace

// ---- Hooks ----------------------------------------------------------------

void SetSaveHookOrder(std::span<const uint32_t> maskBits) {
  Registry().hookOrder.assign(maskBits.begin(), maskBits.end());
}

bool RegisterSaveHook(uint32_t maskBit, SaveHook hook) {
  if (!std::has_single_bit(maskBit)) return false;
  Registry().saveHooks[maskBit] = std::move(hook);
  return true;
}

bool RegisterLoadHook(int32_t chunkType, LoadHook hook, uint32_t fixedLength, ChunkCheck check, int32_t maxCount) {
  if (!IsSingleBit(chunkType)) return false;
  switch (chunkType) {
    case kChunkVersion:
    case kChunkSkipped:
      return false;  // read by the container itself
    default:
      break;
  }
  Registry().loadHooks[chunkType] = LoadEntry{std::move(hook), fixedLength, std::move(check), maxCount};
  return true;
}

void ClearSaveHooks() {
  SaveRegistry& reg = Registry();
  reg.saveHooks.clear();
  reg.loadHooks.clear();
}

SaveGameFile* CurrentSaveFile() { return Registry().current; }

ByteWriter& EmptyRecordChunkScratch() {
  static ByteWriter scratch;
  scratch.bytes.clear();
  return scratch;
}

// ---- Writing --------------------------------------------------------------

uint8_t* ReserveSaveChunk(int32_t type, uint32_t length) {
  SaveGameFile* file = Registry().current;
  if (!file || file->overflowed) return nullptr;
  size_t size = type == kChunkTerminator ? 4 : 8 + size_t(length);
  if (length > uint32_t(INT32_MAX) || file->used + size > file->capacity ||
      file->cursor + size > file->buffer.size()) {
    ReportError(1, 0, "The save game file has become too large. Increase it's size");
    file->overflowed = true;
    return nullptr;
  }
  file->used += size;
  uint8_t* at = file->buffer.data() + file->cursor;
  StoreLeI32(at, type);
  if (type == kChunkTerminator) {
    file->cursor += 4;
    return at + 4;
  }
  StoreLeI32(at + 4, int32_t(length));
  file->cursor += 8;
  uint8_t* data = file->buffer.data() + file->cursor;
  std::memset(data, 0, length);
  file->cursor += length;
  return data;
}

bool WriteSaveChunk(int32_t type, uint32_t length, const void* data) {
  uint8_t* at = ReserveSaveChunk(type, type == kChunkTerminator ? 0 : length);
  if (!at) return false;
  if (type != kChunkTerminator && length) std::memcpy(at, data, length);
  return true;
}

namespace {

// Failed writes of each save file since its last good one.
std::map<std::string, int32_t>& FailingSaveWrites() {
  static std::map<std::string, int32_t> failing;
  return failing;
}

bool PowerOfTen(int32_t n) {
  while (n % 10 == 0) n /= 10;
  return n == 1;
}

// A save that fails again and again (a full disk under the daily autosave or
// a script's saves) is shown once; the repeats go to the log with their count
// (the first ten, then at each power of ten) until a write of that file works
// again. A caller that tells the player itself (a WarningCapture) hears of
// every failure.
void ReportSaveWrite(const std::string& path, bool ok, const std::string& why) {
  if (ok) {
    FailingSaveWrites().erase(path);
    return;
  }
  const int32_t failures = ++FailingSaveWrites()[path];
  if (failures == 1 || WarningsCaptured())
    ReportErrorF(1, "Error occurred whilst writing the save game %.300s: %s.", path.c_str(), why.c_str());
  else if (failures <= 10 || PowerOfTen(failures))
    ConsolePrintF(kConsoleError, "Error occurred whilst writing the save game %.300s: %s (%d times in a row).",
                  path.c_str(), why.c_str(), failures);
}

}  // namespace

namespace {

// Builds the whole save of the mask in file.buffer; false when a hook runs
// (no saving from inside one) or it does not fit.
bool BuildSaveGame(SaveGameFile& file, uint32_t mask) {
  SaveRegistry& reg = Registry();
  if (reg.current) return false;
  file.buffer.assign(file.capacity, 0);
  file.cursor = 0;
  file.used = 0;
  file.overflowed = false;
  {
    CurrentFileScope scope(file);
    WriteSaveChunk(kChunkVersion, kSaveVersionLength, kSaveVersionBlock);
    WriteSaveChunk(kChunkSkipped, sizeof kCheckTag, kCheckTag);
    // The table's order first, then any other hook by its bit.
    std::vector<uint32_t> order = reg.hookOrder;
    for (const auto& [bit, hook] : reg.saveHooks)
      if (std::find(order.begin(), order.end(), bit) == order.end()) order.push_back(bit);
    for (uint32_t bit : order)
      if (auto it = reg.saveHooks.find(bit); (mask & bit) && it != reg.saveHooks.end() && it->second) it->second();
    if (!file.overflowed) {
      uint8_t check[kCheckLength];
      std::memcpy(check, kCheckTag, sizeof kCheckTag);
      StoreLeU32(check + sizeof kCheckTag, Crc32(std::span<const uint8_t>(file.buffer.data(), file.cursor)));
      WriteSaveChunk(kChunkSkipped, kCheckLength, check);
    }
    WriteSaveChunk(kChunkTerminator, 0, nullptr);
  }
  if (file.overflowed) {
    file.buffer.clear();
    return false;
  }
  file.buffer.resize(file.used);
  return true;
}

}  // namespace

bool WriteSaveGame(SaveGameFile& file, uint32_t mask) {
  if (!BuildSaveGame(file, mask)) return false;
  // The profile's folder may not exist yet (a fresh game root).
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Written beside the old save and renamed over it only when complete.
  std::string why;
  const bool ok = platform::ReplaceFileWhole(
      file.path, std::string_view(reinterpret_cast<const char*>(file.buffer.data()), file.buffer.size()), &why);
  ReportSaveWrite(file.path, ok, why);
  return ok;
}

// ---- Reading --------------------------------------------------------------

bool CheckSaveGameFile(SaveGameFile& file, bool checkVersion) {
  // A full load warns; a quick look at a header (the load screen) stays quiet.
  int level = checkVersion ? 1 : 2;
  if (!ReadWholeFile(file.path, file.buffer, level)) return false;
  file.cursor = 0;
  file.used = file.buffer.size();
  std::span<const uint8_t> bytes(file.buffer);
  size_t pos = 0;
  bool first = true;
  bool sameVersion = true;
  bool checkPromised = false;
  bool checked = false;
  // Another version's file is told as such only when it carries no check: a
  // changed byte in the version block of a checked save is damage, and what
  // an unchecked file of another version holds is that version's business.
  auto otherVersion = [&] {
    ShowOldSaveNotice();
    file.buffer.clear();
    return false;
  };
  auto damaged = [&](const char* why) {
    if (!sameVersion && !checkPromised && checkVersion) return otherVersion();
    ReportErrorF(level, "The save game %s is damaged (%s).", file.path.c_str(), why);
    file.buffer.clear();
    return false;
  };
  std::map<int32_t, int32_t> counts;
  for (;;) {
    if (pos + 4 > bytes.size()) return damaged("it ends without a terminator");
    int32_t type = LoadLeI32(&bytes[pos]);
    if (type == kChunkTerminator) {
      if (first) return damaged("it has no version chunk");
      if (pos + 4 != bytes.size()) return damaged("data follows the terminator");
      if (checkPromised && !checked) return damaged("its check is missing");
      if (!sameVersion && checkVersion) return otherVersion();
      return true;
    }
    if (pos + 8 > bytes.size()) return damaged("a chunk header is cut off");
    int32_t length = LoadLeI32(&bytes[pos + 4]);
    if (length < 0 || size_t(length) > bytes.size() - pos - 8)
      return damaged("a chunk runs past the end of the file");
    std::span<const uint8_t> data = bytes.subspan(pos + 8, size_t(length));
    if (first && type != kChunkVersion) return damaged("it has no version chunk");
    uint32_t fixedLength = 0;
    const ChunkCheck* check = nullptr;
    int32_t maxCount = 0;
    if (!IsSingleBit(type) || !KnownChunk(type, fixedLength, check, maxCount))
      return damaged("a chunk is of an unknown type");
    if (fixedLength && uint32_t(length) != fixedLength)
      return damaged("a chunk has the wrong length");
    if (maxCount && ++counts[type] > maxCount) return damaged("a chunk appears too often");
    if (check && !(*check)(data)) return damaged("a chunk holds invalid data");
    if (type == kChunkSkipped && IsCheckPromise(data)) checkPromised = true;
    if (type == kChunkSkipped && IsContentsCheck(data)) {
      if (!ContentsMatch(bytes.first(pos), data)) return damaged("its contents do not match their check");
      checked = true;
    }
    if (type == kChunkVersion) sameVersion = std::memcmp(data.data(), kSaveVersionBlock, kSaveVersionLength) == 0;
    first = false;
    pos += 8 + size_t(length);
  }
}

void AddSaveNote(SaveGameFile& checked, std::string_view note) {
  std::vector<uint8_t>& bytes = checked.buffer;
  uint8_t header[8];
  StoreLeI32(header, kChunkSkipped);
  StoreLeI32(header + 4, static_cast<int32_t>(note.size()));
  const auto end = bytes.end() - 4;  // the terminator
  const auto at = bytes.insert(end, header, header + 8);
  bytes.insert(at + 8, note.begin(), note.end());
  checked.used = bytes.size();
}

bool HasSaveNote(const SaveGameFile& checked, std::string_view note) {
  bool found = false;
  ForEachChunk(checked.buffer, [&](const ChunkView& chunk) {
    found = chunk.type == kChunkSkipped &&
            std::string_view(reinterpret_cast<const char*>(chunk.data.data()), chunk.data.size()) == note;
    return !found;
  });
  return found;
}

bool HoldsSaveChunk(const SaveGameFile& checked, int32_t type) {
  bool found = false;
  ForEachChunk(checked.buffer, [&](const ChunkView& chunk) {
    found = chunk.type == type;
    return !found;
  });
  return found;
}

bool LoadGameFile(SaveGameFile& file, uint32_t mask) {
  if (Registry().current) return false;
  if (!CheckSaveGameFile(file, (mask & kChunkVersion) != 0)) return false;
  ApplyChunks(file, mask);
  return true;
}

// ---- Save and load sequences ----------------------------------------------

void SetSaveProfileSource(std::function<std::string()> source) {
  Registry().profileSource = std::move(source);
}

bool HasSaveProfileSource() { return bool(Registry().profileSource); }

std::string SaveGamePath(std::string_view name) {
  auto& source = Registry().profileSource;
  std::string profile = source ? source() : std::string();
  std::string path = "profiles\\";
  path += profile;
  path += '\\';
  path += name;
  return path;
}

void SetSavePathResolver(std::function<std::string(std::string_view)> resolver) {
  Registry().pathResolver = std::move(resolver);
}

std::string ResolveSavePath(std::string_view gameName) {
  auto& resolver = Registry().pathResolver;
  if (resolver) return resolver(gameName);
  return platform::ResolveNewGamePath(gameName);
}

namespace {

bool PlainFileName(std::string_view name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool EndsWithNoCase(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = name[name.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

// The profile's folder (and profiles\ itself) holds the profile's own scripts,
// settings.lua and memory.lua, which the game rewrites; names are matched
// without regard to case, as the path service does. Hidden names are the
// temporaries' (platform::ReplaceFileWhole).
bool ValidSaveName(std::string_view name) {
  if (name.empty() || name.front() == '.' || EndsWithNoCase(name, ".lua") || !PlainFileName(name) ||
      SaveGamePath(name).size() > kSavePathMax)
    return false;
  auto& source = Registry().profileSource;
  return !source || PlainFileName(source());
}

bool PlayerSaveName(std::string_view name) {
  if (!ValidSaveName(name) || EndsWithNoCase(name, kRecordingExtension)) return false;
  for (const std::string_view own : {kAutosaveName, kCrashSaveName, kRecordingStartSave})
    if (name.size() == own.size() && EndsWithNoCase(name, own)) return false;
  return true;
}

bool SaveGame(std::string_view name) {
  if (!ValidSaveName(name)) return false;
  SaveGameFile file;
  file.path = ResolveSavePath(SaveGamePath(name));
  if (!WriteSaveGame(file, kSaveAll)) return false;
  RunState().gameSaved = true;
  return true;
}

// ---- The crash save ---------------------------------------------------------

namespace {

// A save kept ready in memory, with the paths it goes to, so that a signal
// handler need only write bytes: no allocation, no lock, no hook.
struct PreparedSave {
  std::vector<uint8_t> bytes;
  char path[PATH_MAX] = {};
  char temp[PATH_MAX] = {};
  // Folders the path needs that did not exist yet, outermost first: made
  // only if the save is ever written.
  static constexpr int kFolders = 4;
  char folders[kFolders][PATH_MAX] = {};
  int folderCount = 0;
};

// Two, so the one a handler may be reading is never the one being built:
// the index of the ready one, -1 for none, changes only once it is whole.
PreparedSave g_prepared[2];
std::atomic<int> g_preparedSlot{-1};
static_assert(std::atomic<int>::is_always_lock_free);
bool g_keepCrashSaves = false;

}  // namespace

void KeepCrashSaves(bool keep) {
  g_keepCrashSaves = keep;
  if (!keep) ForgetCrashSave();
}

bool PrepareCrashSave() {
  if (!g_keepCrashSaves) return false;
  const int ready = g_preparedSlot.load();
  PreparedSave& next = g_prepared[ready == 0 ? 1 : 0];
  SaveGameFile file;
  file.path = ResolveSavePath(SaveGamePath(kCrashSaveName));
  const std::filesystem::path path(file.path);
  const std::string temp = (path.parent_path() / ("." + path.filename().string() +
                                                 std::string(platform::kTemporaryMark) + "signal")).string();
  if (file.path.size() >= PATH_MAX || temp.size() >= PATH_MAX) return false;
  std::vector<std::string> missing;
  std::error_code ec;
  for (std::filesystem::path at = path.parent_path(); !at.empty() && !std::filesystem::exists(at, ec);
       at = at.parent_path()) {
    if (missing.size() == PreparedSave::kFolders || at == at.parent_path()) return false;
    missing.push_back(at.string());
  }
  // Built in the slot's own buffer, whose room the last build left: no
  // allocation of a save's size each game hour.
  file.buffer.swap(next.bytes);
  const bool built = BuildSaveGame(file, kSaveAll);
  next.bytes.swap(file.buffer);
  if (!built) return false;
  next.folderCount = 0;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    std::snprintf(next.folders[next.folderCount++], PATH_MAX, "%s", it->c_str());
  std::snprintf(next.path, sizeof next.path, "%s", file.path.c_str());
  std::snprintf(next.temp, sizeof next.temp, "%s", temp.c_str());
  g_preparedSlot.store(&next == &g_prepared[0] ? 0 : 1);
  return true;
}

void ForgetCrashSave() { g_preparedSlot.store(-1); }

bool WritePreparedCrashSave() {
  const int slot = g_preparedSlot.load();
  if (slot < 0) return false;
  const PreparedSave& save = g_prepared[slot];
  for (int i = 0; i < save.folderCount; ++i) ::mkdir(save.folders[i], 0755);
  const int fd = ::open(save.temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < save.bytes.size()) {
    const ssize_t n = ::write(fd, save.bytes.data() + done, save.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  const bool whole = done == save.bytes.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !whole || ::rename(save.temp, save.path) != 0) {
    ::unlink(save.temp);
    return false;
  }
  return true;
}

bool OpenSaveGame(std::string_view name, SaveGameFile& file) {
  if (!ValidSaveName(name) || Registry().current) return false;
  file.path = ResolveSavePath(SaveGamePath(name));
  return CheckSaveGameFile(file, true);
}

void ApplySaveChunks(SaveGameFile& file, uint32_t mask) { ApplyChunks(file, mask); }

bool ReadSaveChunks(std::string_view name, uint32_t mask) {
  if (!ValidSaveName(name)) return false;
  SaveGameFile file;
  file.path = ResolveSavePath(SaveGamePath(name));
  return LoadGameFile(file, mask & ~uint32_t(kChunkVersion));
}

bool FileExists(std::string_view path) {
  std::string real = ResolveSavePath(path);
  int fd = platform::OpenRegularFile(real, O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
