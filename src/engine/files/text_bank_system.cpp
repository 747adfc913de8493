// CTextSystem: loading, conversion, format codes, layout, measuring, drawing.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/files/text_bank.h"

#include "engine/core/play_warning.h"

namespace {
// The line limit LayoutCodes uses when it is given no wrap width (zero or negative), so lines then
// end only at line feeds unless a line's width reaches this.
constexpr int32_t kNoWrapWidth = 999999;
// MeasureCodes starts its top here and lowers it to each glyph's vertical offset through std::min.
constexpr int32_t kNoOffsetYet = 999;
}  // namespace

// ---- Loading --------------------------------------------------------------

void CTextSystem::SetBank(TextBankData&& data) {
  bank_ = std::move(data);
  string_count_ = static_cast<uint32_t>(bank_.lengths.size());
  // starts_ has one entry more than there are strings, and string i spans starts_[i] to
  // starts_[i+1]. For example, lengths {3, 5} give starts {0, 3, 8}. The count and starts are
  // filled before TextCodes(0) is read below, because that call depends on both.
  starts_.resize(bank_.lengths.size() + 1);
  starts_[0] = 0;
  for (size_t i = 0; i < bank_.lengths.size(); ++i) starts_[i + 1] = starts_[i] + bank_.lengths[i];
  // A glyph code that no table entry names reads back as '?'.
  char_of_code_.fill('?');
  std::span<const uint8_t> table = TextCodes(0);
  // The table is walked from its end, so when two characters share one glyph code, the lower
  // character code is the one kept. For example, equal bytes at j = 1 and j = 33 map that code
  // back to 33.
  for (size_t j = table.size(); j-- > 0;) char_of_code_[table[j]] = static_cast<uint8_t>(32 + j);
}

// On a read failure the current bank stays as it was, and the error waits for TakeError.
bool CTextSystem::LoadTextBankFile(std::string_view base) {
  TextBankData data;
  TextError e = ReadTextBankFiles(base, data);
  if (e != kTextOk) {
    error_ = e;
    return false;
  }
  SetBank(std::move(data));
  return true;
}

bool CTextSystem::LoadTextBankFile(std::string_view base, std::string_view fallback, bool* usedBase,
                                   bool* usedFallback) {
  // Each bank on its own: a damaged fallback never costs a whole bank its texts.
  TextBankData english;
  // The fallback is read first in every case, so that its texts can fill the gaps of the chosen
  // bank.
  const TextError fallbackError = ReadTextBankFiles(fallback, english);
  TextBankData chosen;
  // A base that names the fallback itself is not read a second time. It counts as not read, and
  // the fallback alone becomes the bank.
  const bool own = base != fallback && ReadTextBankFiles(base, chosen) == kTextOk;
  if (usedBase) *usedBase = own;
  if (usedFallback) *usedFallback = fallbackError == kTextOk;
  // Only when neither bank reads does the call fail, and the fallback's error is the one kept.
  if (!own && fallbackError != kTextOk) {
    error_ = fallbackError;
    return false;
  }
  if (own) {
    FillMissingTexts(chosen, english);  // nothing to fill from a fallback that did not read
    SetBank(std::move(chosen));
  } else {
    SetBank(std::move(english));
  }
  return true;
}

// Replaces the texts from first_id on with those of another bank (a board's),
// whose string 1 becomes first_id. The string count stays: ids the other bank
// does not reach become empty, and its strings past the count are dropped.
bool CTextSystem::LoadTextBank(std::string_view base, int32_t first_id) {
  // first_id 0 is refused because string 0 is the character table. first_id equal to the count
  // passes, and then the bank is only rebuilt.
  if (first_id < 1 || static_cast<uint32_t>(first_id) > string_count_) {
    error_ = kTextIdOutOfRange;
    return false;
  }
  TextBankData other;
  TextError e = ReadTextBankFiles(base, other);
  if (e != kTextOk) {
    error_ = e;
    return false;
  }
  return ReplaceTextsFrom(std::move(other), first_id);
}

