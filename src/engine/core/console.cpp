/*
 * Keeps the one table of console commands and runs lines against it. Registration appends
 * upper-cased entries to a fixed-size static table, and RegisterConsoleCommands adds the game's
 * fixed list, whose handlers SetConsoleCommandHandler fills in both in that list and in the table.
 * Lookup runs from the end, so the latest entry for a name wins. ExecuteConsoleCommand reads the
 * first word, finds its entry and checks its needed words without consuming them, then either
 * keeps the line while a hold is on or calls the handler with the rest of the line. Replies go
 * through a replaceable sink, and the word and number readers give every handler one way to parse
 * and refuse arguments.
 */
#include "engine/core/console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/setup_commands.h"

namespace {

// Filled from index 0 up to count and only ever appended to, so an index stays with its command
// until ClearConsoleCommandTable.
struct CommandTable {
  ConsoleCommand entries[kMaxConsoleCommands];
  int count = 0;
};

CommandTable& Table() {
  static CommandTable table;
  return table;
}

struct FixedCommand {
  const char* name;
  ConsoleHandler handler;
  // The words the command cannot do without, as the player knows them,
  // split by '|'; numbers are named by the commands themselves (with their
  // ranges).
  const char* needs = nullptr;
  // A load replaces the game and a save keeps it, so each waits for the
  // first screen, in the order given (see needsGame).
  bool game = false;
};

// The game's commands in their registration order. Those whose subsystem is
// not running yet have no handler until it attaches one.
FixedCommand* FixedCommands() {
  // Static and not const: SetConsoleCommandHandler writes handlers into it, and each later
  // RegisterConsoleCommands copies them into the table.
  static FixedCommand list[kFixedConsoleCommandCount] = {
      {"SYSSETUP", SysSetupCommand, "a setting"},
      {"LOADGAME", nullptr, "a save's name", true},
      {"SAVEGAME", nullptr, "a save's name", true},
      {"LOADEVENTRECORD", nullptr, "a recording's name"},
      {"SAVEEVENTRECORD", nullptr, "a recording's name"},
      {"?", ListConsoleCommandsCommand},
      {"AddToTracker", nullptr},
      {"DEBUGFLAG", DebugFlagCommand, "a debug flag"},
      {"BLOCKCLASSSCORE", nullptr, "a block|a class"},
      {"PROXIMITYSCORE", nullptr},
      {"BLOCKRENTSCORE", nullptr, "a class"},
      {"APARTMENTRENTADJUST", nullptr, "a class"},
      {"TEXTUREPRESTIGERANKING", nullptr, "a texture"},
      {"BUILDINGCOSTPERUNIT", nullptr, "a building type"},
      {"BUILDINGCOSTTODEMOLISH", nullptr, "a building type"},
      {"BUILDINGTIMETOBUILD", nullptr, "a building type"},
      {"BUILDINGTIMETODEMOLISH", nullptr, "a building type"},
      {"BUILDINGRENT", nullptr, "a building type"},
      {"BUILDINGMAINTENANCECOST", nullptr, "a building type"},
      {"BUILDINGLIFEEXPECTANCY", nullptr, "a building type"},
      {"CLASSWEIGHTING", nullptr, "a class|a weighting"},
      {"TIMETABLE", nullptr},
      {"ADD_DAILY_OBJECTIVE", nullptr},
      {"PEOPLESPEED", nullptr, "a chassis"},
      {"DISTRICTCOLOUR", nullptr, "a district"},
      {"DISTRICTTEXTCOLOUR", nullptr, "a district"},
      {"LOCKCAM", nullptr},
  };
  return list;
}

bool g_console_open = false;

// The lines are kept whole, command word included, so each can be run again exactly as given.
struct HeldGameCommands {
  bool holding = false;
  std::vector<std::string> lines;
};

HeldGameCommands& Held() {
  static HeldGameCommands held;
  return held;
}

ConsoleSink& Sink() {
  static ConsoleSink sink;
  return sink;
}

// The stored form of a name: upper case, cut to fit the entry.
std::string StoredName(const char* name) {
  // strnlen caps the copy at 63 bytes so that, with its NUL, it fits the 64-byte name: a
  // 70-character name is stored as its first 63, upper-cased.
  std::string s(name, strnlen(name, kConsoleNameSize - 1));
  UpperCaseWord(s);
  return s;
}

// A carriage return is skipped before a word but does not end one, so a word read up to a CRLF
// ending keeps the '\r'.
bool IsWordSkip(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsWordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; }

// Every command checks here that the words it cannot do without are there;
// the first one left out is named (a command that did nothing at all would
// leave the player guessing).
bool HasNeededWords(const ConsoleCommand& command, const char* rest) {
  // rest is a copy of the caller's cursor, so the words are only looked at here and the handler
  // still gets them all. Example: needs "a block|a class" with rest " 3" reads "3" for "a block",
  // finds nothing for "a class" and prints "Error. BLOCKCLASSSCORE is missing a class; nothing
  // changed".
  if (command.needs == nullptr) return true;
  std::string_view needs = command.needs;
  std::string word;
  while (!needs.empty()) {
    const size_t bar = needs.find('|');
    const std::string_view need = needs.substr(0, bar);
    if (!ReadConsoleWord(rest, word)) {
      ConsoleMissingValue(command.name, need);
      return false;
    }
    // With no '|' left, substr above took the whole remainder, and emptying needs ends the loop.
    needs = bar == std::string_view::npos ? std::string_view() : needs.substr(bar + 1);
  }
  return true;
}

}  // namespace

