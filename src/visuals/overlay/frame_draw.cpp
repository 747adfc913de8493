/*
 * Draws each frame and keeps the screen-mode state that decides what the frame shows. A single
 * FrameState holds the scene behind the menu, what the plan view remembers of the city panels, the
 * installed panel interface, the last loaded road decade and the previous frame's triangle count.
 * SetScreenMode writes the mode into the game-time word and then opens and closes panels through
 * the installed ScreenModePanels. GetDrawMode turns that mode into the scene DrawFrame draws.
 * DrawFrame can skip the frame; otherwise it loads road textures, sets up the camera, draws the
 * scene and then the overlay, and the overlay records the triangle count that the next frame's
 * debug text shows.
 */
#include "visuals/overlay/frame_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/debug_flags.h"
#include "engine/core/error.h"
#include "engine/core/maths.h"
#include "engine/core/system_settings.h"
#include "engine/input/camera_controller.h"
#include "engine/input/input_device.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_batch.h"
#include "engine/scene/entity.h"
#include "engine/scene/model.h"
#include "engine/scene/texture.h"
#include "platform/paths.h"
#include "session/game_clock.h"
#include "session/session_state.h"
#include "engine/core/run_state.h"
#include "ui/glyph_batcher.h"
#include "ui/layout_model.h"
#include "ui/text_rect.h"
#include "visuals/scene/auction_room.h"
#include "visuals/camera/city_picking.h"
#include "visuals/scene/city_scene.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/scene/scene_passes.h"
#include "visuals/scene/draw_distances.h"
#include "visuals/scene/fireworks.h"
#include "visuals/camera/game_camera.h"
#include "visuals/scene/night_windows.h"
#include "visuals/scene/shader_table.h"
#include "visuals/scene/sky.h"
#include "visuals/overlay/tutor_figure.h"