bool CTextSystem::ReplaceTextsFrom(TextBankData&& other, int32_t first_id) {
  if (first_id < 1 || static_cast<uint32_t>(first_id) > string_count_ || other.lengths.empty()) {
    error_ = kTextIdOutOfRange;
    return false;
  }
  TextBankData merged;
  auto first = static_cast<size_t>(first_id);
  merged.lengths.assign(bank_.lengths.begin(), bank_.lengths.begin() + first);
  // Ids 0 to first_id - 1 are kept with their bytes; starts_[first] is where string first begins.
  merged.bytes.assign(bank_.bytes.begin(), bank_.bytes.begin() + starts_[first]);
  // The other bank's string 0, its character table, is skipped: its strings from 1 on begin right
  // after it. Their bytes are copied as they stand.
  size_t source_start = other.lengths[0];
  // With a count of 10, first_id 8 and a bank of 3 strings, ids 8 and 9 take its strings 1 and 2.
  // With only 2 strings, id 9 gets length 0, and source_start stays put.
  for (size_t id = first, k = 1; id < string_count_; ++id, ++k) {
    uint16_t length = k < other.lengths.size() ? other.lengths[k] : 0;
    merged.lengths.push_back(length);
    merged.bytes.insert(merged.bytes.end(), other.bytes.begin() + source_start,
                        other.bytes.begin() + source_start + length);
    source_start += length;
  }
  SetBank(std::move(merged));
  return true;
}

bool CTextSystem::LoadCharTable(int32_t slot, std::string_view base) {
  // A slot out of range is reported as kTextCannotOpen.
  if (slot < 0 || slot >= kFontSlots) {
    error_ = kTextCannotOpen;
    return false;
  }
  current_font_ = slot;
  std::vector<GlyphRecord> glyphs;
  int32_t e = ReadFontTable(base, glyphs);
  if (e != 0) {
    error_ = e;
    return false;
  }
  // The glyphs are stored before the renderer's callback is asked. When it refuses, this call does
  // not mark the slot loaded.
  fonts_[slot] = std::move(glyphs);
  if (font_load_proc_ && !font_load_proc_(slot, base)) {
    error_ = kTextFontRefused;
    return false;
  }
  font_loaded_[slot] = true;
  return true;
}

// ---- Settings -------------------------------------------------------------

void CTextSystem::SelectFont(int32_t font) {
  // A font out of range is ignored and no error is recorded. The callback receives the current
  // style, which is -1 until one is set.
  if (font < 0 || font >= kFontSlots) return;
  current_font_ = font;
  if (font_proc_) font_proc_(current_font_, current_style_);
}

void CTextSystem::SetFontStyle(int32_t style) {
  current_style_ = style;
  // The callback is given the current font even when none has been selected yet (-1).
  if (font_proc_) font_proc_(current_font_, current_style_);
}

void CTextSystem::SetStyleEx(int32_t style, int32_t a, int32_t b, int32_t c) {
  // The style callback runs before the style is stored; font_proc_ is not called here.
  if (style_proc_) style_proc_(style, a, b, c);
  current_style_ = style;
}

void CTextSystem::SetFontScale(float scale) {
  // Scale and offset belong to the selected font slot. Before any font is chosen they are dropped.
  if (current_font_ >= 0) font_scales_[current_font_] = scale;
}

void CTextSystem::SetFontOffset(int32_t pixels) {
  if (current_font_ >= 0) font_offsets_[current_font_] = pixels;
}

bool CTextSystem::SetBreakLongWords(bool on) {
  const bool old = break_long_words_;
  break_long_words_ = on;
  return old;
}

bool CTextSystem::SetWordWrap(bool on) {
  bool old = word_wrap_;
  word_wrap_ = on;
  return old;
}

void CTextSystem::SetCurrencyTexts(int32_t symbol_id, int32_t position_id) {
  currency_symbol_text_ = symbol_id;
  currency_position_text_ = position_id;
}

// Returns the last error and resets it, so each fault is read once. A later fault overwrites an
// earlier one that was never taken.
int32_t CTextSystem::TakeError() {
  int32_t e = error_;
  error_ = kTextOk;
  return e;
}

