#pragma once
// The panels drawn through a stand-in window that presses one control by
// its label and otherwise leaves everything as it is.
#include <string>
#include <string_view>
#include <vector>

#include "platform/editor_ui.h"

class PressingUi : public platform::EditorUi {
 public:
  std::string press;
  std::string choose;  // the compile list's row that holds this text is clicked
  std::vector<std::string> shown;
  std::vector<std::string> backgroundPanels;
  std::vector<std::string> compileRows;  // the compile list as last drawn
  std::vector<std::string> loopRows;     // the design's loop list as last drawn
  std::string report;                    // the compile dialog's report text as last drawn
  std::string question;                  // the question over the window, as last drawn
  // Pressing a panel's title presses its close box.
  bool BeginPanel(std::string_view title, int, int, int, int, bool background, bool* open) override {
    if (background) backgroundPanels.emplace_back(title);
    if (open && title == press) *open = false;
    return Seen(title), true;
  }
  void EndPanel() override {}
  int Question(std::string_view, std::string_view text, const std::vector<std::string>& buttons) override {
    question = text;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == press) return int(i);
    return -1;
  }
  bool Section(std::string_view title) override { return Seen(title), true; }
  void Label(std::string_view text) override { Seen(text); }
  void SameLine() override {}
  bool Button(std::string_view text, bool enabled) override { return Pressed(text) && enabled; }
  bool Check(std::string_view text, bool& value, bool enabled) override {
    if (!Pressed(text) || !enabled) return false;
    value = !value;
    return true;
  }
  bool Radio(std::string_view text, bool, bool) override { return Pressed(text); }
  bool Combo(std::string_view id, const std::vector<std::string>&, int&, bool) override { return Seen(id), false; }
  bool List(std::string_view id, const std::vector<std::string>& items, int& selected, int) override {
    Seen(id);
    if (id == "All Loops") loopRows = items;
    if (id != "##rows") return false;
    compileRows = items;
    for (size_t i = 0; i < items.size() && !choose.empty(); ++i)
      if (items[i].find(choose) != std::string::npos && int(i) != selected) {
        selected = int(i);
        return true;
      }
    return false;
  }
  bool MultiList(std::string_view id, const std::vector<std::string>&, std::vector<uint8_t>&, int, bool) override {
    return Seen(id), false;
  }
  bool Field(std::string_view id, const std::string&, std::string&, int, bool) override { return Seen(id), false; }
  int Arrows(std::string_view, bool) override { return 0; }
  void TextBox(std::string_view, const std::string& text, int, int) override { report = text; }
  void BeginCanvas(std::string_view, int& w, int& h, platform::CanvasInput& input) override {
    w = h = 400;
    input = {};
  }
  void CanvasLine(float, float, float, float, uint32_t) override {}
  void CanvasRect(float, float, float, float, uint32_t, bool) override {}
  void EndCanvas() override {}

 private:
  void Seen(std::string_view s) { shown.emplace_back(s); }
  bool Pressed(std::string_view s) {
    Seen(s);
    return s == press;
  }
};
