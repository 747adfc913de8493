/*
 * Wires the cut scenes, fireworks, end sequences and tutor figure into the game. The CUTSCENE,
 * CREDITS, FIREWORKS and ENDSEQUENCE console commands can arrive before any game runs; such a
 * command is rebuilt as a line and held in one shared pending slot, and StepPresentation executes
 * it once the game is running. LoadCutSceneAssets registers the texture set's images, sending the
 * logo slots to the UI image table and the spark slot to the fireworks show. PlayPresentationEvent
 * routes game events to the matching player. StepPresentation is called each step, and
 * ResetPresentation clears what it left.
 */
#include "app/cut_scene_wiring.h"

#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "city/traffic.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/run_state.h"
#include "engine/files/file_bytes.h"
#include "engine/files/text_bank.h"
#include "engine/files/texture_file.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_table.h"
#include "panels/panel_links.h"
#include "script/profiles.h"
#include "script/script.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "sound/game_sound.h"
#include "sound/sound_manager.h"
#include "ui/draw_2d.h"
#include "ui/glyph_batcher.h"
#include "ui/interface_assets.h"
#include "ui/ui_services.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/overlay/cut_scene_script_bindings.h"
#include "visuals/scene/fireworks.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/interface_task.h"
#include "visuals/scene/shader_table.h"
#include "visuals/overlay/tutor_figure.h"

namespace {

constexpr const char* kCutSceneTextures = "gamedata2\\cutscene\\textures.gtd";
// The set's textures: the three logos in image-table order, then the spark.
constexpr int32_t kLogoImageOrder[3] = {273, 274, 287};
constexpr size_t kSparkTexture = 3;
// The starting code for ENDSEQUENCE, passed on as it is unless ReadConsoleInt writes a number.
constexpr int32_t kNoWinner = 10;

struct CutSceneWiring {
  // A single slot: a second command queued before the game starts replaces the first, so only the
  // last one runs.
  std::optional<std::string> pendingCommand;
};
CutSceneWiring& Wiring() {
  static CutSceneWiring wiring;
  return wiring;
}

// ---- Console commands: reachable before a game runs (config.cfg and the
// parameter files), they wait for the game to start.

int RunWhenPlaying(const char* line) {
  // With a game running the line executes now and its result is returned; otherwise it is stored
  // and 0 is returned.
  if (RunState().gameRunning) return ExecuteConsoleCommand(line);
  Wiring().pendingCommand = line;
  return 0;
}

int CutSceneCommand(const char* rest) {
  std::string name;
  // An empty word and a name that fails the profile-name check are both refused with the usage
  // line, and nothing is queued.
  if (!ReadConsoleWord(rest, name) || !IsValidProfileName(name)) {
    ConsolePrintF(kConsoleError, "Usage: CUTSCENE name");
    return 0;
  }
  // The line is rebuilt from the checked name, so the replay comes back through this handler. For
  // example, "CUTSCENE intro" typed at the menus is stored and played on the first step with a
  // game running.
  if (!RunState().gameRunning) return RunWhenPlaying(("CUTSCENE " + name).c_str());
  PlayCutScene(name);
  return 0;
}

// The front end's credits: the idle fly-by with the credits roll.
int CreditsCommand(const char*) {
  if (!RunState().gameRunning) return RunWhenPlaying("CREDITS");
  PlayCutScene("flyby1");
  CutScene().RequestCredits(true);
  return 0;
}

int FireworksCommand(const char* rest) {
  int32_t preset = 0;
  ReadConsoleInt(rest, preset);
  // With no number given, preset stays 0, and that value is what gets queued or started.
  if (!RunState().gameRunning) return RunWhenPlaying(("FIREWORKS " + std::to_string(preset)).c_str());
  if (!StartFireworksShow(preset)) ConsolePrintF(kConsoleError, "Error. No fireworks preset %d", preset);
  return 0;
}

// The end sequence of a result: the local player's index wins, anything else loses.
int EndSequenceCommand(const char* rest) {
  int32_t code = kNoWinner;
  ReadConsoleInt(rest, code);
  if (!RunState().gameRunning) return RunWhenPlaying(("ENDSEQUENCE " + std::to_string(code)).c_str());
  StartEndSequence(code);
  return 0;
}

void LoadCutSceneTextures() {
  std::vector<uint8_t> bytes;
  std::vector<TextureImage> images;
  std::string reason;
  // A missing file, a parse failure and a set of four or fewer images all give the same error.
  // Index kSparkTexture must exist, so at least four images are needed.
  if (!ReadWholeGameFile(kCutSceneTextures, bytes) || !ParseGtdFile(bytes, images, reason) ||
      images.size() <= kSparkTexture) {
    ReportErrorF(1, "The cut scenes' textures %s cannot be read", kCutSceneTextures);
    return;
  }
  std::vector<int32_t>& table = Ui().imageTable;
  for (size_t i = 0; i < images.size(); ++i) {
    // Every image is registered, and any past the spark get a slot that nothing records.
    const int32_t slot = TexRegisterImage(std::move(images[i]));
    if (i == kSparkTexture) {
      FireworksShow().SetTexture(slot);
    } else if (i < 3) {
      const size_t id = size_t(kLogoImageOrder[i]);
      // The table grows on demand, and new entries are filled with -1 so ids never given an image
      // stay unset. For example, a table of 100 entries resized for id 273 becomes 274 long.
      if (table.size() <= id) table.resize(id + 1, -1);
      table[id] = slot;
    }
  }
}

}  // namespace

