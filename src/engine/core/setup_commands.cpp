/*
 * Runs the SYSSETUP and debug-flag console commands and lists the console's commands.
 * SysSetupCommand reads a setting word, uppercases it and tries the lookup helpers in turn; each
 * maps names to fields of the global sound, renderer or startup settings and returns null for any
 * other name, so the chain falls through to the next check. Words are read one after another from
 * the same cursor, so the value follows the key. A missing value is reported and changes nothing.
 */
#include "engine/core/setup_commands.h"

#include <cstring>
#include <string>

#include "engine/core/config_file.h"
#include "engine/core/console.h"
#include "engine/core/debug_flags.h"
#include "engine/core/system_settings.h"

namespace {

// Returns the address of the byte flag the key names, or null; the caller stores 0 or 1 there.
uint8_t* FlagSetting(const std::string& key) {
  if (key == "AVAIL") return &g_SoundSettings.avail;
  if (key == "SHWARE") return &g_SoundSettings.shware;
  if (key == "WINDOW") return &g_RendererSettings.windowed;
  if (key == "FOG") return &g_RendererSettings.fog;
  if (key == "MULTITEXTURE") return &g_RendererSettings.multiTexture;
  if (key == "HALOS") return &g_RendererSettings.halos;
  if (key == "NO3D") return &g_SoundSettings.no3d;
  if (key == "MUSIC") return &g_SoundSettings.music;
  return nullptr;
}

int32_t* IntegerSetting(const std::string& key) {
  if (key == "WIDTH") return &g_RendererSettings.width;
  if (key == "HEIGHT") return &g_RendererSettings.height;
  if (key == "DEVICE") return &g_RendererSettings.device;
  if (key == "TEXDETAIL") return &g_RendererSettings.texDetail;
  return nullptr;
}

// Returns a colour-depth field, which the caller only ever sets to 16 or 32.
uint8_t* DepthSetting(const std::string& key) {
  if (key == "BITDEPTH") return &g_RendererSettings.bitDepth;
  if (key == "TEXBITDEPTH") return &g_RendererSettings.texBitDepth;
  return nullptr;
}

// The sound device description: everything after the one character that
// follows the key, up to the line end, blanks kept. The writer escapes bytes
// that a command script cannot carry, so they are decoded here.
void ReadSoundDescription(const char* after_key) {
  // Skips the single separator after the key unless the line already ends there, so a bare "SOUND"
  // yields an empty description.
  const char* start = *after_key ? after_key + 1 : after_key;
  const char* end = std::strchr(start, '\n');
  std::string text = end ? std::string(start, end) : std::string(start);
  text = UnescapeConfigValue(text);
  // Keeps one byte for the terminator, since memcpy copies size() + 1 bytes including the '\0'.
  if (text.size() > kSoundDescriptionSize - 1) text.resize(kSoundDescriptionSize - 1);
  std::memcpy(g_SoundSettings.deviceDescription, text.c_str(), text.size() + 1);
}

// The setting's value word; a line without one is named and changes nothing.
bool ReadSettingValue(const char*& cursor, const std::string& key, std::string& word) {
  if (ReadConsoleWord(cursor, word)) return true;
  ConsoleMissingValue("SYSSETUP " + key, "its value");
  return false;
}

bool ReadSettingNumber(const char*& cursor, const std::string& key, int32_t& value) {
  std::string word;
  if (!ReadSettingValue(cursor, key, word)) return false;
  value = ConsoleWordToInt(word);
  return true;
}

// An API word other than the three known ones leaves the setting as it was, with no message.
void ReadApi(const char* cursor) {
  std::string word;
  if (!ReadSettingValue(cursor, "API", word)) return;
  UpperCaseWord(word);
  if (word == "D3D") g_RendererSettings.api = kApiDirect3D;
  else if (word == "SOFTWARE") g_RendererSettings.api = kApiSoftware;
  else if (word == "TEST") g_RendererSettings.api = kApiTest;
}

}  // namespace

// The setting word is there (the console checks that before the handler).
int SysSetupCommand(const char* rest) {
  std::string key;
  // With no setting word the command returns quietly.
  if (!ReadConsoleWord(rest, key)) return 0;
  UpperCaseWord(key);
  int32_t value = 0;
  if (uint8_t* flag = FlagSetting(key)) {
    // Any nonzero value stores 1, e.g. 5 becomes 1.
    if (ReadSettingNumber(rest, key, value)) *flag = value != 0;
  } else if (key == "NOMOVIE") {
    if (ReadSettingNumber(rest, key, value)) g_StartupOptions.noMovie = value != 0;
  } else if (key == "SOUND") {
    ReadSoundDescription(rest);  // may be empty: no device named
  } else if (key == "API") {
    ReadApi(rest);
  } else if (int32_t* number = IntegerSetting(key)) {
    if (ReadSettingNumber(rest, key, value)) *number = value;
  } else if (uint8_t* depth = DepthSetting(key)) {
    // Only 32 stays 32; any other number, e.g. 24, stores 16.
    if (ReadSettingNumber(rest, key, value)) *depth = value == 32 ? 32 : 16;
  } else {
    // %.60s caps how much of a long unknown key is echoed.
    ConsolePrintF(kConsoleError, "Error. SYSSETUP has no setting %.60s; nothing changed", key.c_str());
  }
  return 0;
}

int DebugFlagCommand(const char* rest) {
  std::string name;
  if (!ReadConsoleWord(rest, name)) return 0;
  UpperCaseWord(name);
  uint8_t* flag = FindDebugFlag(name);
  if (!flag) {
    ConsolePrintF(kConsoleReply, "Unknown debug flag %s", name.c_str());
    return 0;
  }
  int32_t value = 0;
  // Without a number the flag keeps its value, but its state is still printed, so a bare name
  // works as a query.
  if (ReadConsoleInt(rest, value)) *flag = value != 0;
  ConsolePrintF(kConsoleReply, "%s %s", name.c_str(), *flag ? "true" : "false");
  return 0;
}

int ListConsoleCommandsCommand(const char*) {
  // Prints one reply line per command name, in table order.
  for (const ConsoleCommand& c : ConsoleCommandTable()) ConsolePrint(c.name, kConsoleReply);
  return 0;
}
