// The launcher's buttons in every language the game ships, drawn by the
// real dialog window (on SDL's off-screen display, in a child process):
// each label, measured from the glyphs the window hands its renderer, lies
// on its button's face a margin clear of both edges. A table of the
// measures is printed.
#include <gtest/gtest.h>

#include <imgui.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "game_program.h"
#include "platform/dialog_window.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_window.h"
#include "shell/setup_dialogs.h"
#include "shell/startup_messages.h"

namespace {

namespace fs = std::filesystem;

// The codes are set one after another in the child; the parent then expects labels.txt to name all
// nine, with at least five rows for each.
constexpr const char* kLanguages[] = {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"};
// Room a label keeps from either edge of its face.
constexpr float kLeastMargin = 3.0f;

// The real window with every button's label measured as it is drawn: the
// glyph quads (those whose texture corners lie on a glyph of the font, not
// the face's or its frame's) that the button added to the window's draw
// list.
class MeasuringUi : public platform::DialogUi {
 public:
  // Built anew for each measured frame, so the copied language is the one the loop has just set.
  MeasuringUi(platform::DialogUi& real, std::ostream& out, const std::string& language)
      : real_(real), out_(out), language_(language) {}
  void SetCaption(std::string_view caption) override { real_.SetCaption(caption); }
  void Picture(std::string_view path) override { real_.Picture(path); }
  void Image(std::string_view path) override { real_.Image(path); }
  void MoveTo(int x, int y) override { real_.MoveTo(x, y); }
  void Label(std::string_view text) override { real_.Label(text); }
  void CentredLine(std::string_view text, int y) override { real_.CentredLine(text, y); }
  // The draw list's vertex count before the real button draws marks where its own vertices begin,
  // so Measure reads only what this button added. Reporting no press keeps the measured frame from
  // acting on any button.
  bool Button(std::string_view text, bool enabled) override {
    const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    real_.Button(text, enabled);
    Measure(text, before);
    return false;
  }
  bool DefaultButton(std::string_view text, bool enabled) override {
    const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    real_.DefaultButton(text, enabled);
    Measure(text, before);
    return false;
  }
  bool Radio(std::string_view text, bool selected, bool enabled) override {
    real_.Radio(text, selected, enabled);
    return false;
  }
  // Check, List and TextField get copies, so the dialog's own state is left as it was by the
  // measured frame.
  bool Check(std::string_view text, bool& value, bool enabled) override {
    bool kept = value;
    real_.Check(text, kept, enabled);
    return false;
  }
  bool List(std::string_view id, const std::vector<std::string>& items, int& selected, bool enabled) override {
    int kept = selected;
    real_.List(id, items, kept, enabled);
    return false;
  }
  bool TextField(std::string_view id, std::string& text) override {
    std::string kept = text;
    return real_.TextField(id, kept) && false;
  }
  bool CloseRequested() override { return false; }

 private:
  // Takes the smallest and largest x among this button's vertices whose texture point lies inside
  // a visible glyph's texture rectangle. The face's edges come from the last item, the button just
  // drawn. If no vertex qualifies, x1 stays 1e9 and x2 stays -1e9, which the parent reports as
  // nothing drawn. Each row holds the language, label, face x1, face x2, drawn x1 and drawn x2,
  // separated by tabs.
  void Measure(std::string_view text, int before) {
    const ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImFont& font = *ImGui::GetFont();
    const auto onAGlyph = [&font](const ImVec2& uv) {
      for (const ImFontGlyph& g : font.Glyphs)
        if (g.Visible && uv.x >= g.U0 && uv.x <= g.U1 && uv.y >= g.V0 && uv.y <= g.V1) return true;
      return false;
    };
    float x1 = 1e9f, x2 = -1e9f;
    for (int i = before; i < list.VtxBuffer.Size; ++i) {
      const ImDrawVert& v = list.VtxBuffer[i];
      if (!onAGlyph(v.uv)) continue;
      x1 = std::min(x1, v.pos.x), x2 = std::max(x2, v.pos.x);
    }
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    out_ << language_ << '\t' << text << '\t' << a.x << '\t' << b.x << '\t' << x1 << '\t' << x2 << '\n';
  }
  platform::DialogUi& real_;
  std::ostream& out_;
  std::string language_;
};

// Runs only in the forked child. Exit codes 120 and 121 mark a failed chdir and a failed stderr
// redirect. Clearing the display variables and choosing SDL's off-screen driver lets the real
// window draw with no display.
[[noreturn]] void DrawTheLaunchers(const fs::path& dir) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("CITYRUN_HEADLESS");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::SetHeadless(false);
  // The backend lambda captures nothing, so these are static to be reachable from it. The language
  // is rewritten before each dialog.
  static std::ofstream out("labels.txt");
  static std::string language;
  platform::SetDialogBackend([](const platform::DialogSpec& spec, const platform::DialogFrame& frame) {
    // Counted per dialog shown, so each language's window gets its own layout frame first.
    int frames = 0;
    return platform::RunSdlDialogWindowOnAnyDisplay(spec, [&](platform::DialogUi& ui) {
      // The second frame: the first lays the window out.
      if (++frames < 2) return frame(ui);
      MeasuringUi measuring(ui, out, language);
      frame(measuring);
      return false;
    });
  });
  // The index is reset before each language is set, then the setup dialog runs through the
  // measuring backend.
  for (const char* l : kLanguages) {
    language = l;
    ResetLanguageIndex();
    SetLanguageIndex(l);
    ShowSetupDialog();
  }
  // _exit runs no destructors and flushes no streams, so the rows are flushed by hand.
  out.flush();
  ::_exit(0);
}

TEST(LauncherLabelsTest, EveryButtonsLabelStandsClearOfItsEdgesInEveryLanguage) {
  const fs::path dir = LinkedGameFolder("rc_launcher_labels");
  const pid_t pid = ::fork();
  // DrawTheLaunchers never returns, so the child never reaches the parent's checks.
  if (pid == 0) DrawTheLaunchers(dir);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(dir / "labels.txt");
  std::string line, table = "| language | button | face | label drawn | |\n|---|---|---|---|---|\n";
  int rows = 0;
  std::set<std::string> languages;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string language, label;
    float face1 = 0, face2 = 0, drawn1 = 0, drawn2 = 0;
    std::getline(row, language, '\t');
    std::getline(row, label, '\t');
    row >> face1 >> face2 >> drawn1 >> drawn2;
    ++rows;
    languages.insert(language);
    // For example, a face of 100..200 with glyphs drawn at 110..190 is clear, since 110 >= 103 and
    // 190 <= 197.
    const bool clear = drawn1 >= face1 + kLeastMargin && drawn2 <= face2 - kLeastMargin;
    std::ostringstream cells;
    cells << "| " << language << " | " << label << " | " << face1 << ".." << face2 << " | " << drawn1 << ".."
          << drawn2 << " | " << (clear ? "clear" : "at its edge") << " |\n";
    table += cells.str();
    // Fails on the sentinels Measure leaves when a button drew no glyph.
    EXPECT_TRUE(drawn1 <= drawn2) << language << " \"" << label << "\": nothing drawn";
    EXPECT_TRUE(clear) << language << " \"" << label << "\" drawn at x " << drawn1 << ".." << drawn2
                       << " on a face of x " << face1 << ".." << face2;
  }
  EXPECT_EQ(languages.size(), std::size(kLanguages)) << "a language's launcher was not drawn";
  // Five buttons per language is the least the launcher is expected to show.
  EXPECT_GE(rows, 5 * int(std::size(kLanguages)));
  std::cout << table;
  fs::remove_all(dir);
}

}  // namespace
