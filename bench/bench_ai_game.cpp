// Computer players only: a game of six computer players and no human on the
// free-play level, run headless through the game root at full speed. Prints
// the standings each game day, the winner, and the computer players' share
// of the tick time (measured round their work with the AI work hook).
//   bench_ai_game [--players N | --characters A,B,...] [--seed S] [--days D] [--level-objective]
//   bench_ai_game --levels [--seed S | --seeds S1,A..B,...] [--days D] [--level ID,...] [--jobs N] [--targets]
//   bench_ai_game --rows FILE [--level ID] [--days D] [--targets]
// Without --days it plays until the game is decided or the decades end; the
// objective is the richest on paper in the last year of the decades, or with
// --level-objective the level's own.
// --levels is the level report: every level (or the one given) at each
// difficulty and seed, with a strong computer player in the human's seat
// against the level's own rivals and money (up to three strong characters
// in turn: the first that wins stands, else the highest figure), played
// until its objective is decided or for D game days (30 when not given); a
// table says whether and when the seat met the target, or who did, and
// whether the level is won at easy, met at hard and each difficulty harder
// than the one below; --targets adds the targets the figures propose. Each
// level, seed and difficulty is played by a worker (this program with
// --level-row and --difficulty), N at a time.
// With --benchmark_* arguments it runs as a Google Benchmark program instead
// (two game days of six players per iteration, reporting the AI's share;
// the build of the crash save of such a game; and the ticks a second across
// game hours with the crash save kept and not).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <variant>

#include "character_goals.h"
#include "level_report.h"
#include "number_list.h"

#include "ai/ai_profile.h"
#include "ai/business_valuation.h"
#include "ai/computer_player.h"
#include "ai/district_queries.h"
#include "app/game.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/city_demand.h"
#include "city/construction_jobs.h"
#include "app/game_parts.h"
#include "engine/core/console.h"
#include "engine/core/memory.h"
#include "engine/core/run_state.h"
#include "engine/files/save_game.h"
#include "platform/headless.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "script/interface_bindings.h"
#include "script/level_scripts.h"
#include "script/profiles.h"
#include "session/ai_characters.h"
#include "session/auction.h"
#include "session/crash_save_pace.h"
#include "session/game_clock.h"
#include "session/game_events.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/player_data.h"
#include "session/scenarios.h"
#include "session/session_state.h"
#include "session/tick_driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kNames[6] = {"Car", "Cart", "Dog", "Rocket", "Crown", "Horse"};
// The characters of the game's AI script, by row.
const char* CharacterName(int32_t row) {
  constexpr const char* kCharacters[kAiCharacterRows] = {"Landlord", "Bidder",   "Shopkeeper", "Towers",    "Prestige",
                                                         "Night owl", "Homebody", "Speculator", "Skinflint", "All-rounder"};
  return row >= 0 && row < kAiCharacterRows ? kCharacters[row] : "";
}
constexpr int32_t kDecadeDays = 10;
constexpr int32_t kDecades = 8;
constexpr int32_t kLastYear = 1930 + kDecadeDays * kDecades - 1;

// Warnings raised in play (boxes and the console's errors), with the first
// few different texts.
int32_t g_warnings = 0;
std::vector<std::string> g_warningTexts;
void CountWarning(std::string_view text) {
  if (g_warningTexts.size() < 5 && std::find(g_warningTexts.begin(), g_warningTexts.end(), text) == g_warningTexts.end())
    g_warningTexts.emplace_back(text);
  ++g_warnings;
}

// Time inside the computer players' work.
Clock::time_point g_aiStart;
double g_aiSeconds = 0;
void TimeAiWork(bool begin) {
  if (begin)
    g_aiStart = Clock::now();
  else
    g_aiSeconds += std::chrono::duration<double>(Clock::now() - g_aiStart).count();
}

// The game folder the scratch roots copy: CITYRUN_ROOT's when set (as for
// the game program), so a long report can play a frozen copy while the
// build's own levels are edited; else the build's.
fs::path SourceGameRoot() {
  const char* env = std::getenv("CITYRUN_ROOT");
  return env != nullptr && *env != '\0' ? fs::path(env) : fs::path(RC_GAME_ROOT);
}

// A scratch game root: the game's scripts, data and fly-by paths, and a
// profile for its saves.
class ScratchRoot {
 public:
  ScratchRoot() {
    dir_ = fs::temp_directory_path() / ("bench_ai_game_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "profiles" / "bench");
    fs::create_directories(dir_ / "max");  // the cache archive the fly-by path comes through
    const fs::path source = SourceGameRoot();
    for (const char* folder : {"scripts", "parameters", "gamedata", "gamedata2/paths"})
      if (fs::exists(source / folder)) {
        fs::create_directories(dir_ / folder);
        fs::copy(source / folder, dir_ / folder, fs::copy_options::recursive);
      }
    platform::SetGameRoot(dir_.string());
  }
  ~ScratchRoot() { fs::remove_all(dir_); }

 private:
  fs::path dir_;
};

void StartEngine() {
  platform::SetHeadless(true);
  platform::SetMessageBoxBackend([](std::string_view, std::string_view text, platform::BoxIcon, platform::BoxButtons) {
    CountWarning(text);
    return platform::BoxResult::Ok;
  });
  SetConsoleSink([](std::string_view text, int kind) {
    if (kind == kConsoleError) CountWarning(text);
  });
  RegisterRandomStreams();  // in the program's order, before anything draws
  ClearConsoleCommandTable();
  RegisterConsoleCommands();
  AttachGameConsoleCommands();
  if (!MemoryManager().IsInitialised()) MemoryManager().Init(64u << 20, 16);
  CreateEngineSystems();
  TheGame().StartSimulation();
  TheGame().RunStartupFiles();
  std::strcpy(PlayerProfile().name, "bench");
}

// The AI characters of the seats, by row (0..5 unless --characters says).
std::vector<int32_t> g_characters = {0, 1, 2, 3, 4, 5};

void NewComputerGame(int32_t players, uint32_t seed) {
  PlayerTable().ClearPlayerSetupRows();
  players = std::min(players, static_cast<int32_t>(g_characters.size()));
  for (int32_t row = 0; row < players; ++row) {
    PlayerSetupRow& r = PlayerTable().SetupRow(row);
    r.kind = kPlayerComputer;
    r.character = g_characters[static_cast<size_t>(row)];
    std::strcpy(r.name, kNames[row % 6]);
  }
  TheGame().SetNewGameSeed(seed);
  TheGame().NewGame(&FreePlayLevel());
}

// A seat whose bankruptcy or vote-out ends the play (the level report's), -1 none.
int32_t g_watchedSeat = -1;

struct Outcome {
  bool seatOut = false;
  int32_t winner = -1;
  int32_t days = 0;
  double seconds = 0;
  double aiSeconds = 0;
};

// Called at the end of each game day of a play (the level report's figures).
void (*g_dayHook)() = nullptr;
// Whether the play's objective has been met.
bool g_decided = false;

// ---- Stopping a report ---------------------------------------------------------
// A level report stopped (SIGTERM, SIGINT, or SIGKILL, which nothing can
// catch) takes its workers with it: each worker asks the system for SIGTERM
// when its parent dies, the parent passes SIGTERM and SIGINT on to them and
// waits for them, and a worker that is told to stop leaves its play and
// removes its scratch root: no worker plays on for hours under init.
volatile sig_atomic_t g_stopSignal = 0;
constexpr int32_t kMaxJobs = 64;
// The running workers (0 a free place); changed only with the stop signals
// blocked, so the handler sees every worker that has been started.
volatile pid_t g_workerPids[kMaxJobs] = {};

void OnStopSignal(int signal) {
  if (g_stopSignal == 0) g_stopSignal = signal;
  for (pid_t pid : g_workerPids)
    if (pid > 0) ::kill(pid, SIGTERM);
}

// The handlers. The parent's wait for a worker returns at the signal (no
// SA_RESTART); a worker's calls go on (a copy of its scratch root broken
// off would leave the root behind), and its play sees the signal.
void CatchStopSignals(bool interruptCalls) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = interruptCalls ? 0 : SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT}) ::sigaction(signal, &action, nullptr);
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// In a worker after fork: SIGTERM when the report dies, whichever way, and
// the signals the parent blocked for the fork open again. False when the
// parent is already gone (it died before the request could see it).
bool EndWithParent(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) return false;
  const sigset_t stops = StopSignals();
  ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  return true;
}

