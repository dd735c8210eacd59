#include "tests/fuzz/fuzz_targets.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/analysis/fdtd_exchange_file.h"
#include "engine/analysis/temp_array_files.h"
#include "engine/core/control_lines.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/core/settings_log.h"
#include "engine/elements/grating_coefficient_file.h"
#include "engine/elements/object_file.h"
#include "engine/option_table.h"
#include "engine/platform/file_error.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"
#include "engine/platform/terminal_console.h"
#include "engine/platform/unformatted_file.h"
#include "engine/waveoptics/stored_beam.h"
#include "tests/support/command_lines.h"

namespace lumavert::fuzz {
namespace {

namespace fs = std::filesystem;

using lumavert::testing::BlockStart;
using lumavert::testing::ControlRecord;
using lumavert::testing::KeyLine;

// Mesh size of the file readers that are given one: small, so that a huge header is refused
// rather than allocated.
constexpr int kReaderMesh = 16;

// A fresh directory for one input, removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "lumavert-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const fs::path& path() const { return path_; }

  // Writes `bytes` as the file `name` below the directory and returns its path.
  fs::path Write(const std::string& name, std::string_view bytes) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  fs::path path_;
};

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The engine run's surroundings, set once per process: no FFTW wisdom file, one thread, and a
// shell that ends at once should a fuzzed file ever reach the command shell.
void PrepareEngineEnvironment() {
  static const bool prepared = [] {
    setenv("LUMAVERT_FFTW_WISDOM", "off", 1);
    setenv("LUMAVERT_THREADS", "1", 1);
    setenv("LUMAVERT_NOWAIT", "1", 1);
    setenv("SHELL", "/bin/true", 1);
    return true;
  }();
  (void)prepared;
}

const EngineServices& FuzzServices() {
  static const EngineServices services = EngineProgramServices();
  return services;
}

// A SETTINGS.LOG that bounds the $JUMP lines of a session by kFuzzJumpBudget, the way a user
// lowers or raises the engine's bound: the key in columns 60-64, its value from column 67.
std::string JumpBudgetSettings() {
  std::string line(59, ' ');
  return line + "JUMPS  " + std::to_string(kFuzzJumpBudget) + "\n";
}

// The engine run in `dir` with `args`, `keys` on the keyboard and every window dropped. Status 2
// (internal error) is a finding; 0, 1 and 3 are the documented ends.
Finding RunEngineIn(const ScratchDirectory& dir, const std::vector<std::string>& args,
                    const std::string& keys) {
  PrepareEngineEnvironment();
  std::istringstream keyboard(keys);
  std::ostream discard(nullptr);  // the windows are not looked at
  TerminalStreams streams;
  streams.keyboard = &keyboard;
  streams.dialogue = &discard;
  streams.screen = &discard;
  streams.noWait = true;
  TerminalConsole console(streams);
  const int status = RunEngine(args, console, FuzzServices(), dir.path());
  if (status == kExitInternal) return "the engine run ended with the internal-error status";
  return std::nullopt;
}

// `commands` as COMMAND.DAT of a ZOOM run of the whole engine in a fresh directory, with nothing
// on the keyboard.
Finding RunCommandFile(std::string_view commands) {
  ScratchDirectory dir;
  dir.Write("SETTINGS.LOG", JumpBudgetSettings());
  dir.Write("RUN/COMMAND.DAT", commands);
  return RunEngineIn(dir, {"RUN", "ZOOM", "32", "11", "UseRays"}, "");
}

// An Interactive run in a fresh directory whose keys read the file `name`, holding the input.
Finding RunInteractiveReading(const std::string& name, std::string_view contents,
                              const std::string& keys) {
  ScratchDirectory dir;
  dir.Write("W1/" + name, contents);
  return RunEngineIn(dir, {"W1", "32", "11", "UseRays"}, keys);
}

Finding CommandFile(const std::uint8_t* data, std::size_t size) {
  return RunCommandFile(AsText(data, size));
}

// Answers the options ask for, as their key lines carry them.
constexpr std::string_view kAnswerWords[] = {
    "Y",         "N",     "SC",        "QV",   "APRX", "EXAC",   "PFOC",  "SG",   "GG",   "LG",
    "HG",        "UB",    "LD",        "C",    "G",    "X",      "Y",     "Z",    "XY",   "ALL",
    "Intensity", "Phase", "Amplitude", "Real", "Imag", "Binary", "ASCII", "TEST", "BEAM", "DEMO",
    "QUIT",      "ON",    "OFF",       "AIR",  "GLAS", "1",      "2",     "3",    "0",    "-1",
    "??",        "R",     "T",         "S",    "P",    "L",      "A",     "B"};

std::string FuzzedValue(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::string(provider.PickValueInArray(kAnswerWords));
    case 1:
      return std::to_string(provider.ConsumeIntegralInRange(-3, 300));
    case 2:
      return std::to_string(provider.ConsumeFloatingPointInRange(-1.0e4, 1.0e4));
    case 3: {
      const int count = provider.ConsumeIntegralInRange(2, 4);
      std::string values;
      for (int i = 0; i < count; ++i) {
        if (i > 0) values += ' ';
        values += std::to_string(provider.ConsumeIntegralInRange(-100, 5000));
      }
      return values;
    }
    case 4:
      return std::to_string(provider.ConsumeFloatingPoint<float>());
    default:
      return provider.ConsumeRandomLengthString(20);
  }
}