void ConsoleMissingValue(std::string_view command, std::string_view what) {
  // A string_view need not end in NUL, so each goes through %.*s with its length.
  ConsolePrintF(kConsoleError, "Error. %.*s is missing %.*s; nothing changed", static_cast<int>(command.size()),
                command.data(), static_cast<int>(what.size()), what.data());
}

bool RegisterConsoleCommand(const char* name, ConsoleHandler handler) {
  if (!name) return false;
  CommandTable& t = Table();
  // When the table is full, a level-1 warning names the command (cut to 63 characters) and nothing
  // is appended.
  if (t.count >= kMaxConsoleCommands) {
    ReportErrorF(1, "Ran out of console commands. Cannot register %.63s", name);
    return false;
  }
  ConsoleCommand& e = t.entries[t.count++];
  const std::string stored = StoredName(name);
  // Copies the terminating NUL too; StoredName keeps the length at 63 at most, so the copy stays
  // inside the array.
  std::memcpy(e.name, stored.c_str(), stored.size() + 1);
  e.handler = handler;
  // Set explicitly because after ClearConsoleCommandTable an entry's slot still holds an earlier
  // command's values.
  e.needs = nullptr;
  e.needsGame = false;
  return true;
}

bool RegisterGameConsoleCommand(const char* name, ConsoleHandler handler) {
  if (!RegisterConsoleCommand(name, handler)) return false;
  // The entry just appended is the last one, since registration only appends.
  Table().entries[Table().count - 1].needsGame = true;
  return true;
}

void HoldGameConsoleCommands() { Held().holding = true; }

void RunHeldGameConsoleCommands() {
  HeldGameCommands& held = Held();
  // Ending the hold first makes the kept lines run now instead of being kept again.
  held.holding = false;
  // A held line may itself be a command that adds lines; take them all first.
  const std::vector<std::string> lines = std::move(held.lines);
  // A moved-from vector is in an unspecified state; clear leaves it empty for a later hold.
  held.lines.clear();
  for (const std::string& line : lines) ExecuteConsoleCommand(line.c_str());
}