// What each player held at the last hour's turn: a put-out is announced
// after its holdings have gone back to the city.
Holdings g_holdings[kMaxPlayers];

void NoteHoldings() {
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayer* p = PlayerTable().Get(slot);
    if (p == nullptr || !p->inUse) continue;
    Holdings& h = g_holdings[slot];
    h.money = p->money;
    h.paper = PlayerData().GetPaperWealthForPlayer(slot);
    h.blocks = 0;
    for (int8_t owned : p->ownedBlocks) h.blocks += owned != 0;
    h.businesses = GetNumBusinessesOwned(slot);
    // A building under way is where its money went.
    h.underway = 0;
    for (const ConstructionJob& job : ConstructionJobs().Jobs) h.underway += job.Kind == kJobBuild && job.Player == slot + 1;
  }
}

// Every player put out for debt in a play, with what it held an hour
// before. One that held more besides its cash than its debt could have sold
// its way out, and the line says so.
struct PutOut {
  int32_t day = 0, slot = 0;
  std::string name;
  Holdings held;
};
std::vector<PutOut> g_putOuts;

std::string PutOutText(const PutOut& out) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s put out on game day %d with cash %.0f and paper wealth %.0f (%d blocks, %d businesses, %d being built)%s",
                out.name.c_str(), out.day, out.held.money, out.held.paper, out.held.blocks, out.held.businesses,
                out.held.underway, RichOnPaper(out.held) ? ": RICH ON PAPER" : "");
  return text;
}

void NotePutOut(int32_t slot) {
  const CPlayer* p = PlayerTable().Get(slot);
  if (p == nullptr || slot < 0 || slot >= kMaxPlayers) return;
  g_putOuts.push_back({GameClock().dayCounter, slot, p->name, g_holdings[slot]});
}

// The pace of the auctions and how the players spend the city's hours:
// auctions started, the city time between one auction's end and the next
// one's announcement, and per seat the running ticks it spent waiting for
// a suitable strategy, and those it consolidated with nowhere to build.
struct Pacing {
  int32_t auctions = 0, gaps = 0;
  int64_t gapTicks = 0, shortestGap = -1, lastEnd = -1;
  int64_t cityTicks = 0, waitingTicks[kMaxPlayers] = {}, noRoomTicks[kMaxPlayers] = {};
  int32_t mostBusinesses[kMaxPlayers] = {};
  int32_t mostHomeless = 0, lastHour = -1;
  int32_t lastSerial = 0;
  // What each seat ran at each day's end until the game was decided, where
  // the characters' traits show (character_goals.h).
  SeatRecord seats[kMaxPlayers];
  bool wasRunning = false;
  uint32_t lastDayTick = 0;

  static int64_t CityTime() { return static_cast<int64_t>(GameClock().dayCounter) * 24 * 625 + DayTick(); }

  void Start() { *this = Pacing{}, lastSerial = AuctionSerial(), lastDayTick = DayTick(); }

  void NoteDay() {
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
      const CPlayerAI* ai = ComputerPlayer(slot);
      if (ai == nullptr) continue;
      SeatDay day;
      int32_t buildings = 0, floors = 0;
      for (const CBusiness& b : g_Businesses) {
        if (!b.InUse || b.Owner != slot + 1) continue;
        day.homes += b.Type == kTypeApartments;
        day.nightShops += b.Kind == kBusinessShop && !IsDayBusiness(b.Type);
        if (const CBuilding* building = b.GetBuilding()) ++buildings, floors += building->Floors;
      }
      day.businesses = GetNumBusinessesOwned(slot);
      day.meanFloors = buildings ? static_cast<double>(floors) / buildings : 0.0;
      day.wealth = PlayerData().GetPaperWealthForPlayer(slot);
      seats[slot].character = ai->characterRow;
      seats[slot].days.push_back(day);
    }
  }

  void Step() {
    const int64_t now = CityTime();
    if (AuctionSerial() != lastSerial) {
      lastSerial = AuctionSerial();
      ++auctions;
      if (lastEnd >= 0) {
        const int64_t gap = now - lastEnd;
        ++gaps;
        gapTicks += gap;
        if (shortestGap < 0 || gap < shortestGap) shortestGap = gap;
      }
    }
    const bool running = AuctionRunning();
    if (wasRunning && !running) lastEnd = now;
    wasRunning = running;
    const uint32_t day = DayTick();
    const int64_t ran = day >= lastDayTick ? day - lastDayTick : day;
    lastDayTick = day;
    cityTicks += ran;
    // Hotels are built for the homeless: how many the city had at most.
    if (GameClock().hour != lastHour) {
      lastHour = GameClock().hour;
      mostHomeless = std::max(mostHomeless, GetHomelessCount());
    }
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
      if (const CPlayerAI* ai = ComputerPlayer(slot); ai && ai->inUse) {
        if (ai->plan.tactic == 9) waitingTicks[slot] += ran;
        if (ai->plan.tactic == 4 && ai->plan.holdingWithoutRoom) noRoomTicks[slot] += ran;
        int32_t open = 0;
        for (const CBusiness& b : g_Businesses) open += b.InUse && b.Owner == slot + 1 && b.Type != kTypeLandscape;
        mostBusinesses[slot] = std::max(mostBusinesses[slot], open);
      }
  }
};
Pacing g_pacing;