namespace {

// Decades are clamped to 0..7, so with RoadTextureFile's 1930 + 10 * decade the years run from
// 1930 to 2000.
constexpr int32_t kDecades = 8;
// The TGA header is read and only bytes 2 and 12 to 16 are checked; the pixels follow it directly.
constexpr int32_t kTgaHeader = 18;
constexpr int32_t kRoadSide = 256;
// 256 x 256 pixels of 4 bytes each gives 262144 bytes, the exact size read after the header.
constexpr size_t kRoadBytes = 0x40000;
constexpr int32_t kPauseTextWaiting = 1759;
constexpr int32_t kPauseTextSwitch = 1133;

// There is one static instance; ResetScreenModes replaces it whole but keeps the panels pointer.
struct FrameState {
  // The screen mode itself is the shell's game-time word (saved with the
  // game); the scene kept behind the menu is ours.
  int32_t menuScene = kDrawCity;
  // Written only when the plan view is entered from the city, and read only when the city view is
  // entered from the plan view.
  PlanViewMemory memory;
  // Not owned; when it is null, Panels() hands out a base object whose queries all answer closed.
  ScreenModePanels* panels = nullptr;
  // -1 matches no clamped decade, so the first hardware call always loads.
  int32_t roadDecade = -1;
  // Set at the end of DrawOverlay, so the debug text always shows the count of the frame before.
  int32_t lastTriangles = 0;
};

FrameState& Frame() {
  static FrameState state;
  return state;
}

// The fallback is a default base object whose methods do nothing, so mode switches run without
// panels installed.
ScreenModePanels& Panels() {
  static ScreenModePanels none;
  return Frame().panels ? *Frame().panels : none;
}

void CloseIfOpen(ScreenModePanels& p, ModePanel panel) {
  if (p.IsOpen(panel)) p.Close(panel);
}

void EnterPlanView(ScreenModePanels& p, int32_t previous) {
  // What was open in the city view is taken before anything closes, so the
  // city view can put it back (taken after the closes it would always read
  // "selection open, business closed").
  // The construction panel closes here as by its cancel, and every way out
  // of it brings the block's information back: so it counts as that.
  if (previous == kScreenCity)
    Frame().memory = {p.IsOpen(ModePanel::SelectionInfo) || p.IsOpen(ModePanel::Construction),
                      p.IsOpen(ModePanel::Business)};
  CloseIfOpen(p, ModePanel::Construction);
  CloseIfOpen(p, ModePanel::Rent);
  CloseIfOpen(p, ModePanel::Business);
  p.Open(ModePanel::SelectionInfo);
  p.Open(ModePanel::BlockMarkers);
  p.Open(ModePanel::CityOverview);
  CloseIfOpen(p, ModePanel::SelectionInfo);
  CloseIfOpen(p, ModePanel::Navigator);
  p.SetManagers(false, true, false);
  CamSetPlanView(-220, 1050, -30);
  CamSetMode(4);
}

// Panels are restored only when coming from the plan view; from the auction room or the menu, only
// the overview and markers close and the navigator opens.
void EnterCityView(ScreenModePanels& p, int32_t previous) {
  if (previous == kScreenPlan) {
    if (Frame().memory.selectionInfo) p.Open(ModePanel::SelectionInfo);
    if (Frame().memory.business) p.Open(ModePanel::Business);
  }
  CloseIfOpen(p, ModePanel::CityOverview);
  CloseIfOpen(p, ModePanel::BlockMarkers);
  p.Open(ModePanel::NavigatorButton);
  p.Open(ModePanel::Navigator);
  p.SetManagers(false, true, false);
}

// Exact float equality: when the eye sits on its look-at point the view direction is undefined,
// and DrawFrame skips the frame.
bool SameView(const CameraState& c) {
  return c.drawnEye.x == c.drawnLookAt.x && c.drawnEye.y == c.drawnLookAt.y &&
         c.drawnEye.z == c.drawnLookAt.z;
}

void DrawPlanView(CRenderer& r) {
  SetDrawRangesUnlimited();
  r.DisableFog();
  r.DisableLighting();     // operation 43: the board and the overlay models unlit
  r.DisableDepthWrite();   // operation 58: the board lies under everything
  r.SetShader(kShaderModulate);
  DrawPlanViewPasses(r);
  r.SetShader(kShaderNoDepth);
  r.SetShader(kShaderModulate);
}

// Decides both whether road textures are loaded and which path the city and auction passes take.
bool IsHardwareRenderer() { return g_RendererSettings.api == kApiDirect3D; }


// Fed to SetDetailFactor every frame; nothing in this file changes it from 100.
float& DetailPercent() {
  static float percent = 100.0f;
  return percent;
}

// Reads one decade picture into its texture's page; false (reported) when
// the file is missing, short or not a 256 x 256 32-bit picture.
bool LoadRoadPage(CRenderer* renderer, const std::string& file, int32_t slot,
                  std::vector<uint8_t>& buffer) {
  const CTexture* texture = TexSysGetTexture(slot);
  if (!texture) return false;
  const int32_t page = texture->pageIndex;
  uint32_t* pixels = TexSysPagePixels(page);
  const int32_t side = TexSysPageSize(page);
  // The page must be 1 to 256 pixels square, because the image is only ever halved down from 256.
  if (!pixels || side <= 0 || side > kRoadSide) return false;
  // A null file leaves read false and the header zeroed, so the check below reports it.
  std::FILE* f = platform::OpenGameFile(file, "rb");
  uint8_t header[kTgaHeader] = {};
  const bool read = f && std::fread(header, 1, kTgaHeader, f) == size_t(kTgaHeader) &&
                    std::fread(buffer.data(), 1, kRoadBytes, f) == kRoadBytes;
  if (f) std::fclose(f);
  // Width and height are little-endian 16-bit fields at bytes 12 to 15 of the TGA header.
  const int32_t width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
  // In TGA terms, type 2 is uncompressed true-colour and byte 16 is 32 bits per pixel; any other
  // file keeps the page's old pixels.
  if (!read || header[2] != 2 || header[16] != 32 || width != kRoadSide || height != kRoadSide) {
    ReportErrorF(1, "The road texture %s is missing or damaged; the road keeps its surface.",
                 file.c_str());
    return false;
  }
  // The page is marked used only after the file has passed every check.
  TexSysMarkPageUsed(page);
  auto* image = reinterpret_cast<uint32_t*>(buffer.data());
  // The buffer is halved in place until it matches the page: for a 64-pixel page that is 256 to
  // 128 to 64, two halvings.
  for (int32_t w = kRoadSide; w > side; w /= 2) TexSysHalveImage(image, w, w);
  for (int32_t i = 0; i < side * side; ++i) {
    const uint8_t* p = buffer.data() + 4 * size_t(i);
    uint8_t* to = reinterpret_cast<uint8_t*>(pixels + i);
    // TGA stores blue, green, red, alpha; bytes 0 and 2 are swapped so the page receives red,
    // green, blue, alpha.
    to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = p[3];
  }
  // With no renderer only the page's pixels change; nothing is sent to the device.
  if (renderer) renderer->DownloadTexturePage(page);
  return true;
}

}  // namespace

