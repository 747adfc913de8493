/*
 * Compiles every design file under a data root's source tree into one building library and decides
 * whether to write it. CompileBuildingLibrary resets the report and walks the tree with Walk:
 * subfolders first, then the folder's files, each in name order. Every design is checked and added
 * as it is reached. FinishCompile then writes the library, refuses it, or leaves it waiting for
 * WriteCompiledLibrary or KeepLibraryInPlace. All entry points share one static CompileState: busy
 * blocks a second run, running is cleared by StopBuildingCompile and checked after each file, and
 * the compiled library stays there after the run.
 */
#include "editor/batch_compile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "editor/building_design.h"
#include "editor/library_compiler.h"

namespace fs = std::filesystem;

namespace {

// File names follow "%c%d%d_%c%d_00.cb"; the checks read the name up to
// character 5, which a shorter name does not have.
constexpr size_t kCheckedNameLength = 6;

struct CompileState {
  bool running = false;  // cleared by "Stop"
  bool busy = false;     // from start to end, "Stop" or not: no second run inside the first
  // The library being built; it is replaced at the start of each run and kept afterwards for
  // WriteCompiledLibrary and LastCompiledLibrary.
  std::unique_ptr<BuildingLibrary> library;
  std::function<void()> pump;
};

CompileState& State() {
  static CompileState state;
  return state;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf cuts off output longer than 1023 characters.
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void Pump() {
  if (State().pump) State().pump();
}

// The extension is compared case-insensitively, so ".CB" also counts; an entry whose type cannot
// be read counts as not a folder.
bool IsDesignFile(const fs::directory_entry& e) {
  std::string ext = e.path().extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::error_code ec;
  return ext == ".cb" && !e.is_directory(ec);
}

// A folder that cannot be opened yields no entries instead of an error; sorting by leaf name gives
// the same order on every machine.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) entries.push_back(e);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

struct Walk {
  CompileReport& report;
  BuildingLibrary& library;
  fs::path source;  // rows name files below it: a whole path leaves no room for the name

  // A design that cannot be read, fails its checks or cannot be compiled is
  // left out, named in the report; the rest still make the library.
  void Skip(const std::string& name) {
    if (report.skipped++ == 0) report.firstSkipped = name;
  }

  // False when the walk must end ("Stop").
  bool ProcessFile(const fs::path& path) {
    Pump();
    // Rows name the file relative to the source folder, with forward slashes on every platform.
    const std::string name = path.lexically_relative(source).generic_string();
    report.AddRow(name);
    // The index of the file's own row is taken before any message rows follow, so rowEntries can
    // mark that row with its library entry.
    const size_t row = report.rows.size() - 1;
    auto design = std::make_unique<BuildingDesign>();
    NewBuildingDesign(*design);
    std::string reason;
    if (!ReadBuildingDesign(*design, path.string(), &reason)) {
      report.AddRow("--> ERROR: Could not load (" + reason + ")");
      Skip(name);
    } else if (CheckDesignParameters(*design, path.filename().string(), report)) {
      const int32_t entry = AddBuildingToLibrary(library, *design, &reason);
      if (entry >= 0) report.rowEntries[row] = entry;
      else {
        report.AddRow("--> ERROR: " + reason);
        Skip(name);
      }
    } else {
      Skip(name);
    }
    // The statistics are refreshed after each file, so the dialog shows progress.
    report.statsText = FormatLibraryStats(library);
    if (!State().running) report.errorLine = "ERROR: Processing interrupted by user";
    Pump();
    // Stop takes effect here, once the current file has been handled.
    return State().running;
  }

  bool Folder(const fs::path& folder) {
    const std::vector<fs::directory_entry> entries = SortedEntries(folder);
    std::error_code ec;
    for (const auto& e : entries) {
      const std::string leaf = e.path().filename().string();
      // Subfolders are walked first, depth first; names beginning with '.' or '_' are passed over,
      // and a stop inside a subfolder ends the whole walk.
      if (e.is_directory(ec) && !leaf.empty() && leaf[0] != '.' && leaf[0] != '_' && !Folder(e.path())) return false;
    }
    for (const auto& e : entries)
      if (IsDesignFile(e) && !ProcessFile(e.path())) return false;
    return true;
  }
};

}  // namespace

// onRow sees the row before it is stored; rows and rowEntries grow together, so their indexes
// match.
void CompileReport::AddRow(std::string row, int32_t entry) {
  if (onRow) onRow(row);
  rows.push_back(std::move(row));
  rowEntries.push_back(entry);
}

namespace {
// An empty root is the working folder.
fs::path RootPath(std::string_view dataRoot) {
  std::error_code ec;
  const fs::path root = dataRoot.empty() ? fs::current_path(ec) : fs::absolute(fs::path(dataRoot), ec);
  // An empty root becomes the working folder and a relative one is made absolute; if either fails,
  // the root string is used as given.
  return ec ? fs::path(dataRoot) : root;
}
}  // namespace

std::string DesignSourceFolder(std::string_view dataRoot) {
  return (RootPath(dataRoot) / "data2" / "BuildEditorModels").string();
}

std::string LibraryOutputPath(std::string_view dataRoot) {
  return (RootPath(dataRoot) / "max" / "BuildEditorModels" / "BuildFile.dat").string();
}

bool CheckDesignParameters(const BuildingDesign& d, std::string_view fileName, CompileReport& report) {
  bool ok = true;
  auto warn = [&](std::string row) {
    report.AddRow(std::move(row));
    ok = false;
  };
  // Each failing check adds a row and clears ok, but the checks go on so that one design lists all
  // its problems.
  if (d.baseType < 1 || d.baseType > 2) warn(Format("--> WARNING: Invalid parameter / xBase = %d", d.baseType));
  if (d.floors < 1 || d.floors > 4) warn(Format("--> WARNING: Invalid parameter / xFloors = %d", d.floors));
  if (d.prestige < 1 || d.prestige > 3) warn(Format("--> WARNING: Invalid parameter / xPrestige = %d", d.prestige));
  if (d.person < 1 || d.person > 7) warn(Format("--> WARNING: Invalid parameter / xPerson = %d", d.person));
  if (d.width < 1 || d.width > 7 || d.depth < 1 || d.depth > 7)
    warn(Format("--> WARNING: Invalid size = %d x %d", d.width, d.depth));
  if (d.floors == 4) {
    bool repeats = false;
    for (int i = 0; i < d.loopCount && i < kMaxDesignLoops; ++i) repeats = repeats || d.loops[i].repeatMax > 1;
    if (!repeats) warn("--> WARNING: No repeatmax values on 4-floor building");
  }
  // The name checks read characters 0 to 5, so a stem shorter than six characters ends the checks
  // here.
  if (fs::path(fileName).stem().string().size() < kCheckedNameLength) {
    warn(Format("--> WARNING: Filename mismatch / filename '%.*s' is too short", static_cast<int>(fileName.size()),
                fileName.data()));
    return false;
  }
  // For "c32_m1_00.cb", character 0 is 'c' (xBase 1, while 'e' means xBase 2), characters 1 and 2
  // give a 3 x 2 base, and character 5 gives 1 floor.
  const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(fileName[0])));
  if ((d.baseType == 1 && base != 'c') || (d.baseType == 2 && base != 'e'))
    warn(Format("--> WARNING: Filename mismatch / xBase = %d, filename base = %c", d.baseType, fileName[0]));
  // Digits are compared as numbers: the stored sizes may be any int.
  auto digit = [&](size_t at) { return int(fileName[at]) - '0'; };
  // A non-digit character gives a value outside 0..9, so it never equals a size that passed the
  // range checks.
  if (digit(5) != d.floors)
    warn(Format("--> WARNING: Filename mismatch / xFloors = %d, filename floors = %c", d.floors, fileName[5]));
  if (digit(1) != d.width || digit(2) != d.depth)
    warn(Format("--> WARNING: Filename mismatch / Base size = %dx%d, filename base size = %cx%c", d.width, d.depth,
                fileName[1], fileName[2]));
  return ok;
}