// Runs until the goal is decided, the decades end or the day limit; the
// winner from the goal's announcement. Only a printed play keeps the pacing
// figures: they look at every business of every player each tick, and
// nothing else reads them.
Outcome Play(int32_t dayLimit, bool print) {
  Outcome o;
  g_aiSeconds = 0;
  SetAiWorkHook(TimeAiWork);
  const auto start = Clock::now();
  g_pacing.Start();
  int32_t lastDay = GameClock().dayCounter, lastHour = -1;
  // A game held up for good (an auction room nobody can close) stops after
  // twice the ticks its days should take.
  const int64_t iterationLimit = static_cast<int64_t>(dayLimit) * 24 * 625 * 2;
  for (int64_t i = 0; o.winner < 0 && o.days < dayLimit && RunState().gameRunning && g_stopSignal == 0; ++i) {
    if (i > iterationLimit) {
      std::printf("the game stopped advancing on day %d\n", o.days);
      break;
    }
    RunLogicTicks();
    if (print) g_pacing.Step();
    if (GameClock().hour != lastHour) lastHour = GameClock().hour, NoteHoldings();
    for (const GameEvent& e : TakeGameEvents()) {
      // No prompt panel here: a script's message is closed as the game's
      // panel closes it when its time is up, so the scripts' count of open
      // prompts stays what a player's game has.
      if (const auto* prompt = std::get_if<ScriptPromptEvent>(&e); prompt && prompt->action == kScriptPromptOpen)
        ScriptPromptClosed(prompt->scriptId);
      if (const auto* goal = std::get_if<GoalResultEvent>(&e)) {
        // The objective met, or the last player left when the rest are out.
        if (goal->result == kGoalWon || goal->result == kGoalLastPlayer) o.winner = goal->player, g_decided = true;
        if (goal->result == kGoalBankrupt) NotePutOut(goal->player);
        if ((goal->result == kGoalBankrupt || goal->result == kGoalVotedOut) && goal->player == g_watchedSeat)
          o.seatOut = true;
      }
    }
    if (o.seatOut) break;
    if (GameClock().dayCounter == lastDay) continue;
    lastDay = GameClock().dayCounter;
    ++o.days;
    // The day the game was decided ended with the others' holdings taken
    // back: the records stop at the day before.
    if (print && o.winner < 0) g_pacing.NoteDay();
    if (g_dayHook) g_dayHook();
    if (!print) continue;
    std::printf("day %3d (%d%d) ", o.days, GameClock().decade, GameClock().yearInDecade);
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
      const CPlayerAI* ai = ComputerPlayer(slot);
      if (ai == nullptr || !ai->inUse) continue;
      int32_t blocks = 0;
      for (int8_t b : ai->ownedBlocks) blocks += b;
      std::printf(" | %s $%.0f wealth %.0f blocks %d businesses %d", ai->name, ai->money,
                  PlayerData().GetPaperWealthForPlayer(slot), blocks, GetNumBusinessesOwned(slot));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  o.aiSeconds = g_aiSeconds;
  SetAiWorkHook(nullptr);
  return o;
}

// What each character built, where its traits should show: homes against
// shops, shops open at night, the quality and height of its buildings, how
// many it runs, and the blocks it bought outright or at auction.
void PrintCharacterFigures() {
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayerAI* ai = ComputerPlayer(slot);
    if (ai == nullptr) continue;
    int32_t homes = 0, dayShops = 0, nightShops = 0, parks = 0, hotels = 0, buildings = 0, quality = 0, floors = 0,
            lots = 0;
    for (const CBusiness& b : g_Businesses) {
      if (!b.InUse || b.Owner != slot + 1) continue;
      if (b.Type == kTypeApartments) ++homes;
      else if (b.Type == kTypeHotel) ++hotels;
      else if (b.Type == kTypeLandscape) ++parks;
      else if (IsDayBusiness(b.Type)) ++dayShops;
      else ++nightShops;
      if (const CBuilding* building = b.GetBuilding()) {
        ++buildings;
        quality += building->Quality;
        floors += building->Floors;
        lots += (building->X2 - building->X1 + 1) * (building->Z2 - building->Z1 + 1);
      }
    }
    // A park needs more than 3 of the player's businesses on one own block.
    int32_t mostOnABlock = 0;
    for (int32_t block = 0; block < kBlockCount; ++block)
      mostOnABlock = std::max(mostOnABlock, CountBusinessesOfPlayerOnBlock(slot, block));
    const float n = static_cast<float>(std::max(buildings, 1));
    const AiCharacter* c = ai->Character();
    std::printf("  %-6s %-11s homes %d day shops %d night shops %d parks %d hotels %d (sets %d); quality %.2f floors "
                "%.1f lots %.1f; nominations %d; businesses at most %d (limit %d), on one block %d\n",
                ai->name, c ? CharacterName(ai->characterRow) : "", homes, dayShops, nightShops, parks, hotels,
                PlayerData().GetNumSetsForPlayer(slot), quality / n, floors / n, lots / n, ai->tally.nominations,
                g_pacing.mostBusinesses[slot], c ? c->businessLimit : 0, mostOnABlock);
  }
}

