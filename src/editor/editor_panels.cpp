/*
 * Draws the building editor's window each frame and turns what the user did into calls on the
 * editor's handlers. The plan canvas and the option sections fill the window in two panels, and
 * the Open and Save As panels, the compile dialog and the first waiting box are drawn over them.
 * Questions go through Ask: once DrawEditorPanels has set boxesInWindow, each becomes a queued Box
 * whose callback DrawBox runs in a later frame; before that, the platform message box answers at
 * once. Load, Save As, quitting and compiling keep their state between frames in EditorPanels'
 * flags. PreviewDescription reads the previewMode and previewEntry that the compile dialog sets.
 */
#include "editor/editor_panels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/editor_ui.h"
#include "platform/message_box.h"

namespace {

// The Save As field shows a path below the game's root as relative to it, so
// the file name at its end fits the field; what is typed there relative is
// saved below the root.
std::string ShownBelowRoot(const std::string& path, const std::string& root) {
  // With no root the path is shown exactly as given.
  if (root.empty()) return path;
  // lexically_relative compares the text of the two paths only and does not touch the disk; for
  // example "/data/max/a.cb" under "/data" gives "max/a.cb".
  const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(root);
  // An empty result (paths that cannot be related) or a leading ".." (e.g. "/other/a.cb" under
  // "/data" gives "../other/a.cb") means the path is not below the root, so the full path is kept.
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.generic_string();
}
// Undoes ShownBelowRoot for what was typed: "max/a.cb" with root "/data" becomes "/data/max/a.cb",
// while an absolute or empty path, or an empty root, passes through unchanged.
std::string UnderRoot(const std::string& path, const std::string& root) {
  if (root.empty() || path.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(root) / path).string();
}

constexpr const char* kEditorTitle = "Civano Building Editor";
constexpr const char* kOptionsTitle = "Building Editor Options -- Version 8";

// A box or question of the editor: in its own window while the panels are
// drawn there (the answer comes in a later frame), else the message box,
// which answers at once (headless: its default answer).
void Ask(EditorPanels& p, std::string caption, std::string text, platform::BoxIcon icon, platform::BoxButtons buttons,
         std::function<void(platform::BoxResult)> answered = {}) {
  if (p.boxesInWindow) {
    // The callback moves into the queue with the box; DrawBox runs it once a button is pressed,
    // which is at the earliest this frame's end.
    p.boxes.push_back({std::move(caption), std::move(text), buttons, std::move(answered)});
    return;
  }
  // The message box blocks and returns its answer, so the callback runs before Ask returns.
  const platform::BoxResult answer = platform::ShowMessageBox(caption, text, icon, buttons);
  if (answered) answered(answer);
}

void Show(EditorPanels& p, const EditorMessage& m) {
  // An empty message shows nothing, so a handler's result can be passed here whether or not it has
  // anything to say.
  if (!m.Empty()) Ask(p, m.caption, m.text, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
}

// The first waiting box over the window, until a button answers it.
void DrawBox(platform::EditorUi& ui, EditorPanels& p) {
  if (p.boxes.empty()) return;
  using platform::BoxResult;
  std::vector<std::string> labels = {"OK"};
  std::vector<BoxResult> results = {BoxResult::Ok};
  // Labels and results stay index-aligned: Ok gives one button, YesNo gives Yes and No, and
  // YesNoCancel adds Cancel as index 2.
  if (p.boxes.front().buttons != platform::BoxButtons::Ok) {
    labels = {"Yes", "No"};
    results = {BoxResult::Yes, BoxResult::No};
  }
  if (p.boxes.front().buttons == platform::BoxButtons::YesNoCancel) {
    labels.push_back("Cancel");
    results.push_back(BoxResult::Cancel);
  }
  const int pressed = ui.Question(p.boxes.front().caption, p.boxes.front().text, labels);
  // A negative or out-of-range index means no button was pressed this frame; the box stays at the
  // front and is asked again next frame.
  if (pressed < 0 || size_t(pressed) >= results.size()) return;
  // The box leaves the queue before its callback runs, so a callback that asks again only appends
  // a new box behind this one.
  EditorPanels::Box box = std::move(p.boxes.front());
  p.boxes.pop_front();
  if (box.answered) box.answered(results[size_t(pressed)]);
}

// Bit i of mask becomes element i, so mask 0x5 with count 4 gives {1,0,1,0}; bits at or above
// count are dropped.
std::vector<uint8_t> MaskBits(int32_t mask, int count) {
  std::vector<uint8_t> bits(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bits[size_t(i)] = (mask >> i) & 1;
  return bits;
}

// ---- Plan view -----------------------------------------------------------------

void DrawPlanView(platform::EditorUi& ui, BuildingEditor& e) {
  int w = 0, h = 0;
  platform::CanvasInput in;
  // BeginCanvas reports the canvas size and this frame's keys and mouse events through w, h and
  // in.
  ui.BeginCanvas("##plan", w, h, in);
  for (char c : in.keysDown) PlanKey(e, c, true);
  for (char c : in.keysUp) PlanKey(e, c, false);
  // The transform follows the canvas before the mouse is read.
  e.plan.Fit(w, h);
  // A move is applied before the presses, so a click acts at the mouse position of this frame.
  if (in.moved) PlanMouseMove(e, in.mouseX, in.mouseY);
  if (in.leftDown) PlanLeftDown(e, in.mouseX, in.mouseY);
  if (in.leftUp) PlanLeftUp(e);
  if (in.rightDown) PlanRightDown(e, in.mouseX, in.mouseY);
  // The shapes are computed for this frame's canvas size; each one is a line or a rectangle,
  // filled only for kFilledSquare.
  for (const PlanShape& s : PlanViewShapes(e, w, h)) {
    if (s.kind == PlanShape::kLine)
      ui.CanvasLine(s.x0, s.y0, s.x1, s.y1, s.colour);
    else
      ui.CanvasRect(s.x0, s.y0, s.x1, s.y1, s.colour, s.kind == PlanShape::kFilledSquare);
  }
  ui.EndCanvas();
}

// ---- Options dialog ---------------------------------------------------------------

void LoopSection(platform::EditorUi& ui, BuildingEditor& e) {
  // A collapsed section draws and handles nothing; each section below returns early the same way.
  if (!ui.Section("Loops")) return;
  int row = LoopListRow(e);
  // List receives the current row and reports a new choice in it.
  if (ui.List("All Loops", LoopListRows(e), row, 6)) ChooseLoopRow(e, row);
  if (ui.Button("Add")) AddLoop(e);
  ui.SameLine();
  if (ui.Button("Copy")) CopyLoop(e);
  ui.SameLine();
  if (ui.Button("Delete")) DeleteLoop(e);
  ui.SameLine();
  ui.Label(e.boundsText);
}

void LoopProperties(platform::EditorUi& ui, BuildingEditor& e) {
  if (!ui.Section("Loop Properties")) return;
  // Without a current loop, every field, arrow, list and check below is drawn disabled.
  const bool hasLoop = CurrentLoop(e) != nullptr;
  struct Row {
    const char* name;
    LoopField field;
  };
  const Row rows[] = {{"Height", LoopField::kHeight},   {"URepeat", LoopField::kURepeat},
                      {"RepeatMax", LoopField::kRepeatMax}, {"Offset 1", LoopField::kOffset1},
                      {"Offset 2", LoopField::kOffset2}};
  for (const Row& r : rows) {
    std::string entered;
    if (ui.Field(r.name, LoopFieldText(e, r.field), entered, 80, hasLoop)) EnterLoopField(e, r.field, entered);
    ui.SameLine();
    if (int step = ui.Arrows(r.name, hasLoop)) StepLoopField(e, r.field, step);
  }
  DesignLoop* loop = CurrentLoop(e);
  // With no loop the mask reads 0, so all nine roof styles show unchecked.
  std::vector<uint8_t> roofs = MaskBits(loop ? loop->roofMask : 0, 9);
  if (ui.MultiList("Roof Type", RoofStyleLabels(), roofs, 5, hasLoop)) SetRoofStyles(e, roofs);
  char roofText[32];
  // The mask shows as four hex digits, e.g. a mask of 5 reads "RoofType: 0005".
  std::snprintf(roofText, sizeof roofText, "RoofType: %04X", unsigned(loop ? loop->roofMask : 0));
  ui.Label(roofText);
  // Check edits this local copy; only a change reaches the loop through SetRailing.
  bool railing = loop && (loop->flags & kLoopRailing);
  if (ui.Check("This is a Railing Loop", railing, hasLoop)) SetRailing(e, railing);
  std::string entered;
  if (ui.Field("Variation mode - Can go above:", SuccessorText(e), entered, 120, hasLoop))
    EnterSuccessors(e, entered);
}

void EditorOptions(platform::EditorUi& ui, BuildingEditor& e, EditorPanels& p) {
  if (!ui.Section("Loop Editor Options")) return;
  ui.Check("Snap to grid...", e.snap);
  ui.SameLine();
  std::string entered;
  // The Units field is enabled only while snapping is on.
  if (ui.Field("Units", std::to_string(e.snapUnits), entered, 50, e.snap)) {
    int v = std::atoi(entered.c_str());
    // atoi gives 0 for text that is no number, which clamps to 1; "250" clamps to 100.
    e.snapUnits = std::clamp(v, 1, 100);
  }
  ui.Check("Edit Textures", e.editTextures);
  ui.Label("Texture Selector");
  const auto& facades = FacadeLabels();
  for (size_t i = 0; i < facades.size(); ++i) {
    // Four radio buttons per row: every index not divisible by 4 continues the row.
    if (i % 4) ui.SameLine();
    if (ui.Radio(facades[i], e.facadeCode == int(i))) e.facadeCode = int(i);
  }
  ui.Label("3D View Options");
  ui.Check("Wireframe 3D View", e.wireframe3d);
  ui.SameLine();
  ui.Check("Show backfaces", e.showBackfaces);
  // textureSetText holds whatever EnterTextureSet or StepTextureSet returned, so the field shows
  // the set that was actually taken; LoadDesignFile resets it from the design.
  if (ui.Field("Display texture font", p.textureSetText, entered, 50)) p.textureSetText = EnterTextureSet(e, entered);
  ui.SameLine();
  if (int step = ui.Arrows("texture set")) p.textureSetText = StepTextureSet(e, step);
}

void TextureGroups(platform::EditorUi& ui, BuildingEditor& e) {
  if (!ui.Section("Texture Groups")) return;
  for (int g = 0; g < 5; ++g) {
    if (g) ui.SameLine();
    if (ui.Radio(std::to_string(g), e.textureGroup == g)) e.textureGroup = g;
  }
  // The chosen group's mask spreads over five checkboxes, one per material.
  std::vector<uint8_t> materials = MaskBits(e.design->groupMasks[e.textureGroup], 5);
  if (ui.MultiList("Materials", MaterialLabels(), materials, 5)) SetMaterials(e, e.textureGroup, materials);
}

void BuildingProperties(platform::EditorUi& ui, BuildingEditor& e) {
  if (!ui.Section("Building Properties")) return;
  BuildingDesign& d = *e.design;
  struct Row {
    const char* name;
    uint8_t& value;
    const std::vector<std::string>& labels;
  };
  // The rows hold references into the design, so assigning r.value changes the design itself.
  Row rows[] = {{"Person", d.person, PersonLabels()},          {"Building type", d.buildingType, BuildingTypeLabels()},
                {"Floors", d.floors, FloorLabels()},           {"Prestige", d.prestige, PrestigeLabels()},
                {"Base type", d.baseType, BaseTypeLabels()}};
  for (Row& r : rows) {
    // A stored value past the end of its labels shows as the first label, and it is written back
    // only when the user picks a row.
    int chosen = r.value < r.labels.size() ? r.value : 0;
    if (ui.Combo(r.name, r.labels, chosen)) {
      r.value = uint8_t(chosen);
      e.previewDirty = true;  // the type and floors change how it is built
    }
  }
}

void LoopOrder(platform::EditorUi& ui, BuildingEditor& e, EditorPanels&) {
  if (!ui.Section("Loop Order")) return;
  if (ui.Button("Variation")) ChooseVariation(e, platform::timeGetTime());
  ui.SameLine();
  if (ui.Button("Normal")) ChooseNormalOrder(e);
  std::string entered;
  if (ui.Field("Put loops in this order", LoopOrderText(e), entered, 200)) EnterLoopOrder(e, entered);
}

void ControlPoints(platform::EditorUi& ui, BuildingEditor& e) {
  if (!ui.Section("Control Points")) return;
  bool mode = e.controlMode;
  // The check stays enabled while the mode is on, so it can always be turned off; it can be turned
  // on only while a loop is chosen.
  if (ui.Check("Control Point edit mode", mode, e.controlMode || CurrentLoop(e) != nullptr)) SetControlMode(e, mode);
  // The point fields, the type combo and Remove apply only to a selected point in control mode.
  const bool selected = e.controlMode && e.selectedControl >= 0;
  struct Row {
    const char* name;
    ControlField field;
  };
  const Row rows[] = {{"X", ControlField::kX},          {"Y", ControlField::kY},
                      {"Z", ControlField::kZ},          {"Y Angle", ControlField::kYAngle},
                      {"X Scale", ControlField::kXScale}, {"Y Scale", ControlField::kYScale}};
  int n = 0;
  for (const Row& r : rows) {
    // Three fields per row: n is 0 and 3 at the start of each row.
    if (n++ % 3) ui.SameLine();
    std::string entered;
    if (ui.Field(r.name, ControlFieldText(e, r.field), entered, 70, selected)) EnterControlField(e, r.field, entered);
  }
  std::vector<std::string> names;
  for (const ControlPointTypeRow& row : ControlPointTypes()) names.push_back(row.name);
  // Without a selected point the type combo shows row 0.
  int typeRow = selected ? ControlPointTypeRowOf(e.design->controls[e.selectedControl].type) : 0;
  if (ui.Combo("Control point type", names, typeRow, selected)) SetControlType(e, typeRow);
  ui.Button("Add##control", e.controlMode);
  ui.SameLine();
  if (ui.Button("Remove", selected)) RemoveControlPoint(e);
  ui.Label(e.dragYText[0] + "  " + e.dragYText[1]);
}

void Actions(platform::EditorUi& ui, BuildingEditor& e, EditorPanels& p) {
  if (!ui.Section("Actions")) return;
  if (ui.Button("Undo")) e.previewDirty = true;  // refreshes everything
  ui.SameLine();
  ui.Button("Redo");
  ui.SameLine();
  if (ui.Button("Load")) {
    // Load re-lists the design files each time the panel opens; a path from the last open is kept,
    // otherwise the field starts at the source folder with a trailing slash.
    p.openShown = true;
    p.designFiles = ListDesignFiles(p.dataRoot);
    if (p.openPath.empty()) p.openPath = DesignSourceFolder(p.dataRoot) + "/";
  }
  ui.SameLine();
  // Save is enabled only when the design has a file name.
  if (ui.Button("Save", !e.fileName.empty())) Show(p, SaveDesign(e));
  ui.SameLine();
  if (ui.Button("Save As")) {
    // Save As is refused while the design lacks properties; otherwise the proposed path is shown
    // relative to the data root.
    const std::string missing = MissingPropertiesText(*e.design);
    if (!missing.empty()) {
      Show(p, {"Civano Building Editor - Not letting you save!", missing});
    } else {
      p.saveAsShown = true;
      p.saveAsPath = ShownBelowRoot(ProposedSaveAsPath(e, p.dataRoot), p.dataRoot);
    }
  }
  ui.Label(e.fileName.empty() ? "(no file)" : e.fileName);
  // Pressing only sets flags; ProcessBuildings, called from the program's loop, runs the compile.
  // While a compile runs the press is ignored.
  if (ui.Button("Process Buildings") && !IsBuildingCompileRunning()) {
    p.compileShown = true;
    p.compileRequested = true;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Polygons: %d\nVertices: %d", p.previewPolygons, p.previewVertices);
  ui.Label(text);
  std::snprintf(text, sizeof text, "b_n_2d: %d", e.planRedraws);
  ui.Label(text);
}

void FilePanels(platform::EditorUi& ui, BuildingEditor& e, EditorPanels& p, int width) {
  std::string entered;
  if (p.openShown) {
    // The Open panel is 520 wide, centred by placing it at half the width minus 260.
    if (ui.BeginPanel("Open", width / 2 - 260, 120, 520, 330)) {
      ui.Label("Civano Building (*.cb)");
      // chosen starts at -1 each frame, so List reports a pick only when a row is clicked; a pick
      // fills the path with the source folder plus the file's relative name.
      int chosen = -1;
      if (ui.List("##designs", p.designFiles, chosen, 10) && chosen >= 0 && size_t(chosen) < p.designFiles.size())
        p.openPath = DesignSourceFolder(p.dataRoot) + "/" + p.designFiles[size_t(chosen)];
      if (ui.Field("File", p.openPath, entered, 400)) p.openPath = entered;
      if (ui.Button("OK")) {
        // The panel closes even when LoadDesignFile only queued its question about unsaved
        // changes.
        LoadDesignFile(e, p, p.openPath);
        p.openShown = false;
      }
      ui.SameLine();
      if (ui.Button("Cancel")) p.openShown = false;
    }
    ui.EndPanel();
  }
  if (p.saveAsShown) {
    // As wide as the window allows: the proposed path ends in the file name,
    // which a narrow field cuts off.
    const int panelWidth = std::max(440, width - 20);
    if (ui.BeginPanel("Civano Building Editor / Save As...", (width - panelWidth) / 2, 160, panelWidth, 110)) {
      ui.Label("Civano Building (*.cb)");
      if (ui.Field("File##saveas", p.saveAsPath, entered, panelWidth - 70)) p.saveAsPath = entered;
      if (ui.Button("OK##saveas")) {
        // The panel closes here only on an immediate save; when the overwrite question is queued,
        // its Yes callback closes it.
        if (SaveDesignFileAs(e, p, UnderRoot(p.saveAsPath, p.dataRoot))) p.saveAsShown = false;
      }
      ui.SameLine();
      if (ui.Button("Cancel##saveas")) p.saveAsShown = false;
    }
    ui.EndPanel();
  }
}

// The library entry of the chosen row: -1 for none, a message or a design
// left out.
int ChosenEntry(const EditorPanels& p) {
  // compileRow -1, or a row past rowEntries, gives -1.
  const bool inRange = p.compileRow >= 0 && size_t(p.compileRow) < p.report.rowEntries.size();
  return inRange ? p.report.rowEntries[size_t(p.compileRow)] : -1;
}

void CompileDialog(platform::EditorUi& ui, EditorPanels& p, int width) {
  if (!p.compileShown) return;
  // Wide enough for the four report choices on one line; closing it hides
  // it, as "Done" does.
  if (ui.BeginPanel("Compile", std::max(0, width - 550), 60, 540, 520, false, &p.compileShown)) {
    int row = p.compileRow;
    // Choosing a row while in preview mode moves the preview to that row's entry at once.
    if (ui.List("##rows", p.report.rows, row, 10)) {
      p.compileRow = row;
      if (p.previewMode) p.previewEntry = ChosenEntry(p);
    }
    // Turning preview on picks up the chosen row's entry, and turning it off clears the entry to
    // -1.
    if (ui.Check("Preview mode", p.previewMode)) p.previewEntry = p.previewMode ? ChosenEntry(p) : -1;
    const char* kinds[] = {"General Stats", "Building Sizes", "Detailed Sizes", "Current Building"};
    for (int k = 0; k < 4; ++k) {
      if (k) ui.SameLine();
      if (ui.Radio(kinds[k], p.reportKind == k)) p.reportKind = k;
    }
    std::string text = p.report.statsText;
    // Until a library has been compiled, the stats text shows for every report kind.
    if (const BuildingLibrary* library = LastCompiledLibrary()) {
      switch (p.reportKind) {
        case 1: text = FormatLibraryBaseSizeTable(*library); break;
        case 2: text = DumpLibraryDetails(*library); break;
        case 3: {
          // The file the entry came from, then the entry.
          const int entry = ChosenEntry(p);
          text = entry >= 0 ? p.report.rows[size_t(p.compileRow)] + "\n" + FormatLibraryBuildingInfo(*library, entry)
                            : "";
          break;
        }
        default: text = FormatLibraryStats(*library); break;
      }
    }
    ui.TextBox("##report", text, 520, 150);
    ui.Label(p.report.errorLine);
    ui.Label(p.report.statusLine);
    if (ui.Button("Done")) p.compileShown = false;
    ui.SameLine();
    // Stop is enabled only while a compile runs.
    if (ui.Button("Stop", IsBuildingCompileRunning())) StopBuildingCompile();
    ui.SameLine();
    ui.Button("List Errors");
  }
  ui.EndPanel();
}

// A compile of fewer buildings than the library in place (designs moved
// away, a tree emptied by mistake) replaces it only when the user says so:
// the game draws a building no design fits as a plain box.
void AskToReplaceWithFewer(EditorPanels& p) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Buildings compiled: %d. Buildings in the library in place: %d.\n"
                "A building no design fits is drawn as a plain box in the game.\n\n"
                "Replace the library with the smaller one?",
                p.report.compiledBuildings, p.report.heldBuildings);
  // A headless run gets the message box's default answer at once; in the window the answer comes
  // from DrawBox in a later frame.
  Ask(p, kEditorTitle, text, platform::BoxIcon::Question, platform::BoxButtons::YesNo,
      [&p](platform::BoxResult answer) {
        // Only Yes writes the smaller library; any other answer keeps the one in place.
        if (answer == platform::BoxResult::Yes) WriteCompiledLibrary(p.dataRoot, p.report);
        else KeepLibraryInPlace(p.report);
      });
}

}  // namespace

void DrawEditorPanels(platform::EditorUi& ui, BuildingEditor& e, EditorPanels& p, int width, int height) {
  // Drawn, so there is a window to ask in from now on.
  p.boxesInWindow = true;
  // While a compile runs only its dialog takes input.
  if (IsBuildingCompileRunning()) {
    CompileDialog(ui, p, width);
    return;
  }
  // The plan and the options are the window itself: the dialogs stay in
  // front of them.
  const int planHeight = std::min(height / 2, width);
  if (ui.BeginPanel(kEditorTitle, 0, 0, width, planHeight, true)) DrawPlanView(ui, e);
  ui.EndPanel();
  if (ui.BeginPanel(kOptionsTitle, 0, planHeight, width, height - planHeight, true)) {
    LoopSection(ui, e);
    LoopProperties(ui, e);
    EditorOptions(ui, e, p);
    TextureGroups(ui, e);
    BuildingProperties(ui, e);
    LoopOrder(ui, e, p);
    ControlPoints(ui, e);
    Actions(ui, e, p);
  }
  ui.EndPanel();
  // The file panels, the compile dialog and then the box are drawn last, in that order, so the box
  // comes out over everything else.
  FilePanels(ui, e, p, width);
  CompileDialog(ui, p, width);
  DrawBox(ui, p);
}

std::vector<std::string> ListDesignFiles(const std::string& dataRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  const fs::path folder = DesignSourceFolder(dataRoot);
  // The error_code forms keep the walk from throwing; a missing folder or any error ends the walk
  // with whatever was found.
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  // A bounded walk: a list to choose from, not an index of the disk.
  for (int seen = 0; !ec && it != end && seen < 20000; it.increment(ec), ++seen) {
    // Only regular files ending in ".cb" are listed, as paths relative to the folder with forward
    // slashes.
    if (!it->is_regular_file(ec) || it->path().extension() != ".cb") continue;
    files.push_back(it->path().lexically_relative(folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool ProcessBuildings(BuildingEditor& e, EditorPanels& p) {
  // The request is cleared first, so a refused call is not retried on the next pass.
  p.compileRequested = false;
  if (IsBuildingCompileRunning()) return false;
  p.compileShown = true;
  // Row, preview and report are reset before compiling, so no old row index or entry points into
  // the new library.
  p.compileRow = -1;
  p.previewEntry = -1;
  p.report = CompileReport{};
  p.report.replaceWithFewer = false;
  const bool ok = CompileBuildingLibrary(p.dataRoot, p.report);
  p.compileRan = true;
  e.previewDirty = true;
  // When the compile found fewer buildings than the library in place, whether to replace it is
  // asked now and may be answered in a later frame.
  if (p.report.awaitingReplace) AskToReplaceWithFewer(p);
  return ok;
}

void LoadDesignFile(BuildingEditor& e, EditorPanels& p, const std::string& path) {
  // The lambda copies path, so a load deferred until the question is answered still uses it.
  auto load = [&e, &p, path] {
    Show(p, LoadDesign(e, path));
    // The texture set field is resynced from the design that was just loaded.
    p.textureSetText = std::to_string(e.design->textureSet);
  };
  // With nothing unsaved the design loads at once; otherwise it loads only after a Yes.
  if (!HasUnsavedChanges(e)) return load();
  Ask(p, kEditorTitle, UnsavedChangesQuestion(e, "load " + path), platform::BoxIcon::Question,
      platform::BoxButtons::YesNo, [load](platform::BoxResult answer) {
        if (answer == platform::BoxResult::Yes) load();
      });
}

bool EditorMayEnd(const BuildingEditor& e, EditorPanels& p, PreviewState& preview) {
  // Once Yes has been given, every later call lets the editor end.
  if (p.quitConfirmed) return true;
  if (!preview.quit) return false;
  // The quit request is consumed on each call, so holding Escape raises it again rather than
  // repeating it here.
  preview.quit = false;
  if (!HasUnsavedChanges(e)) return true;
  // quitAsked keeps a second question from being queued while the first is still waiting; the
  // callback clears it.
  if (!p.quitAsked) {
    p.quitAsked = true;
    Ask(p, kEditorTitle, UnsavedChangesQuestion(e, "quit the editor"), platform::BoxIcon::Question,
        platform::BoxButtons::YesNo, [&p](platform::BoxResult answer) {
          p.quitAsked = false;
          p.quitConfirmed = answer == platform::BoxResult::Yes;
        });
  }
  // False while the question waits; true once it is answered Yes, whether by the message box just
  // now or by the window later.
  return p.quitConfirmed;
}

bool SaveDesignFileAs(BuildingEditor& e, EditorPanels& p, const std::string& path) {
  EditorMessage message;
  // The first try does not overwrite; an existing file comes back as kNeedsConfirmation.
  const SaveAsResult result = SaveDesignAs(e, path, false, message);
  if (result != SaveAsResult::kNeedsConfirmation) {
    Show(p, message);
    return result == SaveAsResult::kSaved;
  }
  // Answered now by the message box, or in a later frame in the window.
  auto saved = std::make_shared<bool>(false);
  Ask(p, kEditorTitle, path + " already exists.\nDo you want to replace it?", platform::BoxIcon::Question,
      platform::BoxButtons::YesNo, [&e, &p, path, saved](platform::BoxResult answer) {
        if (answer != platform::BoxResult::Yes) return;
        EditorMessage replaced;
        *saved = SaveDesignAs(e, path, true, replaced) == SaveAsResult::kSaved;
        Show(p, replaced);
        if (*saved) p.saveAsShown = false;
      });
  return *saved;
}

bool PreviewDescription(const BuildingEditor& e, const EditorPanels& p, BuildingDescription& out) {
  // Preview mode with a chosen entry shows that entry from the last compiled library; otherwise
  // the preview is rebuilt from the design being edited.
  if (p.previewMode && p.previewEntry >= 0) {
    out = BuildingDescription{};
    return InstantiateLibraryBuilding(LastCompiledLibrary(), p.previewEntry, out, 4);
  }
  return RebuildPreviewBuilding(e, out);
}