void RegisterConsoleCommands() {
  g_console_open = false;
  const FixedCommand* list = FixedCommands();
  for (int i = 0; i < kFixedConsoleCommandCount; ++i) {
    // A full table skips the entry; needs and needsGame go only onto entries that were appended.
    if (!RegisterConsoleCommand(list[i].name, list[i].handler)) continue;
    ConsoleCommand& e = Table().entries[Table().count - 1];
    e.needs = list[i].needs;
    e.needsGame = list[i].game;
  }
}

bool SetConsoleCommandHandler(const char* name, ConsoleHandler handler) {
  if (!name) return false;
  const std::string stored = StoredName(name);
  bool known = false;
  FixedCommand* list = FixedCommands();
  for (int i = 0; i < kFixedConsoleCommandCount; ++i) {
    // Both sides are stored forms, so "sysSetup" matches "SYSSETUP"; every match is set, as is
    // every copy in the table below, since start-up registers the list twice.
    if (StoredName(list[i].name) == stored) {
      list[i].handler = handler;
      known = true;
    }
  }
  CommandTable& t = Table();
  for (int i = 0; i < t.count; ++i) {
    if (stored == t.entries[i].name) {
      t.entries[i].handler = handler;
      known = true;
    }
  }
  return known;
}

int FindConsoleCommand(std::string_view upper_name) {
  const CommandTable& t = Table();
  // Searching from the end finds the later of the two copies start-up makes of each fixed command.
  for (int i = t.count - 1; i >= 0; --i) {
    if (upper_name == t.entries[i].name) return i;
  }
  return -1;
}

int ExecuteConsoleCommand(const char* line) {
  if (!line) return 0;
  const char* cursor = line;
  std::string word;
  if (!ReadConsoleWord(cursor, word)) return 0;
  // A first word beginning with "//" marks a comment line, even as "//note" with no blank after
  // it.
  if (word.compare(0, 2, "//") == 0) return 0;
  UpperCaseWord(word);
  const int index = FindConsoleCommand(word);
  if (index < 0) {
    ConsolePrintF(kConsoleError, "Error. Unrecognised command %s", word.c_str());
    return 0;
  }
  const ConsoleCommand& command = Table().entries[index];
  // Checked before the hold, so a kept line is already known to carry its needed words.
  if (!HasNeededWords(command, cursor)) return 0;
  // Outside a hold, a command with no handler is still found and returns 0 without doing anything.
  if ((command.needsGame || !command.handler) && Held().holding) {
    Held().lines.emplace_back(line);
    if (command.needsGame) ConsolePrintF(kConsoleReply, "%s waits for the game to start", word.c_str());
    return 0;
  }
  return command.handler ? command.handler(cursor) : 0;
}

std::span<const ConsoleCommand> ConsoleCommandTable() {
  const CommandTable& t = Table();
  return {t.entries, static_cast<size_t>(t.count)};
}

void ClearConsoleCommandTable() { Table().count = 0; }

bool IsConsoleOpen() { return g_console_open; }
void SetConsoleOpen(bool open) { g_console_open = open; }