const std::vector<GlyphRecord>* CTextSystem::Font(int32_t slot) const {
  // Null for a slot whose load has not succeeded.
  if (slot < 0 || slot >= kFontSlots || !font_loaded_[slot]) return nullptr;
  return &fonts_[slot];
}

// ---- Text access ----------------------------------------------------------

std::span<const uint8_t> CTextSystem::TextCodes(int32_t id) const {
  // Ids out of range give an empty span without recording an error, unlike CheckId.
  if (id < 0 || static_cast<uint32_t>(id) >= string_count_) return {};
  return {bank_.bytes.data() + starts_[id], bank_.lengths[id]};
}

bool CTextSystem::CheckId(int32_t id) {
  if (id >= 0 && static_cast<uint32_t>(id) < string_count_) return true;
  error_ = kTextIdOutOfRange;
  return false;
}

bool CTextSystem::GetTextAscii(std::string& out, int32_t id) {
  out.clear();
  if (!CheckId(id)) return false;
  // Each glyph code turns back into a character through char_of_code_, and unmapped codes come out
  // as '?'.
  for (uint8_t code : TextCodes(id)) out.push_back(static_cast<char>(char_of_code_[code]));
  return true;
}

bool CTextSystem::FormatAscii(std::string& out, int32_t id, TextArgs args) {
  out.clear();
  std::vector<uint8_t> codes;
  // The expanded text is cut at kFormatBufferLarge codes before it is turned back into characters.
  if (!ExpandFormat(codes, id, args, kFormatBufferLarge)) return false;
  for (uint8_t code : codes) out.push_back(static_cast<char>(char_of_code_[code]));
  return true;
}

uint8_t CTextSystem::CodeOf(char c) const {
  // Characters below 32 wrap around to a huge size_t index, so they get code 0, as do characters
  // past the table.
  auto index = static_cast<size_t>(static_cast<uint8_t>(c)) - 32;
  std::span<const uint8_t> table = TextCodes(0);
  return index < table.size() ? table[index] : 0;
}

void CTextSystem::AppendPlain(std::vector<uint8_t>& out, std::string_view plain,
                              size_t capacity) const {
  size_t table_size = TextCodes(0).size();
  for (char c : plain) {
    auto u = static_cast<uint8_t>(c);
    // A line feed becomes the two codes for backslash and n, the break LayoutCodes looks for. Both
    // are written only when both fit.
    if (u == '\n') {
      if (out.size() + 2 > capacity) return;
      out.push_back(CodeOf('\\'));
      out.push_back(CodeOf('n'));
      continue;
    }
    // Any other control character ends the conversion, and the rest of the string is dropped.
    if (u < 32) return;
    // A character past the table is skipped, but the characters after it are still converted.
    if (static_cast<size_t>(u - 32) >= table_size) continue;  // no glyph for it
    if (out.size() >= capacity) return;
    out.push_back(CodeOf(c));
  }
}

std::span<const uint8_t> CTextSystem::ConvertString(std::string_view plain) {
  scratch_.clear();
  // No capacity limit applies here, so the whole string is converted into scratch_, which the next
  // call overwrites.
  AppendPlain(scratch_, plain, std::numeric_limits<size_t>::max());
  return scratch_;
}

// ---- Format codes ---------------------------------------------------------