// ---- Screen modes -------------------------------------------------------------

void SetScreenModePanels(ScreenModePanels* panels) { Frame().panels = panels; }
ScreenModePanels* CurrentScreenModePanels() { return Frame().panels; }
int32_t GetScreenMode() { return GameTime().screenMode; }
int32_t GetDrawMode() {
  const int32_t mode = GetScreenMode();
  // Other modes serve directly as draw modes: city 0, auction 1, blank 2 (the special scene) and
  // plan 3 share their numbers.
  return mode == kScreenMenu ? Frame().menuScene : mode;
}
const PlanViewMemory& PlanMemory() { return Frame().memory; }

// Only the mode word is set; EnterCityView is not run, so panels stay as they were.
void ResetScreenModes() {
  ScreenModePanels* panels = Frame().panels;
  Frame() = FrameState{};
  Frame().panels = panels;
  GameTime().screenMode = kScreenCity;
}

int32_t SetScreenMode(int32_t mode) {
  FrameState& f = Frame();
  const int32_t previous = GetScreenMode();
  // The mode is written before any panel is touched, so panel code called below already reads the
  // new mode.
  GameTime().screenMode = mode;
  if (mode == kScreenMenu)
    f.menuScene = previous == kScreenAuction ? kDrawAuction : previous == kScreenPlan ? kDrawPlan : kDrawCity;
  ScreenModePanels& p = Panels();
  switch (mode) {
    case kScreenAuction: p.SetManagers(false, false, true); break;
    case kScreenPlan: EnterPlanView(p, previous); break;
    case kScreenMenu: p.SetManagers(true, false, false); break;
    // City, blank and any unlisted value all take this branch.
    default: EnterCityView(p, previous); break;
  }
  return previous;
}

// ---- Camera -------------------------------------------------------------------

float NearPlaneForEye(float eyeHeight) {
  // Worked values: eye 10 gives 1; eye 20 gives max(2, 4) = 4; eye 100 gives 10.
  if (eyeHeight < 15.0f) return 1.0f;
  return std::max(eyeHeight * 0.1f, 4.0f);
}

void SetupFrameCamera(CRenderer& r) {
  const CameraState& live = g_CameraState;
  if (CameraLocked()) {
    // The view shows the locked camera; culling follows the live one.
    const CameraState& lock = LockedCameraState();
    r.SetCameraPosition(lock.drawnEye.x, lock.drawnEye.y, lock.drawnEye.z);
    r.SetCameraTarget(lock.drawnLookAt.x, lock.drawnLookAt.y, lock.drawnLookAt.z);
    r.Reserved32(1);
    EntBeginFrame();
  }
  r.SetCameraPosition(live.drawnEye.x, live.drawnEye.y, live.drawnEye.z);
  r.SetCameraTarget(live.drawnLookAt.x, live.drawnLookAt.y, live.drawnLookAt.z);
  r.SetCameraUp(live.up.x, live.up.y, live.up.z);
  r.Reserved32(1);
  // Both the locked and the live setups are followed by Reserved32 and EntBeginFrame; the live
  // setup runs last and also sets the up vector.
  EntBeginFrame();
  r.UpdateCamera();
  // The near plane follows the live eye's height even while the camera is locked.
  r.SetDepthRange(NearPlaneForEye(live.drawnEye.y), kFarPlane);
  r.UpdateViewVolume();
}

// ---- Road textures ------------------------------------------------------------

std::string RoadTextureFile(int32_t decade, int32_t variant) {
  char name[64];
  // Decade 3, variant 1 gives "gamedata\roadtextures\road_1960_B.tga"; the decade is not clamped
  // here.
  std::snprintf(name, sizeof name, "gamedata\\roadtextures\\road_%d_%c.tga", 1930 + 10 * decade,
                variant ? 'B' : 'A');
  return name;
}

int32_t LastRoadDecade() { return Frame().roadDecade; }
void ResetRoadDecade() { Frame().roadDecade = -1; }

bool LoadDecadeTextures(CRenderer* renderer, int32_t decade, bool hardware) {
  const PresentationTextures& t = PresentationTextureSlots();
  return LoadDecadeTextures(renderer, decade, hardware, t.roadA, t.roadB);
}