// One of the few labels a fuzzed file uses, so that control lines find the lines they name.
std::string FuzzedLabel(FuzzedDataProvider& provider) {
  return std::to_string(provider.ConsumeIntegralInRange(10, 12));
}

// A control line of every kind, naming the fuzzed labels.
std::string FuzzedControlRecord(FuzzedDataProvider& provider) {
  const std::string a = FuzzedLabel(provider);
  const std::string b = FuzzedLabel(provider);
  const std::string item = std::to_string(provider.ConsumeIntegralInRange(1, 3));
  const std::string heads[] = {
      "$INCREMENT#" + a + ",ITEM" + item + "...BY",
      "$MULTIPLY#" + a + ",ITEM" + item + "....BY",
      "$MAKE#" + a + ",ITEM" + item + std::string(1, provider.ConsumeIntegralInRange('!', 'z')) +
          "#" + b + ",ITEM1",
      "$JUMP#" + a + "_IF#" + b + ",ITEM" + item + "." +
          std::string(provider.PickValueInArray({"LT", "GT", "LE", "GE", "EQ", "NE", "lt"})) + ".",
      "$TAGS#" + a + ",ITEM" + item + "_#" + b + ",ITEM1",
  };
  return ControlRecord(provider.PickValueInArray(heads), FuzzedValue(provider),
                       provider.ConsumeBool() ? FuzzedLabel(provider) : "");
}

// Blocks of options chosen from the option table, each with a few well-formed key lines of
// fuzzed values, so that runs get past the first question of an option and deep into it.
Finding CommandBlocks(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::vector<OptionEntry>& options = FuzzServices().options;
  std::string commands = std::string(74, '!') + "#\n";
  const int blocks = provider.ConsumeIntegralInRange(1, 6);
  for (int block = 0; block < blocks && provider.remaining_bytes() > 0; ++block) {
    if (provider.ConsumeIntegralInRange(0, 4) == 0) {
      commands += FuzzedControlRecord(provider);
      continue;
    }
    const OptionEntry& option =
        options[provider.ConsumeIntegralInRange<std::size_t>(0, options.size() - 1)];
    commands += BlockStart();
    commands += KeyLine(option.heading.empty() ? "Option" : option.heading, option.word,
                        provider.ConsumeBool() ? FuzzedLabel(provider) : "");
    const int lines = provider.ConsumeIntegralInRange(0, 14);
    for (int line = 0; line < lines; ++line) {
      commands += KeyLine("Value", FuzzedValue(provider),
                          provider.ConsumeIntegralInRange(0, 8) == 0 ? FuzzedLabel(provider) : "");
    }
  }
  commands += BlockStart() + KeyLine("End of session", "QUIT");
  return RunCommandFile(commands);
}

