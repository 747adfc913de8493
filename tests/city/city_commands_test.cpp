/*
 * Tests the console commands that set building figures and district colours against a small test
 * city. SetUp clears and re-registers the console commands, builds the city, installs a recording
 * visual service and captures every console line with its kind. It also gives each block one base
 * entity, indexed by block number, so colour changes can be checked on them. The memory manager is
 * initialised before those entities are allocated, and TearDown undoes each step: the old sink,
 * the default services, the entities and the heap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/city.h"
#include "city/city_entities.h"
#include "city_fixture.h"
#include "engine/core/console.h"
#include "engine/core/memory.h"

namespace {

// Keeps each label tint as a (block, colour) pair, so a test can count how many block labels a
// command recoloured.
struct TintRecorder : CityVisualServices {
  std::vector<std::pair<int32_t, uint32_t>> labels;
  void TintBlockLabel(int32_t block, uint32_t colour) override { labels.emplace_back(block, colour); }
};

class CityCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is emptied before registering so that only the commands registered here answer.
    ClearConsoleCommandTable();
    RegisterConsoleCommands();
    BuildTestCity();
    InitCityModel();
    StartCityStreets();
    SetCityVisualServices(&tints);
    // The blocks' base entities, one per block as the city makes them, on
    // the engine's heap.
    ASSERT_TRUE(MemoryManager().Init(0x100000, 16));
    CEntityHouse& bases = BlockBaseEntities();
    // Whatever the city setup left is dropped, so the set holds exactly kBlockCount entities,
    // added in block order with index equal to the block number.
    bases.Release();
    ASSERT_TRUE(bases.Allocate(kBlockCount));
    for (int32_t b = 0; b < kBlockCount; ++b) {
      CEntity e{};
      e.index = b;
      bases.Add(e);
    }
    // Text and kind go into parallel vectors, one entry per line. The sink replaced here is kept
    // so TearDown can put it back.
    previous = SetConsoleSink([this](std::string_view text, int kind) {
      lines.emplace_back(text);
      kinds.push_back(kind);
    });
  }
  void TearDown() override {
    SetConsoleSink(previous);
    RestoreDefaultCityServices();
    BlockBaseEntities().Release();
    MemoryManager().Shutdown();
  }
  std::vector<std::string> lines;
  std::vector<int> kinds;
  ConsoleSink previous;
  TintRecorder tints;
};

}  // namespace

// The figure is 16 bits and the fraction is cut, so 7.9 is stored and echoed as 7. The kind word
// is echoed in upper case.
TEST_F(CityCommands, BuildingFigures) {
  ExecuteConsoleCommand("BUILDINGRENT retail 7.9");
  EXPECT_EQ(g_BuildingKinds[kKindRetail].Figures[kFigureRent], 7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Building Rent Per Unit : RETAIL 7");
  EXPECT_EQ(kinds[0], kConsoleReply);

  struct Case {
    const char* line;
    int kind, figure;
    uint16_t stored;
    const char* reply;
  } cases[] = {
      {"buildingcostperunit LANDSCAPE 12", kKindLandscape, kFigureCostPerUnit, 12, "Building CostPerUnit : LANDSCAPE 12"},
      {"BUILDINGCOSTTODEMOLISH Residential 3", kKindResidential, kFigureCostToDemolish, 3,
       "Building CostToDemolsih : RESIDENTIAL 3"},
      {"BUILDINGTIMETOBUILD RETAIL 65535", kKindRetail, kFigureTimeToBuild, 65535,
       "Building TimeToBuild : RETAIL 65535"},
      {"BUILDINGTIMETODEMOLISH RETAIL 0", kKindRetail, kFigureTimeToDemolish, 0, "Building TimeToDemolish : RETAIL 0"},
      {"BUILDINGMAINTENANCECOST RETAIL 4", kKindRetail, kFigureMaintenanceCost, 4,
       "Building Maintenance Cost : RETAIL 4"},
      {"BUILDINGLIFEEXPECTANCY RETAIL 5.5", kKindRetail, kFigureLifeExpectancy, 5, "Building Life Expectancy : RETAIL 5"},
  };
  for (const Case& c : cases) {
    // Cleared on each pass, so lines[0] is this command's reply alone.
    lines.clear();
    ExecuteConsoleCommand(c.line);
    EXPECT_EQ(g_BuildingKinds[c.kind].Figures[c.figure], c.stored) << c.line;
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.reply);
  }
}

TEST_F(CityCommands, BuildingFigureErrors) {
  ExecuteConsoleCommand("BUILDINGRENT");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is missing"), std::string::npos) << lines[0];
  lines.clear();
  kinds.clear();
  ExecuteConsoleCommand("BUILDINGRENT castle 5");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error. Unrecognised building type CASTLE");
  EXPECT_EQ(kinds[0], kConsoleError);
  // A figure is 16 bits: a value it cannot hold is refused, the figure kept.
  for (const char* value : {"65536", "-1", "1e30", "nan", "-inf", "ten", "0x10", "1e1"}) {
    // Rent is set to 12 before each try, so an unchanged 12 proves the refused value stored
    // nothing. The reply names the word as typed and then shows the kept figure.
    g_BuildingKinds[kKindRetail].Figures[kFigureRent] = 12;
    lines.clear();
    ExecuteConsoleCommand((std::string("BUILDINGRENT RETAIL ") + value).c_str());
    EXPECT_EQ(g_BuildingKinds[kKindRetail].Figures[kFigureRent], 12) << value;
    EXPECT_EQ(lines, (std::vector<std::string>{"Error. BUILDINGRENT takes a number from 0 to 65535, not " +
                                                   std::string(value) + "; nothing changed",
                                               "Building Rent Per Unit : RETAIL 12"}));
  }
  // A value left out is named; the figure is shown as it stays.
  lines.clear();
  ExecuteConsoleCommand("BUILDINGRENT RETAIL");
  EXPECT_EQ(lines, (std::vector<std::string>{"Error. BUILDINGRENT is missing a number from 0 to 65535; nothing changed",
                                             "Building Rent Per Unit : RETAIL 12"}));
}

// Three numbers set red, green and blue, and alpha is forced to 255. The word 0xFF010203 packs
// alpha in the top byte, then 1, 2 and 3. Blocks 0, 1 and 6 carry this district's word, while
// block 8 keeps district 2's.
TEST_F(CityCommands, DistrictColour) {
  ExecuteConsoleCommand("DISTRICTCOLOUR district_lantern 1 2 3");
  const CDistrict& d = g_Districts[1];
  EXPECT_EQ(d.Colour[0], 1);
  EXPECT_EQ(d.Colour[1], 2);
  EXPECT_EQ(d.Colour[2], 3);
  EXPECT_EQ(d.Colour[3], 255);
  for (int b : {0, 1, 6}) EXPECT_EQ(g_Blocks[b].DistrictColour, 0xFF010203u);
  EXPECT_EQ(g_Blocks[8].DistrictColour, g_Districts[2].ColourWord());
  // The district's blocks' bases wear the colour; another district's not.
  for (int b : {0, 1, 6}) EXPECT_EQ(BlockBaseEntities().GetEntity(b)->colour, 0xFF010203u);
  EXPECT_NE(BlockBaseEntities().GetEntity(8)->colour, 0xFF010203u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Current colour: DISTRICT_LANTERN 1 2 3");

  // Two numbers store nothing, name the one left out and report the colour
  // as it is.
  lines.clear();
  ExecuteConsoleCommand("DISTRICTCOLOUR DISTRICT_LANTERN 9 9");
  EXPECT_EQ(d.Colour[0], 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"Error. DISTRICTCOLOUR is missing a number from 0 to 255; nothing changed",
                                             "Current colour: DISTRICT_LANTERN 1 2 3"}));

  // A byte is 0 to 255: 256 would carry into the next colour.
  ExecuteConsoleCommand("DISTRICTCOLOUR DISTRICT_LANTERN 0 256 0");
  // The refusal is followed by the current-colour line, so the error is the second-to-last line.
  EXPECT_EQ(lines[lines.size() - 2], "Error. DISTRICTCOLOUR takes a number from 0 to 255, not 256; nothing changed");
  EXPECT_EQ(lines.back(), "Current colour: DISTRICT_LANTERN 1 2 3");

  ExecuteConsoleCommand("DISTRICTCOLOUR DISTRICT_MOON 1 2 3");
  EXPECT_EQ(lines.back(), "Error. Unidentifiable district DISTRICT_MOON");
  EXPECT_EQ(kinds.back(), kConsoleError);
}

// Only TextColour changes. The recorder shows exactly three block labels retinted.
TEST_F(CityCommands, DistrictTextColour) {
  ExecuteConsoleCommand("DISTRICTTEXTCOLOUR DISTRICT_DOCKS 10 20 30");
  EXPECT_EQ(g_Districts[9].TextColour[0], 10);
  EXPECT_EQ(g_Districts[9].TextColour[2], 30);
  EXPECT_EQ(g_Districts[9].Colour[0], 133);  // the base colour is left alone
  EXPECT_EQ(tints.labels.size(), 3u);
  EXPECT_EQ(lines.back(), "Current text colour: DISTRICT_DOCKS 10 20 30");
}