void AttachCutScenes() {
  // This only registers the handlers, so the commands work from the configuration files before
  // ConnectCutScenes or any game start.
  RegisterConsoleCommand("CUTSCENE", CutSceneCommand);
  RegisterConsoleCommand("CREDITS", CreditsCommand);
  RegisterConsoleCommand("FIREWORKS", FireworksCommand);
  RegisterConsoleCommand("ENDSEQUENCE", EndSequenceCommand);
}

void ConnectCutScenes() {
  CutScene().Init();
  RegisterCutSceneScriptBindings();
}

void LoadCutSceneAssets() { LoadCutSceneTextures(); }

void PrepareTutorFigure() {
  InitTutorFigure(ShelfModel(ModelShelf::Tutor, 0), ShelfModel(ModelShelf::Tutor, 1),
                  ShelfModel(ModelShelf::Tutor, 2));
}

void PlayCutScene(const std::string& name) { CutScene().Play(name); }

void PlayPresentationEvent(const GameEvent& event) {
  // Only these three event kinds are handled, and any other alternative of the variant is ignored.
  if (const auto* scene = std::get_if<CutSceneEvent>(&event)) {
    // The tokens are set before Play, so the scene starts with them in place.
    CutScene().SetEndSequenceTokens(scene->winnerToken, scene->loserToken);
    CutScene().Play(scene->name, scene->code);
  } else if (const auto* fireworks = std::get_if<FireworksEvent>(&event)) {
    StartFireworksShow(fireworks->preset);
  } else if (const auto* money = std::get_if<MoneyEvent>(&event)) {
    if (money->gain) PlayMoneyGainAnimation();
    else PlayMoneyLossAnimation();
  }
}

void StepPresentation() {
  CutSceneWiring& w = Wiring();
  // The line is copied and the slot cleared before it executes, so it runs exactly once. With the
  // game running, the handler takes the direct path and does not queue it again.
  if (w.pendingCommand && RunState().gameRunning) {
    const std::string line = *w.pendingCommand;
    w.pendingCommand.reset();
    ExecuteConsoleCommand(line.c_str());
  }
  // The fireworks advance every step, whether or not a game runs.
  FireworksShow().Update();
  // The tutor stands by the tutorial's prompts while a tutorial runs.
  SetTutorVisible(RunState().gameRunning && ScenarioManager().IsTutorialRunning() && !CutScene().Running());
}

void ResetPresentation() {
  FireworksShow().Reset();
  // The money-animation flag is cleared along with the show, so a new session starts with no
  // animation marked as playing.
  TutorFigure().moneyAnimating = false;
  SetTutorVisible(false);
  // Back at its place, looking ahead: no lesson's panel or message is left.
  StandTutorAtHome();
  // The tutor is released only after it has been hidden and sent home.
  ReleaseTutor();
}
