#pragma once
// Command scripts: text files of console commands, one per line (config.cfg,
// the parameter files, board files), run through ExecuteConsoleCommand.
// Lines end with LF, CR or CR LF. A line holding a byte of 0x80 or above
// does not run (unless it is a comment, which never runs anyway); the lines
// after it do, and one warning names the file and the lines left out.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// A line holds at most 510 characters, its line end and the terminator.
inline constexpr size_t kCommandLineSize = 512;
inline constexpr size_t kMaxCommandLineLength = kCommandLineSize - 2;

// Copies the next line of `text` (up to and including its LF) into `line`,
// terminated, and moves `text` past it. Returns false when the line ended at
// the end of the text. A longer line is cut to its first 510 characters plus
// a line end, and the rest of it is skipped.
bool ReadTextLine(std::string_view& text, std::span<char, kCommandLineSize> line);

// Which lines of a script run: all, or only its set-up settings (SYSSETUP).
enum class ScriptLines { kAll, kSetupSettings };

// Runs a script held in memory; `source` names it in warnings (the game
// name of its file).
void RunCommandScript(std::string text, std::string_view source = {}, ScriptLines which = ScriptLines::kAll);

// Runs the script file of that game name. A file that does not open is
// skipped without a message; one that cannot be read in is reported as a
// warning and not run.
void ReadParameterFile(std::string_view game_name, ScriptLines which = ScriptLines::kAll);