ConsoleSink SetConsoleSink(ConsoleSink sink) {
  // The current sink is moved out before the new one is assigned, so the caller gets it back to
  // restore later.
  ConsoleSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void ConsolePrint(std::string_view text, int kind) {
  if (Sink()) Sink()(text, kind);
}

void ConsolePrintF(int kind, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts at 1023 bytes and always ends the buffer with NUL.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ConsolePrint(buffer, kind);
}

bool ReadConsoleWord(const char*& cursor, std::string& word) {
  while (IsWordSkip(*cursor)) ++cursor;
  const char* start = cursor;
  while (!IsWordEnd(*cursor)) ++cursor;
  word.assign(start, cursor);
  return !word.empty();
}

bool ReadConsoleRestOfLine(const char*& cursor, std::string& text) {
  // One blank parts the value from the word before it; any more are the value's.
  if (*cursor == ' ' || *cursor == '\t') ++cursor;
  const char* start = cursor;
  while (*cursor != '\0' && *cursor != '\n' && *cursor != '\r') ++cursor;
  text.assign(start, cursor);
  return !text.empty();
}

int32_t ConsoleWordToInt(const std::string& word) {
  // strtoll gives 0 for a word that does not start with a number and stops at the first non-digit,
  // so "12abc" reads 12; "3000000000" is then held at 2147483647.
  const long long v = std::strtoll(word.c_str(), nullptr, 10);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

float ConsoleWordToFloat(const std::string& word) {
  const double v = std::strtod(word.c_str(), nullptr);
  // NaN compares false against both limits, so it has to be caught first.
  if (std::isnan(v)) return 0.0f;
  // Out-of-range values would be undefined as a float; hold them at the limits.
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

namespace {

// Decimal digits, an optional sign and an optional fraction after a point:
// the one form of a number every command takes.
bool IsDecimalWord(const std::string& word) {
  // Example: "-5.5" reads a sign, a digit, the point and a digit, so it passes; "5." and ".5" pass
  // too, while "+", "." and "1e3" do not.
  size_t at = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
  size_t digits = 0;
  for (; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at) ++digits;
  if (at < word.size() && word[at] == '.')
    for (++at; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at) ++digits;
  return digits > 0 && at == word.size();
}

// The whole word as a number (a whole number's cut toward zero); false when
// any of it is not.
bool WholeWordAs(const std::string& word, double& number, bool integer) {
  if (!IsDecimalWord(word)) return false;
  number = std::strtod(word.c_str(), nullptr);
  // trunc cuts toward zero: "-5.5" gives -5 and "5.9" gives 5.
  if (integer) number = std::trunc(number);
  // A long enough digit string makes strtod return infinity, which is refused here.
  return std::isfinite(number);
}

template <typename Number>
bool NumberInRange(const char* command, const std::string& word, Number min, Number max, Number& value) {
  constexpr bool integer = std::is_integral_v<Number>;
  double number = 0;
  // The comparison is done in doubles before the cast, so "3000000000" against an int32 max fails
  // here and never reaches the cast.
  if (WholeWordAs(word, number, integer) && number >= static_cast<double>(min) &&
      number <= static_cast<double>(max)) {
    value = static_cast<Number>(number);
    return true;
  }
  // ReadConsoleNumber passes an empty word when none is left, and that gets the missing line; any
  // other refused word is quoted, cut at 100 characters.
  if (word.empty()) {
    char what[96];
    std::snprintf(what, sizeof what, "a number from %g to %g", static_cast<double>(min), static_cast<double>(max));
    ConsoleMissingValue(command, what);
  } else {
    ConsolePrintF(kConsoleError, "Error. %s takes a number from %g to %g, not %.100s; nothing changed", command,
                  static_cast<double>(min), static_cast<double>(max), word.c_str());
  }
  return false;
}

}  // namespace

bool ConsoleNumberInRange(const char* command, const std::string& word, int32_t min, int32_t max, int32_t& value) {
  return NumberInRange(command, word, min, max, value);
}

bool ConsoleNumberInRange(const char* command, const std::string& word, float min, float max, float& value) {
  return NumberInRange(command, word, min, max, value);
}

bool ReadConsoleInt(const char*& cursor, int32_t& value) {
  std::string word;
  if (!ReadConsoleWord(cursor, word)) return false;
  // No range check is made here: any word is accepted, and one that is not a number reads as 0.
  value = ConsoleWordToInt(word);
  return true;
}

bool ReadConsoleFloat(const char*& cursor, float& value) {
  std::string word;
  if (!ReadConsoleWord(cursor, word)) return false;
  value = ConsoleWordToFloat(word);
  return true;
}

void UpperCaseWord(std::string& word) {
  for (char& c : word) {
    // Only a to z change, whatever the C locale, so bytes above 0x7F stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}
