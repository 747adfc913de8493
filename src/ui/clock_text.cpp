/*
 * Turns an hour 0..23 into the clock's dial hour and its half-day word.
 */
#include "ui/clock_text.h"

#include "ui/text_rect.h"

int32_t DialHour(int32_t hour) {
  // 13 gives 1, while 0 and 12 give 12.
  const int32_t onDial = hour % 12;
  return onDial == 0 ? 12 : onDial;
}

int32_t HalfDayText(int32_t hour) { return hour <= 11 ? kMorningText : kAfternoonText; }

std::string ClockHourText(int32_t hour) { return FormatUiText(0, "%i%u", DialHour(hour), HalfDayText(hour)); }