// One line a character, the figures its trait should show in: businesses
// (at the last day's end before the game was decided, and at most), homes
// at each third of the days played, night shops, mean floors, auctions won
// of its bids and its share of all won, the share of the city's hours it
// spent waiting for a strategy and those it consolidated because no block
// it may build on had room, and its paper wealth. Below it, whether the
// characters kept playing and showed their traits (character_goals.h),
// nobody won more than 40% of the auctions and nobody waited for a
// strategy more than half the time.
void PrintCharacterTable() {
  int32_t wonByAll = 0;
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
    if (const CPlayerAI* ai = ComputerPlayer(slot)) wonByAll += ai->tally.auctionsWon;
  bool fairAuctions = true, busy = true;
  std::vector<SeatRecord> seats;
  std::printf("  character    businesses (most)  homes by thirds  night shops  floors  auctions won/bid (share)  "
              "waiting  no room  wealth\n");
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayerAI* ai = ComputerPlayer(slot);
    if (ai == nullptr) continue;
    const SeatRecord& seat = g_pacing.seats[slot];
    seats.push_back(seat);
    const SeatDay last = seat.Last();
    const std::array<int32_t, 3> h = HomesByThirds(seat.days);
    const double share = wonByAll ? 100.0 * ai->tally.auctionsWon / wonByAll : 0.0;
    const double waiting = g_pacing.cityTicks ? 100.0 * g_pacing.waitingTicks[slot] / g_pacing.cityTicks : 0.0;
    const double noRoom = g_pacing.cityTicks ? 100.0 * g_pacing.noRoomTicks[slot] / g_pacing.cityTicks : 0.0;
    fairAuctions &= share <= 40.0;
    busy &= waiting <= 50.0;
    std::printf("  %-11s  %10d (%2d)  %5d %3d %3d  %11d  %6.1f  %8d/%-4d (%3.0f%%)  %6.0f%%  %6.0f%%  %.0f\n",
                CharacterName(ai->characterRow), last.businesses, g_pacing.mostBusinesses[slot], h[0], h[1], h[2],
                last.nightShops, last.meanFloors, ai->tally.auctionsWon, ai->tally.bids, share, waiting, noRoom,
                last.wealth);
  }
  const TraitVerdicts traits = JudgeTraits(seats);
  std::printf("  landlord's homes grow: %s; night owl runs night shops and 3 businesses: %s; towers tallest: %s; "
              "no share of the auctions above 40%%: %s; nobody waits over half the time: %s\n",
              TraitWord(traits.landlordGrows), TraitWord(traits.owlTrades), TraitWord(traits.towersTallest),
              fairAuctions ? "yes" : "NO", busy ? "yes" : "NO");
}

void PrintStandings(const Outcome& o) {
  std::printf("after %d game days (%.1f s, the computer players' share of the tick time %.1f%%):\n", o.days, o.seconds,
              o.seconds > 0 ? 100.0 * o.aiSeconds / o.seconds : 0.0);
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayerAI* ai = ComputerPlayer(slot);
    if (ai == nullptr) continue;
    int32_t blocks = 0, railroadsAndUtilities = 0;
    for (int32_t b = 0; b < kBlockCount; ++b) {
      blocks += ai->ownedBlocks[b];
      if (ai->ownedBlocks[b] && IsRailroadOrUtilityBlock(b)) ++railroadsAndUtilities;
    }
    std::printf(
        "  %-6s %s money %.0f paper wealth %.0f blocks %d (railroads and utilities %d) businesses %d; requests %d bids "
        "%d auctions won %d builds %d\n",
        ai->name, slot == o.winner ? "WINNER" : ai->inUse ? "      " : "out   ", ai->money,
        PlayerData().GetPaperWealthForPlayer(slot), blocks, railroadsAndUtilities, GetNumBusinessesOwned(slot),
        ai->tally.blockRequests, ai->tally.bids, ai->tally.auctionsWon, ai->tally.constructions);
  }
  PrintCharacterFigures();
  PrintCharacterTable();
  const Pacing& pc = g_pacing;
  const double days = std::max(1.0, static_cast<double>(pc.cityTicks) / (24.0 * 625.0));
  std::printf("  auctions %d (%.1f a day); between them on average %.1f game hours, at least %.1f\n", pc.auctions,
              pc.auctions / days, pc.gaps ? pc.gapTicks / 625.0 / pc.gaps : 0.0,
              pc.shortestGap >= 0 ? pc.shortestGap / 625.0 : 0.0);
  std::printf("  homeless at most %d (hotels are built above 29)\n", pc.mostHomeless);
  std::printf("  waiting for a suitable strategy:");
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
    if (const CPlayerAI* ai = ComputerPlayer(slot))
      std::printf(" %s %.0f%%", ai->name, pc.cityTicks ? 100.0 * pc.waitingTicks[slot] / pc.cityTicks : 0.0);
  std::printf("\n");
  if (o.winner < 0) std::printf("  no winner\n");
  if (g_putOuts.empty()) std::printf("  nobody put out\n");
  for (const PutOut& out : g_putOuts) std::printf("  %s\n", PutOutText(out).c_str());
  std::printf("  warnings %d\n", g_warnings);
  for (const std::string& text : g_warningTexts) std::printf("  warning: %s\n", text.c_str());
}

void BM_SixComputerPlayers(benchmark::State& state) {
  ScratchRoot root;
  StartEngine();
  double share = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewComputerGame(6, 1234u);
    state.ResumeTiming();
    const Outcome o = Play(2, false);
    share = o.seconds > 0 ? o.aiSeconds / o.seconds : 0;
    state.PauseTiming();
    TheGame().EndGame(false, 0);
    state.ResumeTiming();
  }
  state.counters["ai_share_%"] = 100.0 * share;
}
BENCHMARK(BM_SixComputerPlayers)->Unit(benchmark::kMillisecond)->Iterations(2);

// The copy of the game a fatal signal writes, built at every game hour where
// a handler is installed (the game program): one build of a six-player city
// after two game days.
void BM_CrashSave(benchmark::State& state) {
  ScratchRoot root;
  StartEngine();
  NewComputerGame(6, 1234u);
  Play(2, false);
  KeepCrashSaves(true);
  for (auto _ : state)
    if (!PrepareCrashSave()) state.SkipWithError("the crash save was not built");
  KeepCrashSaves(false);
  TheGame().EndGame(false, 0);
}
BENCHMARK(BM_CrashSave)->Unit(benchmark::kMillisecond);

