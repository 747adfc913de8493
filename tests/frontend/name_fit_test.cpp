// Every place of the menus that draws a player's name in a fixed width,
// reached as a player reaches it, with the longest name a player may have
// (31 W's) and a short one, with the fonts of a 640 and a 1024 wide screen:
// measured from the glyphs the pages hand the renderer, the long name stays
// inside its box, its letters no smaller than the names' rule allows, cut
// with "..." where it still does not fit; the short one is drawn whole at
// its size. A second machine whose player has the same name is seated as
// "<name> 2", and its number stays after the cut wherever its name is
// drawn. A place that is not found fails. The table of every measure is
// printed.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "drawn_names.h"
#include "frontend_fixture.h"

#include "frontend/front_end.h"
#include "frontend/front_end_page.h"
#include "frontend/network_pages.h"
#include "script/profiles.h"
#include "session/chat_log.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/session_services.h"
#include "session/simulation.h"
#include "ui/buttons.h"
#include "ui/edit_box.h"
#include "ui/interface_assets.h"
#include "ui/list_box.h"

namespace {

// This machine's network, answering as the program's does: the player goes
// by the profile's name.
class ProfileNetwork : public FrontEndNetwork {
 public:
  bool Init() override { return true; }
  std::vector<FoundSession> Sessions() override { return found; }
  bool HostSession(const std::string&) override { return true; }
  std::string PlayerName() override { return PlayerProfile().name; }
  std::vector<FoundSession> found;
};

class NameFitTest : public FrontEndPagesTest {
 protected:
  void SetUp() override {
    LoadPages();
    ASSERT_FALSE(HasFatalFailure());
    FrontEndScreens().CreatePanels();
    SetFrontEndNetwork(&net_);
    ScenarioManager().Clear();
    ScenarioManager().RegisterLevel(200002, "Corner Shop", "corner_shop", "Run a shop.");
    ScenarioManager().UnlockById(200002);
    ScenarioManager().RegisterLevel(300005, "Harbour", "harbour", "A network game.");
    PlayerTable().ClearPlayerSetupRows();
    ResetSimulation();
  }
  void TearDown() override {
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    RestoreDefaultSessionServices();
    ResetSimulation();
    ScenarioManager().Clear();
    UseScreenWidth(640);
    FrontEndPagesTest::TearDown();
  }
  // The fonts a screen of `width` loads (the interface is laid out at 640
  // by 480 whatever the screen).
  static void UseScreenWidth(int32_t width) {
    ASSERT_TRUE(LoadInterfaceFonts("usa", width));
    Ui().screenWidth = width;
  }
  void UseProfile(const std::string& name) {
    if (ProfileExists(name)) ASSERT_TRUE(PlayerProfile().Select(name));
    else MakeProfile(name.c_str());
  }
  void Settle() {
    for (CPanel* q : FrontEndScreens().Panels())
      while (q->animating) q->StepAnimation();
  }
  static std::vector<DrawnGlyph> Drawn() {
    return GlyphsDrawnBy([] { FrontEndScreens().Draw(); });
  }
  // A widget's rect on the screen.
  static UIRect OnScreen(const CWidget& w, float inset = 0) {
    const UIRect r = MovedRect(w.Rect(), w.OwnerModel());
    return UIRect{r.x1 + inset, r.y1, r.x2 - inset, r.y2, r.depth};
  }
  // The row of a list that shows `line`, across the list's width.
  static UIRect ListRow(CListBox& list, int32_t line) {
    list.text.Layout();
    const CLayoutEntity* m = list.OwnerModel();
    const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
    const float top = float(list.text.lineTop + (line - list.ShownFirstLine()) * list.text.lineHeight) + oy;
    return UIRect{list.x1 + ox, top, list.x2 + ox, top + float(list.text.lineHeight), 0.5f};
  }
  // The row of a text's `line`, across the text's width.
  static UIRect TextRow(CTextRect& t, int32_t line) {
    t.Layout();
    const CLayoutEntity* m = t.OwnerModel();
    const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
    const float top = float(t.lineTop + (line - t.firstLine) * t.lineHeight) + oy;
    return UIRect{t.x1 + ox, top, t.x2 + ox, top + float(t.lineHeight), 0.5f};
  }
  // The widget, or a failure naming the place that was not found.
  template <class T>
  static T* Found(T* w, const std::string& place) {
    EXPECT_NE(w, nullptr) << place << " not found";
    return w;
  }
  static int32_t LineStartingWith(const CListBox& list, const std::string& start) {
    for (int32_t line = 0; line < list.text.LineCount(); ++line)
      if (list.text.LineText(line).rfind(start, 0) == 0) return line;
    return -1;
  }

