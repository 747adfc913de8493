// The dialog window on Dear ImGui in a small SDL window with an OpenGL 2
// context: the set-up dialogs and the installer run before any game window.
#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <map>
#include <string>

#include "platform/dialog_window.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "platform/sdl/imgui_support.h"

namespace platform {
namespace {

// One cached image. A zero texture with failed unset means the image has not been tried yet. A set
// failed flag stops Find from loading it again, so the error box shows at most once per path.
struct Picture {
  GLuint texture = 0;
  int width = 0, height = 0;
  bool failed = false;
};

// Implements DialogUi with Dear ImGui calls inside the one full-window ImGui window that
// ShowImGuiDialog begins each frame. Every control is placed at column_ horizontally, so each
// MoveTo sets the column for the controls that follow it, until the next MoveTo or BeginFrame.
class ImGuiDialogUi : public DialogUi {
 public:
  explicit ImGuiDialogUi(SDL_Window* window) : window_(window) {}
  // Deletes textures, so the ui must be destroyed while its OpenGL context is still current.
  // ShowImGuiDialog keeps it in a block that ends before the context is deleted.
  ~ImGuiDialogUi() override {
    for (auto& [path, picture] : pictures_)
      if (picture.texture) glDeleteTextures(1, &picture.texture);
  }