bool LoadDecadeTextures(CRenderer* renderer, int32_t decade, bool hardware, int32_t roadA,
                        int32_t roadB) {
  // Returns before roadDecade is touched, so a later call on the hardware renderer still loads.
  if (!hardware) return false;
  const int32_t d = std::clamp(decade, 0, kDecades - 1);
  if (d == Frame().roadDecade) return false;
  // One buffer serves both pages in turn; each page's read overwrites it.
  std::vector<uint8_t> buffer(kRoadBytes);
  const int32_t slots[2] = {roadA, roadB};
  // A failed page is reported but not retried: the decade is still recorded, so the next attempt
  // waits for a decade change or ResetRoadDecade.
  for (int32_t i = 0; i < 2; ++i) LoadRoadPage(renderer, RoadTextureFile(d, i), slots[i], buffer);
  Frame().roadDecade = d;
  return true;
}

// ---- The frame ------------------------------------------------------------------

void RenderFrame() {
  if (DrawFrame())
    if (CRenderer* r = GetRenderer()) r->Present();
}

bool DrawFrame() {
  // These three run on every call, even for a frame that is then skipped.
  MathInitSineTable();
  SetDrawRangesUnlimited();
  SetDetailFactor(DetailPercent());
  CRenderer* r = GetRenderer();
  if (!r || !RunState().drawingEnabled) return false;
  // The skip happens before the clear, so the last presented picture stays on screen.
  if (SameView(g_CameraState)) return false;
  UpdateSunColours();
  LoadDecadeTextures(r, GameClock().decade, IsHardwareRenderer());
  ApplyPendingLightChange(r);
  const int32_t mode = GetDrawMode();
  r->SetClearEnable(mode == kDrawPlan, true);
  r->Clear();
  // When BeginFrame fails nothing is drawn, but DrawFrame still returns true, so RenderFrame still
  // presents.
  if (r->BeginFrame()) {
    // The room camera has a narrower lens than the city's: the room's
    // picture, the software renderer's backdrop, is drawn for it.
    r->SetFieldOfView(mode == kDrawAuction ? kAuctionRoomFieldOfView : kCityFieldOfView);
    SetupFrameCamera(*r);
    const SkyState& sky = Sky();
    r->SetDepthAndFogRanges(sky.sky, SkyFogStart(), SkyFogEnd(), 0.01f);
    r->SetShader(kShaderStartOfFrame);
    r->SetShader(kShaderModulate);
    // The sun's colour is also the highlight step, so lit faces that catch
    // the light (and models drawn with highlights) brighten towards it; the
    // fifth value is not read by the renderers.
    r->SetColourRamps(sky.sun, sky.ambient, sky.sun, 0, 8, 1.0f, sky.sunDirection.x,
                      sky.sunDirection.y, sky.sunDirection.z, 0);
    // kDrawSpecial is reached only from the blank screen mode, because menuScene is only ever
    // city, auction or plan.
    switch (mode) {
      case kDrawCity:
        DrawCityPasses(*r, IsHardwareRenderer());
        FireworksShow().Draw(*r);
        break;
      case kDrawAuction: DrawAuctionRoom(*r, IsHardwareRenderer()); break;
      case kDrawSpecial: r->DrawSpecial(); break;
      case kDrawPlan: DrawPlanView(*r); break;
      default: break;
    }
    // The lot outline is drawn after the scene and before the overlay, so the panels cover it.
    if (mode == kDrawCity || mode == kDrawPlan) DrawLotDragOutline();
    DrawOverlay(*r);
    r->EndFrame();
  }
  return true;
}

// ---- Overlay ----------------------------------------------------------------------

namespace {

// Returns a reference so SetInterfacePanels can replace the pointer; the pointer is never owned.
InterfacePanels*& InstalledPanels() {
  static InterfacePanels* panels = nullptr;
  return panels;
}

}  // namespace

void SetInterfacePanels(InterfacePanels* panels) { InstalledPanels() = panels; }

// Null pointer: a static base object whose Draw does nothing and whose queries return false or
// empty.
InterfacePanels& CurrentInterfacePanels() {
  static InterfacePanels none;
  return InstalledPanels() ? *InstalledPanels() : none;
}

int32_t LastTriangleCount() { return Frame().lastTriangles; }