// Ticks at full speed across game hours, as the game program runs them: each
// pass a tick, then what the program does between ticks, with the crash save
// kept (1) as under its fatal-signal handlers, or not (0). Six players, six
// game hours an iteration; the two rows' ticks_per_second side by side are
// what the crash save costs the ticks (a copy each game hour took a fifth),
// and copies_per_game_hour how often it was taken. Compare the ticks of
// rows run each in its own program (--benchmark_filter=FullSpeedHours/crash_save:1):
// the second game of one program runs slower.
void BM_FullSpeedHours(benchmark::State& state) {
  ScratchRoot root;
  StartEngine();
  NewComputerGame(6, 1234u);
  Play(1, false);
  KeepCrashSaves(state.range(0) != 0);
  CopyGameForCrashSave();
  int64_t ticks = 0;
  const int64_t copiesBefore = CrashSaveCopiesTaken();
  for (auto _ : state) {
    for (uint32_t i = 0; i < 6 * kTicksPerHour && RunState().gameRunning; ++i, ++ticks) {
      RunLogicTicks();
      CatchUpCrashSave();
      for (const GameEvent& e : TakeGameEvents())
        if (const auto* prompt = std::get_if<ScriptPromptEvent>(&e); prompt && prompt->action == kScriptPromptOpen)
          ScriptPromptClosed(prompt->scriptId);
    }
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  // The steady figure on a busy machine: a copy each game hour is 1.
  state.counters["copies_per_game_hour"] =
      static_cast<double>(CrashSaveCopiesTaken() - copiesBefore) * kTicksPerHour / std::max<int64_t>(ticks, 1);
  KeepCrashSaves(false);
  TheGame().EndGame(false, 0);
}
BENCHMARK(BM_FullSpeedHours)->ArgName("crash_save")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Level report ---------------------------------------------------------------

// The characters that play the human's seat best, most first; the seat
// takes each of the first few that are not among the level's rivals in
// turn until one wins (SeatTries).
constexpr int32_t kStrongCharacters[] = {1, 7, 4, 8, 6, 2, 9, 5, 3, 0};
constexpr int32_t kSeatTries = 3;
constexpr int32_t kSeatStrength = 0;

// The n-th strong character that is not taken (-1 when none is left).
int32_t StrongCharacterFor(const bool taken[kAiCharacterRows], int32_t n) {
  for (int32_t c : kStrongCharacters)
    if (!taken[c] && n-- == 0) return c;
  return -1;
}

// The level's token choice with the human's row played by a computer player.
bool SeatStrongPlayer(const LevelEntry& level, int32_t difficulty, int32_t n) {
  ScenarioManager().SetDifficulty(difficulty);
  FillLevelPlayerSetup(level);
  bool taken[kAiCharacterRows] = {};
  int32_t human = -1;
  for (int32_t row = 0; row < kMaxPlayers; ++row) {
    const PlayerSetupRow& r = PlayerTable().SetupRow(row);
    if (r.kind == kPlayerComputer && r.character >= 0 && r.character < kAiCharacterRows) taken[r.character] = true;
    if (r.kind == kPlayerHuman && human < 0) human = row;
  }
  const int32_t character = StrongCharacterFor(taken, n);
  if (human < 0 || character < 0) return false;
  PlayerSetupRow& seat = PlayerTable().SetupRow(human);
  seat.kind = kPlayerComputer;
  seat.character = character;
  // A player of one skill at every difficulty.
  seat.difficulty = kSeatStrength;
  std::strcpy(seat.name, "Seat");
  return true;
}

// The seat's share of the vote: its rating points against everyone's.
float SeatVoteShare() {
  float all = 0;
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
    if (const CPlayer* p = PlayerTable().Get(slot); p && p->inUse)
      all += static_cast<float>(std::max(p->GetRatingPoints(), 0));
  const CPlayer* seat = PlayerTable().Get(0);
  return all > 0 && seat ? static_cast<float>(std::max(seat->GetRatingPoints(), 0)) / all : 0.0f;
}

bool DecidedByVote() {
  return GameGoal().kind == OBJECTIVE_FIRST_TO_BE_MAYOR || GameGoal().kind == OBJECTIVE_WEAKEST_LINK;
}

// The seat's best figure towards the objective over the days played: a
// day's profit, goods sold, paper wealth, the days it led the vote for
// mayor, or its share of the vote (in per cent) where the weakest goes;
// and its share until the objective is decided (the losers leave the game
// as it is): of the players' paper wealth at the end of the last day, or on
// a level decided by the vote, of the vote over all the days.
float g_seatBest = 0, g_seatShare = 0, g_voteShareSum = 0;
int32_t g_voteDays = 0;
void NoteSeatFigure() {
  const CPlayer* seat = PlayerTable().Get(0);
  if (seat == nullptr || !seat->inUse) return;
  if (!g_decided && DecidedByVote()) {
    g_voteShareSum += SeatVoteShare();
    g_seatShare = g_voteShareSum / static_cast<float>(++g_voteDays);
  } else if (!g_decided) {
    float all = 0;
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
      if (const CPlayer* p = PlayerTable().Get(slot); p && p->inUse)
        all += std::max(PlayerData().GetPaperWealthForPlayer(slot), 0.0f);
    g_seatShare = all > 0 ? std::max(PlayerData().GetPaperWealthForPlayer(0), 0.0f) / all : 0.0f;
  }
  float figure = 0;
  switch (GameGoal().kind) {
    case OBJECTIVE_PROFIT: figure = PlayerData().GetLastDayTradingProfitsForPlayer(0); break;
    case OBJECTIVE_SALES: figure = static_cast<float>(seat->salesCount); break;
    case OBJECTIVE_PAPERWEALTH_BY_DATE:
    case OBJECTIVE_PAPERWEALTH_BY_AMOUNT: figure = PlayerData().GetPaperWealthForPlayer(0); break;
    case OBJECTIVE_FIRST_TO_BE_MAYOR: figure = static_cast<float>(seat->statisticA); break;
    case OBJECTIVE_WEAKEST_LINK: figure = 100.0f * SeatVoteShare(); break;
    default: return;
  }
  g_seatBest = std::max(g_seatBest, figure);
}

const char* DifficultyName(int32_t d) { return d == 0 ? "easy" : d == 1 ? "medium" : "hard"; }

LevelResult PlayLevel(const LevelEntry& level, int32_t difficulty, uint32_t seed, int32_t days, int32_t n) {
  if (!SeatStrongPlayer(level, difficulty, n)) return LevelResult{};
  TheGame().SetNewGameSeed(seed);
  TheGame().NewGame(&level);
  g_seatBest = 0, g_seatShare = 0, g_voteShareSum = 0, g_voteDays = 0;
  g_decided = false;
  g_dayHook = NoteSeatFigure;
  g_watchedSeat = 0;
  g_putOuts.clear();
  const Outcome o = Play(days, false);
  // The trace of the level's put-outs, one line each on the report's error
  // stream beside its warnings.
  for (const PutOut& out : g_putOuts)
    std::fprintf(stderr, "level %d seed %u %s try %d: %s\n", level.id, seed, DifficultyName(difficulty), n + 1,
                 PutOutText(out).c_str());
  g_watchedSeat = -1;
  g_dayHook = nullptr;
  LevelResult r;
  r.seatOut = o.seatOut;
  r.best = g_seatBest;
  r.share = g_seatShare;
  r.winner = o.winner;
  r.day = o.days;
  TheGame().EndGame(false, 0);
  return r;
}

LevelResult PlayLevelAt(int32_t id, int32_t d, uint32_t seed, int32_t days) {
  SeatTries tries;
  for (int32_t n = 0; n < kSeatTries && !tries.Decided() && g_stopSignal == 0; ++n) {
    const LevelEntry* level = FindKnownLevel(id);
    if (level == nullptr) break;
    tries.Add(PlayLevel(*level, d, seed, days, n));
  }
  return tries.result;
}

// The objective and targets of a level at each difficulty, as its scripts
// set them, and its rivals: a game started and ended at once.
void ReadLevelSetting(LevelRow& row) {
  for (int32_t d = 0; d < 3; ++d) {
    const LevelEntry* level = FindKnownLevel(row.id);
    if (level == nullptr || !SeatStrongPlayer(*level, d, 0)) return;
    TheGame().NewGame(level);
    row.objective = GameGoal().kind;
    row.targets[d] = GameGoal().target;
    row.rivals = 0;
    for (int32_t slot = 1; slot < kMaxPlayers; ++slot) row.rivals += ComputerPlayer(slot) != nullptr;
    TheGame().EndGame(false, 0);
  }
}

// A worker's result, one line on its output (RowLine).
void WriteRow(const LevelRow& row, uint32_t seed, int32_t d) {
  std::fputs(RowLine(row, seed, d).c_str(), stdout);
  std::fflush(stdout);
}

// The level report's worker: one level on one seed at one difficulty,
// printed as a line.
// Told to stop, it writes no row (its play was cut short) and ends once
// its scratch root is gone.
int RunLevelRow(int32_t id, uint32_t seed, int32_t d, int32_t days) {
  CatchStopSignals(false);
  ScratchRoot root;
  StartEngine();
  if (!RunFrontEndScripts() || FindKnownLevel(id) == nullptr || d < 0 || d > 2) return 1;
  LevelRow row;
  row.id = id;
  ReadLevelSetting(row);
  if (row.objective != OBJECTIVE_NONE) row.results[d] = PlayLevelAt(id, d, seed, days);
  if (g_stopSignal != 0) return 128 + g_stopSignal;
  row.warnings = g_warnings;
  WriteRow(row, seed, d);
  for (const std::string& text : g_warningTexts) std::fprintf(stderr, "level %d: warning: %s\n", id, text.c_str());
  return 0;
}

using ReportRows = std::vector<std::pair<LevelRow, uint32_t>>;

// A worker's line into the report's rows: into its level and seed's row,
// made at the first of its difficulties to come. False for another line.
bool AddRowLine(ReportRows& rows, const char* line) {
  LevelRow parsed;
  uint32_t seed = 0;
  int32_t d = 0;
  if (!ReadRow(line, parsed, seed, d)) return false;
  const auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&](const auto& r) { return r.first.id == parsed.id && r.second == seed; });
  if (mine == rows.end()) {
    rows.emplace_back(parsed, seed);
  } else {
    mine->first.results[d] = parsed.results[d];
    mine->first.warnings += parsed.warnings;
  }
  return true;
}

