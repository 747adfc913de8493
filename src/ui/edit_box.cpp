#include "ui/edit_box.h"

#include <algorithm>
#include <cstring>

#include "ui/cursors.h"
#include "ui/draw_2d.h"
#include "ui/glyph_batcher.h"
#include "ui/layout_model.h"
#include "ui/panel.h"
#include "ui/panel_manager.h"
#include "ui/ui_services.h"

namespace {

// strchr also finds the string's terminator, so without the c != 0 test a zero byte would count as
// refused.
bool RefusedInFileName(uint8_t c) { return std::strchr("\"*/:<>?\\|", c) != nullptr && c != 0; }

}  // namespace

bool CEditBox::HitTest() {
  if (!clickable || !IsMouseOverRect(Rect(), OwnerModel())) return false;
  RequestCursor(kCursorHand, 1);
  return true;
}

// A box that is not clickable counts as enabled only while it is not being edited; in that case
// its text is laid out again by the names' rule and the pointer cursor is asked for.
bool CEditBox::IsEnabled() {
  if (clickable) return true;
  if (!active) {
    ShowBuffer();
    RequestCursor(kCursorPointer, 1);
  }
  return !active;
}

// A text wider than the box would run over whatever lies right of it.
// While it is being edited the box shows the end that fits with the caret
// (the caret types there), at its size; else, as the names the boxes hold
// (a lobby seat's, the name a session is hosted under), by the names' rule:
// smaller, then cut with "...".
void CEditBox::ShowBuffer() {
  std::string_view shown(buffer, size_t(length));
  if (!active) {
    text.ShowName(shown);
    return;
  }
  text.textScale = 1.0f;
  // While editing, leading characters are dropped one per pass until the rest fits on one line
  // with the caret after it.
  for (;;) {
    text.Clear();
    text.AddText(shown);
    if (shown.empty() || ShownFits()) return;
    if (active) shown.remove_prefix(1);
    else shown.remove_suffix(1);
  }
}

bool CEditBox::ShownFits() {
  text.Layout();
  if (text.LineCount() > 1) return false;
  // The caret must end at or before the box's right edge x2.
  return CaretLeft() + float(CaretSize().width) <= x2;
}

float CEditBox::CaretLeft() {
  text.Layout();
  if (text.LineCount() == 0) return text.x1;
  return std::max(float(text.lineX[0]), text.x1) + float(text.ShownLineWidth(0));
}

TextRect CEditBox::CaretSize() {
  TextRect letter;
  if (Ui().text == nullptr) return letter;
  SelectFont2D(text.font);
  Ui().text->MeasureString(letter, 0, 0, "I");
  return letter;
}

void CEditBox::Activate() {
  active = caretShown = true;
  OnEvent(kMsgLeftPressed, 0, 0);
}

void CEditBox::Deactivate() {
  Ui().chars.clear();
  if (!active) return;
  buffer[length] = '\0';
  caretShown = active = false;
  ShowBuffer();  // from its start again
}

int32_t CEditBox::GetText(std::string& out) const {
  out.assign(buffer, size_t(length));
  return length + 1;
}

void CEditBox::SetText(std::string_view source) {
  // The buffer holds one byte more than kEditBoxCapacity, so n is at most 127 and the terminator
  // always fits.
  const size_t n = std::min(source.size(), size_t(kEditBoxCapacity));
  std::memcpy(buffer, source.data(), n);
  buffer[n] = '\0';
  length = int32_t(n);
  caretShown = active;
  // The line height is fixed by the letter W, whatever the text holds.
  text.Clear();
  text.textScale = 1.0f;
  text.AddText("W");
  text.Layout();
  ShowBuffer();
}

bool CEditBox::TakeCharacter(uint8_t c, bool& enter) {
  if (fileNameMode && RefusedInFileName(c)) return false;
  // Backspace (8) removes the last character; on an empty buffer nothing changes and false is
  // returned.
  if (c == 8) {
    if (length == 0) return false;
    buffer[--length] = '\0';
    return true;
  }
  if (c == 13) {
    enter = true;
    return true;
  }
  // Other control characters are ignored; a printable one must pass the length caps and, when
  // widthLimit is set, the drawn width of the text with it added.
  if (c < 32) return false;
  if ((maxLength != -1 && length >= maxLength) || length >= kEditBoxCapacity) return false;
  if (widthLimit != -1) {
    std::string wider(buffer, size_t(length));
    wider.push_back(char(c));
    if (DrawnTextWidth(wider, text.font) > widthLimit) return false;
  }
  buffer[length++] = char(c);
  buffer[length] = '\0';
  return true;
}

int32_t CEditBox::OnEvent(int32_t type, int32_t, int32_t) {
  if (type == kMsgMouseLeft) {
    RequestCursor(kCursorPointer, 1);
  } else if (type == kMsgLeftPressed) {
    if (ownerPanel && ownerPanel->manager) ownerPanel->manager->SetKeyboardFocus(this);
    active = true;
    // Characters queued before the press are discarded.
    Ui().chars.clear();
    caretShown = true;
    ShowBuffer();
  } else if (type == kMsgCharacter && active && !Ui().chars.empty()) {
    const uint8_t c = Ui().chars.front();
    Ui().chars.pop_front();
    bool enter = false;
    // A refused character leaves the text and the caret untouched.
    if (!TakeCharacter(c, enter)) return 0;
    if (enter) {
      active = caretShown = false;
      if (parent) parent->OnEvent(kNotifyEditEnter, id, 0);
    }
    ShowBuffer();
    caretShown = active;
  }
  return 0;
}

void CEditBox::DrawSelf() {
  const CLayoutEntity* m = OwnerModel();
  text.Draw(m);
  if (!caretShown || Ui().text == nullptr) return;
  const TextRect letter = CaretSize();
  const float left = CaretLeft();
  // The caret's top sits 2 units below the top of the text's line, offset by the owning model's
  // position like the text.
  const float top = float(text.lineTop + 2);
  const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
  const UIRect caret{left + ox, top + oy, left + ox + float(letter.width), top + oy + float(letter.height), depth};
  DrawRect2DSolid(caret, PulseColour(caretColour), depth);
}