bool CTextSystem::ExpandFormat(std::vector<uint8_t>& out, int32_t id, TextArgs args,
                               size_t capacity) {
  out.clear();
  if (!CheckId(id)) return false;
  std::span<const uint8_t> text = TextCodes(id);
  // Format codes are found by glyph code, so each letter is compared through CodeOf and not as a
  // character.
  const uint8_t percent = CodeOf('%');
  size_t next_arg = 0;
  // put drops codes once capacity is reached, so long output is cut rather than refused.
  auto put = [&](uint8_t code) {
    if (out.size() < capacity) out.push_back(code);
  };
  auto put_codes = [&](std::span<const uint8_t> codes) {
    for (uint8_t c : codes) put(c);
  };
  // A digit is recognised by comparing the code with the table's codes for '0' to '9'; value
  // receives the digit.
  auto is_digit = [&](uint8_t code, int& value) {
    for (int d = 0; d < 10; ++d) {
      if (code == CodeOf(static_cast<char>('0' + d))) {
        value = d;
        return true;
      }
    }
    return false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t code = text[i];
    // A '%' that is the text's last code is kept as text.
    if (code != percent || i + 1 >= text.size()) {
      put(code);
      continue;
    }
    uint8_t letter = text[i + 1];
    if (letter == CodeOf('s') || letter == CodeOf('d') || letter == CodeOf('i')) {
      // A %s whose argument is a null string counts as missing, the same as running out of
      // arguments.
      if (next_arg >= args.size() || (letter == CodeOf('s') && args[next_arg].IsText() && !args[next_arg].Text())) {
        error_ = kTextMissingArgument;
        return false;
      }
      // A name where the text wants a number (or the other way round) would
      // show as 0 or nothing: refuse it, so the caller's fault is seen.
      if (args[next_arg].IsText() != (letter == CodeOf('s'))) {
        PlayWarningF("Text %d: argument %zu is a %s where the text wants a %s", id, next_arg + 1,
                     args[next_arg].IsText() ? "string" : "number", letter == CodeOf('s') ? "string" : "number");
        error_ = kTextWrongArgument;
        return false;
      }
      const TextArg& arg = args[next_arg++];
      // Steps over the letter, so the loop goes on after the format code.
      ++i;
      if (letter == CodeOf('s')) {
        AppendPlain(out, arg.Text(), capacity);
      } else if (letter == CodeOf('d')) {
        // Sixteen characters hold any int32 with its sign, which needs at most 11.
        char digits[16];
        auto r = std::to_chars(digits, digits + sizeof digits, arg.Int());
        AppendPlain(out, std::string_view(digits, static_cast<size_t>(r.ptr - digits)), capacity);
      } else {
        // %i takes an integer as a text id and inserts that text's codes without expanding them.
        // An id out of range inserts nothing.
        put_codes(TextCodes(arg.Int()));
      }
    } else if (letter == CodeOf('c')) {
      ++i;
      // %c inserts the currency symbol. When the position text starts with L or l, the symbol goes
      // where %c stands and the digits after it follow as ordinary text. Otherwise the digits are
      // copied first and the symbol follows, so "%c25" gives 25 and then the symbol.
      std::span<const uint8_t> side = TextCodes(currency_position_text_);
      bool left = !side.empty() && (side[0] == CodeOf('L') || side[0] == CodeOf('l'));
      if (!left) {
        int d;
        while (i + 1 < text.size() && is_digit(text[i + 1], d)) put(text[++i]);
      }
      put_codes(TextCodes(currency_symbol_text_));
    } else if (letter == CodeOf('b')) {
      ++i;
      // %b reads the digits after it as n. n is held at 1000000 or below, so n * 10 cannot
      // overflow, and the text at key_text_base_ + 4n + 2 is inserted. For example, base 100 with
      // "%b3" inserts text 114.
      int64_t n = 0;
      int d;
      while (i + 1 < text.size() && is_digit(text[i + 1], d)) {
        n = std::min<int64_t>(n * 10 + d, 1000000);
        ++i;
      }
      int64_t key_id = key_text_base_ + 4 * n + 2;
      // An id beyond the int32 range inserts nothing.
      if (key_id <= std::numeric_limits<int32_t>::max()) {
        put_codes(TextCodes(static_cast<int32_t>(key_id)));
      }
    } else {
      put(code);  // not a format code: the next code is ordinary text
    }
  }
  return true;
}

std::string CTextSystem::FormatArgKinds(int32_t id) {
  std::string kinds;
  if (!CheckId(id)) return kinds;
  std::span<const uint8_t> text = TextCodes(id);
  // Each '%' and the code after it are taken as one pair. Only s, d and i add a kind, so %c, %b
  // and other letters add none.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != CodeOf('%')) continue;
    for (char kind : {'s', 'd', 'i'})
      if (text[i + 1] == CodeOf(kind)) kinds.push_back(kind);
    ++i;  // the code's letter is not the start of another
  }
  return kinds;
}