Finding ControlLineTarget(const std::uint8_t* data, std::size_t size) {
  RecordReader records = RecordReader::FromText(AsText(data, size));
  while (records.Next()) (void)ParseControlLine(records.Record());
  return std::nullopt;
}

Finding SettingsLog(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  dir.Write("SETTINGS.LOG", AsText(data, size));
  (void)ReadSettingsLog(dir.path());
  return std::nullopt;
}

// The first bytes choose the record width and a list of moves; the rest is the file.
Finding Records(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const int width = provider.ConsumeIntegralInRange(1, 120);
  const std::vector<std::uint8_t> moves =
      provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange(0, 64));
  const int first = provider.ConsumeIntegralInRange(-100, 200);
  const int last = provider.ConsumeIntegralInRange(-100, 200);
  RecordReader records = RecordReader::FromText(provider.ConsumeRemainingBytesAsString(), width);
  for (const std::uint8_t move : moves) {
    switch (move % 3) {
      case 0:
        records.Next();
        break;
      case 1:
        records.Backspace();
        break;
      default:
        records.Rewind();
    }
    (void)Columns(records.Record(), first, last);
    (void)Column(records.Record(), first);
  }
  while (records.Next()) (void)Columns(records.Record(), first, last);
  return std::nullopt;
}

// Each line is read into a sequence of items whose kinds the first byte chooses; a line that
// ends before its items continues on the next, as a READ over several records does.
Finding ListDirected(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const std::uint8_t kinds = data[0];
  const std::vector<std::string> lines = SplitLines(AsText(data + 1, size - 1));
  std::size_t next = 0;
  while (next < lines.size()) {
    ListDirectedReader reader(lines[next++]);
    for (int item = 0; item < 6; ++item) {
      int integer = 0;
      float real = 0;
      double precise = 0;
      std::string text;
      std::complex<float> complex;
      ListDirectedStatus status = ListDirectedStatus::kOk;
      switch ((kinds >> item) % 5) {
        case 0:
          status = reader.Read(integer);
          break;
        case 1:
          status = reader.Read(real);
          break;
        case 2:
          status = reader.Read(precise);
          break;
        case 3:
          status = reader.Read(text);
          break;
        default:
          status = reader.Read(complex);
      }
      if (status == ListDirectedStatus::kEndOfRecord && next < lines.size()) {
        reader.Continue(lines[next++]);
      }
    }
  }
  return std::nullopt;
}

// Takes values from a record until it has none left, each of the kind its bytes choose in turn,
// so that every take meets every remainder of the record, the last one short of it.
void TakeAll(UnformattedRecordView& record) {
  const std::string bytes = record.Bytes();
  std::array<std::int32_t, 2> ints{};
  std::array<float, 2> reals{};
  std::array<std::complex<float>, 1> complexes{};
  for (std::size_t step = 0; step < 4 * bytes.size() + 4; ++step) {
    const unsigned char choice = bytes.empty() ? 0 : bytes[step % bytes.size()];
    try {
      switch ((choice + step) % 8) {
        case 0:
          (void)record.TakeInt32();
          break;
        case 1:
          (void)record.TakeReal();
          break;
        case 2:
          (void)record.TakeDouble();
          break;
        case 3:
          (void)record.TakeLogical();
          break;
        case 4:
          (void)record.TakeComplex();
          break;
        case 5:
          (void)record.TakeText(choice % 5);
          break;
        case 6:
          record.TakeInt32s(ints);
          record.TakeReals(reals);
          break;
        default:
          record.TakeComplexes(complexes);
      }
    } catch (const FileError&) {
      // Asked for more than the record holds: refused with a reason, as it must be.
    }
    if (record.Remaining() == 0) return;
  }
}