  // Every place, for the current profile's name of `ws` W's, its rows.
  std::string MeasureEveryPlace(const std::string& name, int32_t width, bool whole) {
    const int32_t ws = int32_t(std::count(name.begin(), name.end(), 'W'));
    std::string rows;
    auto check = [&](const std::vector<DrawnGlyph>& drawn, const NamePlace& place) {
      rows += CheckDrawnName(drawn, place, ws, width, whole);
    };
    // The same name seated second, numbered.
    auto checkSeat = [&](const std::vector<DrawnGlyph>& drawn, const NamePlace& place, const std::string& seated) {
      const int32_t seatedWs = int32_t(std::count(seated.begin(), seated.end(), 'W'));
      rows += CheckDrawnName(drawn, place, seatedWs, width, whole, seated.back());
    };
    // The main menu's first button, as the game opens the menus.
    ResetFrontEnd();
    EnterFrontEnd();
    Settle();
    if (CIconButton* b = Found(Child<CIconButton>(kPageMainMenu, 0), "main menu's first button"))
      check(Drawn(), {"main menu's first button", OnScreen(*b, frontend_pages::CFrontEndPage::kFrameMargin), b->label.font});
    // The Player page's list, by the first button.
    Click(kPageMainMenu, "MAIN_BUTT01");
    Settle();
    if (CListBox* list = Found(Child<CListBox>(kPageLogin, 5), "Player page's list")) {
      const int32_t line = LineStartingWith(*list, name.substr(0, 4));
      EXPECT_GE(line, 0) << name;
      check(Drawn(), {"Player page's list row", ListRow(*list, line), list->text.font});
    }
    // Single Player, Levels, Corner Shop: "Choose your tycoon".
    ResetFrontEnd();
    EnterFrontEnd();
    Click(kPageMainMenu, "MAIN_BUTT03");
    Click(kPageTitle, "MAIN_BUTT02");
    Click(kPageScenarios, "SPSCENARIO_OK_BUTTON");
    Settle();
    EXPECT_TRUE(FrontEndScreens().IsOpen(kPageTokens));
    if (CTextRect* t = Found(Child<CTextRect>(kPageTokens, 30), "token choice's player row")) check(Drawn(), {"token choice's player row", OnScreen(*t), t->font});
    // A network game hosted from the menus: the session's name on the
    // host page, then the host's seat in the lobby.
    ResetFrontEnd();
    EnterFrontEnd();
    Click(kPageMainMenu, "MAIN_BUTT04");
    Click(kPageNetworkSessions, "NETWORK_HOST_BUTTON");
    Settle();
    EXPECT_TRUE(FrontEndScreens().IsOpen(kPageNetworkHost));
    // The page keeps the session's name it was last given, first the
    // profile's (as much as the box takes): measured while it is that.
    std::string sessionName;
    if (CEditBox* box = Found(Child<CEditBox>(kPageNetworkHost, 7), "host page's session name");
        box && box->GetText(sessionName) && name.starts_with(sessionName))
      check(Drawn(), {"host page's session name", OnScreen(*box), box->text.font});
    Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
    Settle();
    EXPECT_TRUE(NetworkLobbyOpen());
    if (CEditBox* seat = Found(Child<CEditBox>(kPageNetworkLobby, 0), "network lobby's seat"))
      check(Drawn(), {"network lobby's seat", OnScreen(*seat), seat->text.font});
    // A machine whose player goes by the same name joins, and speaks.
    LobbyPlayerJoined(2, name);
    const std::string seated = NetworkLobbySlots().slots[1].name;
    EXPECT_EQ(seated.substr(seated.size() - 2), " 2");
    if (CEditBox* seat = Found(Child<CEditBox>(kPageNetworkLobby, 1), "network lobby's second seat")) {
      Page(kPageNetworkLobby)->OnEvent(kMsgFrameTick, 0, 0);
      checkSeat(Drawn(), {"network lobby's second seat", OnScreen(*seat), seat->text.font}, seated);
    }
    ChatLog().PostLine("Hi", 1, {});
    Page(kPageNetworkLobby)->OnEvent(kMsgFrameTick, 0, 0);
    if (CTextRect* chat = Found(Child<CTextRect>(kPageNetworkLobby, 110), "lobby chat's speaker")) {
      const std::string shown = chat->NameForSentence(seated);
      int32_t line = chat->LineCount() - 1;
      while (line > 0 && chat->LineText(line).rfind(shown.substr(0, 2), 0) != 0) --line;
      checkSeat(Drawn(), {"lobby chat's speaker", TextRow(*chat, line), chat->font, 1.0f, shown}, seated);
    }
    Click(kPageNetworkLobby, "NETWORK_CHAT_CANCEL_BUTTON");
    // Another machine's session, named for its host, in the session list
    // and, chosen, in its summary.
    ResetFrontEnd();
    net_.found = {FoundSession{name, 11, {200002, 0, 0, (6 << 16) | 1}}};
    EnterFrontEnd();
    Click(kPageMainMenu, "MAIN_BUTT04");
    Page(kPageNetworkSessions)->OnEvent(kMsgRefresh, 0, 0);  // the list's next look for sessions
    Settle();
    if (CListBox* list = Found(Child<CListBox>(kPageNetworkSessions, 0), "session list")) {
      check(Drawn(), {"session list's row", ListRow(*list, 0), list->text.font});
      Page(kPageNetworkSessions)->OnEvent(kNotifyListItem, 0, 0);
      if (CTextRect* t = Found(Child<CTextRect>(kPageNetworkSessions, 20), "chosen session's name"))
        check(Drawn(), {"chosen session's name", OnScreen(*t), t->font});
    }
    net_.found.clear();
    // The statistics page a finished game opens on, the player in it.
    ResetFrontEnd();
    const int32_t slot = PlayerTable().CreatePlayerSlot(kPlayerHuman, 0, name.c_str());
    const int32_t second = PlayerTable().CreatePlayerSlot(kPlayerHuman, 1, seated.c_str());
    ReturnToFrontEnd(false, true, false);
    Settle();
    if (CTextRect* t = Found(Child<CTextRect>(kPageStatistics, 20 + slot), "statistics page's player"))
      check(Drawn(), {"statistics page's player", OnScreen(*t), t->font});
    if (CTextRect* t = Found(Child<CTextRect>(kPageStatistics, 20 + second), "statistics page's second player"))
      checkSeat(Drawn(), {"statistics page's second player", OnScreen(*t), t->font}, seated);
    ResetFrontEnd();
    ResetSimulation();
    return rows;
  }

  ProfileNetwork net_;
};

TEST_F(NameFitTest, EveryNameOfTheMenusFitsItsBoxReadablyAndIsCutWithDotsAtBothSizes) {
  const std::string longest(kProfileNameMax, 'W'), short_ = "Wes Wu";
  std::string table = DrawnNameTableHead();
  for (const int32_t width : {640, 1024}) {
    UseScreenWidth(width);
    for (const std::string& name : {longest, short_}) {
      SCOPED_TRACE(name + " at " + std::to_string(width));
      UseProfile(name);
      table += MeasureEveryPlace(name, width, name == short_);
    }
  }
  std::cout << table;
}

}  // namespace