int32_t CTextSystem::CountFormatCodes(int32_t id) {
  if (!CheckId(id)) return 0;
  std::span<const uint8_t> text = TextCodes(id);
  // Every '%' code is counted, whatever follows it: %c, %b and a lone trailing '%' all count.
  return static_cast<int32_t>(std::count(text.begin(), text.end(), CodeOf('%')));
}

// ---- Layout ---------------------------------------------------------------

const GlyphRecord* CTextSystem::Glyph(uint8_t code) const {
  // Null when no loaded font is current or when the code is past the font's table. Callers then
  // skip the code, so it has width 0.
  if (current_font_ < 0 || !font_loaded_[current_font_]) return nullptr;
  const std::vector<GlyphRecord>& font = fonts_[current_font_];
  return code < font.size() ? &font[code] : nullptr;
}

int32_t CTextSystem::CodeWidth(uint8_t code) const {
  const GlyphRecord* g = Glyph(code);
  if (!g) return 0;
  // The advance is (glyph width + letter spacing) times the font's scale, truncated. For example,
  // width 7, spacing 1 and scale 1.5 give 12.
  return static_cast<int32_t>((g->width + letter_spacing_) * font_scales_[current_font_]);
}

// French sets a blank before ":", ";", "?", "!" and "»" and after "«": such
// a blank keeps the sign on the word's line, which never starts with one.
bool CTextSystem::BlankHoldsOn(std::span<const uint8_t> codes, size_t blank) const {
  static constexpr char kAfterBlank[] = {':', ';', '?', '!', '\xBB'};
  // A sign missing from the table, which has code 0, never matches, so it holds no blank.
  const auto is = [&](size_t at, char c) { return at < codes.size() && CodeOf(c) != 0 && codes[at] == CodeOf(c); };
  if (blank > 0 && is(blank - 1, '\xAB')) return true;
  return std::any_of(std::begin(kAfterBlank), std::end(kAfterBlank), [&](char c) { return is(blank + 1, c); });
}

void CTextSystem::LayoutCodes(CStringBank& bank, int32_t wrap_width,
                              std::span<const uint8_t> text) {
  // A wrap width of zero or less means no wrapping width at all.
  const int32_t limit = wrap_width > 0 ? wrap_width : kNoWrapWidth;
  const uint8_t blank = CodeOf(' '), backslash = CodeOf('\\'), letter_n = CodeOf('n');
  // A word wider than the line is broken where the line ends, when asked:
  // a blank put in there ends the line.
  std::vector<uint8_t> codes(text.begin(), text.end());
  // d is where the current line starts and i is the code being measured. candidate is the last
  // place the line may end (-1 when there is none), and width is the line's width so far.
  size_t count = codes.size();
  std::vector<uint32_t> starts{0};
  size_t d = 0, i = 0;
  int64_t candidate = -1;
  int64_t width = 0;
  bool stopped = false;
  // end_line ends the line at code c, a blank or the n of a line feed. That code stays as the
  // line's last byte, and the next line starts at c + 1. Without word wrap the first line ends the
  // layout.
  auto end_line = [&](size_t c) {
    starts.push_back(static_cast<uint32_t>(c + 1));
    d = c + 1;
    i = d;
    width = 0;
    candidate = -1;
    if (!word_wrap_) stopped = true;
  };
  while (i < count && !stopped) {
    // A line feed ends the line wherever it stands, at a line's start too.
    if (i + 1 < count && codes[i] == backslash && codes[i + 1] == letter_n) {
      // The n is the line's end byte. The backslash stays inside the line and is turned into a
      // blank after the loop.
      end_line(i + 1);
      continue;
    }
    width += CodeWidth(codes[i]);
    // Once the width reaches the limit, even exactly, the line ends at the last candidate. The
    // codes after it are measured again on the next line.
    if (width >= limit && candidate >= 0) {
      end_line(static_cast<size_t>(candidate));
      continue;
    }
    // When no candidate exists, a blank is inserted at i and ends the line there. The condition i
    // > d keeps at least one code on each line, so this cannot repeat forever.
    if (width > limit && word_wrap_ && break_long_words_ && i > d) {
      codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(i), blank);
      ++count;
      end_line(i);
      continue;
    }
    if (i + 1 < count) {
      const bool breaks = codes[i + 1] == blank && !BlankHoldsOn(codes, i + 1);
      // Without word wrap every next position is a candidate, so the single line ends where the
      // limit is reached, and the rest is left out of the line starts.
      if (!word_wrap_ || breaks) candidate = static_cast<int64_t>(i + 1);
    }
    ++i;
  }
  // The last line's end accounts for the 0 appended below, which is that line's end byte.
  if (!stopped) starts.push_back(static_cast<uint32_t>(count + 1));
  std::vector<uint8_t> bytes = std::move(codes);
  // Every backslash except the final code becomes a blank, so no line feed leaves a visible
  // backslash.
  for (size_t k = 0; k + 1 < bytes.size(); ++k) {
    if (bytes[k] == backslash) bytes[k] = blank;
  }
  bytes.push_back(0);
  bank.Assign(bytes, starts);
}

