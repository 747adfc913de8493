#pragma once
// The one rule for a player's name that comes from another machine: a
// join's hello, a lobby slot, the host's set-up rows, the seats a game
// starts with. What is kept is what the fonts draw (no control codes, nor
// the code page's 0x80..0x9F, which a terminal takes for them), without the
// blanks round it, "Player" when nothing is left, at most a row's 31 bytes;
// a name another seat already shows (the host's own included) gets " 2",
// " 3" ... after it, cut so that the whole still fits. A name the rule gave
// comes out of it unchanged, so a machine that applies it again to rows
// another machine already named shows the same names.
#include <span>
#include <string>
#include <string_view>

class CPlayerTable;

inline constexpr size_t kSeatNameBytes = 31;

// The name under which a seat shows `name`; `held`: the names the other
// seats show.
std::string SeatName(std::string_view name, std::span<const std::string> held);
// The used seats' names in order, each against the used ones before it;
// an unused seat's name is emptied.
void SeatNames(std::span<std::string> names, std::span<const bool> used);
// The same for the set-up rows a game starts from.
void SeatSetupRowNames(CPlayerTable& table);
