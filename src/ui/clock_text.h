#pragma once
// The game's hours as its clock shows them, in the game's language: the
// twelve-hour dial with the half day's word after it ("9 AM", "9 vorm.").
#include <cstdint>
#include <string>

inline constexpr int32_t kMorningText = 1374;
inline constexpr int32_t kAfternoonText = 1375;

// The dial's hour (12 for noon and midnight) of an hour 0..23.
int32_t DialHour(int32_t hour);
// The text id of the half day's word after the hour.
int32_t HalfDayText(int32_t hour);
// The hour alone, as "3 PM".
std::string ClockHourText(int32_t hour);
