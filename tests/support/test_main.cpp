// The main of every test program: GoogleTest's own, and a listener that appends each case it
// skips, with its reason, to the file that LUMAVERT_SKIPPED_CASES names, one line each, so that
// CI lists every skipped case. ctest reports a case that runs in a process of its own as
// skipped, but a table whose cases share one process as passed when some of them were skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class SkippedCases : public ::testing::EmptyTestEventListener {
 public:
  SkippedCases(std::string file, std::string program)
      : file_(std::move(file)), program_(std::move(program)) {}

  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    if (!result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
      if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
    }
    for (char& c : reason) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    const std::string line = program_ + ": " + info.test_suite_name() + "." + info.name() +
                             (reason.empty() ? "" : ": " + reason) + "\n";
    // One write of the whole line to a file opened for appending: the lines of test processes
    // running side by side never mix.
    const int descriptor = open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    if (write(descriptor, line.data(), line.size()) < 0) {
      // Nothing to do: the list is a report, and the case's own result stands.
    }
    close(descriptor);
  }

 private:
  std::string file_, program_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* file = std::getenv("LUMAVERT_SKIPPED_CASES"); file != nullptr && *file != 0) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkippedCases(file, argv[0]));
  }
  return RUN_ALL_TESTS();
}
