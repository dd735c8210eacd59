// The session list on the offscreen platform: a real engine run's SESSION.DAT coloured line by
// line, following a file that grows after a click, another file opened, the printed page count
// and a document that was never saved.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/fixed_pitch_font.h"
#include "frontend/viewers/ui/session_list_view.h"
#include "tests/support/box_capture.h"
#include "tests/support/engine_run.h"
#include "tests/support/qt_application.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::RunEngineBinary;
using lumavert::testing::TempDir;
using testing::BoxCapture;
using testing::EnsureApplication;

// Drives the session list widget with files in a temporary folder and checks the state it reaches:
// its rows and colours, title, refresh timer, command answers and printed pages. Open ties the
// parts together by giving a document a path, adding the view to it and running the initial
// update, after which the session file of that folder is already listed. A session file therefore
// has to be written before Open if the first reading is to show it. Later lines arrive through a
// click, the timer or a direct read, and the file dialog and question box are replaced by
// callbacks.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline is a terminator here, so text ending in one yields no extra empty line: "a\n\nb\r\n"
// gives "a", "" and "b". A last line without a newline is still returned.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The colours as a reader of the file would assign them: a separator toggles a green block, a
// message line is red with the line above it and ends the block, an empty line ends it.
std::vector<int> ExpectedColours(const std::vector<std::string>& lines) {
  std::vector<int> codes;
  bool green = false;
  for (const std::string& line : lines) {
    // The search starts at the second character, so exactly seven underscores at the very start of
    // a line do not count. On an empty line the start lies past the end and find simply reports no
    // match.
    if (line.find("_______", 1) != std::string::npos) {
      codes.push_back(2);
      // The toggle comes after the code is stored, so the separator that closes a block is green
      // just like the one that opens it.
      green = !green;
    } else if (line.find("*******", 1) != std::string::npos) {
      // The line above turns red even if it was a separator or inside a green block. When the
      // message is the first line there is nothing to recolour, and back() on an empty vector
      // would be undefined.
      if (!codes.empty()) codes.back() = 1;
      codes.push_back(1);
      green = false;
    } else {
      // Once cleared, the flag stays off until the next separator, so a separator, "a", "" and "b"
      // give 2, 2, 0, 0.
      green = green && !line.empty();
      codes.push_back(green ? 2 : 0);
    }
  }
  return codes;
}

// Reads through the display role, so the result is what the user sees and not the raw file: a
// separator comes back with dashes in place of its underscores.
std::vector<std::string> ListedTexts(const CSessionListView& view) {
  std::vector<std::string> texts;
  const SessionLineModel& model = *view.Model();
  for (int row = 0; row < model.rowCount(); ++row) {
    texts.push_back(model.data(model.index(row), Qt::DisplayRole).toString().toStdString());
  }
  return texts;
}

class SessionListViewTest : public ::testing::Test {
 protected:
  // Qt needs the application object before any widget exists; the view is created later, in Open
  // or in a test body.
  SessionListViewTest() { EnsureApplication(); }

  // A document saved as COMMAND.DAT in `folder` and a session list made on it.
  CSessionListView& Open(const std::filesystem::path& folder) {
    // The path must be set before the initial update, because the list looks for its session file
    // in the document's folder. COMMAND.DAT itself need not exist there.
    document.SetPathName((folder / "COMMAND.DAT").string(), false);
    view = std::make_unique<CSessionListView>();
    // The document gets a plain pointer; the fixture's unique_ptr keeps ownership.
    document.AddView(view.get());
    view->resize(700, 400);
    view->OnInitialUpdate();
    return *view;
  }
  // Session and Append are tied to the RUN folder, so a test using them has to open that folder.
  std::string Session() const { return (dir / "RUN/SESSION.DAT").string(); }
  void Append(const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the list reads again.
    std::ofstream(Session(), std::ios::binary | std::ios::app) << text;
  }

  // Members are destroyed in reverse order: the view goes before the document it was added to, and
  // the folder goes last.
  TempDir dir;
  CDocument document;
  std::unique_ptr<CSessionListView> view;
};