bool CTextSystem::LayoutText(CStringBank& bank, int32_t wrap_width, int32_t id) {
  if (!CheckId(id)) return false;
  LayoutCodes(bank, wrap_width, TextCodes(id));
  return true;
}

bool CTextSystem::LayoutTwoTexts(CStringBank& bank, int32_t wrap_width, int32_t id1,
                                 int32_t id2) {
  if (!CheckId(id1) || !CheckId(id2)) return false;
  // The two texts are joined with one code 0 between them and laid out as a single text.
  std::vector<uint8_t> joined(TextCodes(id1).begin(), TextCodes(id1).end());
  joined.push_back(0);
  joined.insert(joined.end(), TextCodes(id2).begin(), TextCodes(id2).end());
  LayoutCodes(bank, wrap_width, joined);
  return true;
}

void CTextSystem::FormatPlainToBank(CStringBank& bank, int32_t wrap_width, std::string_view plain) {
  std::vector<uint8_t> codes;
  AppendPlain(codes, plain, std::numeric_limits<size_t>::max());
  LayoutCodes(bank, wrap_width, codes);
}

bool CTextSystem::FormatToBank(CStringBank& bank, int32_t wrap_width, int32_t id, TextArgs args) {
  std::vector<uint8_t> codes;
  // FormatToBank expands into up to kFormatBufferLarge codes, FormatToBankV into up to
  // kFormatBufferSmall.
  if (!ExpandFormat(codes, id, args, kFormatBufferLarge)) return false;
  LayoutCodes(bank, wrap_width, codes);
  return true;
}

bool CTextSystem::FormatToBankV(CStringBank& bank, int32_t wrap_width, int32_t id, TextArgs args) {
  std::vector<uint8_t> codes;
  if (!ExpandFormat(codes, id, args, kFormatBufferSmall)) return false;
  LayoutCodes(bank, wrap_width, codes);
  return true;
}

// ---- Measuring ------------------------------------------------------------

TextRect CTextSystem::MeasureCodes(int32_t x, int32_t y, std::span<const uint8_t> codes) const {
  // x and y pass through unchanged. The width adds up the advances as CodeWidth computes them, and
  // the height runs from the smallest vertical offset to the lowest scaled glyph bottom.
  TextRect r{x, y, 0, 0};
  int32_t bottom = 0, top = kNoOffsetYet;
  for (uint8_t code : codes) {
    const GlyphRecord* g = Glyph(code);
    if (!g) continue;
    float scale = font_scales_[current_font_];
    r.width += static_cast<int32_t>((g->width + letter_spacing_) * scale);
    bottom = std::max(bottom, g->vertical_offset + static_cast<int32_t>(scale * g->height));
    top = std::min(top, g->vertical_offset);
  }
  r.height = bottom - top;
  return r;
}

bool CTextSystem::MeasureText(TextRect& out, int32_t x, int32_t y, int32_t id) {
  if (!CheckId(id)) return false;
  out = MeasureCodes(x, y, TextCodes(id));
  return true;
}

