/*
 * Writes the renderer, sound and startup settings into config.cfg as SysSetup console lines and
 * keeps every other line of the old file. FormatConfigFile builds the settings text.
 * MergeConfigFile puts each setting in place of the old line with the same SYSSETUP key and
 * appends the settings that had no such line. WriteConfigSettings reads the old file, merges, and
 * replaces the file whole. The sound device description is percent-escaped so its line holds only
 * printable ASCII, which UnescapeConfigValue reverses.
 */
#include "engine/core/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "platform/paths.h"

namespace {

// Any api other than software or test is written as D3D.
const char* ApiWord(int32_t api) {
  if (api == kApiSoftware) return "Software";
  if (api == kApiTest) return "Test";
  return "D3D";
}

// Takes either case; -1 marks a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendLine(std::string& out, const char* format, int value) {
  char line[64];
  std::snprintf(line, sizeof line, format, value);
  out += line;
}

}  // namespace

std::string EscapeConfigValue(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // Bytes of 0x80 or above, control bytes, DEL and '%' itself become %XX, so 0xE9 gives "%E9"
    // and "%" gives "%25"; escaping '%' lets the text round-trip, and the line stays free of the
    // bytes that keep a script line from running.
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || ch == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string UnescapeConfigValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only '%' followed by two hex digits is decoded; "%4" or "%G1" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FormatConfigFile(const RendererSettings& renderer, const SoundSettings& sound,
                             const StartupOptions& options) {
  std::string out;
  out += "SysSetup api ";
  out += ApiWord(renderer.api);
  out += '\n';
  AppendLine(out, "SysSetup texbitdepth %d\n", renderer.texBitDepth);
  AppendLine(out, "SysSetup bitdepth %d\n", renderer.bitDepth);
  AppendLine(out, "SysSetup width %d\n", renderer.width);
  AppendLine(out, "SysSetup height %d\n", renderer.height);
  AppendLine(out, "SysSetup device %d\n", renderer.device);
  AppendLine(out, "SysSetup Texdetail %d\n", renderer.texDetail);
  AppendLine(out, "SysSetup NoMovie  %d\n", options.noMovie ? 1 : 0);
  AppendLine(out, "SysSetup Window %d\n", renderer.windowed);
  // strnlen keeps the read inside the fixed array even when the description fills it with no
  // terminator.
  const std::string_view description(sound.deviceDescription,
                                     strnlen(sound.deviceDescription, sizeof sound.deviceDescription));
  out += "SysSetup sound ";
  out += EscapeConfigValue(description);
  out += '\n';
  AppendLine(out, "SysSetup shware %d\n", sound.shware);
  AppendLine(out, "SysSetup avail %d\n", sound.avail);
  AppendLine(out, "SysSetup music %d\n", sound.music);
  AppendLine(out, "SysSetup No3d %d\n", sound.no3d);
  AppendLine(out, "SysSetup Fog %d\n", renderer.fog);
  AppendLine(out, "SysSetup Multitexture  %d\n", renderer.multiTexture);
  AppendLine(out, "SysSetup Halos %d\n", renderer.halos);
  return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next word of a line as the console reads it, upper-cased.
std::string NextWord(std::string_view line, size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  std::string word;
  while (pos < line.size() && !IsBlank(line[pos])) word += line[pos++];
  UpperCaseWord(word);
  return word;
}

// The setting a line of config.cfg sets: its SYSSETUP key, or nothing for
// any other line (a player's own command, a comment, a blank line).
std::string SettingKey(std::string_view line) {
  size_t pos = 0;
  // For example "sysSetup width 800" gives "WIDTH", and "bind x" gives an empty key.
  if (NextWord(line, pos) != "SYSSETUP") return {};
  return NextWord(line, pos);
}

// One line of a text and the line end it came with (LF, CR LF, CR or none).
struct TextLine {
  std::string_view text;
  std::string_view end;
};

std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      // A last line without an end keeps an empty end, so the merge writes it back without adding
      // one.
      lines.push_back({text.substr(start), {}});
      break;
    }
    // CR LF is one two-byte end; a lone CR or LF is a one-byte end.
    const size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({text.substr(start, end - start), text.substr(end, endLength)});
    start = end + endLength;
  }
  return lines;
}

// A line the script skips (a byte above 0x7F): it sets nothing, and is kept
// as the player wrote it.
bool SkippedLine(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The old file, or nothing when there is none (or something that is no file
// stands in its place). False when it is there but cannot be read.
bool ReadOldConfig(const std::string& path, std::string& text) {
  std::FILE* f = platform::OpenRegularStream(path, "rb");
  // A missing file (ENOENT) or something other than a regular file (EINVAL) counts as no old file:
  // true with the text left empty.
  if (!f) return errno == ENOENT || errno == EINVAL;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

std::string MergeConfigFile(std::string_view old, std::string_view settings) {
  // Settings lines without a SYSSETUP key get an empty key; they never replace an old line and are
  // always appended by placeRest.
  std::vector<std::pair<std::string, std::string_view>> pending;
  for (const TextLine& line : SplitLines(settings)) pending.emplace_back(SettingKey(line.text), line.text);
  // take leaves the setting in pending, so every old line with that key gets the same setting
  // text.
  auto take = [&](const std::string& key) -> std::optional<std::string_view> {
    for (auto& [k, text] : pending)
      if (k == key) return text;
    return std::nullopt;
  };
  std::vector<std::string> placed;
  std::string out;
  // The settings placed nowhere are appended in settings order, after a line end if the old file's
  // last line had none. For example, old "bind x\r\nSysSetup width 640" with settings for width
  // 800 and height 600 gives "bind x\r\nSysSetup width 800\nSysSetup height 600\n".
  auto placeRest = [&] {
    std::string rest;
    for (const auto& [key, text] : pending)
      if (std::find(placed.begin(), placed.end(), key) == placed.end()) {
        rest += text;
        rest += '\n';
      }
    if (!rest.empty() && !out.empty() && out.back() != '\n' && out.back() != '\r') out += '\n';
    out += rest;
    pending.clear();
  };
  for (const TextLine& line : SplitLines(old)) {
    // With no settings, or on a line holding a byte above 0x7F, no key is looked up and the old
    // line is kept as written.
    const std::string key = pending.empty() || SkippedLine(line.text) ? std::string() : SettingKey(line.text);
    const std::optional<std::string_view> setting = key.empty() ? std::nullopt : take(key);
    out += setting ? *setting : line.text;
    // Each old line keeps its own line end, even when its text was replaced.
    out += line.end;
    if (setting) placed.push_back(key);
  }
  placeRest();
  return out;
}

bool WriteConfigFile(std::string_view game_name) {
  return WriteConfigSettings(FormatConfigFile(g_RendererSettings, g_SoundSettings, g_StartupOptions), game_name);
}

bool WriteConfigSettings(std::string_view settings, std::string_view game_name) {
  const std::string path = platform::ResolveNewGamePath(game_name);
  std::string old;
  // A file that exists but cannot be read is not overwritten, so none of its lines are lost.
  if (!ReadOldConfig(path, old)) {
    ReportErrorF(1, "Unable to read config.cfg (%s), so the settings were not written to it.", std::strerror(errno));
    return false;
  }
  std::string why;
  // ReplaceFileWhole gets the whole merged text and fills why when it fails.
  if (!platform::ReplaceFileWhole(path, MergeConfigFile(old, settings), &why)) {
    ReportErrorF(1, "Unable to write config.cfg (%s); it keeps the settings it had.", why.c_str());
    return false;
  }
  return true;
}