// Runs the workers, at most `jobs` at a time, each this program again with
// --level-row for one level, seed and difficulty; their rows by level and
// seed. A difficulty a worker: a level's hard tries mostly play all their
// days while its easy ones end early, so one worker a level left the
// other jobs idle behind a level's last hard tries. Level by level, so a
// long run's first levels are whole early (their rows in the error stream),
// and in each the hardest start first.
// Each worker's line goes to the error stream as well, so that a run's rows
// can be judged again (--rows) or joined with another's.
ReportRows RunWorkers(const std::vector<int32_t>& ids, const std::vector<uint32_t>& seeds, int32_t days,
                      int32_t jobs) {
  struct Job {
    int32_t id;
    uint32_t seed;
    int32_t difficulty;
  };
  std::vector<Job> queue;
  for (int32_t id : ids)
    for (int32_t d = 2; d >= 0; --d)
      for (uint32_t seed : seeds) queue.push_back({id, seed, d});
  ReportRows rows;
  size_t played = 0;
  struct Running {
    pid_t pid;
    FILE* out;
    Job job;
  };
  std::vector<Running> running;
  size_t next = 0;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t parent = ::getpid();
  const sigset_t stops = StopSignals();
  CatchStopSignals(true);
  while ((next < queue.size() && g_stopSignal == 0) || !running.empty()) {
    while (next < queue.size() && static_cast<int32_t>(running.size()) < jobs && g_stopSignal == 0) {
      const Job job = queue[next++];
      int pipeFds[2];
      if (::pipe2(pipeFds, O_CLOEXEC) != 0) break;
      // Blocked until the worker is in g_workerPids: a stop in between
      // would miss it.
      ::sigprocmask(SIG_BLOCK, &stops, nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        if (!EndWithParent(parent)) ::_exit(126);
        ::dup2(pipeFds[1], 1);
        const std::string id = std::to_string(job.id), seed = std::to_string(job.seed), d = std::to_string(days),
                          difficulty = std::to_string(job.difficulty);
        ::execl(self.c_str(), self.c_str(), "--level-row", id.c_str(), "--seed", seed.c_str(), "--days", d.c_str(),
                "--difficulty", difficulty.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (pid > 0)
        for (volatile pid_t& place : g_workerPids)
          if (place == 0) {
            place = pid;
            break;
          }
      ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
      ::close(pipeFds[1]);
      if (pid < 0) {
        ::close(pipeFds[0]);
        break;
      }
      running.push_back({pid, ::fdopen(pipeFds[0], "r"), job});
    }
    if (running.empty()) break;
    // Read whichever worker finishes first; a worker's row is one short
    // line, so it never waits on a full pipe. A stop signal ends the wait
    // (the workers are told, and each one's end is waited for in turn).
    int status = 0;
    const pid_t done = ::wait(&status);
    if (done < 0) continue;
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    for (volatile pid_t& place : g_workerPids)
      if (place == done) place = 0;
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    auto it = std::find_if(running.begin(), running.end(), [done](const Running& r) { return r.pid == done; });
    if (it == running.end()) continue;
    char line[512];
    bool read = false;
    while (std::fgets(line, sizeof line, it->out) != nullptr)
      if (AddRowLine(rows, line)) read = true, std::fputs(line, stderr);
    std::fclose(it->out);
    if (!read && g_stopSignal == 0)
      std::printf("level %d, seed %u, %s: the worker failed (status %d)\n", it->job.id, it->job.seed,
                  DifficultyName(it->job.difficulty), status);
    std::fflush(stdout);
    if (read || g_stopSignal == 0)
      std::fprintf(stderr, "level %d, seed %u, %s played (%zu of %zu)\n", it->job.id, it->job.seed,
                   DifficultyName(it->job.difficulty), ++played, queue.size());
    running.erase(it);
  }
  if (const int signal = g_stopSignal; signal != 0) {
    // Every worker has ended: the report ends as the signal asked.
    std::printf("the report was stopped (signal %d) after %zu of %zu plays; its workers have ended\n", signal,
                played, queue.size());
    std::fflush(stdout);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  return rows;
}

const char* ObjectiveName(int32_t kind) {
  switch (kind) {
    case OBJECTIVE_FIRST_TO_BE_MAYOR: return "mayor";
    case OBJECTIVE_WEAKEST_LINK: return "weakest";
    case OBJECTIVE_PROFIT: return "profit";
    case OBJECTIVE_PAPERWEALTH_BY_DATE: return "by-date";
    case OBJECTIVE_PAPERWEALTH_BY_AMOUNT: return "wealth";
    case OBJECTIVE_SALES: return "sales";
    default: return "free";
  }
}

// Below a level's line (--targets): the seeds the seat won at each
// difficulty, and the targets the rule proposes from its figures, for
// levels whose target is a count the seat raises (those decided on a date
// are set by hand from the wins).
void PrintProposedTargets(const std::vector<const LevelRow*>& mine) {
  const LevelRow& first = *mine.front();
  int32_t won[3] = {};
  std::vector<float> figures[3];
  for (const LevelRow* row : mine)
    for (int32_t d = 0; d < 3; ++d) {
      won[d] += SeatWon(row->results[d]);
      figures[d].push_back(ReachedFigure(row->results[d], row->targets[d]));
    }
  std::printf("%-7s won %d/%d/%d of %zu seeds", "", won[0], won[1], won[2], mine.size());
  switch (first.objective) {
    case OBJECTIVE_PROFIT:
    case OBJECTIVE_SALES:
    case OBJECTIVE_PAPERWEALTH_BY_AMOUNT:
    case OBJECTIVE_FIRST_TO_BE_MAYOR: {
      const ProposedTargets p = ProposeTargets(figures);
      std::printf("; proposed targets %.0f/%.0f/%.0f, reached on %d/%d/%d", p.target[0], p.target[1], p.target[2],
                  p.reaching[0], p.reaching[1], p.reaching[2]);
      break;
    }
    default: break;
  }
  std::printf("\n");
}

// The rows of an earlier run, its workers' lines (in its error stream)
// among any other lines; the seeds in the order they first come.
bool ReadRowsFile(const char* path, ReportRows& rows, std::vector<uint32_t>& seeds) {
  FILE* in = std::fopen(path, "r");
  if (in == nullptr) return false;
  char line[512];
  while (std::fgets(line, sizeof line, in) != nullptr) AddRowLine(rows, line);
  std::fclose(in);
  for (const auto& [row, seed] : rows)
    if (std::find(seeds.begin(), seeds.end(), seed) == seeds.end()) seeds.push_back(seed);
  return true;
}

int RunLevelReport(std::vector<uint32_t> seeds, int32_t days, const std::vector<int32_t>& onlyLevels, int32_t jobs,
                   bool proposeTargets,
                   const char* rowsFile) {
  const auto start = Clock::now();
  std::vector<int32_t> ids;
  {
    ScratchRoot root;
    StartEngine();
    if (!RunFrontEndScripts()) {
      std::printf("the front end's level table did not load\n");
      return 1;
    }
    for (const ScenarioEntry* e = ScenarioManager().NextAnyEntry(nullptr); e != nullptr;
         e = ScenarioManager().NextAnyEntry(e))
      if (!e->tutorial && (onlyLevels.empty() || std::count(onlyLevels.begin(), onlyLevels.end(), e->id)))
        ids.push_back(e->id);
    // The levels given are played in their order: the ones that matter most
    // first in a run that may be cut short.
    if (!onlyLevels.empty())
      std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) {
        return std::find(onlyLevels.begin(), onlyLevels.end(), a) < std::find(onlyLevels.begin(), onlyLevels.end(), b);
      });
  }
  ReportRows rows;
  if (rowsFile == nullptr) {
    rows = RunWorkers(ids, seeds, days, jobs);
  } else {
    seeds.clear();
    if (!ReadRowsFile(rowsFile, rows, seeds)) {
      std::printf("cannot read the rows file %s\n", rowsFile);
      return 1;
    }
  }
  std::printf("The seat (up to %d strong characters in the human's seat, in turn until one wins) per seed, at easy, "
              "medium and hard:\nthe day the first that won did; r2@14 rival 2 won first on day 14; x@9 the seat out "
              "on day 9; (figure) not met in %d days, with the best figure of all the tries.\n", kSeatTries, days);
  std::printf("%-7s %-8s %-20s %-6s %-24s %-24s %-24s %s\n", "level", "goal", "target e/m/h", "rivals", "easy",
              "medium", "hard", "verdict");
  int32_t failing = 0, warnings = 0;
  for (int32_t id : ids) {
    // The cells in the order the seeds were given, whichever worker ended
    // first.
    std::vector<const LevelRow*> mine;
    for (uint32_t wanted : seeds)
      for (const auto& [row, seed] : rows)
        if (row.id == id && seed == wanted) mine.push_back(&row);
    if (mine.empty()) continue;
    const LevelRow& first = *mine.front();
    char targets[48];
    std::snprintf(targets, sizeof targets, "%.0f/%.0f/%.0f", first.targets[0], first.targets[1], first.targets[2]);
    const bool byDate = first.objective == OBJECTIVE_PAPERWEALTH_BY_DATE;
    const bool byVote = first.objective == OBJECTIVE_FIRST_TO_BE_MAYOR || first.objective == OBJECTIVE_WEAKEST_LINK;
    std::string cells[3];
    for (int32_t d = 0; d < 3; ++d)
      for (const LevelRow* row : mine) cells[d] += (cells[d].empty() ? "" : " ") + ResultText(row->results[d], byDate || byVote);
    for (const LevelRow* row : mine) warnings += row->warnings;
    std::string verdict;
    if (first.objective == OBJECTIVE_NONE) {
      verdict = "free play, not played";
      for (std::string& cell : cells) cell = "-";
    } else {
      std::vector<LevelResult> easy, medium, hard;
      for (const LevelRow* row : mine)
        easy.push_back(row->results[0]), medium.push_back(row->results[1]), hard.push_back(row->results[2]);
      // The weakest link's first vote comes sooner at hard, as a by-date
      // level's date does.
      verdict = LevelVerdict(easy, medium, hard, byDate || first.objective == OBJECTIVE_WEAKEST_LINK);
      failing += verdict != "ok";
    }
    std::printf("%-7d %-8s %-20s %-6d %-24s %-24s %-24s %s\n", id, ObjectiveName(first.objective), targets,
                first.rivals, cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), verdict.c_str());
    if (proposeTargets && first.objective != OBJECTIVE_NONE) PrintProposedTargets(mine);
  }
  std::printf("%d level(s) not won at easy on every seed, never met at hard or a difficulty not harder than the one "
              "below; warnings %d; %.0f s\n", failing,
              warnings, std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

constexpr const char* kUsage =
    "Usage:\n"
    "  bench_ai_game [--players N | --characters A,B,...] [--seed S] [--days D] [--level-objective]\n"
    "  bench_ai_game --levels [--seed S | --seeds S1,A..B,...] [--days D] [--level ID,...] [--jobs N] [--targets]\n"
    "  bench_ai_game --rows FILE [--level ID] [--days D] [--targets]\n"
    "  bench_ai_game --benchmark_... (Google Benchmark's own options)\n"
    "Without --days one game of six computer players (N, 1 to 6) runs until it is decided or the decades end.\n"
    "  --players N          N computer players\n"
    "  --characters A,B,... one seat per character row\n"
    "  --seed S             the game's seed\n"
    "  --days D             play D game days\n"
    "  --level-objective    keep the level's own objective\n"
    "  --levels             the level report (30 game days a level when --days is not given)\n"
    "  --seeds S1,A..B,...  the report's seeds: seeds and ranges of them (8101..8112 is twelve), by commas\n"
    "  --level ID[,ID...]   the report's levels only, played in this order\n"
    "  --jobs N             levels played at a time\n"
    "  --rows FILE          judge the rows of an earlier run (its error stream) instead of playing\n"
    "  --targets            below each level the seeds won at each difficulty and the targets the rule of\n"
    "                       levels.lua proposes from these seeds\n"
    "  --help               this text\n"
    "The report's seat tries up to three strong characters in turn: a cell shows the day the first that won\n"
    "did (a later try might have won sooner; it is not played), or the highest figure of all the tries.\n"
    "The levels' scripts and data are CITYRUN_ROOT's when it is set, else the build's game folder.\n";

// A list option's value read whole, or its error said with the usage.
bool ReadList(const char* option, const char* text, const NumberListRules& rules, std::vector<uint32_t>& out) {
  const std::optional<std::string> error = ParseNumberList(text, rules, out);
  if (error) std::fprintf(stderr, "bench_ai_game: %s: %s\n%s", option, error->c_str(), kUsage);
  return !error;
}

int RunOnce(int argc, char** argv) {
  int32_t players = 6, days = kDecadeDays * kDecades;
  uint32_t seed = 1234;
  bool levelObjective = false, levels = false, proposeTargets = false;
  const char* rowsFile = nullptr;
  int32_t levelDays = 30, levelRow = 0, jobs = 1, difficulty = 0;
  std::vector<uint32_t> seeds;
  std::vector<int32_t> onlyLevels;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--level-objective") == 0) levelObjective = true;
    else if (std::strcmp(argv[i], "--levels") == 0) levels = true;
    else if (std::strcmp(argv[i], "--targets") == 0) proposeTargets = true;
    else if (hasValue && std::strcmp(argv[i], "--rows") == 0) levels = true, rowsFile = argv[++i];
    else if (hasValue && std::strcmp(argv[i], "--characters") == 0) {
      // A comma-separated list of character rows, one a seat.
      std::vector<uint32_t> rows;
      if (!ReadList("--characters", argv[++i], {"character row", 0, kAiCharacterRows - 1, false, 6}, rows)) return 2;
      g_characters.assign(rows.begin(), rows.end());
      players = static_cast<int32_t>(g_characters.size());
    }
    else if (hasValue && std::strcmp(argv[i], "--level") == 0) {
      // One level id, or a comma-separated list played in its order.
      std::vector<uint32_t> ids;
      if (!ReadList("--level", argv[++i], {"level id", 1, INT32_MAX}, ids)) return 2;
      onlyLevels.assign(ids.begin(), ids.end());
    }
    else if (hasValue && std::strcmp(argv[i], "--level-row") == 0) levelRow = std::atoi(argv[++i]);
    else if (hasValue && std::strcmp(argv[i], "--difficulty") == 0) difficulty = std::atoi(argv[++i]);
    else if (hasValue && std::strcmp(argv[i], "--jobs") == 0) jobs = std::clamp(std::atoi(argv[++i]), 1, 64);
    else if (hasValue && std::strcmp(argv[i], "--seeds") == 0) {
      if (!ReadList("--seeds", argv[++i], {"seed", 0, UINT32_MAX, true}, seeds)) return 2;
    }
    else if (hasValue && std::strcmp(argv[i], "--players") == 0) players = std::clamp(std::atoi(argv[++i]), 1, 6);
    else if (hasValue && std::strcmp(argv[i], "--seed") == 0) {
      std::vector<uint32_t> one;
      if (!ReadList("--seed", argv[++i], {"seed", 0, UINT32_MAX, false, 1}, one)) return 2;
      seed = one.front();
    }
    else if (hasValue && std::strcmp(argv[i], "--days") == 0) days = levelDays = std::max(std::atoi(argv[++i]), 1);
    else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      // A mistyped option must not start a whole game of hours.
      std::fprintf(stderr, "bench_ai_game: unknown option or missing value: %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (levelRow > 0) return RunLevelRow(levelRow, seed, difficulty, levelDays);
  if (seeds.empty()) seeds.push_back(seed);
  if (levels) return RunLevelReport(seeds, levelDays, onlyLevels, jobs, proposeTargets, rowsFile);
  ScratchRoot root;
  StartEngine();
  NewComputerGame(players, seed);
  // The richest on paper when the decades end wins, unless the level's own
  // objective is kept.
  if (!levelObjective) SetObjective(OBJECTIVE_PAPERWEALTH_BY_DATE, static_cast<float>(kLastYear));
  PrintStandings(Play(days, true));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark", 11) == 0) {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      return 0;
    }
  return RunOnce(argc, argv);
}
