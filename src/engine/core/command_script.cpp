#include "engine/core/command_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "engine/core/error.h"
#include "platform/paths.h"
#include "engine/core/console.h"

namespace {

bool PlainText(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A comment is never run, whatever it holds.
bool IsComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && line.compare(first, 2, "//") == 0;
}

// The lines of a script that were not run for a byte above 0x7F, said once
// when the script is done: one warning for the file, not one a line.
void ReportUnplainLines(std::string_view source, const std::vector<int>& lines) {
  if (lines.empty()) return;
  constexpr size_t kNamed = 5;
  std::string numbers;
  for (size_t i = 0; i < lines.size() && i < kNamed; ++i) {
    if (i > 0) numbers += i + 1 == lines.size() ? " and " : ", ";
    numbers += std::to_string(lines[i]);
  }
  if (lines.size() > kNamed) numbers += " and " + std::to_string(lines.size() - kNamed) + " more";
  const std::string name = source.empty() ? std::string("A script") : std::string(source);
  ReportErrorF(1,
               "%s: line%s %s did not run: a command takes only plain ASCII letters, and %s a byte above 0x7F. "
               "What %s keeps its value; the other lines ran.",
               name.c_str(), lines.size() == 1 ? "" : "s", numbers.c_str(),
               lines.size() == 1 ? "it holds" : "each holds", lines.size() == 1 ? "it sets" : "they set");
}

bool IsSetupSettingLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  std::string word(line.substr(first, line.find_first_of(" \t\r\n", first) - first));
  UpperCaseWord(word);
  return word == "SYSSETUP";
}

}  // namespace

bool ReadTextLine(std::string_view& text, std::span<char, kCommandLineSize> line) {
  std::fill(line.begin(), line.end(), '\0');
  size_t n = 0;
  bool cut = false;
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (n < kMaxCommandLineLength || c == '\n') {
      if (n <= kMaxCommandLineLength) line[n++] = c;
    } else if (!cut) {
      cut = true;
      ConsolePrintF(kConsoleError, "Error. Line longer than %zu characters cut", kMaxCommandLineLength);
    }
    if (c == '\n') return true;
  }
  return false;
}

void RunCommandScript(std::string text, std::string_view source, ScriptLines which) {
  std::string_view rest = text;
  std::vector<int> unplain;
  // Lines are counted as the player's editor counts them: LF, CR LF and a
  // lone CR each end one.
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find_first_of("\r\n");
    std::string one(rest.substr(0, end));
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      one += '\n';
      rest.remove_prefix(end + (rest.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    if (which == ScriptLines::kSetupSettings && !IsSetupSettingLine(one)) continue;
    std::string_view whole = one;
    char line[kCommandLineSize];
    ReadTextLine(whole, line);
    // A line with a byte a command cannot take would act on a different
    // name or value (a save "Zo" for a name with an accent): it does not run, and
    // neither does it stop the lines after it.
    if (!PlainText(one)) {
      if (!IsComment(one)) unplain.push_back(number);
      continue;
    }
    ExecuteConsoleCommand(line);
  }
  ReportUnplainLines(source, unplain);
}

void ReadParameterFile(std::string_view game_name, ScriptLines which) {
  std::FILE* f = platform::OpenGameFile(game_name, "rb");
  if (!f) {
    // Only a regular file is read; a folder or a special file in its place
    // is no script. A missing file is skipped quietly.
    if (errno == EINVAL) ReportError(1, 0, "Error reading in parameter file.");
    return;
  }
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    ReportError(1, 0, "Error reading in parameter file.");
    return;
  }
  std::string text;
  try {
    text.resize(static_cast<size_t>(size));
  } catch (const std::exception&) {  // bad_alloc or length_error
    std::fclose(f);
    ReportError(1, 0, "Error allocating memory for parameter file.");
    return;
  }
  const size_t got = std::fread(text.data(), 1, text.size(), f);
  const bool failed = std::ferror(f) != 0 || got != text.size();
  std::fclose(f);
  if (failed) {
    ReportError(1, 0, "Error reading in parameter file.");
    return;
  }
  RunCommandScript(std::move(text), game_name, which);
}