std::vector<OverlayLine> DebugTextLines(int32_t mouseX, int32_t mouseY, float frameRate,
                                        int32_t lastTriangles) {
  const RendererStats& s = GetRendererStats();
  const CameraState& c = g_CameraState;
  char b[128];
  std::vector<OverlayLine> lines;
  // Each call copies the current contents of b, so b can be reused for the next line.
  auto add = [&](float x, float y) { lines.push_back({x, y, b}); };
  std::snprintf(b, sizeof b, "NormMouse %i %i\n", mouseX, mouseY), add(470, 400);
  std::snprintf(b, sizeof b, "framerate:- %f\n", double(frameRate)), add(470, 410);
  std::snprintf(b, sizeof b, "polycount:- %i\n", lastTriangles), add(470, 420);
  // For example, 200000 triangles at 60 frames per second gives 200000 x 60 x 0.000001 = 12.00
  // million.
  std::snprintf(b, sizeof b, "polys/sec:- %3.2fmillion\n",
                double(float(lastTriangles) * frameRate * 0.000001f)), add(470, 430);
  std::snprintf(b, sizeof b, "Verts Submitted :- %i\n", s.verticesSubmitted), add(5, 15);
  // Assumes indexed triangle lists, three indices per triangle.
  std::snprintf(b, sizeof b, "Tris Submitted  :- %i\n", s.indexTotal / 3), add(5, 25);
  std::snprintf(b, sizeof b, "DIPCalls        :- %i\n", s.drawCalls), add(5, 35);
  std::snprintf(b, sizeof b, "AvVertsPerCall  :- %i\n",
                s.drawCalls ? s.verticesSubmitted / s.drawCalls : 0), add(5, 45);
  std::snprintf(b, sizeof b, "FVFChanges      :- %i\n", s.vertexFormatChanges), add(5, 60);
  std::snprintf(b, sizeof b, "StateChanges    :- %i\n", s.stateChanges), add(5, 70);
  std::snprintf(b, sizeof b, "TexChanges      :- %i\n", s.textureChanges), add(5, 80);
  std::snprintf(b, sizeof b, "VBLocks(Discard):-%i\n", s.discardLocks), add(5, 95);
  std::snprintf(b, sizeof b, "VBLocks(OverW):-%i\n", s.noOverwriteLocks), add(5, 105);
  std::snprintf(b, sizeof b, " CamPos(%f, %f, %f)\n", double(c.drawnEye.x), double(c.drawnEye.y),
                double(c.drawnEye.z)), add(10, 450);
  std::snprintf(b, sizeof b, "CamTarg(%f, %f, %f)\n", double(c.drawnLookAt.x),
                double(c.drawnLookAt.y), double(c.drawnLookAt.z)), add(10, 460);
  return lines;
}

namespace {

// A line of the overlay: the interface's text in font 0, white, unwrapped.
void StartOverlayLine(CTextRect& line) {
  line.wordWrap = false;
  // The full 640 x 480 layout space with wrapping off, so a line never breaks.
  line.SetRect(0, 0, 640, 480);
}

void DrawOverlayLine(CTextRect& line, float x, float y) {
  // Colour 0 is used as the white described above; the text is placed by a layout origin rather
  // than by the rect.
  line.SetAllLinesColour(0);
  CLayoutEntity origin;
  origin.x = x;
  origin.y = y;
  line.Draw(&origin);
}

}  // namespace

void DrawOverlayText(float x, float y, std::string_view text) {
  CTextRect line;
  StartOverlayLine(line);
  // The statistics' formats end in a line break: one line each.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  line.AddText(text);
  DrawOverlayLine(line, x, y);
}

void DrawOverlay(CRenderer& r) {
  r.SetShader(kShaderStartOfFrame);
  r.SetShader(kShaderModulate);
  r.BeginOverlay();
  // A running cut scene replaces everything else: no panels, debug text or pause line, and
  // lastTriangles is not updated.
  if (CutScene().Running()) {
    r.Begin2D();
    CutScene().Draw();
    r.EndOverlay();
    return;
  }
  r.Begin2D();
  CurrentInterfacePanels().Draw();
  // The tutor and the money stand with the game view's panels: the menus
  // cover the game, them included.
  if (GetScreenMode() != kScreenMenu) {
    DrawTutorFigure(r);
    DrawMoneyAnimation(r, CurrentInterfacePanels().ShownPanelRects());
  }
  // Lighting is disabled only outside the menu.
  if (GetScreenMode() != kScreenMenu) r.DisableLighting();
  if (g_DebugFlags.DEBUGTEXT) {
    const float rate = GameScheduler().FramesPerSecond();
    for (const OverlayLine& l : DebugTextLines(int32_t(g_InputState.uiCursorX),
                                               int32_t(g_InputState.uiCursorY), rate,
                                               Frame().lastTriangles))
      DrawOverlayText(l.x, l.y, l.text);
    // Queued glyphs are flushed before the pause strip is drawn, so the debug lines come before
    // it.
    FlushGlyphBatches();
  }
  DrawPauseMessage(r);
  r.SetShader(kShaderModulate2);
  r.EndOverlay();
  // Read after EndOverlay, so the count includes the overlay; only the next frame's debug text
  // shows it.
  Frame().lastTriangles = r.GetTriangleCount();
}

