// The login page's profile list and the new-profile answers: names the list
// cannot show are refused, the current profile is highlighted in view, and
// deleting never reaches outside the profiles folder.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/page_rules.h"
#include "frontend/profile_list.h"
#include "frontend_fixture.h"

namespace {

using ProfileListTest = FrontEndDataTest;

TEST_F(ProfileListTest, NamesOfThirtyTwoCharactersOrMoreAreNeitherListedNorMade) {
  const std::string longest(kProfileNameMax, 'a'), tooLong(kProfileNameMax + 1, 'b');
  ProfileList list;
  list.AddProfileName(tooLong, tooLong);
  list.AddProfileName(longest, "");
  ASSERT_EQ(list.Names(), std::vector<std::string>{longest});
  EXPECT_EQ(AnswerNewProfile(tooLong, list), NameAnswer::kRefuse);
  EXPECT_FALSE(PlayerProfile().CreateNew(tooLong));
  // A folder of that name made by hand is not shown either.
  dir_.Write("profiles/" + tooLong + "/settings.lua", "");
  list.Refresh("");
  EXPECT_TRUE(list.Names().empty());
}

TEST_F(ProfileListTest, TheCurrentProfileIsHighlighted) {
  for (int i = 0; i < 12; ++i) dir_.Write("profiles/P" + std::to_string(10 + i) + "/settings.lua", "");
  ProfileList list;
  list.Refresh("P20");
  EXPECT_EQ(list.Highlighted(), 10);
  EXPECT_TRUE(list.ButtonsEnabled());
  EXPECT_EQ(list.HighlightedName(), "P20");

  list.Refresh("P11");
  EXPECT_EQ(list.Highlighted(), 1);

  // A current name in another case is the folder it opens.
  list.Refresh("p20");
  EXPECT_EQ(list.HighlightedName(), "P20");

  // No current profile: nothing highlighted, Delete, OK and Cancel disabled.
  list.Refresh("Q20");
  EXPECT_EQ(list.Highlighted(), -1);
  EXPECT_FALSE(list.ButtonsEnabled());
  EXPECT_EQ(list.HighlightedName(), "");
}

TEST_F(ProfileListTest, TheListHoldsEveryName) {
  ProfileList list;
  for (int i = 0; i < 60; ++i) list.AddProfileName("N" + std::to_string(i), "N55");
  EXPECT_EQ(list.Names().size(), 60u);
  EXPECT_EQ(list.HighlightedName(), "N55");
}

TEST_F(ProfileListTest, NewProfileAnswers) {
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  ProfileList list;
  list.Refresh(PlayerProfile().name);
  EXPECT_FALSE(NameEntryOkEnabled(""));
  EXPECT_TRUE(NameEntryOkEnabled("x"));
  struct Case {
    const char* typed;
    NameAnswer answer;
  } cases[] = {
      {"", NameAnswer::kKeepEditing}, {"Ada", NameAnswer::kDuplicate}, {"Bea", NameAnswer::kCreate},
      {" Bea", NameAnswer::kRefuse},   {"Bea.", NameAnswer::kRefuse},   {"..", NameAnswer::kRefuse},
      {"a/b", NameAnswer::kRefuse},    {"ADA", NameAnswer::kDuplicate}, {"aDa", NameAnswer::kDuplicate},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerNewProfile(c.typed, list), c.answer) << c.typed;
  // A profile folder the list does not show is still a duplicate.
  dir_.Write("profiles/Hidden/settings.lua", "");
  EXPECT_EQ(AnswerNewProfile("Hidden", list), NameAnswer::kDuplicate);
  EXPECT_EQ(AnswerNewProfile("hIDDEN", list), NameAnswer::kDuplicate);
  // Made past the page, it takes no folder of another case either.
  const auto settings = [this] {
    std::ifstream in(dir_ / "profiles/Ada/settings.lua", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = settings();
  EXPECT_FALSE(PlayerProfile().CreateNew("aDA"));
  EXPECT_EQ(settings(), before);
}

TEST_F(ProfileListTest, DeletingNeverLeavesTheProfilesFolder) {
  namespace fs = std::filesystem;
  dir_.Write("outside/keep.txt", "keep");
  fs::create_directories(dir_ / "profiles");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "profiles/Link");
  EXPECT_FALSE(DeleteProfile("Link"));
  EXPECT_TRUE(fs::exists(dir_ / "outside/keep.txt"));

  // A real profile folder goes with what it holds, and only it.
  ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  dir_.Write("profiles/Ada/game.sav", "x");
  ASSERT_TRUE(DeleteProfile("Ada"));
  EXPECT_FALSE(fs::exists(dir_ / "profiles/Ada"));
  EXPECT_TRUE(fs::exists(dir_ / "profiles"));
}

}  // namespace