  void SetCaption(std::string_view caption) override {
    // The window title is set only when the caption changes. caption_ also feeds Id, so a new
    // caption gives every control a new ImGui ID.
    if (caption == caption_) return;
    caption_ = caption;
    SDL_SetWindowTitle(window_, caption_.c_str());
  }
  void Picture(std::string_view path) override {
    const struct Picture& picture = Find(path);
    if (!picture.texture) return;
    // Drawn on the background draw list and stretched over the whole display, beneath every
    // control, whatever the image's own size.
    ImGui::GetBackgroundDrawList()->AddImage(TextureId(picture), ImVec2(0, 0),
                                             ImGui::GetIO().DisplaySize);
  }
  void Image(std::string_view path) override {
    ImGui::SetCursorPosX(column_);
    const struct Picture& picture = Find(path);
    // Unlike Picture, drawn at its own pixel size at the cursor in the current column.
    if (picture.texture) ImGui::Image(TextureId(picture), ImVec2(float(picture.width), float(picture.height)));
  }
  // Controls after a MoveTo stay in its column, one below another.
  void MoveTo(int x, int y) override {
    column_ = float(x);
    ImGui::SetCursorPos(ImVec2(column_, float(y)));
  }
  void Label(std::string_view text) override {
    ImGui::SetCursorPosX(column_);
    // Wraps 16 pixels short of the window's right edge, whatever the column.
    ImGui::PushTextWrapPos(ImGui::GetIO().DisplaySize.x - 16);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
  }
  void CentredLine(std::string_view text, int y) override {
    // Larger than the controls' text, dark on the picture's light sky.
    ImGui::SetWindowFontScale(1.4f);
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    // Ignores column_ and places itself. The scale is set back to 1 afterwards, so later controls
    // keep their normal size.
    ImGui::SetCursorPos(ImVec2((ImGui::GetIO().DisplaySize.x - size.x) / 2, float(y)));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0x22, 0x32, 0x4A, 0xFF));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
  }
  bool Button(std::string_view text, bool enabled) override {
    ImGui::SetCursorPosX(column_);
    ImGuiEnabledScope e(enabled);
    // The column's buttons are one width; a label longer than the face
    // leaves ("Geavanceerde opties") is written a little smaller, a margin
    // clear of both edges, rather than filling the face to its last pixel.
    constexpr float kWidth = 140, kMargin = 6;
    // Example, taking FramePadding.x as 4: room = 140 - 2 * (4 + 6) = 120. A label 150 pixels wide
    // then gets scale 0.8, which shrinks it to 120.
    const float room = kWidth - 2 * (ImGui::GetStyle().FramePadding.x + kMargin);
    const float label = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    const float height = ImGui::GetFrameHeight();  // as tall as its neighbours
    if (label > room) ImGui::SetWindowFontScale(room / label);
    const bool clicked = ImGui::Button(Id(text).c_str(), ImVec2(kWidth, height));
    // Resets the scale so the next control isn't shrunk as well.
    ImGui::SetWindowFontScale(1.0f);
    return clicked;
  }
  // Framed, as the button the Return key presses.
  bool DefaultButton(std::string_view text, bool enabled) override {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
    const bool clicked = Button(text, enabled);
    ImGui::PopStyleVar();
    // Return counts only for an enabled button, and it counts for every DefaultButton drawn in
    // that frame.
    return clicked || (enabled && accept_);
  }
  bool Radio(std::string_view text, bool selected, bool enabled) override {
    ImGui::SetCursorPosX(column_);
    ImGuiEnabledScope e(enabled);
    // ImGui reports a click even on the item already selected. The && !selected makes Radio true
    // only when a different item is chosen.
    return ImGui::RadioButton(Id(text).c_str(), selected) && !selected;
  }
  bool Check(std::string_view text, bool& value, bool enabled) override {
    ImGui::SetCursorPosX(column_);
    ImGuiEnabledScope e(enabled);
    return ImGui::Checkbox(Id(text).c_str(), &value);
  }
  bool List(std::string_view id, const std::vector<std::string>& items, int& selected,
            bool enabled) override {
    ImGui::SetCursorPosX(column_);
    ImGuiEnabledScope e(enabled);
    // An out-of-range selected value, such as -1, shows an empty preview instead of indexing past
    // items.
    const char* preview = selected >= 0 && size_t(selected) < items.size() ? items[selected].c_str() : "";
    bool changed = false;
    ImGui::SetNextItemWidth(260);
    if (ImGui::BeginCombo(std::string(id).c_str(), preview)) {
      for (size_t i = 0; i < items.size(); ++i) {
        // Index IDs keep items with equal text apart inside the popup.
        ImGui::PushID(int(i));
        if (ImGui::Selectable(items[i].c_str(), int(i) == selected)) {
          // Picking the item already selected leaves changed false.
          changed = int(i) != selected;
          selected = int(i);
        }
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    return changed;
  }
  bool TextField(std::string_view id, std::string& text) override {
    ImGui::SetCursorPosX(column_);
    // Stretches to 16 pixels short of the right edge, starting at the column.
    ImGui::SetNextItemWidth(ImGui::GetIO().DisplaySize.x - column_ - 16);
    return ImGui::InputText(std::string(id).c_str(), &text);
  }
  bool CloseRequested() override { return closeRequested_; }

  // closeRequested: the close box or Escape; accept: Return or the
  // keypad's Enter, for the default button.
  void BeginFrame(bool closeRequested, bool accept) {
    // Must run before each call of the frame callback. It resets column_ to 8, its starting value.
    closeRequested_ = closeRequested;
    accept_ = accept;
    column_ = 8;
  }

 private:
  // Texts can repeat ("Device" twice); the caption page keeps them apart.
  std::string Id(std::string_view text) { return std::string(text) + "##" + caption_; }

  static ImTextureID TextureId(const struct Picture& picture) {
    // The GL texture name is widened through intptr_t into the pointer-sized ImTextureID that the
    // OpenGL2 backend reads back as a name.
    return reinterpret_cast<ImTextureID>(intptr_t(picture.texture));
  }
  const struct Picture& Find(std::string_view path) {
    // operator[] makes a default entry for a new path, so each path gets one cache slot, and
    // loading is tried until it succeeds or fails.
    auto& picture = pictures_[std::string(path)];
    if (!picture.texture && !picture.failed) Load(std::string(path), picture);
    return picture;
  }

  void Load(const std::string& path, struct Picture& picture) {
    SDL_Surface* bmp = SDL_LoadBMP(ResolveGamePath(path).c_str());
    // Only BMP files are read. ABGR8888 on a little-endian host gives bytes in R, G, B, A memory
    // order, which is what GL_RGBA with GL_UNSIGNED_BYTE reads.
    SDL_Surface* rgba = bmp ? SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (!rgba) {
      picture.failed = true;
      ShowMessageBox("Error", SDL_GetError(), BoxIcon::Information);
      if (bmp) SDL_FreeSurface(bmp);
      return;
    }
    picture.width = rgba->w;
    picture.height = rgba->h;
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The row length is given in pixels, so padded rows upload correctly. For example, a pitch of
    // 1024 bytes gives 256 pixels. It is reset to 0 afterwards so other uploads assume tight rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(bmp);
  }

  SDL_Window* window_;
  std::string caption_;
  std::map<std::string, struct Picture> pictures_;
  bool closeRequested_ = false;
  bool accept_ = false;
  float column_ = 8;
};

// The keys a dialog answers, as pressed since the last frame.
struct DialogKeys {
  bool accept = false;  // Return, the keypad's Enter
  bool cancel = false;  // Escape
};

void NoteDialogKey(const SDL_Event& event, DialogKeys& keys) {
  // Only fresh key presses count, so holding Return or Escape acts once, not at the auto-repeat
  // rate.
  if (event.type != SDL_KEYDOWN || event.key.repeat) return;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) keys.accept = true;
  if (key == SDLK_ESCAPE) keys.cancel = true;
}

// Opens a centred window at the spec's size with an OpenGL context, then runs frames until the
// callback returns false, and tears down in the reverse order of set-up. Returns false only when
// the window or context can't be made; in every other case it returns true once the callback ends.
bool ShowImGuiDialog(const DialogSpec& spec, const DialogFrame& frame) {
  SDL_Window* window = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, spec.width, spec.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    if (window) SDL_DestroyWindow(window);
    // The failure path also quits the video subsystem, balancing the caller's SDL_InitSubSystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  if (!spec.icon.empty()) {
    if (SDL_Surface* icon = SDL_LoadBMP(ResolveGamePath(spec.icon).c_str())) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  // Swap interval 1 lets each SDL_GL_SwapWindow wait for the display's refresh, so the loop
  // doesn't spin.
  SDL_GL_SetSwapInterval(1);
  ImGui::CreateContext();
  ImGui::StyleColorsDark();
  LoadImGuiFont(15.0f);
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL2_Init();
  {
    ImGuiDialogUi ui(window);
    for (bool running = true; running;) {
      bool close = CloseRequestPending();  // SIGTERM and the like close it too
      DialogKeys keys;
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        // Every event reaches ImGui's backend first, so its controls see the keys and the pointer
        // as well.
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
          close = true;
        NoteDialogKey(event, keys);
      }
      // While a list is open its keys are its own (Escape closes the list).
      const bool listOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
      ImGui_ImplOpenGL2_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("##dialog", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
      // Escape closes, and Return accepts, only while no popup is open. The close box, SDL_QUIT
      // and a pending close request always close.
      ui.BeginFrame(close || (keys.cancel && !listOpen), keys.accept && !listOpen);
      running = frame(ui);
      ImGui::End();
      ImGui::Render();
      // The viewport uses the spec's size, not a size read from the drawable.
      glViewport(0, 0, spec.width, spec.height);
      glClearColor(0.16f, 0.18f, 0.22f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
      SDL_GL_SwapWindow(window);
    }
  }
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  return true;
}

// Returns false when video can't start or the driver is offscreen or dummy; otherwise it shows the
// dialog.
bool RunImGuiDialog(const DialogSpec& spec, const DialogFrame& frame) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // A display nobody looks at (off-screen, dummy) could never be answered:
  // the dialog takes its default as headless.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) return false;
  return ShowImGuiDialog(spec, frame);
}

}  // namespace

void InstallSdlDialogWindows() { SetDialogBackend(RunImGuiDialog); }

// Skips the driver check, so the dialog is shown even under an offscreen or dummy driver.
bool RunSdlDialogWindowOnAnyDisplay(const DialogSpec& spec, const DialogFrame& frame) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  return ShowImGuiDialog(spec, frame);
}

}  // namespace platform