Finding Unformatted(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("DATA.BIN", AsText(data, size));
  try {
    UnformattedReader reader(file);
    while (std::optional<UnformattedRecordView> record = reader.ReadRecord()) TakeAll(*record);
  } catch (const FileError&) {
    // A damaged file is refused with a reason: what the reader must do.
  }
  return std::nullopt;
}

Finding StoredBeamTarget(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("BEAM.DST", AsText(data, size));
  for (const bool withRays : {true, false}) {
    try {
      (void)ReadStoredBeam(file, kReaderMesh, withRays);
    } catch (const StoredBeamError&) {
    }
  }
  return std::nullopt;
}

Finding FdtdImportTarget(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("FDTD.DAT", AsText(data, size));
  try {
    (void)ReadFdtdImport(file, kReaderMesh);
  } catch (const FdtdImportError&) {
  }
  return std::nullopt;
}

// A load into an empty TEMP array, then one that must match a shape.
Finding TempDataTarget(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("TEMP.DAT", AsText(data, size));
  RealArray buffer;
  if (!buffer.Allocate(kReaderMesh, kReaderMesh)) return std::nullopt;
  (void)ReadTempDataFile(file, kReaderMesh, buffer);
  (void)ReadTempDataFile(file, kReaderMesh, buffer, TempDataShape{3, 4});
  return std::nullopt;
}

Finding ObjectFileTarget(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("OBJECT.DAT", AsText(data, size));
  try {
    ObjectFileReader reader(file);
    (void)reader.ReadRows(kReaderMesh);
  } catch (const ObjectFileError&) {
  }
  return std::nullopt;
}

// The input as a system file imported at the GEOP menu: past the start-up boxes, GEOP with no
// system yet starts the definition at once, and FUZZ names the file.
Finding SystemFile(const std::uint8_t* data, std::size_t size) {
  return RunInteractiveReading("FUZZ.SYS", AsText(data, size),
                               "\n\n\nGEOP\nFUZZ\n\n\n\nQUIT\n\nQUIT\n");
}

// The input as a stack file MLYR imports for a small Gaussian beam, reflected at the stack.
Finding StackFile(const std::uint8_t* data, std::size_t size) {
  return RunInteractiveReading("FUZZ.STK", AsText(data, size),
                               "\n\nBEAM\nsg\n\n0 0\n60 60\n240 0\nN\n45 0\n1086=32\n1088=600\n\n"
                               "MLYR\nfuzz\n\n\n\n\n\nR\n\n0 0 0\n180 0 0\n0\nQUIT\n");
}

Finding GratingFile(const std::uint8_t* data, std::size_t size) {
  ScratchDirectory dir;
  const fs::path file = dir.Write("GRAT.DAT", AsText(data, size));
  try {
    (void)ReadGratingCoefficientFile(file, "GRAT.DAT", 1.0f, GratingFileProgress{});
  } catch (const UnacceptableGratingFile&) {
  }
  return std::nullopt;
}

constexpr std::array kTargets = {
    FuzzTarget{"command_file", CommandFile},
    FuzzTarget{"command_blocks", CommandBlocks},
    FuzzTarget{"control_line", ControlLineTarget},
    FuzzTarget{"settings_log", SettingsLog},
    FuzzTarget{"records", Records},
    FuzzTarget{"list_directed", ListDirected},
    FuzzTarget{"unformatted", Unformatted},
    FuzzTarget{"stored_beam", StoredBeamTarget},
    FuzzTarget{"fdtd_import", FdtdImportTarget},
    FuzzTarget{"temp_data", TempDataTarget},
    FuzzTarget{"object_file", ObjectFileTarget},
    FuzzTarget{"grating_file", GratingFile},
    FuzzTarget{"system_file", SystemFile},
    FuzzTarget{"stack_file", StackFile},
};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() { return kTargets; }

const FuzzTarget* FindFuzzTarget(std::string_view name) {
  const auto found = std::find_if(kTargets.begin(), kTargets.end(),
                                  [&](const FuzzTarget& target) { return target.name == name; });
  return found == kTargets.end() ? nullptr : &*found;
}

}  // namespace lumavert::fuzz
