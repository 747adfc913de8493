// The network pages: the session list, the host page and the lobby with its
// chat. The lobby's slots live in LobbySlots (lobby_rules.h); the pages show
// them and turn clicks into lobby messages (kinds 4, 5, 6, 11 and 12), which
// in single player are routed on this machine alone.
#include "frontend/network_pages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/system_settings.h"
#include "frontend/front_end_page.h"
#include "frontend/level_marks.h"
#include "frontend/network_notices.h"
#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/seat_names.h"
#include "session/session_state.h"
#include "ui/edit_box.h"
#include "ui/game_requests.h"
#include "ui/list_box.h"
#include "ui/money_format.h"
#include "ui/panel_manager.h"

using namespace frontend_pages;

namespace {

// Set by SetFrontEndNetwork. While it is null, FrontEndNet hands out a default-constructed object
// instead.
FrontEndNetwork* g_network = nullptr;

constexpr uint32_t kGreenTop = 0xFF00FF00, kGreenBottom = 0x8000FF00;
constexpr uint32_t kInfoBacking = 0xFF1B254B, kBlueBacking = 0xFF000A4B;
constexpr uint32_t kGreyTitleBottom = 0x7F909090;
constexpr int32_t kLabelColour = 16;
constexpr int32_t kOpenSlotText = 1754, kComputerSlotText = 1756;
constexpr int32_t kNoSessionsText = 1698, kHostOrWaitText = 1699, kSessionStartedText = 1694;
// A program started to join one address: nothing answered there, what to
// do; and why Host is greyed in a program started to host or join.
constexpr int32_t kNoAnswerAtText = 4116, kStartTheHostText = 4117, kStartedForOneGameText = 4118;
constexpr int32_t kChooseText = 1646;
// The lobby's seats as START sends them, and its chat, on the console.
constexpr int32_t kLobbyHumanSlotText = 4263, kLobbyComputerSlotText = 4264, kLobbyChatNoticeText = 4265,
                  kLobbyChatLineText = 4266;

// Prints the bank text in the player's language, or `english` when the bank lacks it, as a console
// reply.
void SayOnConsole(int32_t id, std::initializer_list<TextArg> args, const std::string& english) {
  ConsolePrint(InPlayersLanguage(id, args, english), kConsoleReply);
}
constexpr int32_t kRefreshFrames = 100;
constexpr int32_t kLobbyStatusLabelText = 4050;

// A session line whose game has begun: its name in the words that say so.
std::string StartedSessionLine(const std::string& name) {
  std::string line = MenuText(kSessionStartedText);
  const size_t at = line.find("%s");
  return at == std::string::npos ? name + " " + line : line.replace(at, 2, name);
}

// True off the network and on the hosting machine; false only for a network client. NetworkMode
// means front-end game mode 0, which the session list's Host button sets.
bool HostOrSingle() { return !Session().networkSession || Session().host; }
bool NetworkMode() { return FrontEndGameMode() == 0; }

// The pages' texts lie whole in their boxes in every language: a longer
// translation wraps in its box, and is made a little smaller where its
// lines would still run out of it. The text keeps its colour.
constexpr float kLeastTextScale = 0.75f;
void ShowFitted(CTextRect* t, const std::function<void(CTextRect&)>& fill) {
  // The first line's colour is read before FillToFit, and all lines are recoloured after it. A box
  // with no lines falls back to colour 0.
  const int32_t colour = t->lineColour.empty() ? 0 : t->lineColour[0];
  t->FillToFit(kLeastTextScale, fill);
  t->SetAllLinesColour(colour);
}
void ShowFitted(CTextRect* t, int32_t textId) {
  ShowFitted(t, [textId](CTextRect& r) { r.AddTextId(textId); });
}
void ShowFitted(CTextRect* t, const std::string& s) {
  ShowFitted(t, [&s](CTextRect& r) { r.AddText(s); });
}

// The difficulty's name and, for a level with a goal, the goal value after
// it: money for goal types 3 and 5, else a plain number.
void ShowDifficultyAndGoal(CTextRect* t, int32_t difficulty, int32_t goalType, int32_t goal) {
  const std::string name = MenuText(DifficultyGoalText(difficulty));
  // A level whose goal type has no row shows only the difficulty name.
  if (GoalSettingRowOf(goalType) < 0) return ShowFitted(t, name);
  const std::string value = GoalShownAsMoney(goalType) ? FormatMoney(goal) : std::to_string(goal);
  ShowFitted(t, name + "  " + value);
}

void ShowGoalValue(CTextRect* t, int32_t goalType, uint32_t value) {
  // The stored unsigned value is shown as a signed number. Values fit because the goal rows top
  // out at 100000.
  ShowFitted(t, GoalShownAsMoney(goalType) ? FormatMoney(int32_t(value)) : std::to_string(int32_t(value)));
}

void SetScenarioLine(CListBox* list, int32_t line, const ScenarioEntry& e) {
  // A name of 1 to 9 digits is read as a text id. At most 9 digits (999,999,999 at most) keeps
  // std::stoi within int32_t.
  bool digits = !e.name.empty() && e.name.size() <= 9 &&
                std::all_of(e.name.begin(), e.name.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) list->SetItemTextId(line, std::stoi(e.name));
  else list->SetItemText(line, "%s", e.name.c_str());
  // Each line carries the scenario id as its item value.
  list->SetItemValue(line, e.id);
}

// A network page: its texts made and shown fitted to their boxes.
class CNetworkPage : public CFrontEndPage {
 protected:
  // The base page makes an empty box; a nonzero text id is then filled in and fitted to it.
  CTextRect* Text(int32_t id, const char* element, int32_t text, int32_t font = 1, int32_t align = 9) {
    CTextRect* t = CFrontEndPage::Text(id, element, 0, font, align);
    if (text != 0) ShowFitted(t, text);
    return t;
  }
  static void Show(CTextRect* t, int32_t textId) { ShowFitted(t, textId); }
  static void Show(CTextRect* t, const std::string& s) { ShowFitted(t, s); }
};

// The button fires when the pointer is released, and its label uses font 1 with alignment 9.
CIconButton* SmallButton(CPanel* page, int32_t id, const UIRect& r, const char* label) {
  CIconButton* b = page->CreateIconButton(id, r.x1, r.y1, r.x2, r.y2);
  b->SetMode(kIconFireOnRelease);
  b->SetTint(60, 90, 150);
  b->label.SetFont(1);
  b->label.SetAlignment(9, 0, 0);
  b->SetLabel(label);
  return b;
}

// ---- The session list -------------------------------------------------------------------

class CNetworkSessionScreen : public CNetworkPage {
 public:
  // kCancel and kList share id 0 without clashing: the list reports through kNotifyListItem and
  // the buttons through kNotifyClicked.
  enum { kCancel = 0, kJoin = 1, kHost = 2, kList = 0 };
  void Build() override {
    static const MenuButtonDef kButtons[] = {{"NETWORK_CANCEL_BUTTON", 175, 6, 6, 1439},
                                             {"NETWORK_JOIN_BUTTON", 80, 148, 34, 1700},
                                             {"NETWORK_HOST_BUTTON", 166, 133, 0, 1701}};
    // The cancel button is not stored; its click is handled only by its id.
    MenuButton(kButtons, kCancel, 1);
    join = MenuButton(kButtons, kJoin, 1);
    host = MenuButton(kButtons, kHost, 1);
    Text(10, "NETWORK_TITLE_AREA", 1683, 4);
    Text(11, "NETWORK_SESSION_TITLE_AREA", 1693);
    Text(12, "NETWORK_SCENARIO_TITLE", 1685);
    const char* labels[5] = {"NETWORK_SCEN_LABEL1", "NETWORK_SCEN_LABEL2", "NETWORK_SCEN_LABEL3",
                             "NETWORK_SCEN_LABEL4", "NETWORK_SCEN_LABEL7"};
    const int32_t labelTexts[5] = {1880, 1697, 1881, 1879, 1883};
    for (int32_t i = 0; i < 5; ++i) Text(13 + i, labels[i], labelTexts[i], 1, 3)->SetAllLinesColour(kLabelColour);
    // Boxes 0 to 3 hold the session name, the player count, the level name and the difficulty with
    // its goal.
    info[0] = Text(20, "NETWORK_SCEN_INFO1", 0, 3, 3);
    info[1] = Text(21, "NETWORK_SCEN_INFO2", 0, 3, 3);
    info[2] = Text(22, "NETWORK_SCEN_INFO3", 0, 3, 3);
    info[3] = Text(23, "NETWORK_SCEN_INFO4", 0, 3, 3);
    description = RichTextWithBar(*this, 24, ElementRect("NETWORK_SCEN_INFO7"), 1);
    // Up to 24 sessions: more than the box shows.
    list = ListWithBar(*this, kList, ElementRect("NETWORK_SESSION_LIST"));
  }
  // Empties the description and the four info boxes.
  void ClearInfo() {
    EmptyBox(description);
    for (CTextRect* t : info) Show(t, "");
  }
  // shown = -1 makes the next Refresh rebuild the list, and selectedInstance 0 means nothing is
  // chosen.
  void OnOpen() override {
    ClearInfo();
    selected = -1;
    selectedInstance = 0;
    shown = -1;
    shownInstances.clear();
    shownStarted.clear();
    selectedKnown = false;
    FrontEndNetwork& net = FrontEndNet();
    // The network is set up only on the first open; later opens skip Init whether or not it
    // succeeded.
    if (!initialised) {
      initialised = true;
      // Said once; the page still opens and shows its empty list.
      if (!net.Init()) ReportError(1, 0, "Failed to initialise network");
    }
    Refresh();
    Enable(join, false);
    // A program started with network options is greyed out for hosting here, and its tooltip says
    // why.
    Enable(host, !net.StartedWithNetworkOptions());
    host->tooltipTextId = net.StartedWithNetworkOptions() ? kStartedForOneGameText : 0;
  }
  void OnClose() override { FrontEndNet().StopSessionEnumeration(); }
  // Asks for a new enumeration, then reads the sessions known so far.
  void Refresh() {
    FrontEndNetwork& net = FrontEndNet();
    net.EnumerateSessions();
    sessions = net.Sessions();
    // Only the first 24 sessions are kept.
    if (sessions.size() > 24) sessions.resize(24);
    std::vector<uint32_t> instances;
    std::vector<bool> startedNow;
    for (const FoundSession& s : sessions) instances.push_back(s.instance), startedNow.push_back(s.started);
    // Rebuilt when the sessions change, not only their count: a line must
    // join the session it names, and say when its game has begun.
    if (shown < 0 || instances != shownInstances || startedNow != shownStarted) {
      shownInstances = instances;
      shownStarted = startedNow;
      shown = int32_t(sessions.size());
      if (sessions.empty()) {
        list->Reset(4);
        // A program that asks one address says that address gave no answer.
        const std::string address = net.JoinAddressOption();
        if (address.empty()) {
          list->SetItemTextId(0, kNoSessionsText);
          list->SetItemTextId(3, kHostOrWaitText);
        } else {
          const std::string port = std::to_string(net.PortOption());
          list->SetItemText(0, "%s",
                            InPlayersLanguage(kNoAnswerAtText, {address, net.PortOption()},
                                              "Nothing has answered at " + address + ", port " + port + ".")
                                .c_str());
          list->SetItemTextId(3, kStartTheHostText);
        }
        list->SetItemText(1, " ");
        list->SetItemText(2, " ");
        for (int32_t i = 0; i < 4; ++i) list->SetItemValue(i, 0);
      } else {
        // Each line's value is its index into `sessions`, which Choose and Join use.
        list->Reset(shown);
        for (int32_t i = 0; i < shown; ++i) {
          const FoundSession& s = sessions[size_t(i)];
          // A session is named as its host chose (a player's name at first):
          // a name too long for the row is cut with "...".
          const std::string name = list->text.NameForSentence(s.name);
          list->SetItemText(i, "%s", s.started ? StartedSessionLine(name).c_str() : name.c_str());
          list->SetItemValue(i, i);
        }
      }
      const auto at = std::find(instances.begin(), instances.end(), selectedInstance);
      selected = at == instances.end() ? -1 : int32_t(at - instances.begin());
      if (selected >= 0) list->Select(selected);
      else list->ClearSelection();
    }
    // Resetting selectedInstance makes this clearing happen once, not on every later refresh.
    if (selected < 0 && selectedInstance != 0) {
      selectedInstance = 0;
      ClearInfo();
      Enable(join, false);
    }
    // A chosen session whose game begins (or that fills up) takes no one;
    // its count of players follows the host's, as machines come and go.
    if (selected >= 0) {
      // Join stays disabled for a level this machine does not know, and for a host that takes no
      // more players.
      Enable(join, selectedKnown && sessions[size_t(selected)].joinable);
      if (ValidSession(sessions[size_t(selected)])) ShowPlayers(sessions[size_t(selected)]);
    }
    // The list stays visible but takes no clicks while it only shows the empty-list message.
    list->visible = true;
    list->inputDisabled = sessions.empty();
  }
  // The values a host published are checked before they are shown or used.
  static bool ValidSession(const FoundSession& s) {
    // user[3] packs the current count in its low 16 bits and the maximum above them. For example,
    // 0x00060002 is 2 of 6. A negative word gives a negative maximum, which is rejected. user[1]
    // is the difficulty, 0 to 2.
    const int32_t current = s.user[3] & 0xFFFF, maximum = s.user[3] >> 16;
    return s.user[1] >= 0 && s.user[1] <= 2 && s.user[2] >= 0 && current >= 0 && maximum >= 0 &&
           maximum <= kSetupRows && current <= maximum;
  }
  // Lines past the real sessions, such as the empty-list message, are ignored.
  void Choose(int32_t line) {
    if (sessions.empty() || line < 0 || line >= int32_t(sessions.size())) return;
    selected = line;
    const FoundSession& s = sessions[size_t(line)];
    selectedInstance = s.instance;
    const bool valid = ValidSession(s);
    // A session counts as known only when its values are valid and this machine has the level with
    // that id.
    const bool known = valid && ScenarioManager().SelectScenario(s.user[0], true);
    selectedKnown = known;
    info[0]->ShowName(s.name);
    Enable(join, known && s.joinable);
    // Published values that fail the check show only the name and "Unknown level". Difficulty,
    // goal, description and players are not touched.
    if (!valid) {
      Show(info[2], "Unknown level");
      return;
    }
    ScenarioManager().SetDifficulty(s.user[1]);
    ScenarioEntry* entry = known ? ScenarioManager().Find(s.user[0]) : nullptr;
    // The host's goal is written into the local level entry, so the description and Join use that
    // value.
    if (entry) entry->goalValue = float(s.user[2]);
    if (entry) ShowLevelName(info[2], *entry);
    else Show(info[2], "Unknown level");
    // The goal value shown is the one the host published, not the local default.
    ShowDifficultyAndGoal(info[3], s.user[1], GameGoal().kind, s.user[2]);
    if (entry) ShowLevelDescription(description, *entry, s.user[2]);
    else EmptyBox(description);
    ShowPlayers(s);
  }
  // Shown as "current/maximum", taken from the packed fourth word.
  void ShowPlayers(const FoundSession& s) {
    Show(info[1], std::to_string(s.user[3] & 0xFFFF) + "/" + std::to_string(s.user[3] >> 16));
  }
  void Join();
  void DrawPage() override {
    Band("NETWORK_TITLE_AREA", kGreenTop, kGreenBottom);
    Band("NETWORK_SESSION_LIST", kBacking, kBacking);
    Band("NETWORK_SCENARIO_BACKING", kBacking, kBacking);
    Band("NETWORK_SESSION_TITLE_AREA", kGreyTop, kGreyTitleBottom);
    Band("NETWORK_SCENARIO_TITLE", kGreyTop, kGreyTitleBottom);
    for (const char* l : {"NETWORK_SCEN_LABEL1", "NETWORK_SCEN_LABEL2", "NETWORK_SCEN_LABEL3",
                          "NETWORK_SCEN_LABEL4", "NETWORK_SCEN_LABEL7"})
      Band(l, kLabelBox, kLabelBox);
    for (const char* i : {"NETWORK_SCEN_INFO1", "NETWORK_SCEN_INFO2", "NETWORK_SCEN_INFO3", "NETWORK_SCEN_INFO4"})
      Band(i, kInfoBacking, kInfoBacking);
    description->Draw(LayoutEntity());
  }
  // frames counts only frame ticks, because the || stops before the increment on a refresh
  // message. Every 100th tick refreshes.
  int32_t OnEvent(int32_t type, int32_t id, int32_t value) override {
    // The menus have no refresh task of their own: every 2 seconds of input frames.
    if (type == kMsgRefresh || (type == kMsgFrameTick && ++frames % kRefreshFrames == 0)) {
      Refresh();
      return 1;
    }
    if (type == kNotifyListItem && id == kList) {
      Choose(value);
      return 1;
    }
    if (type != kNotifyClicked) return 0;
    // A click on any other id, including a disabled Join, is still consumed (returns 1).
    if (id == kCancel) Screens().Go(kPageNetworkSessions, kPageMainMenu);
    if (id == kHost) {
      // Mode 0 makes the host page run as a network host (NetworkMode).
      FrontEndGameMode() = 0;
      Screens().Go(kPageNetworkSessions, kPageNetworkHost);
    }
    if (id == kJoin && !join->disabled) Join();
    return 1;
  }
  // Fields: initialised lives across opens. selectedInstance 0 means nothing is chosen.
  // shownInstances and shownStarted remember what the list was built from.
  bool initialised = false;
  int32_t frames = 0;
  int32_t selected = -1;
  uint32_t selectedInstance = 0;
  int32_t shown = -1;
  std::vector<uint32_t> shownInstances;
  std::vector<bool> shownStarted;
  bool selectedKnown = false;
  std::vector<FoundSession> sessions;
  CIconButton* join = nullptr;
  CIconButton* host = nullptr;
  CListBox* list = nullptr;
  CRichTextRect3* description = nullptr;
  std::array<CTextRect*, 4> info{};
};

// ---- The host page ------------------------------------------------------------------------

class CNetworkHostScreen : public CNetworkPage {
 public:
  // The goal arrows use ids 2 and 3. The radios take ids 10 to 12, so id - kEasy is the
  // difficulty.
  enum { kOk = 0, kBack = 1, kMinus = 2, kPlus = 3, kMinus2 = 4, kPlus2 = 5, kList = 6, kName = 7, kEasy = 10 };
  void Build() override {
    static const MenuButtonDef kButtons[] = {{"NETWORK_HOST_OK_BUTTON", 80, 148, 34, 1435},
                                             {"NETWORK_HOST_BACK_BUTTON", 175, 6, 6, 1439}};
    ok = MenuButton(kButtons, kOk, 1);
    wayBack = MenuButton(kButtons, kBack, 1);
    // One minus/plus pair steps the goal; SetGoalRow hides it for levels without a goal.
    stepButtons = {SmallButton(this, kMinus, ElementRect("NETWORK_HOST_MOD01_MINUS"), "-"),
                   SmallButton(this, kPlus, ElementRect("NETWORK_HOST_MOD01_PLUS"), "+")};
    title = Text(20, "NETWORK_HOST_TITLE_AREA", 1683, 4);
    subTitle = Text(21, "NETWORK_HOST_SESS_TITLE", 1692, 1);
    Text(22, "NETWORK_HOST_LABEL1", 1880, 1, 3)->SetAllLinesColour(kLabelColour);
    Text(23, "NETWORK_HOST_LABEL2", 1879, 1, 3)->SetAllLinesColour(kLabelColour);
    goalLabel = Text(24, "NETWORK_HOST_LABEL4", 1882, 1, 3);
    goalLabel->SetAllLinesColour(kLabelColour);
    Text(25, "NETWORK_HOST_LABEL7", 1883, 1, 3)->SetAllLinesColour(kLabelColour);
    levelName = Text(26, "NETWORK_HOST_INFO_TITLE", kChooseText);
    goalValueText = Text(27, "NETWORK_HOST_INFO4", 0, 3, 9);
    description = RichTextWithBar(*this, 28, ElementRect("NETWORK_HOST_INFO7"), 1);
    const UIRect n = ElementRect("NETWORK_HOST_INFO1");
    // The box sits 2 units inside its element. Its 16-character limit matches the profile name
    // being cut to 16 in OnOpen.
    nameBox = CreateEditBox(kName, n.x1 + 2, n.y1 + 2, n.x2 - 2, n.y2 - 2);
    nameBox->clickable = true;
    nameBox->maxLength = 16;
    nameBox->text.SetFont(3);
    list = ListWithBarIn(*this, kList, ElementRect("NETWORK_HOST_SESS_LIST"), ElementRect("NETWORK_HOST_SCROLLZONE"));
    const char* toggles[3] = {"NETWORK_HOST_TOGGLE1", "NETWORK_HOST_TOGGLE2", "NETWORK_HOST_TOGGLE3"};
    const char* labels[3] = {"NETWORK_HOST_EASY_LABEL", "NETWORK_HOST_MEDIUM_LABEL", "NETWORK_HOST_HARD_LABEL"};
    const int32_t names[3] = {1876, 1875, 1874};
    for (int32_t i = 0; i < 3; ++i) {
      const UIRect t = ElementRect(toggles[i]);
      radios[size_t(i)] = CreateRadioButton(kEasy + i, t.x1, t.y1, t.x2, t.y2);
      radios[size_t(i)]->imageOn = kRadioOnImage;
      radios[size_t(i)]->imageOff = kRadioOffImage;
      Text(30 + i, labels[i], names[i], 1, 3);
    }
    // Each radio is linked to the other two: radio 0 to 1 and 2, and radio 2 to 0 and 1.
    for (int32_t i = 0; i < 3; ++i) {
      radios[size_t(i)]->sibling1 = radios[size_t((i + 1) % 3)];
      radios[size_t(i)]->sibling2 = radios[size_t((i + 2) % 3)];
    }
  }
  void OnOpen() override {
    SetGoalRow(-1);
    goalValue = 0;
    FrontEndNetwork& net = FrontEndNet();
    // The session's name is the command line's when it gives one; else it
    // starts as the profile's and takes typing.
    const std::string fixedName = NetworkMode() && net.StartedWithNetworkOptions() ? net.SessionNameOption() : "";
    // sessionName survives between opens, so the profile name is used only on the first open, or
    // after the name was left empty.
    if (sessionName.empty()) sessionName = ProfileName().substr(0, 16);
    nameBox->SetText(fixedName.empty() ? sessionName : fixedName);
    // A name fixed by the command line cannot be edited.
    nameBox->clickable = fixedName.empty();
    ids.clear();
    // Entries of kind 1 are listed in the manager's order. The first one is selected at once, or
    // -1 when there are none.
    const ScenarioEntry* first = ScenarioManager().FirstEntry(1);
    ScenarioManager().SelectScenario(first ? first->id : -1, true);
    for (const ScenarioEntry* e = first; e; e = ScenarioManager().NextEntry(e, 1)) ids.push_back(e->id);
    list->Reset(int32_t(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
      if (const ScenarioEntry* e = ScenarioManager().FindById(ids[i])) SetScenarioLine(list, int32_t(i), *e);
    // OK stays disabled until Choose succeeds on a level.
    Enable(ok, false);
    Show(levelName, kChooseText);
    ScenarioManager().SetDifficulty(0);
    for (int32_t i = 0; i < 3; ++i) radios[size_t(i)]->on = i == 0;
    EmptyBox(description);
    Show(goalValueText, "Test");
    // Outside network mode the page shows other title texts (2227, 2229).
    Show(title, NetworkMode() ? 1683 : 2227);
    Show(subTitle, NetworkMode() ? 1692 : 2229);
    // The first level is chosen at once, so the goal row and description match the selected line.
    if (!ids.empty()) {
      list->Select(0);
      Choose(0);
    }
  }
  // Focus is released so the name box stops taking keys after the page closes.
  void OnClose() override { Screens().SetKeyboardFocus(nullptr); }
  // A level without a goal has no goal row: no label, value or arrows.
  void SetGoalRow(int32_t row) {
    // goalRow -1 hides the arrows; DrawPage also skips the goal row's bands then.
    goalRow = row;
    for (CIconButton* b : stepButtons) b->visible = row >= 0;
  }
  void ShowGoal() {
    if (goalRow < 0) {
      Show(goalValueText, "");
      return;
    }
    const GoalSettingRow& row = kGoalSettings[goalRow];
    // The value is clamped every time it is shown, so a stale value from another row cannot be
    // shown out of range.
    goalValue = ClampGoalValue(row, goalValue);
    ShowGoalValue(goalValueText, row.goalType, goalValue);
    // The description names the goal the game will be played to.
    if (const ScenarioEntry* e = ScenarioManager().Current()) ShowLevelDescription(description, *e, int32_t(goalValue));
  }
  void Choose(int32_t line) {
    if (line < 0 || line >= int32_t(ids.size())) return;
    // A level that cannot be selected leaves the page as it was, and OK keeps its state.
    if (!ScenarioManager().SelectScenario(ids[size_t(line)], true)) return;
    const ScenarioEntry* e = ScenarioManager().Current();
    ShowLevelDescription(description, *e);
    // The goal row is chosen by the goal kind of the level just selected.
    SetGoalRow(GoalSettingRowOf(GameGoal().kind));
    if (goalRow < 0) {
      Show(goalLabel, "");
      goalValue = 0;
    } else {
      Show(goalLabel, kGoalSettings[goalRow].labelText);
      // Each level starts at its row's default. For example, goal type 4 starts at 1960.
      goalValue = uint32_t(kGoalSettings[goalRow].defaultValue);
    }
    ShowGoal();
    Enable(ok, true);
    ShowLevelName(levelName, *e);
  }
  void Step(int32_t sign) {
    if (goalRow < 0) return;
    // The int64 keeps "minus" from wrapping: at goalValue 5 with step 5 on the row for type 4, 0
    // is clamped up to 1940, not wrapped past the maximum. Example on the row for type 6: 2000
    // plus gives 2500, and 500 minus gives 0, clamped to 500.
    goalValue = ClampGoalValue(kGoalSettings[goalRow], int64_t(goalValue) + sign * kGoalSettings[goalRow].step);
    ShowGoal();
  }
  void Host();
  void DrawPage() override {
    Band("NETWORK_HOST_BACKING2", kBacking, kBacking);
    Band("NETWORK_HOST_TITLE_AREA", kGreenTop, kGreenBottom);
    Band("NETWORK_HOST_SESS_BLUE", kBlueBacking, kBlueBacking);
    Band("NETWORK_HOST_SESS_TITLE", kGreyTop, kGreyTitleBottom);
    Band("NETWORK_HOST_INFO_TITLE", kGreyTop, kGreyTitleBottom);
    for (const char* l : {"NETWORK_HOST_LABEL1", "NETWORK_HOST_LABEL2", "NETWORK_HOST_LABEL7"})
      Band(l, kLabelBox, kLabelBox);
    for (const char* i : {"NETWORK_HOST_INFO1", "NETWORK_HOST_SESS_BLUE2"}) Band(i, kInfoBacking, kInfoBacking);
    // The goal label and value boxes are drawn only for a level with a goal.
    if (goalRow >= 0) {
      Band("NETWORK_HOST_LABEL4", kLabelBox, kLabelBox);
      Band("NETWORK_HOST_INFO4", kInfoBacking, kInfoBacking);
    }
    // The cups over the difficulties: what winning at each one earns.
    const char* cups[3] = {"NETWORK_HOST_EASY_CUP", "NETWORK_HOST_MEDIUM_CUP", "NETWORK_HOST_HARD_CUP"};
    // Each difficulty shows its cup image, indexed 0 to 2 like kCupImage.
    for (int32_t i = 0; i < 3; ++i) DrawImageInRect(At(cups[i]), kCupImage[i]);
    description->Draw(LayoutEntity());
  }
  int32_t OnEvent(int32_t type, int32_t id, int32_t value) override {
    if (type == kNotifyListItem && id == kList) {
      Choose(value);
      return 1;
    }
    if (type == kNotifyRadioOn && id >= kEasy && id < kEasy + 3) {
      // The radio sets the difficulty at once; Host reads it later through the lobby's published
      // values.
      ScenarioManager().SetDifficulty(id - kEasy);
      return 1;
    }
    if (type == kNotifyEditEnter && id == kName) {
      // The typed name is kept only on Enter; Host reads the box again anyway.
      nameBox->GetText(sessionName);
      return 1;
    }
    if (type != kNotifyClicked) return 0;
    switch (id) {
      case kMinus: Step(-1); break;
      case kPlus: Step(1); break;
      case kOk: Host(); break;
      case kBack:
        // Outside network mode the page was reached from the title screen and goes back there.
        Screens().Go(kPageNetworkHost, NetworkMode() ? kPageNetworkSessions : kPageTitle);
        break;
      default: break;
    }
    return 1;
  }
  // goalRow -1 means no goal row. goalValue always sits within that row's range after ShowGoal.
  int32_t goalRow = -1;
  uint32_t goalValue = 0;
  std::string sessionName;
  std::vector<int32_t> ids;
  CIconButton* ok = nullptr;
  std::array<CIconButton*, 2> stepButtons{};
  CEditBox* nameBox = nullptr;
  CListBox* list = nullptr;
  CTextRect* title = nullptr;
  CTextRect* subTitle = nullptr;
  CTextRect* goalLabel = nullptr;
  CTextRect* levelName = nullptr;
  CTextRect* goalValueText = nullptr;
  CRichTextRect3* description = nullptr;
  std::array<CRadioButton*, 3> radios{};
};

// ---- The lobby ------------------------------------------------------------------------------

class CNetworkChatScreen : public CNetworkPage {
 public:
  // Slot s uses click ids 2s and 2s+1 for its arrows, 12+s for its toggle and 18+s for its ready
  // box. The name boxes' edit ids 0 to 5 and the chat box's id 6 overlap the arrow ids, but they
  // arrive as kNotifyEditEnter, not kNotifyClicked.
  enum { kToggle = 12, kReady = 18, kCancel = 24, kStart = 25, kChatBox = 6 };
  void Build() override {
    char element[48];
    for (int32_t s = 0; s < kSetupRows; ++s) {
      // Fills the element name with the 1-based slot number: slot 0 uses "..._P1".
      auto at = [&](const char* format) {
        std::snprintf(element, sizeof element, format, s + 1);
        return ElementRect(element);
      };
      left[size_t(s)] = SmallButton(this, 2 * s, at("NETWORK_CHAT_LEFT_BUTT_P%d"), "<");
      right[size_t(s)] = SmallButton(this, 2 * s + 1, at("NETWORK_CHAT_RIGHT_BUTT_P%d"), ">");
      toggles[size_t(s)] = SmallButton(this, kToggle + s, at("NETWORK_CHAT_TOGGLE_P%d"), "");
      readyBoxes[size_t(s)] = SmallButton(this, kReady + s, at("NETWORK_CHAT_CHECKBOX_P%d"), "");
      // An unlabelled square says what it is for when the pointer rests on it.
      readyBoxes[size_t(s)]->tooltipTextId = kLobbyReadyMarkText;
      const UIRect n = at("NETWORK_CHAT_NAMESLOT_P%d");
      names[size_t(s)] = CreateEditBox(s, n.x1, n.y1, n.x2, n.y2);
      // The name box holds up to 31 characters, and widthLimit 80 bounds how wide the text may
      // run.
      names[size_t(s)]->maxLength = 31;
      names[size_t(s)]->widthLimit = 80;
      names[size_t(s)]->text.SetFont(3);
    }
    static const MenuButtonDef kButtons[] = {{"NETWORK_CHAT_CANCEL_BUTTON", 175, 6, 6, 1439},
                                             {"NETWORK_CHAT_START_BUTTON", 80, 148, 34, 1440}};
    // The cancel and start buttons take ids 24 and 25, after the slot ids.
    wayBack = MenuButton(kButtons, 0, 1);
    wayBack->id = kCancel;
    start = MenuButton(kButtons, 1, 1);
    start->id = kStart;
    const UIRect c = ElementRect("NETWORK_CHAT_CHAT_TYPEAREA");
    // The chat box is inset by 4 and 2 units. Lines are limited to 50 characters and 250 units of
    // width.
    chatBox = CreateEditBox(kChatBox, c.x1 + 4, c.y1 + 2, c.x2 - 4, c.y2 - 2);
    chatBox->maxLength = 50;
    chatBox->widthLimit = 250;
    chatBox->clickable = true;
    chatBox->text.SetFont(1);
    title = Text(100, "NETWORK_CHAT_TITLE_AREA", 1683, 4);
    Text(101, "NETWORK_CHAT_PLAYERS_TITLE", 1684);
    Text(102, "NETWORK_CHAT_SESS_TITLE", 1685);
    Text(103, "NETWORK_CHAT_CHAT_TITLE", 1686);
    Text(104, "NETWORK_CHAT_SESS_LABEL1", 1615, 1, 3)->SetAllLinesColour(kLabelColour);
    Text(105, "NETWORK_CHAT_SESS_LABEL2", 1879, 1, 3)->SetAllLinesColour(kLabelColour);
    Text(106, "NETWORK_CHAT_SESS_LABEL3", kLobbyStatusLabelText, 1, 3)->SetAllLinesColour(kLabelColour);
    levelName = Text(107, "NETWORK_CHAT_SESS_INFO1", 0, 1, 3);
    difficulty = Text(108, "NETWORK_CHAT_SESS_INFO2", 0, 1, 3);
    // The status is a sentence ("Waiting for the host to start"): in the
    // smaller bold face on two lines, which the row's box is tall enough for.
    status = Text(109, "NETWORK_CHAT_SESS_INFO3", 0, 3, 3);
    chatLines = Text(110, "NETWORK_CHAT_CHAT_BACKING", 0, 1, 0);
  }
  // Direct access to the lobby's slots.
  LobbySlots& L() { return lobby; }
  // The chat, the held lines and the slots are reset on every open. A client's localSlot is -1
  // until the host's list places its id.
  void OnOpen() override {
    frames = 0;
    ChatLog().Clear();
    shownAdded = 0;
    chatHistory.clear();
    heldChat.clear();
    chatLines->Clear();
    lobby.Reset();
    lobby.hostOrSingle = HostOrSingle();
    lobby.network = Session().networkSession;
    lobby.localSlot = lobby.hostOrSingle ? 0 : -1;
    for (CEditBox* b : names) {
      b->SetText(MenuText(kOpenSlotText));
      b->clickable = false;
    }
    // Only the host or a single player sees START.
    start->visible = lobby.hostOrSingle;
    Enable(start, false);
    chatBox->SetText("");
    Show(title, 1683);
    // Runs before any slot is filled, so the set-up rows and the published values start empty.
    UpdateAfterChange();
    chatBox->Activate();
    Refresh();
  }
  void OnClose() override { Screens().SetKeyboardFocus(nullptr); }
  // A client's slot is the one holding its id; -1 until the host's list
  // has placed it.
  int32_t LocalSlot() const {
    // The host or single player always sits in slot 0, and Compact keeps it there because slot 0
    // is used. A client finds itself by its network id; an id of 0 or less never matches.
    if (lobby.hostOrSingle) return 0;
    const int32_t me = Session().localDirectPlayId;
    for (int32_t s = 0; s < kSetupRows; ++s)
      if (me > 0 && lobby.slots[size_t(s)].id == me && lobby.slots[size_t(s)].Used()) return s;
    return -1;
  }
  void UpdateAfterChange() {
    // The local slot is found again first, so ForceLocalReady and the controls below act on the
    // current seat.
    lobby.localSlot = LocalSlot();
    lobby.ForceLocalReady();
    for (int32_t s = 0; s < kSetupRows; ++s) {
      const LobbySlot& slot = lobby.slots[size_t(s)];
      const bool local = s == lobby.localSlot;
      // Computers have no ready box, and only the local slot's box takes clicks.
      readyBoxes[size_t(s)]->visible = slot.kind != kSlotComputer;
      Enable(readyBoxes[size_t(s)], local);
      readyBoxes[size_t(s)]->SetLabel(slot.kind == kSlotHuman && slot.ready == 1 ? "X" : "");
      // Arrows appear on the local used slot, and for the host also on every computer's slot.
      const bool arrows = slot.Used() && (local || (lobby.hostOrSingle && slot.kind == kSlotComputer));
      left[size_t(s)]->visible = right[size_t(s)]->visible = arrows;
      // The host gets a toggle on every slot but its own.
      toggles[size_t(s)]->visible = lobby.hostOrSingle && !local;
      names[size_t(s)]->clickable = local;
      // The local name is not overwritten while its box has focus, so typing is not lost to a
      // refresh.
      if (!local || Screens().focusedEditBox != names[size_t(s)])
        names[size_t(s)]->SetText(slot.kind == kSlotOpen ? MenuText(kOpenSlotText) : slot.name);
    }
    WriteRows();
    // Published only by a host in a network session; a single player publishes nothing.
    if (lobby.hostOrSingle && Session().networkSession && NetworkMode()) PublishSession();
    UpdateStartState();
  }
  // The set-up rows follow the slots: the level starts from them.
  void WriteRows() {
    // Every row is rebuilt from scratch. Unused slots get an empty kind and character -1; ids of 0
    // or less become 0.
    CPlayerTable& table = PlayerTable();
    for (int32_t s = 0; s < kSetupRows; ++s) {
      const LobbySlot& slot = lobby.slots[size_t(s)];
      PlayerSetupRow& row = table.SetupRow(s);
      row = PlayerSetupRow{};
      row.kind = slot.kind == kSlotHuman ? kPlayerHuman : slot.kind == kSlotComputer ? kPlayerComputer : kPlayerEmpty;
      row.character = slot.Used() ? slot.token : -1;
      row.directPlayId = slot.id > 0 ? slot.id : 0;
      // The row's difficulty field carries the level's difficulty for a computer, and the ready
      // mark for everyone else.
      row.difficulty = slot.kind == kSlotComputer ? ScenarioManager().Difficulty() : slot.ready;
      // snprintf cuts a name longer than the row's buffer.
      std::snprintf(row.name, sizeof row.name, "%s", slot.name.c_str());
    }
  }
  void PublishSession() {
    // Example: three used slots and one closed slot give current 3 and maximum 5. The fourth word
    // is then (5 << 16) | 3 = 327683, which ValidSession unpacks on other machines.
    const int32_t current = lobby.CurrentPlayers(), maximum = lobby.MaxPlayers();
    // Joining closes once the used slots reach the maximum.
    FrontEndNet().EnableJoining(current < maximum);
    // The transport refuses at once a join with no slot for it, though
    // several come before the lobby hears of the first.
    FrontEndNet().LimitPlayers(lobby.PeopleSeats());
    const ScenarioEntry* e = ScenarioManager().Current();
    // With no level selected, the id and goal words are 0.
    const int32_t words[4] = {e ? e->id : 0, ScenarioManager().Difficulty(), e ? int32_t(e->goalValue) : 0,
                              (maximum << 16) | current};
    FrontEndNet().SetSessionUserValues(words);
  }
  void UpdateStartState() {
    // The START button and the status text always come from the same StartState.
    const LobbyStartState state = lobby.StartState();
    Enable(start, state.enabled);
    Show(status, state.statusText);
  }
  void Refresh() {
    UpdateStartState();
    // The periodic refresh shows title 1878, in place of the 1683 set on open.
    Show(title, 1878);
    if (const ScenarioEntry* e = ScenarioManager().Current()) {
      ShowLevelName(levelName, *e);
      ShowDifficultyAndGoal(difficulty, ScenarioManager().Difficulty(), GameGoal().kind, int32_t(e->goalValue));
    }
  }
  void SetPlayerSlot(int32_t s, int32_t id, const std::string& name, int32_t token, int32_t kind, int32_t ready) {
    // Bad slots or kinds are dropped, so a received message cannot write past the six slots.
    if (s < 0 || s >= kSetupRows || kind < 0 || kind > 3) return;
    LobbySlot& slot = lobby.slots[size_t(s)];
    // Tokens are the host's to give: a client's slot that comes back with
    // another token than the host stepped it to (sent before the step's
    // list reached it) keeps the host's, and the list goes out again.
    const bool keepToken = lobby.hostOrSingle && s != LocalSlot() && kind == kSlotHuman &&
                           slot.kind == kSlotHuman && slot.id == id && slot.token >= 0 && token != slot.token;
    // The host's token wins over a late client message; the full list is sent again at the end.
    if (keepToken) token = slot.token;
    slot.kind = kind;
    // Only used slots keep a token; open and closed slots get -1.
    slot.token = kind == kSlotHuman || kind == kSlotComputer ? token : -1;
    slot.id = id;
    slot.ready = ready;
    // Whatever machine the name came from, it is seated by the one rule.
    slot.name = slot.Used() ? lobby.SeatNameFor(s, name) : "";
    // A client's slot may have just been placed by this message, so the local slot is looked up
    // again.
    lobby.localSlot = LocalSlot();
    // Index 0 stands in while localSlot is -1; the condition below rejects that case before
    // `local` is used.
    LobbySlot& local = lobby.slots[size_t(std::max(lobby.localSlot, 0))];
    // A local used slot that arrives without a token takes the lowest free token and this
    // machine's player name, then sends itself out.
    if (lobby.localSlot >= 0 && local.Used() && local.token < 0) {
      local.token = lobby.LowestFreeToken();
      local.name = FrontEndNet().PlayerName();
      SendPlayerSetup(lobby.localSlot);
    }
    UpdateAfterChange();
    // Sent after UpdateAfterChange, so the repeated list carries the host's token for that client.
    if (keepToken) SendPlayerSetup(0);
  }
  // A computer is called by its token's character, whichever token it holds.
  void NameComputersByToken() {
    // Tokens outside the table are skipped, and such a computer keeps its old name.
    for (LobbySlot& slot : lobby.slots)
      if (slot.kind == kSlotComputer && slot.token >= 0 && slot.token < kTokenCount)
        slot.name = MenuText(TokenInfoRow(slot.token).nameText);
  }
  // A host ignores `s` and sends the whole list, after settling tokens and then names. Computers
  // are renamed before seating, so numbering sees their final names. A client sends only its own
  // slot.
  void SendPlayerSetup(int32_t s) {
    if (lobby.hostOrSingle) {
      lobby.ResolveTokenClashes();
      NameComputersByToken();
      lobby.SeatAllNames();
      UpdateAfterChange();
      LobbySetupMsg m;
      for (int32_t i = 0; i < kSetupRows; ++i) {
        const LobbySlot& slot = lobby.slots[size_t(i)];
        m.directPlayId[i] = slot.id;
        // Names longer than kLobbyNameSize - 1 are cut.
        std::snprintf(m.names[i], kLobbyNameSize, "%s", slot.name.c_str());
        // Unused slots send token -1, whatever the slot still holds.
        m.tokens[i] = int8_t(slot.Used() ? slot.token : -1);
        m.kinds[i] = int8_t(slot.kind);
        m.ready[i] = slot.ready;
      }
      Post(m);
      return;
    }
    if (s < 0 || s >= kSetupRows) return;
    const LobbySlot& slot = lobby.slots[size_t(s)];
    // A client's message carries its own slot's whole state; the ready mark goes in `value`.
    LobbySlotMsg m{PlayerIndex{s}};
    std::snprintf(m.name, sizeof m.name, "%s", slot.name.c_str());
    m.token = int8_t(slot.Used() ? slot.token : -1);
    m.kind = int8_t(slot.kind);
    m.directPlayId = slot.id;
    m.value = slot.ready;
    Post(m);
  }
  // The lobby keeps what was said while it is open: the log's lines fade
  // (they are the game's overlay), the page's history does not.
  void ShowChat() {
    const CChatLog& log = ChatLog();
    // Added counts every line ever posted; shownAdded is how many the page has taken.
    if (log.Added() == shownAdded) return;
    const int32_t live = log.LiveCount();
    // Only lines still live can be read. Example: shownAdded 10, Added 13, 5 live gives 3 fresh
    // lines, indexes 2 to 4. With 20 new lines and 5 live, only those 5 are taken.
    const int32_t fresh = int32_t(std::min<uint32_t>(log.Added() - shownAdded, uint32_t(live)));
    shownAdded = log.Added();
    for (int32_t i = live - fresh; i < live; ++i) {
      const ChatLine& line = log.Line(i);
      // Notices go into the history as they are, without a speaker.
      if (line.player == kChatNotice) {
        chatHistory.push_back(line.text);
        SayOnConsole(kLobbyChatNoticeText, {line.text}, std::string("Lobby chat: ") + line.text);
        continue;
      }
      // Under the seat the speaker had when it spoke, whoever holds it now.
      const std::string name = line.speaker;
      // Each spoken line is echoed to the console too, in the player's language when the bank has
      // the text.
      SayOnConsole(kLobbyChatLineText, {name, line.text}, "Lobby chat: " + name + ": " + line.text);
      // The sender's name, however long, keeps inside the chat's box.
      chatHistory.push_back(chatLines->NameForSentence(name) + ": " + line.text);
    }
    while (chatHistory.size() > size_t(kChatSlots - 1)) chatHistory.pop_front();
    // The history has just been cut to the newest kChatSlots - 1 lines, and the box is rebuilt
    // from it whole.
    chatLines->Clear();
    for (const std::string& text : chatHistory) chatLines->AddText(text);
  }
  // A client that has joined but is not yet placed by the host's list has
  // no seat to speak from: what it says waits for its seat, so the line
  // goes out under its own name, not another player's.
  void SendHeldChat() {
    // Called on every frame tick, so held lines go out on the first tick after the host's list
    // places this client.
    const int32_t speaker = LocalSlot();
    if (speaker < 0) return;
    // Lines go out in the order they were typed, under the local seat.
    for (const std::string& text : heldChat) ChatLog().PostLine(text, speaker, {});
    heldChat.clear();
  }
  // The slot comes from the click id: id 7 is slot 3, step +1, and id 6 is slot 3, step -1.
  void StepArrow(int32_t s, int32_t step) {
    const LobbySlot& slot = lobby.slots[size_t(s)];
    if (!slot.Used()) return;
    // A client may step only its own slot, and only while it is not ready.
    if (!lobby.hostOrSingle && (s != LocalSlot() || slot.ready == 1)) return;
    // The host may step its own slot and the computers' slots, but not other humans' slots.
    if (lobby.hostOrSingle && s != LocalSlot() && slot.kind != kSlotComputer) return;
    // Only a request is posted here; the token changes when it is handled, through
    // LobbyCycleTokenAndSend.
    Post(TokenCycleMsg{PlayerIndex{s}, step});
  }
  void Toggle(int32_t s) {
    if (!lobby.hostOrSingle || s == LocalSlot()) return;
    // A copy is kept because lobby.Toggle overwrites the slot, including the id that
    // SendAwayIfSeatless needs.
    const LobbySlot before = lobby.slots[size_t(s)];
    // A human being replaced is told first, with the host's slot as sender.
    if (before.kind == kSlotHuman) Post(LobbyLeaveMsg{PlayerIndex{s}, PlayerIndex{LocalSlot()}});
    lobby.Toggle(s, MenuText(kComputerSlotText));
    SendPlayerSetup(s);
    SendAwayIfSeatless(before.id);
  }
  // Host: a machine no slot holds any more (it opened its own slot, or the
  // host gave the slot to a computer) leaves the session. Connected, it
  // would keep a place in the count of joins the session takes, and the
  // lobby would show an open slot that no join could fill.
  void SendAwayIfSeatless(int32_t id) {
    // Nothing happens off the network, for a client, for ids of 0 or less, or for this machine's
    // own id.
    if (!lobby.hostOrSingle || !Session().networkSession || id <= 0 || id == FrontEndNet().LocalId()) return;
    for (const LobbySlot& slot : lobby.slots)
      if (slot.kind == kSlotHuman && slot.id == id) return;
    FrontEndNet().DropSeatless(id);
  }
  // Only a human local slot toggles. On the host, UpdateAfterChange's ForceLocalReady sets the
  // mark back to 1 at once.
  void ToggleReady() {
    if (LocalSlot() < 0) return;
    LobbySlot& slot = lobby.slots[size_t(LocalSlot())];
    if (slot.kind != kSlotHuman) return;
    slot.ready = slot.ready == 1 ? 0 : 1;
    UpdateAfterChange();
    SendPlayerSetup(LocalSlot());
  }
  void Cancel() {
    const int32_t local = LocalSlot();
    const bool hostSide = lobby.hostOrSingle;
    // The local slot is announced as open before the page closes; a client that was never placed
    // sends nothing.
    if (local >= 0) {
      LobbySlotMsg m{PlayerIndex{local}};
      m.kind = kSlotOpen;
      Post(m);
    }
    Close();
    // The host goes back to the host page, announces its leaving with slot -1 as the target,
    // clears the rows, and ends a network session.
    if (hostSide) {
      Screens().Page(kPageNetworkHost)->Open();
      Screens().MoveToFront(Screens().Page(kPageNetworkHost));
      Post(LobbyLeaveMsg{PlayerIndex{-1}, PlayerIndex{local}});
      PlayerTable().ClearPlayerSetupRows();
      if (Session().networkSession) FrontEndNet().EndSession();
      return;
    }
    // A client always ends its session and goes back to the session list.
    PlayerTable().ClearPlayerSetupRows();
    FrontEndNet().EndSession();
    Screens().Page(kPageNetworkSessions)->Open();
    Screens().MoveToFront(Screens().Page(kPageNetworkSessions));
  }
  void Start() {
    for (int32_t s = 0; s < kSetupRows; ++s) {
      LobbySlot& slot = lobby.slots[size_t(s)];
      if (!slot.Used()) continue;
      if (slot.token < 0) return;
      // The local name is read from its box, so an unconfirmed edit is used.
      if (s == LocalSlot()) names[size_t(s)]->GetText(slot.name);
      if (slot.name.empty() || slot.ready != 1) return;
    }
    // The checks above run on any machine; from here on only a host with an enabled START
    // continues.
    if (!lobby.hostOrSingle || !lobby.StartState().enabled) return;
    // Compact runs before the list is sent, so every machine starts with the same packed rows.
    lobby.Compact();
    SendPlayerSetup(0);
    for (int32_t s = 0; s < kSetupRows; ++s)
      if (const LobbySlot& slot = lobby.slots[size_t(s)]; slot.Used()) {
        const bool human = slot.kind == kSlotHuman;
        char english[96];
        std::snprintf(english, sizeof english, "Lobby slot %d: %s, %s, token %d", s + 1, slot.name.c_str(),
                      human ? "human" : "computer", slot.token);
        SayOnConsole(human ? kLobbyHumanSlotText : kLobbyComputerSlotText, {s + 1, slot.name, slot.token}, english);
      }
    const ScenarioEntry* e = ScenarioManager().Current();
    if (e == nullptr) return;
    // The seed is the current time in seconds, stored in the session and sent with the start
    // message.
    const int32_t seed = int32_t(std::time(nullptr));
    Session().networkSeed = seed;
    if (Session().networkSession) FrontEndNet().StartGame();
    // The start message carries the seed, the level id and the executable's version.
    Post(GameStartMsg{seed, e->id, Session().executableVersion});
    Close();
    // The lobby closes before the level is requested, and it is named as the page the request
    // comes from.
    PostGameRequest(StartLevelRequest{kPageNetworkLobby});
  }
  void DrawPage() override {
    Band("NETWORK_CHAT_PLAYER_BACK", kBacking, kBacking);
    Band("NETWORK_CHAT_TITLE_AREA", kGreenTop, kGreenBottom);
    Band("NETWORK_CHAT_PLAYERS_TITLE", kGreyTop, kGreyTitleBottom);
    Band("NETWORK_CHAT_SESS_TITLE", kGreyTop, kGreyTitleBottom);
    Band("NETWORK_CHAT_CHAT_TITLE", kGreyTop, kGreyTitleBottom);
    Band("NETWORK_CHAT_SESS_BACKING", kBlueBacking, kBlueBacking);
    Band("NETWORK_CHAT_CHAT_BACKING", 0xFF1F2F70, 0xFF1F2F70);
    Band("NETWORK_CHAT_CHAT_TYPEAREA", kInfoBacking, kInfoBacking);
    for (const char* l : {"NETWORK_CHAT_SESS_LABEL1", "NETWORK_CHAT_SESS_LABEL2", "NETWORK_CHAT_SESS_LABEL3"})
      Band(l, kLabelBox, kLabelBox);
    char element[48];
    for (int32_t s = 0; s < kSetupRows; ++s) {
      const LobbySlot& slot = lobby.slots[size_t(s)];
      if (s == LocalSlot()) {
        std::snprintf(element, sizeof element, "NETWORK_CHAT_SLOT_%dBACKING", s + 1);
        // Only the local slot's backing pulses, driven by the frame count.
        PulseBand(element, frames);
      }
      std::snprintf(element, sizeof element, "NETWORK_CHAT_NAMESLOT_P%d", s + 1);
      Band(element, kInfoBacking, kInfoBacking);
      std::snprintf(element, sizeof element, "NETWORK_CHAT_TINT_SLOT%d", s + 1);
      // An unused slot is tinted as having no token (-1).
      TokenBand(element, slot.Used() ? slot.token : -1);
      // A closed slot is darkened over its tint.
      if (slot.kind == kSlotClosed) DrawRect2DSolid(At(element), 0xAA000000, 0.6f);
      if (slot.Used() && slot.token >= 0 && slot.token < kTokenCount) {
        std::snprintf(element, sizeof element, "NETWORK_CHAT_TOKEN_P%d", s + 1);
        DrawImageInRect(At(element), TokenInfoRow(slot.token).tokenImage);
      }
      // The toggle shows who holds the seat: a person or the computer.
      std::snprintf(element, sizeof element, "NETWORK_CHAT_TOGGLE_P%d", s + 1);
      if (slot.kind == kSlotHuman) DrawImageInRect(At(element), kHumanSeatImage);
      if (slot.kind == kSlotComputer) DrawImageInRect(At(element), kComputerSeatImage);
    }
  }
  int32_t OnEvent(int32_t type, int32_t id, int32_t) override {
    // Each tick may refresh (every 100 ticks), then sends held chat and shows new lines.
    if (type == kMsgFrameTick) {
      if (++frames % kRefreshFrames == 0) Refresh();
      SendHeldChat();
      ShowChat();
      return 1;
    }
    if (type == kMsgRefresh) {
      Refresh();
      return 1;
    }
    if (type == kNotifyEditEnter) {
      if (id == kChatBox) {
        std::string text;
        chatBox->GetText(text);
        // Empty lines are not held; held lines still go out if a seat now exists.
        if (!text.empty()) heldChat.push_back(text);
        SendHeldChat();
        chatBox->SetText("");
        chatBox->Activate();
      } else if (id >= 0 && id < kSetupRows && id == LocalSlot()) {
        // Only the local slot's name box is read. The name goes out through SendPlayerSetup, which
        // on the host also re-seats it.
        names[size_t(id)]->GetText(lobby.slots[size_t(id)].name);
        SendPlayerSetup(id);
        chatBox->Activate();
      }
      return 1;
    }
    if (type != kNotifyClicked) return 0;
    // Ids 0 to 11 are the arrows: an odd id steps +1 and an even id steps -1.
    if (id >= 0 && id < 12) StepArrow(id / 2, id % 2 == 1 ? 1 : -1);
    else if (id >= kToggle && id < kToggle + kSetupRows) Toggle(id - kToggle);
    else if (id >= kReady && id < kReady + kSetupRows) {
      // Clicks on other slots' ready boxes are ignored.
      if (id - kReady == LocalSlot()) ToggleReady();
    } else if (id == kCancel) Cancel();
    else if (id == kStart) Start();
    return 1;
  }

  LobbySlots lobby;
  int32_t frames = 0;
  // How many lines of the chat log's running count the page has already taken.
  uint32_t shownAdded = 0;
  std::deque<std::string> chatHistory;
  // Typed lines waiting for this machine to have a seat.
  std::vector<std::string> heldChat;
  std::array<CIconButton*, kSetupRows> left{}, right{}, toggles{}, readyBoxes{};
  std::array<CEditBox*, kSetupRows> names{};
  CEditBox* chatBox = nullptr;
  CIconButton* start = nullptr;
  CTextRect* title = nullptr;
  CTextRect* levelName = nullptr;
  CTextRect* difficulty = nullptr;
  CTextRect* status = nullptr;
  CTextRect* chatLines = nullptr;
};

// The three network pages are built together, in one object.
struct NetworkPages {
  CNetworkSessionScreen sessions;
  CNetworkHostScreen host;
  CNetworkChatScreen lobby;
};

// Built on first use and kept for the rest of the program.
NetworkPages& Pages() {
  static NetworkPages pages;
  return pages;
}

CNetworkChatScreen& Lobby() { return Pages().lobby; }

// Copies the text of a lobby name (cut at its terminator).
std::string NameOf(const char (&name)[kLobbyNameSize]) { return std::string(name, strnlen(name, kLobbyNameSize)); }

// The page that leads to the lobby closes before the lobby opens and comes to the front.
void OpenLobbyFrom(CPanel* page) {
  page->Close();
  CPanel& lobby = Lobby();
  lobby.Open();
  FrontEndScreens().MoveToFront(&lobby);
}

void CNetworkSessionScreen::Join() {
  if (selected < 0 || selected >= int32_t(sessions.size())) return;
  // The chosen session's values are copied before the join is attempted.
  const FoundSession s = sessions[size_t(selected)];
  Session().networkGameStarted = false;
  FrontEndNetwork& net = FrontEndNet();
  // A failed join leaves the page as it was. On success the host's level, difficulty and goal are
  // copied locally before the lobby opens.
  if (!net.JoinSession(selected, net.PlayerName())) return;
  ScenarioManager().SelectScenario(s.user[0], true);
  ScenarioManager().SetDifficulty(s.user[1]);
  if (ScenarioEntry* e = ScenarioManager().Find(s.user[0])) e->goalValue = float(s.user[2]);
  net.StopSessionEnumeration();
  OpenLobbyFrom(this);
}

void CNetworkHostScreen::Host() {
  const ScenarioEntry* e = ScenarioManager().Current();
  // Nothing happens without a level or while OK is disabled.
  if (e == nullptr || ok->disabled) return;
  nameBox->GetText(sessionName);
  if (sessionName.empty()) return;
  // The goal is stored in the level entry before hosting, so the lobby publishes it in its third
  // word.
  if (ScenarioEntry* entry = ScenarioManager().Find(e->id)) entry->goalValue = float(goalValue);
  // Only network mode asks the transport to host; otherwise the lobby opens directly.
  if (NetworkMode() && !FrontEndNet().HostSession(sessionName)) {
    // The page stays for another try.
    ReportError(1, 0, HostFailureNotice(FrontEndNet().HostFailure(), sessionName, g_StartupOptions.port).c_str());
    return;
  }
  OpenLobbyFrom(this);
  std::string player = FrontEndNet().PlayerName();
  if (player.empty()) player = ProfileName();
  int32_t token = RememberedToken();
  // A remembered token outside the table falls back to 0.
  if (token < 0 || token >= kTokenCount) token = 0;
  // The host takes slot 0, not ready. UpdateAfterChange's ForceLocalReady then marks it ready.
  Lobby().SetPlayerSlot(0, FrontEndNet().LocalId(), player, token, kSlotHuman, 0);
}

}  // namespace

// Returns null for pages that are not network pages.
CPanel* NetworkPage(int32_t page) {
  switch (page) {
    case kPageNetworkSessions: return &Pages().sessions;
    case kPageNetworkHost: return &Pages().host;
    case kPageNetworkLobby: return &Pages().lobby;
    default: return nullptr;
  }
}

void SetFrontEndNetwork(FrontEndNetwork* network) { g_network = network; }

// While no network is set, a local default object answers, so callers need no null check.
FrontEndNetwork& FrontEndNet() {
  static FrontEndNetwork none;
  return g_network ? *g_network : none;
}

bool NetworkLobbyOpen() { return Lobby().open; }

// Ignored when the lobby is closed.
void LobbyTakeSetup(const LobbySetupMsg& m) {
  if (!NetworkLobbyOpen()) return;
  // The list's names are seated as a whole first, so that no slot is
  // numbered against a name the list itself takes away.
  std::array<std::string, kSetupRows> names;
  std::array<bool, kSetupRows> used{};
  for (int32_t s = 0; s < kSetupRows; ++s) {
    names[size_t(s)] = NameOf(m.names[s]);
    used[size_t(s)] = m.kinds[s] == kSlotHuman || m.kinds[s] == kSlotComputer;
  }
  SeatNames(names, used);
  LobbySlots& slots = Lobby().lobby;
  // The slot names are replaced first, so that SetPlayerSlot's SeatNameFor compares against the
  // list's names and not stale ones.
  for (int32_t s = 0; s < kSetupRows; ++s) slots.slots[size_t(s)].name = names[size_t(s)];
  for (int32_t s = 0; s < kSetupRows; ++s)
    Lobby().SetPlayerSlot(s, m.directPlayId[s], names[size_t(s)], m.tokens[s], m.kinds[s], m.ready[s]);
}

void LobbyTakeSlot(const LobbySlotMsg& m) {
  if (!NetworkLobbyOpen() || m.slot.value < 0 || m.slot.value >= kSetupRows) return;
  CNetworkChatScreen& lobby = Lobby();
  const std::string sent = NameOf(m.name);
  // The previous holder's id is taken before the slot is overwritten.
  const int32_t heldBy = lobby.lobby.slots[size_t(m.slot.value)].id;
  lobby.SetPlayerSlot(m.slot.value, m.directPlayId, sent, m.token, m.kind, m.value);
  // If that id now holds no human slot, a host in a network session drops its machine.
  lobby.SendAwayIfSeatless(heldBy);
  // The other machines took the slot as it was sent: when the host seated
  // it under another name, they hear which.
  const LobbySlot& slot = lobby.lobby.slots[size_t(m.slot.value)];
  if (lobby.lobby.hostOrSingle && Session().networkSession && slot.Used() && slot.name != sent)
    lobby.SendPlayerSetup(0);
}

// Ignored for an unused slot; the slot's new token goes out through SendPlayerSetup.
void LobbyCycleTokenAndSend(int32_t slot, int32_t step) {
  if (!NetworkLobbyOpen() || slot < 0 || slot >= kSetupRows) return;
  CNetworkChatScreen& lobby = Lobby();
  if (!lobby.lobby.slots[size_t(slot)].Used()) return;
  lobby.lobby.CycleToken(slot, step);
  lobby.SendPlayerSetup(slot);
}

// Only the host seats joiners, and a join with no open slot is refused at the transport.
void LobbyPlayerJoined(int32_t id, const std::string& name) {
  if (!NetworkLobbyOpen() || !Lobby().lobby.hostOrSingle) return;
  CNetworkChatScreen& lobby = Lobby();
  if (lobby.lobby.Join(id, name) < 0) {
    FrontEndNet().RefusePlayer(id);
    return;
  }
  // The whole list goes out so every machine sees the new slot.
  lobby.SendPlayerSetup(0);
}

void LobbyPlayerLeft(int32_t id) {
  if (!NetworkLobbyOpen() || !Lobby().lobby.hostOrSingle) return;
  // The list is re-sent only when a slot actually held the id.
  if (Lobby().lobby.Leave(id)) Lobby().SendPlayerSetup(0);
}

// Goes back to the session list; nothing is sent.
void LeaveNetworkLobby() {
  CFrontEndScreens& fe = FrontEndScreens();
  if (!NetworkLobbyOpen()) return;
  Lobby().Close();
  fe.Page(kPageNetworkSessions)->Open();
  fe.MoveToFront(fe.Page(kPageNetworkSessions));
}

void CloseNetworkLobbyForStart() {
  // Closes the lobby without changing the slots or the session.
  if (NetworkLobbyOpen()) Lobby().Close();
}

// Read-only view of the lobby's slots.
const LobbySlots& NetworkLobbySlots() { return Lobby().lobby; }