namespace {

int32_t BuildingCount(const BuildingLibrary& library) { return int32_t(library.Buildings.size()); }

// The buildings of the library in place; 0 when there is none or it cannot
// be read (nothing of it would be lost).
int32_t HeldBuildings(const std::string& output) {
  auto held = std::make_unique<BuildingLibrary>();
  std::string reason;
  return LoadBuildingLibrary(output, *held, reason) ? BuildingCount(*held) : 0;
}

void SayLeftOut(CompileReport& report) {
  if (report.skipped == 1)
    report.errorLine = Format("WARNING: The design '%s' was left out (see its messages)", report.firstSkipped.c_str());
  else if (report.skipped > 1)
    report.errorLine = Format("WARNING: %d designs were left out, the first '%s' (see their messages)",
                              report.skipped, report.firstSkipped.c_str());
}

bool WriteLibrary(const std::string& output, CompileReport& report) {
  // Clearing awaitingReplace and the error line first lets this serve both the direct write and a
  // later WriteCompiledLibrary.
  report.awaitingReplace = false;
  report.errorLine.clear();
  const bool ok = SaveBuildingLibrary(output, *State().library);
  if (!ok) report.errorLine = Format("ERROR: Could not write the building library '%s'", output.c_str());
  else SayLeftOut(report);
  return ok;
}

// After a whole walk: writes the library unless it holds no building, or
// fewer than the one in place and the report does not allow that.
bool FinishCompile(std::string_view dataRoot, CompileReport& report) {
  const std::string output = LibraryOutputPath(dataRoot);
  report.compiledBuildings = BuildingCount(*State().library);
  // An empty library is not written, so the one in place is left untouched.
  if (report.compiledBuildings == 0) {
    report.errorLine = "ERROR: No design was compiled, so the building library was kept as it was";
    return false;
  }
  report.heldBuildings = HeldBuildings(output);
  // For example, 40 compiled against 52 held, with replaceWithFewer false: nothing is written and
  // the report waits for the caller's choice.
  if (report.compiledBuildings < report.heldBuildings && !report.replaceWithFewer) {
    report.awaitingReplace = true;
    report.errorLine = Format("WARNING: Fewer buildings compiled (%d) than the library in place holds (%d)",
                              report.compiledBuildings, report.heldBuildings);
    return false;
  }
  return WriteLibrary(output, report);
}

const char* StatusLine(bool ok) {
  return ok ? "STATUS: Files processed OK" : "STATUS: There was an error processing files";
}

}  // namespace