int32_t PauseMessageTextId() {
  const CGamePauseState& pause = GamePauseState();
  if (!RunState().gameRunning) return 0;
  // Reason 2 is checked first and wins when both reasons are raised.
  if (pause.Count(2) > 0) return kPauseTextWaiting;
  if (pause.Count(3) > 0) return kPauseTextSwitch;
  return 0;
}

UIRect PauseStripRect(float textWidth, bool inAuctionRoom) {
  constexpr float kMargin = 20, kRoomTop = 96, kRoomHalf = 160;
  // City, width 200: half = min(320, 120) = 120, giving 200,450 to 440,480. Auction, width 400:
  // half = min(160, 220) = 160, giving 160,96 to 480,126. A negative width counts as 0.
  const float half = std::min(inAuctionRoom ? kRoomHalf : 320.0f, std::max(textWidth, 0.0f) / 2 + kMargin);
  const float top = inAuctionRoom ? kRoomTop : 450;
  return SetUIRect(320 - half, top, 320 + half, top + 30);
}

void DrawPauseMessage(CRenderer& r) {
  // While the menu is shown, the pause line here is never drawn.
  if (GetScreenMode() == kScreenMenu) return;  // the front end's set is shown
  const int32_t id = PauseMessageTextId();
  if (id == 0) return;
  CTextRect line;
  StartOverlayLine(line);
  line.AddTextId(id);
  const float width = float(line.LineWidth(0));
  const UIRect s = PauseStripRect(width, GetScreenMode() == kScreenAuction);
  const Vec3 strip[4] = {{s.x1, s.y1, 0.5f}, {s.x2, s.y1, 0.5f}, {s.x2, s.y2, 0.5f}, {s.x1, s.y2, 0.5f}};
  const uint32_t colour = kPauseStripColour;
  r.DrawFlatQuads(strip, 1, &colour);
  // Centred on x = 320, five rows below the strip's top.
  DrawOverlayLine(line, 320 - width / 2, s.y1 + 5);
  FlushGlyphBatches();
}

// ---- Scrolling texture coordinates ----------------------------------------------

void DrawScrollingUvEntity(CEntity& entity, float gameTime) {
  // Only the model of the entity's first handle is rewritten.
  CModel* model = entity.model ? ModSysGetModel(entity.model->handles[0]) : nullptr;
  if (model && model->positions && model->uv1) {
    // t = gameTime x 0.022875; at game time 100, V is shifted by 2.2875 x 0.1 = 0.22875.
    const float t = gameTime * 0.01525f * 1.5f;
    for (int32_t i = 0; i < model->vertexCount; ++i) {
      const Vec3& p = model->positions[i];
      // U depends only on x, and V on z plus time, so the texture scrolls along z at a scale of
      // 0.031 per unit.
      model->uv1[i] = {p.x * 0.31f * 0.1f, (t + p.z * 0.31f) * 0.1f};
    }
  }
  // The entity is drawn even when no coordinates could be rewritten.
  entity.Draw(PublishedViewMatrix());
}

// ---- Sprite batches ----------------------------------------------------------------

CSpriteBatch* SpriteBatches() {
  // Four static batches that live for the whole program; callers index the returned pointer 0 to
  // 3.
  static CSpriteBatch batches[4];
  return batches;
}

void CreateSpriteBatches(CRenderer* renderer, int32_t firstShaderTexturePage) {
  CSpriteBatch* b = SpriteBatches();
  b[0].Create(renderer, 512, 512, int32_t(0xFFFFAF7Fu), 1.0f);
  b[1].Create(renderer, 256, 512, -1, 1.0f);
  b[2].Create(renderer, 512, 512, -1, 1.0f);
  b[3].Create(renderer, 128, 512, -1, 2.5f);
  // Batch 3 is the only batch bound to a texture page here.
  b[3].SetTexture(firstShaderTexturePage);
}

void DestroySpriteBatches() {
  // All four batches are destroyed and then the fireworks show is reset.
  for (int i = 0; i < 4; ++i) SpriteBatches()[i].Destroy();
  FireworksShow().Reset();
}
