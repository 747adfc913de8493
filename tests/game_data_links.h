#pragma once
// Gives a throw-away game root the built game's models, textures, fonts and
// texts (as links), so a game started there loads its assets as installed.
#include <cstdio>
#include <filesystem>

inline void LinkGameData(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const fs::path game(RC_GAME_ROOT);
  fs::create_directories(root / "gamedata");
  fs::create_directory_symlink(game / "gamedata2", root / "gamedata2");
  // Single folders of gamedata only: tests write their own files beside them.
  for (const char* folder : {"fonts", "roadtextures"}) {
    if (fs::exists(game / "gamedata" / folder))
      fs::create_directory_symlink(game / "gamedata" / folder, root / "gamedata" / folder);
  }
  fs::create_directory_symlink(game / "language", root / "language");
}

// A game root holds the game's parameters and start-up script, or the game
// passes it over (CITYRUN_ROOT as the installation's Path). A test's root
// that brings neither gets stand-ins that set and build nothing.
inline void GiveStartFiles(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const struct {
    const char* path;
    const char* text;
  } files[] = {{"parameters/parameter.prm", "// a test's game root: no parameters\n"},
               {"scripts/gamestart/hub.lua", "-- a test's game root: nothing built at the start\n"}};
  for (const auto& f : files) {
    const fs::path path = root / f.path;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) continue;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) continue;
    std::fputs(f.text, out);
    std::fclose(out);
  }
}
