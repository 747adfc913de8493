#pragma once
// The built-in start-up messages, in nine languages, for what is shown before
// the text banks are loaded (the set-up dialogs, the safe-mode offer and the
// fatal start-up messages) or told besides the program's own warnings (a
// profile that could not be written, a data file that gives people no day).
#include <cstdint>
#include <string_view>

// Column order of the languages.
enum StartupLanguage : int32_t {
  kLanguageEnglish = 0,
  kLanguageFrench,
  kLanguageGerman,
  kLanguageDutch,
  kLanguageSpanish,
  kLanguageSwedish,
  kLanguageNorwegian,
  kLanguageDanish,
  kLanguageFinnish,
  kLanguageCount
};

inline constexpr int32_t kStartupMessageCount = 50;
// The message told when the player's profile could not be written.
inline constexpr int32_t kProfileNotKeptMessage = 44;
// The message told when the timetables give some people no day.
inline constexpr int32_t kNoDayMessage = 45;
// The line a start after a crash puts before the safe-mode question.
inline constexpr int32_t kCrashSavedMessage = 47;
// Said after the screen size config.cfg holds where the display does not offer it.
inline constexpr int32_t kModeNotOfferedMessage = 48;
// The renderers' names as the launcher gives them.
inline constexpr int32_t kOpenGlNameMessage = 1;
inline constexpr int32_t kSoftwareRasterizerNameMessage = 2;
// Said when the renderer cannot be started; %s is its name.
inline constexpr int32_t kRendererFailedMessage = 49;

// Picks the language from its name, compared exactly (case matters): "f",
// "ger", "hol", "spa", "swe", "nor", "dan", "fin". Any other name leaves the
// index as it is (English at start).
void SetLanguageIndex(std::string_view language_name);
int32_t GetLanguageIndex();
// Back to English; for tests.
void ResetLanguageIndex();

// The message's text in the current language (UTF-8). An id outside the
// table, or one without a message, gives an empty text.
const char* GetStartupMessage(int32_t id);
