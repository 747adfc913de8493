#pragma once
// Writing config.cfg: the set-up settings as the SYSSETUP lines that the
// start-up reading runs back through the command table.
#include <string>
#include <string_view>

#include "engine/core/system_settings.h"

inline constexpr std::string_view kConfigFileName = "config.cfg";

// The lines of config.cfg for these settings, in their fixed order.
std::string FormatConfigFile(const RendererSettings& renderer, const SoundSettings& sound,
                             const StartupOptions& options);

// The text of config.cfg with the settings' lines (FormatConfigFile) written
// over the old text: each SYSSETUP line of a key they hold takes their line
// in its place, settings it lacks are added at its end, and every other line
// (the player's own commands, comments, lines the reading skips for a byte
// above 0x7F) stays as it was.
std::string MergeConfigFile(std::string_view old, std::string_view settings);

// Writes the current settings into the file (a game name), keeping its other
// lines (MergeConfigFile). The text goes to a
// temporary file first and replaces the old one only when complete, so a
// failed write leaves the previous settings intact. On failure: a warning
// that says why (a full disk, no access) and false, also when the old file is
// there but cannot be read, so none of its lines is lost.
bool WriteConfigFile(std::string_view game_name = kConfigFileName);
// The same for some settings' lines only (as FormatConfigFile writes them):
// the file's other settings stay as the player wrote them.
bool WriteConfigSettings(std::string_view settings, std::string_view game_name = kConfigFileName);

// A line with a byte of 0x80 or above is not run, and a line end would split
// the line, so text values are written with such bytes, control characters
// and '%' itself as "%HH" (two upper-case hex digits); the reader decodes
// them. A '%' not followed by two hex digits reads as itself.
std::string EscapeConfigValue(std::string_view text);
std::string UnescapeConfigValue(std::string_view text);