void CTextSystem::MeasureString(TextRect& out, int32_t x, int32_t y, std::string_view plain) {
  out = MeasureCodes(x, y, ConvertString(plain));
}

bool CTextSystem::MeasureBankString(TextRect& out, int32_t x, int32_t y, const CStringBank& bank,
                                    uint32_t index) const {
  if (index >= bank.Count()) return false;
  std::span<const uint8_t> s = bank.String(index);
  // A laid-out line's last byte is its end code (a blank, the n of a line feed, or the final 0),
  // and it is not measured.
  out = MeasureCodes(x, y, s.empty() ? s : s.first(s.size() - 1));
  return true;
}

bool CTextSystem::MeasureFormatted(TextRect& out, int32_t x, int32_t y, int32_t id, TextArgs args) {
  std::vector<uint8_t> codes;
  if (!ExpandFormat(codes, id, args, kFormatBufferSmall)) return false;
  out = MeasureCodes(x, y, codes);
  return true;
}

float CTextSystem::BankStringBottom(const CStringBank& bank, uint32_t index) const {
  std::span<const uint8_t> s = bank.String(index);
  float bottom = 0.0f;
  // The k + 1 bound leaves out the line's end byte, as MeasureBankString does. The bottom never
  // goes below 0.
  for (size_t k = 0; k + 1 < s.size(); ++k) {
    if (const GlyphRecord* g = Glyph(s[k])) {
      bottom = std::max(bottom, g->vertical_offset + font_scales_[current_font_] * g->height);
    }
  }
  return bottom;
}

// ---- Drawing --------------------------------------------------------------

void CTextSystem::DrawCodes(float x, float y, float depth, std::span<const uint8_t> codes,
                            void* argument) const {
  // Nothing is drawn without a glyph callback.
  if (!glyph_proc_) return;
  for (uint8_t code : codes) {
    const GlyphRecord* g = Glyph(code);
    if (!g) continue;
    float scale = font_scales_[current_font_];
    // Width and height are passed scaled, while the font offset and the glyph's vertical offset
    // are added unscaled. x advances by the same truncated advance CodeWidth gives, so drawn and
    // measured widths agree.
    glyph_proc_(*g, static_cast<int32_t>(g->width * scale), static_cast<int32_t>(g->height * scale),
                x, y + static_cast<float>(font_offsets_[current_font_] + g->vertical_offset), depth,
                code, argument);
    x += static_cast<float>(static_cast<int32_t>((g->width + letter_spacing_) * scale));
  }
}

void CTextSystem::DrawBankString(float x, float y, float depth, uint32_t index,
                                 const CStringBank& bank, void* argument) const {
  std::span<const uint8_t> s = bank.String(index);
  if (s.empty()) return;
  // The line's end byte is left out, as in measuring.
  DrawCodes(x, y, depth, s.first(s.size() - 1), argument);
}

void CTextSystem::DrawString(float x, float y, std::string_view plain, void* argument) {
  if (plain.empty()) return;
  LayoutCodes(line_bank_, 0, ConvertString(plain));
  DrawBankString(x, y, 0.5f, 0, line_bank_, argument);
}

bool CTextSystem::DrawTextFormatted(float x, float y, int32_t id, TextArgs args, void* argument) {
  std::vector<uint8_t> codes;
  if (!ExpandFormat(codes, id, args, kFormatBufferSmall)) return false;
  DrawCodes(x, y, 0.5f, codes, argument);
  return true;
}

std::vector<std::array<int32_t, 8>> CTextSystem::GetGlyphRecords(std::string_view plain) {
  std::vector<std::array<int32_t, 8>> rows;
  for (uint8_t code : ConvertString(plain)) {
    const GlyphRecord* g = Glyph(code);
    std::array<int32_t, 8> row{};
    // A code without a glyph gives a row of zeros, so there is one row for each converted code.
    if (g) std::copy(std::begin(g->place), std::end(g->place), row.begin());
    rows.push_back(row);
  }
  return rows;
}