bool CompileBuildingLibrary(std::string_view dataRoot, CompileReport& report) {
  CompileState& state = State();
  // A call made while a run is going, for example from inside the pump hook, returns false at once
  // and changes nothing.
  if (state.busy) return false;
  state.busy = true;
  state.library = std::make_unique<BuildingLibrary>();
  report.errorLine.clear();
  report.statusLine = "STATUS: Working...";
  report.rows.clear();
  report.rowEntries.clear();
  report.awaitingReplace = false;
  state.running = true;

  const std::string source = DesignSourceFolder(dataRoot);
  Walk walk{report, *state.library, fs::path(source)};
  std::error_code ec;
  bool ok = fs::is_directory(source, ec);
  if (!ok) report.errorLine = Format("ERROR: No building design folder '%s'", source.c_str());
  // A missing folder, a stop or a walk that ended early all skip FinishCompile, so nothing is
  // written.
  ok = ok && walk.Folder(source) && state.running;
  if (ok) ok = FinishCompile(dataRoot, report);
  report.statusLine = report.awaitingReplace ? "STATUS: Waiting: the library in place is kept unless you replace it"
                                             : StatusLine(ok);
  // Both flags are cleared on every path, so the next run can start.
  state.running = false;
  state.busy = false;
  return ok;
}

bool WriteCompiledLibrary(std::string_view dataRoot, CompileReport& report) {
  // Writes only what a finished run left waiting; the library held in the state is the one that
  // run compiled.
  if (!report.awaitingReplace || State().busy || !State().library) return false;
  const bool ok = WriteLibrary(LibraryOutputPath(dataRoot), report);
  report.statusLine = StatusLine(ok);
  return ok;
}

void KeepLibraryInPlace(CompileReport& report) {
  if (!report.awaitingReplace) return;
  report.awaitingReplace = false;
  report.statusLine = "STATUS: The building library in place was kept as it was";
}

// Only clears the flag; the walk notices it after its current file.
void StopBuildingCompile() { State().running = false; }

bool IsBuildingCompileRunning() { return State().running; }

void SetCompilePumpHook(std::function<void()> pump) { State().pump = std::move(pump); }

const BuildingLibrary* LastCompiledLibrary() { return State().library.get(); }
