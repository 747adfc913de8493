#pragma once
// The lists of numbers bench_ai_game takes on its command line: seeds,
// level ids and character rows, joined by commas; seeds also as ranges
// ("8101..8112"). A list that cannot be read whole is refused with what in
// it is wrong: a report that quietly played the first seed of "8101..8112"
// looked like a report on twelve.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NumberListRules {
  const char* what = "number";  // an item's name in the error ("seed")
  uint32_t min = 0, max = UINT32_MAX;
  bool ranges = false;  // "a..b" stands for a, a+1, ..., b
  size_t most = 10000;  // a range typed with a digit too many would ask for days of play
};

namespace number_list_detail {

inline std::optional<uint32_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace number_list_detail

// The numbers of `text` in its order into `out`; nothing when it is read
// whole, else the error, naming the item that is not a number, a range or
// in bounds, or the number given twice.
inline std::optional<std::string> ParseNumberList(std::string_view text, const NumberListRules& rules,
                                                  std::vector<uint32_t>& out) {
  using number_list_detail::Number;
  using number_list_detail::Quoted;
  std::vector<uint32_t> numbers;
  const std::string what = rules.what;
  const std::string form = rules.ranges ? what + "s as N, A..B or a list of them joined by commas"
                                        : what + "s as N or a list of them joined by commas";
  if (text.empty()) return "no " + what + " given: " + form;
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    const size_t dots = rules.ranges ? item.find("..") : std::string_view::npos;
    const std::optional<uint32_t> first = Number(item.substr(0, dots));
    const std::optional<uint32_t> last = dots == std::string_view::npos ? first : Number(item.substr(dots + 2));
    if (!first || !last) return Quoted(item) + " in " + Quoted(text) + " is not a " + what + ": " + form;
    if (*last < *first) return Quoted(item) + " runs backwards: the first " + what + " of a range comes first";
    if (*first < rules.min || *last > rules.max)
      return Quoted(item) + " is out of bounds: a " + what + " is " + std::to_string(rules.min) + " to " +
             std::to_string(rules.max);
    if (numbers.size() + (*last - *first) >= rules.most)
      return Quoted(text) + " holds more than " + std::to_string(rules.most) + " " + what + "s";
    for (uint64_t n = *first; n <= *last; ++n) {
      if (std::find(numbers.begin(), numbers.end(), static_cast<uint32_t>(n)) != numbers.end())
        return what + " " + std::to_string(n) + " is given twice in " + Quoted(text);
      numbers.push_back(static_cast<uint32_t>(n));
    }
  }
  out = std::move(numbers);
  return std::nullopt;
}