TEST_F(SessionListViewTest, EngineSessionIsColouredLineByLine) {
  const std::string example =
      ReadFile(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  ASSERT_FALSE(example.empty());
  // The engine works on a copy inside the temporary folder, so its output lands there and not
  // beside the example.
  dir.Write("DEMO/COMMAND.DAT", example);
  const auto run = RunEngineBinary(dir.path(), {"DEMO", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;

  CSessionListView& list = Open(dir / "DEMO");
  const std::vector<std::string> lines = SplitLines(testing::ReadSessionLog(dir, "DEMO"));
  // A nearly empty log would let the comparison below pass without showing much.
  ASSERT_GT(lines.size(), 20u);
  const std::vector<int> expected = ExpectedColours(lines);
  // This has to stop the test on a mismatch, since the loop uses the model's row to index both
  // vectors.
  ASSERT_EQ(list.Model()->rowCount(), static_cast<int>(lines.size()));
  int green = 0;
  for (int row = 0; row < list.Model()->rowCount(); ++row) {
    const int code = list.Model()->Lines().Items()[static_cast<std::size_t>(row)].code;
    EXPECT_EQ(code, expected[static_cast<std::size_t>(row)])
        << "line " << row + 1 << ": " << lines[static_cast<std::size_t>(row)];
    green += code == kSessionGreen;
    const QVariant colour = list.Model()->data(list.Model()->index(row), Qt::ForegroundRole);
    // A plain line returns no colour at all, which leaves the view to draw it in its palette's
    // text colour.
    EXPECT_EQ(colour.isValid(), code != kSessionPlain);
  }
  EXPECT_GT(green, 0);
  testing::SaveScreenshot(list, QStringLiteral("session_list_demo"));
}

// "Failed to load font !" only on a machine without any fixed-pitch family; elsewhere the list
// draws in one, whatever the platform's own fixed font resolves to.
TEST_F(SessionListViewTest, DrawsInAFixedPitchFaceAndComplainsOnlyWithoutOne) {
  // Must exist before Open, so that a message raised while the view is being set up is captured.
  BoxCapture boxes;
  dir.Write("RUN/SESSION.DAT", "   ________\n   iiii WWWW\n");
  CSessionListView& list = Open(dir / "RUN");
  if (!FixedPitchFont(10)) {
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Failed to load font !"});
    return;
  }
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
  EXPECT_TRUE(QFontInfo(list.List()->font()).fixedPitch());
  const QFontMetrics metrics(list.List()->font());
  // Equal widths for the narrowest and widest letters confirm by measurement what the font merely
  // reports about itself.
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

TEST_F(SessionListViewTest, TitleNamesTheFileAndTheDocument) {
  dir.Write("RUN/SESSION.DAT", "one\n");
  CSessionListView& list = Open(dir / "RUN");
  EXPECT_EQ(list.GetFrameTitle().toStdString(),
            "(" + Session() + ") Session of " + (dir / "RUN/COMMAND.DAT").string());
  EXPECT_EQ(ListedTexts(list), std::vector<std::string>{"one"});
}

TEST_F(SessionListViewTest, SessionFileIsFoundInAnyCase) {
  dir.Write("RUN/session.dat", "lower case\n");
  CSessionListView& list = Open(dir / "RUN");
  EXPECT_EQ(list.FilePath().toStdString(), (dir / "RUN/session.dat").string());
  EXPECT_EQ(ListedTexts(list), std::vector<std::string>{"lower case"});
}

TEST_F(SessionListViewTest, AfterAClickAppendedLinesShowAtTheNextTick) {
  dir.Write("RUN/SESSION.DAT", "one\n");
  CSessionListView& list = Open(dir / "RUN");
  list.show();
  EXPECT_FALSE(list.RefreshTimer().isActive());
  Append("two\n");
  // Mouse events of a Qt item view arrive at its viewport, so the click goes there and not to the
  // list itself.
  QTest::mouseClick(list.List()->viewport(), Qt::LeftButton);
  // No event loop has run since the click, so the click itself read the new line; the timer only
  // serves later changes.
  EXPECT_EQ(ListedTexts(list), (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(list.RefreshTimer().isActive());
  EXPECT_EQ(list.RefreshTimer().interval(), 2000);

  Append("  _______________\nthree\n");
  // The wait runs the event loop so the timer can fire. It returns as soon as the fourth row
  // appears, and 20000 ms leaves room for about ten ticks of 2000 ms on a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.Model()->rowCount() == 4; }, 20000));
  EXPECT_EQ(ListedTexts(list),
            (std::vector<std::string>{"one", "two", "  ---------------", "three"}));
  testing::SaveScreenshot(list, QStringLiteral("session_list_grown"));

  // A new session replaces the file: the list starts again from its first line.
  dir.Write("RUN/SESSION.DAT", "new session\n   ******* ERROR\n");
  // The list held four rows, so a count of two can only come from starting again, not from
  // appending.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.Model()->rowCount() == 2; }, 20000));
  EXPECT_EQ(ListedTexts(list), (std::vector<std::string>{"new session", "   ******* ERROR"}));
  // The first line is ordinary text; it is red because the message below it recolours the line
  // above.
  EXPECT_EQ(list.Model()->Lines().Items()[0].code, kSessionRed);
  testing::SaveScreenshot(list, QStringLiteral("session_list_replaced"));
}

TEST_F(SessionListViewTest, LongerLineWidensEveryItem) {
  dir.Write("RUN/SESSION.DAT", "short\n");
  CSessionListView& list = Open(dir / "RUN");
  list.show();
  // Row 0 holds the short line throughout, so any growth in its width must come from the longer
  // line added below it.
  const int before = list.List()->visualRect(list.Model()->index(0)).width();
  Append(std::string(300, 'w') + "\n");
  list.ReadNewLines();
  // Item views postpone their layout, so pending events are handled before the rectangles are
  // measured again.
  QCoreApplication::processEvents();
  const QRect first = list.List()->visualRect(list.Model()->index(0));
  const int needed = QFontMetrics(list.List()->font()).horizontalAdvance(QString(300, 'w'));
  EXPECT_GT(first.width(), before);
  EXPECT_GE(first.width(), needed);
}

TEST_F(SessionListViewTest, FileOpenShowsAnotherFileTitledByItsPath) {
  dir.Write("RUN/SESSION.DAT", "one\n");
  dir.Write("OTHER/OLD.DAT", "old 1\nold 2\n");
  CSessionListView& list = Open(dir / "RUN");
  QString askedIn;
  // Stands in for the file dialog: a path means a file was chosen, nullopt means Cancel. It also
  // records the folder the dialog would start in.
  list.chooseFile = [&](const QString& folder) -> std::optional<QString> {
    askedIn = folder;
    return QString::fromStdString((dir / "OTHER/OLD.DAT").string());
  };
  // A file not named SESSION.DAT is shown once the user says so.
  std::vector<std::string> questions;
  list.askYesNo = [&](const std::string& text) {
    questions.push_back(text);
    return true;
  };
  ASSERT_TRUE(list.OnCmdMsg(kIdFileOpen));
  EXPECT_EQ(questions,
            std::vector<std::string>{NotASessionFileQuestion((dir / "OTHER/OLD.DAT").string())});
  EXPECT_EQ(askedIn.toStdString(), (dir / "RUN").string());
  // A file opened by hand is titled by its path alone, without the "Session of" part that names
  // the document.
  EXPECT_EQ(list.GetFrameTitle().toStdString(), (dir / "OTHER/OLD.DAT").string());
  EXPECT_EQ(ListedTexts(list), (std::vector<std::string>{"old 1", "old 2"}));

  list.chooseFile = [](const QString&) -> std::optional<QString> { return std::nullopt; };
  // Cancel still counts as handling the command, so the call returns true while the title stays.
  ASSERT_TRUE(list.OnCmdMsg(kIdFileOpen));
  EXPECT_EQ(list.GetFrameTitle().toStdString(), (dir / "OTHER/OLD.DAT").string());
}

// No to the question, or Cancel in the file dialog: the list keeps the file it showed, and the
// dialog's Cancel asks nothing.
TEST_F(SessionListViewTest, FileOpenAnsweredNoOrCancelledKeepsTheShownFile) {
  dir.Write("RUN/SESSION.DAT", "one\n");
  dir.Write("OTHER/OLD.DAT", "old 1\nold 2\n");
  CSessionListView& list = Open(dir / "RUN");
  const std::string title = list.GetFrameTitle().toStdString();
  const std::vector<std::string> shown = ListedTexts(list);
  // Makes sure the list starts with content unlike OLD.DAT's, so that "unchanged" below means
  // something.
  ASSERT_EQ(shown, std::vector<std::string>{"one"});
  std::vector<std::string> questions;
  list.askYesNo = [&](const std::string& text) {
    questions.push_back(text);
    return false;
  };
  list.chooseFile = [&](const QString&) -> std::optional<QString> {
    return QString::fromStdString((dir / "OTHER/OLD.DAT").string());
  };
  ASSERT_TRUE(list.OnCmdMsg(kIdFileOpen));
  EXPECT_EQ(questions,
            std::vector<std::string>{NotASessionFileQuestion((dir / "OTHER/OLD.DAT").string())});
  EXPECT_EQ(list.GetFrameTitle().toStdString(), title);
  EXPECT_EQ(ListedTexts(list), shown);

  // Emptied so that the check below covers the cancelled dialog alone.
  questions.clear();
  list.chooseFile = [](const QString&) -> std::optional<QString> { return std::nullopt; };
  ASSERT_TRUE(list.OnCmdMsg(kIdFileOpen));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(list.GetFrameTitle().toStdString(), title);
  EXPECT_EQ(ListedTexts(list), shown);
}

TEST_F(SessionListViewTest, FileCommandsOfTheDocumentAreDisabledButNew) {
  CSessionListView& list = Open(dir / "RUN");
  for (int id : {kIdFileClose, kIdFileSave, kIdFileSaveAs, kIdWavelength}) {
    // A fresh object for each command keeps one command's disabled state from passing for the next
    // one's.
    CCmdUI ui;
    ui.id = id;
    // True means the view answered for the command itself; the state it set is checked separately.
    EXPECT_TRUE(list.OnUpdateCmdUI(ui)) << id;
    EXPECT_FALSE(ui.enabled) << id;
  }
  // New is left to the application, which makes a new document from any view.
  CCmdUI newDocument;
  newDocument.id = kIdFileNew;
  EXPECT_FALSE(list.OnUpdateCmdUI(newDocument));
  EXPECT_FALSE(list.OnCmdMsg(kIdFileNew));
}

TEST_F(SessionListViewTest, UntitledDocumentShowsAnEmptyList) {
  document.SetTitle("NoTitle1");
  // Open is not used because it would give the document a path. Without one, the title falls back
  // to the document's own, with empty brackets for the file.
  view = std::make_unique<CSessionListView>();
  document.AddView(view.get());
  view->OnInitialUpdate();
  EXPECT_TRUE(view->FilePath().isEmpty());
  EXPECT_EQ(view->Model()->rowCount(), 0);
  EXPECT_EQ(view->GetFrameTitle().toStdString(), "() Session of NoTitle1");
}

TEST_F(SessionListViewTest, PrintsThePagesOfTheLineCount) {
  std::string text;
  for (int i = 1; i <= 250; ++i) text += "  line " + std::to_string(i) + "\n";
  dir.Write("RUN/SESSION.DAT", text);
  CSessionListView& list = Open(dir / "RUN");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "session.pdf").string()));
  printer.setPageSize(QPageSize(QPageSize::A4));

  // Area less margins of 10 mm left and 5 mm elsewhere, ten-point lines, a header and a footer.
  QFont font(list.List()->font(), &printer);
  // The font is bound to the printer, so ten points are measured at the printer's resolution and
  // not the screen's.
  font.setPointSize(10);
  const int lineHeight = QFontMetrics(font, &printer).lineSpacing();
  // The margin is 50 tenths of a millimetre at top and bottom. Each is rounded down before
  // doubling, and another order of the integer steps could shift the result by a unit.
  const int area = printer.height() - 2 * (50 * printer.height() / (printer.heightMM() * 10));
  const int perPage = area / lineHeight - 2;
  // Rounds up so a partly filled last page counts: with 60 lines per page, (250 + 59) / 60 gives
  // 5.
  const int pages = (250 + perPage - 1) / perPage;
  ASSERT_GT(pages, 1);
  EXPECT_EQ(list.PrintLayout(printer).pages, pages);
  list.Print(printer);

  const std::string pdf = ReadFile(dir / "session.pdf");
  int counted = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    // "/Type /Page" is also the start of "/Type /Pages", the page tree node, so twelve characters
    // are compared to leave that one out.
    counted += pdf.compare(at, 12, "/Type /Pages") != 0;
  }
  EXPECT_EQ(counted, pages);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
