// Generated documents and generated edit sequences over the document and the script view's core:
// the command files other programs and the front end wrote, with remarks inserted at drawn lines
// (after the last block and the QUIT line among them) and header remarks ending in option words,
// opened and edited by drawn commands (a remark inserted, Return and a line typed, text typed on
// a $-line, a value typed, lines cut and pasted, a character deleted, Undo, a caret move, another
// view's change, a switch of views, Save). After every command no remark and no typed token has
// left the view unless a command removed its line, and each remark has kept its place; at every
// Save the file holds the view's text; a file opened and saved unchanged keeps its bytes.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/open_rows.h"
#include "tests/support/property.h"
#include "tests/support/remark_documents.h"
#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::AnchorsOf;
using testing::LinesOf;
using testing::MaskSaveTime;
using testing::RemarkDocument;
using testing::ScriptViewAdapter;
using testing::TextOf;

// ---- open and save ----

TEST(RemarkFileProperties, EveryRemarkKeepsItsPlaceAndASecondSaveKeepsTheBytes) {
  lumavert::test::CheckProperty(15, [] {
    const RemarkDocument generated = *testing::GenRemarkDocument();
    RC_LOG() << generated.description;
    const std::vector<std::string> input = LinesOf(generated.text);
    testing::ShippedModelDocument document;
    RC_ASSERT(document.Open(generated.text));
    const std::string saved = document.Save();
    RC_ASSERT(!saved.empty());
    const std::vector<std::string> savedLines = LinesOf(saved);
    for (const std::string& token : generated.tokens) {
      RC_LOG() << "token " << token << "\n";
      RC_ASSERT(AnchorsOf(savedLines, token) == AnchorsOf(input, token));
    }
    if (generated.base == "FrontEndDemo")
      RC_ASSERT(MaskSaveTime(saved) == MaskSaveTime(TextOf(input)));
    testing::ShippedModelDocument again;
    RC_ASSERT(again.Open(saved));
    RC_ASSERT(MaskSaveTime(again.Save()) == MaskSaveTime(saved));
  });
}

// ---- edit sequences ----

// Whether the remarks' places are checked: LUMAVERT_PLACES=0 leaves that out, so that an explore
// run looks past a remark moved (the block reader's matter) for a line lost or a file that is not
// the view; the places are checked otherwise, and always under ctest.
bool PlacesChecked() {
  const char* places = std::getenv("LUMAVERT_PLACES");
  return places == nullptr || std::string(places) != "0";
}

// The system under test and the harness's record of what must stay: every token (a remark's or
// a typed word's) with the number of lines that hold it.
struct EditedDocument {
  explicit EditedDocument(const RemarkDocument& generated) : adapter(view) {
    opened = document.Open(generated.text);
    if (!opened) return;
    view.Bind(*document.document, &adapter);
    document.document->AddView(&adapter);
    for (const std::string& token : generated.tokens) ++expected[token];
    const auto inner = view.Editor().beforeEdit;
    view.Editor().beforeEdit = [this, inner] {
      beforeLastEdit = expected;
      if (inner) inner();
    };
  }
  ~EditedDocument() {
    if (opened) document.document->RemoveView(&adapter);
  }

  std::vector<std::string>& Lines() { return view.Text().Lines(); }
  int Size() { return view.Text().GetSize(); }
  // Line `fraction` (per mille) of [first, size), or of every line when there is no header.
  int LineAt(int fraction, int first = 0) {
    const int size = Size();
    first = std::clamp(first, 0, std::max(size - 1, 0));
    return first + (size - first) * fraction / 1000;
  }
  int BodyStart() { return testing::SeparatorLine(Lines()) + 1; }
  // The n-th line (cyclic) that `pick` takes, -1 when none does.
  template <typename Pick>
  int NthLine(int n, Pick pick) {
    std::vector<int> found;
    for (int i = BodyStart(); i < Size(); ++i) {
      if (pick(Lines()[static_cast<size_t>(i)])) found.push_back(i);
    }
    return found.empty() ? -1 : found[static_cast<size_t>(n) % found.size()];
  }
  // The tokens on the lines [first, last]: their lines are gone or changed. The remarks right
  // below them, and a typed line there, lose the line they followed (a block whose remarks
  // heading was cut gets one back in front), so their place is not checked at this step.
  void Forget(int first, int last) {
    for (int i = std::max(first, 0); i <= last && i < Size(); ++i) {
      for (auto& [token, count] : expected) {
        if (count > 0 && Lines()[static_cast<size_t>(i)].find(token) != std::string::npos) --count;
      }
    }
    Loosen(last + 1);
  }
  // The remarks and typed lines from line `from` down to the next other line lose the line they
  // followed: their place is not checked at this step. A blank line (one a cut left) is passed
  // over, as the anchors pass over it: a remark below it follows the line above it.
  void Loosen(int from) {
    for (int i = std::max(from, 0); i < Size(); ++i) {
      const std::string& line = Lines()[static_cast<size_t>(i)];
      if (lumavert::OnlySpaces(line)) continue;
      const bool typedLine = !line.empty() && line[0] != '!' && IsPassedOverLine(line);
      if (line.empty() || (line[0] != '!' && !typedLine)) break;
      for (const auto& [token, count] : expected) {
        if (line.find(token) != std::string::npos) loose.push_back(token);
      }
    }
  }
  // The tokens from line `from` to the end: their places are not checked at this step.
  void LoosenBelow(int from) {
    for (int i = std::max(from, 0); i < Size(); ++i) {
      for (const auto& [token, count] : expected) {
        if (Lines()[static_cast<size_t>(i)].find(token) != std::string::npos)
          loose.push_back(token);
      }
    }
  }
  // The tokens from line `from` down to the next value line: their place is told by the value
  // line above them, which a command changed, so it is not checked at this step.
  void LoosenUpToNextValueLine(int from) {
    for (int i = std::max(from, 0); i < Size(); ++i) {
      const std::string& line = Lines()[static_cast<size_t>(i)];
      if (testing::IsValueLine(line)) break;
      for (const auto& [token, count] : expected) {
        if (line.find(token) != std::string::npos) loose.push_back(token);
      }
    }
  }
  int CountInText(const std::string& token) {
    return static_cast<int>(
        std::count_if(Lines().begin(), Lines().end(),
                      [&](const std::string& l) { return l.find(token) != std::string::npos; }));
  }
  // Puts the caret at `position` as a click does: a selection left by an Undo goes, so that
  // what is typed next lands where the step says.
  void Click(TextPos position) {
    view.Text().ClearSelection();
    view.Editor().MoveCaret(position, false);
  }
  // Moves the caret off the line it stands on, as Down does (Up on the last line).
  void Leave() {
    const TextPos caret = view.Editor().GetCaret();
    view.Editor().KeyDown(caret.line + 1 < Size() ? ScriptKey::kDown : ScriptKey::kUp);
  }
  // Every token expected is shown, where it stood, and a typed line that is no remark is marked.
  void CheckTokens(const std::map<std::string, std::vector<testing::Anchor>>& anchorsBefore) {
    for (const auto& [token, count] : expected) {
      RC_LOG() << "token " << token << " expected on " << count << " line(s)\n";
      RC_ASSERT(CountInText(token) >= count);
      const auto before = anchorsBefore.find(token);
      // A block that came back or went (its object restored by a rebuild, removed by the
      // synchronisation) moves every anchor below it: places are compared between steps that
      // leave the blocks as they were.
      const bool isLoose = std::find(loose.begin(), loose.end(), token) != loose.end() ||
                           KeyLines() != keyLinesBefore || KeyLinesReadAnew();
      if (PlacesChecked() && before != anchorsBefore.end() && count > 0 && !isLoose &&
          static_cast<int>(before->second.size()) == count) {
        // Lines the step added above a $-line (a block's missing value lines filled in at its
        // end, which the $-line closes) stand between a remark below that $-line, or a typed
        // $-line, and the value line it followed, which is no move: that place is read among
        // the lines that were there before. So for a line in the next block's head above its
        // $-line, below the blank remark that opens that head. A remark in a block's tail is
        // not read so: a value line put back above it would move it.
        const bool behindADollarLine =
            std::all_of(before->second.begin(), before->second.end(),
                        [](const testing::Anchor& a) { return a.dollars > 0; }) ||
            std::all_of(Lines().begin(), Lines().end(),
                        [&](const std::string& l) {
                          return l.find(token) == std::string::npos || l[0] == '$';
                        }) ||
            InANextHead(linesBefore, token);
        const std::vector<testing::Anchor> after =
            AnchorsOf(Lines(), token) == before->second || !behindADollarLine
                ? AnchorsOf(Lines(), token)
                : AnchorsOf(LinesKept(), token);
        if (after != before->second) RC_LOG() << TextOf(Lines());
        RC_ASSERT(after == before->second);
      }
    }
    loose.clear();
    for (const std::string& line : Lines()) {
      if (line.find("word") == std::string::npos || line.empty() || line[0] == '!') continue;
      RC_LOG() << "typed line " << line << "\n";
      RC_ASSERT(IsPassedOverLine(line) || testing::IsValueLine(line));
    }
  }
  // Whether every line of `lines` that holds `token` stands in a block's head: a blank remark
  // (which opens a head), a remarks heading or a $-line stands between it and the nearest line
  // above it that is neither a remark nor a typed line (one nobody reads: a $-line typed over in
  // front of its '$' among them), which stands in the head it is in as a remark there does.
  static bool InANextHead(const std::vector<std::string>& lines, const std::string& token) {
    bool any = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(token) == std::string::npos) continue;
      any = true;
      bool opened = false;
      for (size_t k = i; k-- > 0 && !opened;) {
        const std::string& line = lines[k];
        if (lumavert::OnlySpaces(line) || (line[0] != '$' && IsPassedOverLine(line))) continue;
        if (line[0] != '!' && line[0] != '$') break;
        const std::string_view text = lumavert::TrimSpaces(std::string_view(line).substr(
            1, line.back() == '#' ? line.size() - 2 : std::string::npos));
        opened = line[0] == '$' || text.empty() || text.starts_with("Remarks");
      }
      if (!opened) return false;
    }
    return any;
  }
  // The key lines as the anchors count them: a key line right below a value line (one pasted
  // there) is read as a value line, so a rewrite that puts it back in front of its values
  // brings a block back for the anchors below it. Their keys, not their number: one
  // block gone (its key line broken) and another back (the QUIT line with its $-line in front
  // again) leave the number as it was.
  std::vector<std::string> KeyLines() {
    std::vector<std::string> keys;
    const std::vector<bool> flags = KeyLineFlags(Lines());
    for (size_t i = 0; i < flags.size(); ++i) {
      if (!flags[i]) continue;
      std::istringstream value(testing::LaidOutLine(Lines()[i]).substr(25));
      keys.emplace_back();
      value >> keys.back();
    }
    return keys;
  }
  // Which of `lines` read as key lines to the anchors.
  static std::vector<bool> KeyLineFlags(const std::vector<std::string>& lines) {
    std::vector<bool> flags(lines.size(), false);
    bool afterValue = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string line = testing::LaidOutLine(lines[i]);
      if (lumavert::OnlySpaces(line) || line[0] == '!') continue;
      flags[i] = testing::IsValueLine(line) && !afterValue && testing::IsOptionKeyLine(line);
      afterValue = testing::IsValueLine(line);
    }
    return flags;
  }
  // Whether a line the step kept reads otherwise than before: a key line right below a value line
  // reads as one of its values, so a step that breaks that value line (a Delete moving its ':')
  // makes it a key line where it stands, and the reverse. The keys may read as before while a
  // block ends and begins one line lower: the anchors below it then count another line.
  bool KeyLinesReadAnew() {
    const std::vector<bool> before = KeyLineFlags(linesBefore);
    const std::vector<bool> now = KeyLineFlags(Lines());
    const std::vector<std::pair<size_t, size_t>> pairs = KeptPairs();
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const auto& pair) { return before[pair.first] != now[pair.second]; });
  }
  // Whether `a` and `b` are one line, laid out twice: a value line by its prompt (a rewrite lays
  // its values out anew, and the anchors read a place by the prompt above it), any other line by
  // its text, the blanks in front of its closing '#' aside (a line typed into a remark's template
  // runs past the 75 columns until a rewrite of its block lays it out in them again).
  static bool SameLine(const std::string& a, const std::string& b) {
    if (testing::IsValueLine(a) && testing::IsValueLine(b))
      return a.substr(0, 25) == b.substr(0, 25);
    const auto text = [](std::string_view line) {
      if (!line.empty() && line.back() == '#') line.remove_suffix(1);
      return lumavert::TrimTrailingSpaces(line);
    };
    return text(a) == text(b);
  }
  // The lines shown that were there when the anchors were taken, as pairs of their indices then
  // and now, in their order: the longest common subsequence of the lines then and now, so that a
  // line the step added is left out.
  std::vector<std::pair<size_t, size_t>> KeptPairs() {
    if (keptFor == Lines() && keptFrom == linesBefore) return kept;
    const std::vector<std::string>& now = Lines();
    const size_t n = linesBefore.size();
    const size_t m = now.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        common[i][j] = SameLine(linesBefore[i], now[j])
                           ? common[i + 1][j + 1] + 1
                           : std::max(common[i + 1][j], common[i][j + 1]);
      }
    }
    kept.clear();
    for (size_t i = 0, j = 0; i < n && j < m;) {
      if (SameLine(linesBefore[i], now[j])) {
        kept.emplace_back(i, j);
        ++i;
        ++j;
      } else if (common[i + 1][j] >= common[i][j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
    keptFor = now;
    keptFrom = linesBefore;
    return kept;
  }
  // The lines shown that were there when the anchors were taken, in their order.
  std::vector<std::string> LinesKept() {
    std::vector<std::string> lines;
    for (const auto& [then, now] : KeptPairs()) lines.push_back(Lines()[now]);
    return lines;
  }
  std::map<std::string, std::vector<testing::Anchor>> Anchors() {
    keyLinesBefore = KeyLines();
    linesBefore = Lines();
    std::map<std::string, std::vector<testing::Anchor>> anchors;
    for (const auto& [token, count] : expected) anchors[token] = AnchorsOf(Lines(), token);
    return anchors;
  }

  testing::ShippedModelDocument document;
  ScriptViewModel view;
  ScriptViewAdapter adapter;
  bool opened = false;
  std::map<std::string, int> expected;
  std::map<std::string, int> beforeLastEdit;
  std::vector<std::string> loose;           // tokens whose place this step does not check
  std::vector<std::string> keyLinesBefore;  // when the anchors compared were taken
  std::vector<std::string> linesBefore;     // the lines shown then
  // The kept lines' pairs last found, and the texts they were found for.
  std::vector<std::pair<size_t, size_t>> kept;
  std::vector<std::string> keptFor, keptFrom;
  std::string clipboard;
  int keyLineDeletedIn = -1;  // the key line a Delete stands in, -1 for another line
  int nextWord = 0;
  // A new word to follow, ending in `kind`. Its number has three digits, so that a character
  // deleted from one word never leaves another word's letters.
  std::string NextWord(char kind) {
    const std::string number = std::to_string(nextWord++);
    return "word" + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number + kind;
  }
};

struct EditModel {};
using EditCommand = rc::state::Command<EditModel, EditedDocument>;

// A command edits (`Edit`), then leaves the line; the tokens it did not touch keep their places.
struct EditStep : EditCommand {
  void run(const EditModel&, EditedDocument& sut) const override {
    Edit(sut);
    const auto anchors = sut.Anchors();
    sut.Leave();
    sut.CheckTokens(anchors);
  }
  virtual void Edit(EditedDocument& sut) const = 0;
};

struct InsertRemark : EditStep {
  int fraction = *rc::gen::inRange(0, 1001);
  void Edit(EditedDocument& sut) const override {
    const int line = sut.LineAt(fraction, sut.BodyStart());
    const std::string token = sut.NextWord('r');
    RC_LOG() << "insert remark " << token << " as line " << line + 1 << "\n";
    if (line >= sut.Size()) {
      // Behind the last line: at its end, a line break and the remark.
      const int last = sut.Size() - 1;
      sut.Click({last, sut.view.Text().GetLineLength(last)});
      sut.view.Editor().Paste("\r\n" + testing::RemarkLine("   " + token));
    } else {
      sut.Click({line, 0});
      sut.view.Editor().Paste(testing::RemarkLine("   " + token) + "\r\n");
    }
    ++sut.expected[token];
  }
  void show(std::ostream& os) const override { os << "InsertRemark(" << fraction << ")"; }
};

struct ReturnAndType : EditStep {
  int fraction = *rc::gen::inRange(0, 1001);
  bool remark = *rc::gen::arbitrary<bool>();
  void Edit(EditedDocument& sut) const override {
    const int line = sut.LineAt(fraction, sut.BodyStart());
    const std::string token = sut.NextWord('t');
    const std::string typed = remark ? "!   " + token : token;
    RC_LOG() << "Return at the end of line " << line + 1 << ", type \"" << typed << "\"\n";
    sut.Click({line, sut.view.Text().GetLineLength(line)});
    sut.view.Editor().KeyDown(ScriptKey::kEnter);
    for (const char c : typed) sut.view.Editor().Char(c);
    ++sut.expected[token];
  }
  void show(std::ostream& os) const override {
    os << "ReturnAndType(" << fraction << (remark ? ", remark)" : ", words)");
  }
};

struct TypeOnDollarLine : EditStep {
  int n = *rc::gen::inRange(0, 20);
  // In front of the line's kind, or anywhere in its fields and its value field (a control line
  // written in its fixed form has no place for a word typed there).
  int column = *rc::gen::oneOf(rc::gen::inRange(0, 3), rc::gen::inRange(3, 75));
  void Edit(EditedDocument& sut) const override {
    const int line = sut.NthLine(n, [](const std::string& l) { return !l.empty() && l[0] == '$'; });
    if (line < 0) return;
    const std::string token = sut.NextWord('d');
    RC_LOG() << "type \"" << token << "\" in column " << column + 1 << " of line " << line + 1
             << ": " << sut.Lines()[static_cast<size_t>(line)] << "\n";
    sut.Forget(line, line);
    sut.Click({line, column});
    for (const char c : token) sut.view.Editor().Char(c);
    ++sut.expected[token];
    // A block head left without its remarks heading (by a cut or a paste) gets one back in
    // front, above the typed line, as after a cut (see Forget): the word is kept, its place
    // is not checked at this step.
    bool headed = false;
    for (int i = line - 1; i >= 0 && !sut.Lines()[static_cast<size_t>(i)].empty() &&
                           sut.Lines()[static_cast<size_t>(i)][0] == '!';
         --i) {
      headed = headed || sut.Lines()[static_cast<size_t>(i)].rfind("!Remarks", 0) == 0;
    }
    if (!headed) sut.loose.push_back(token);
  }
  void show(std::ostream& os) const override {
    os << "TypeOnDollarLine(" << n << ", " << column << ")";
  }
};

struct TypeValue : EditStep {
  int n = *rc::gen::inRange(0, 60);
  std::string value = *rc::gen::element<std::string>("7", "0.5", "x", "-3", "1e3");
  void Edit(EditedDocument& sut) const override {
    const int line = sut.NthLine(n, [](const std::string& l) {
      return testing::IsValueLine(l) && !testing::IsOptionKeyLine(l);
    });
    if (line < 0) return;
    RC_LOG() << "type \"" << value << " \" in column 27 of line " << line + 1 << "\n";
    sut.Forget(line, line);
    sut.Click({line, 26});
    for (const char c : value + " ") sut.view.Editor().Char(c);
  }
  void show(std::ostream& os) const override { os << "TypeValue(" << n << ", " << value << ")"; }
};

struct CutLines : EditStep {
  int fraction = *rc::gen::inRange(0, 1001);
  int count = *rc::gen::inRange(1, 12);
  void Edit(EditedDocument& sut) const override {
    const int first = sut.LineAt(fraction, sut.BodyStart());
    const int last = std::min(first + count - 1, sut.Size() - 1);
    if (first > last) return;
    RC_LOG() << "cut lines " << first + 1 << " to " << last + 1 << "\n";
    // The click carries the line the caret leaves over first, which may rewrite its block: what
    // is cut is what the lines hold after it.
    sut.Click({first, 0});
    if (last >= sut.Size()) return;
    sut.Forget(first, last);
    // A value line cut comes back (its object writes it again) above the remarks and typed
    // lines that followed the line above it: every line down to the next value line then
    // follows another value line.
    sut.LoosenUpToNextValueLine(last + 1);
    sut.view.Text().SetSelection(first, 0, last,
                                 std::max(sut.view.Text().GetLineLength(last) - 1, 0));
    sut.view.Editor().Cut([&](const std::string& text) {
      sut.clipboard = text;
      return true;
    });
  }
  void show(std::ostream& os) const override {
    os << "CutLines(" << fraction << ", " << count << ")";
  }
};

struct PasteLines : EditStep {
  int fraction = *rc::gen::inRange(0, 1001);
  void Edit(EditedDocument& sut) const override {
    if (sut.clipboard.empty()) return;
    const int line = sut.LineAt(fraction, sut.BodyStart());
    RC_LOG() << "paste the cut lines in front of line " << line + 1 << "\n";
    sut.Click({line, 0});
    sut.view.Editor().Paste(sut.clipboard + "\r\n");
    // The lines below the paste follow its last line now (a block head cut from its remarks
    // heading gets one back in front, as after a cut).
    const int below =
        line + static_cast<int>(std::count(sut.clipboard.begin(), sut.clipboard.end(), '\n')) + 1;
    sut.Loosen(below);
    for (auto& [token, count] : sut.expected) {
      if (sut.clipboard.find(token) != std::string::npos) ++count;
    }
  }
  void show(std::ostream& os) const override { os << "PasteLines(" << fraction << ")"; }
};

// Whether `line` reads as a key line to the anchors, its colon a column off too.
bool ReadsAsKeyLine(const std::string& line) {
  return testing::IsOptionKeyLine(testing::LaidOutLine(line));
}

struct DeleteCharacter : EditStep {
  int fraction = *rc::gen::inRange(0, 1001);
  int column = *rc::gen::inRange(0, 76);
  void Edit(EditedDocument& sut) const override {
    const int line = sut.LineAt(fraction, sut.BodyStart());
    RC_LOG() << "Delete in column " << column + 1 << " of line " << line + 1 << "\n";
    sut.Forget(line, line + 1);
    sut.LoosenUpToNextValueLine(line + 2);
    sut.Click({line, column});
    sut.keyLineDeletedIn =
        line < sut.Size() && ReadsAsKeyLine(sut.Lines()[static_cast<size_t>(line)]) ? line : -1;
    sut.view.Editor().KeyDown(ScriptKey::kDelete);
  }
  // The places are compared with those before the Delete: a value line it breaks reads as no
  // value line until the caret leaves it and the line is laid out again, which would move the
  // place of a remark below it between the two looks, not in the text. A line it leaves broken
  // (a sub-key typed over, then its prompt moved by the Delete) tells no place of the remarks
  // below it: those are loosened (see Edit).
  void run(const EditModel&, EditedDocument& sut) const override {
    const auto anchors = sut.Anchors();
    Edit(sut);
    sut.Leave();
    // A key line the Delete left broken (not laid out again, and more than its colon a column
    // off) no longer counts above the lines below it, none of which moved; a QUIT line broken so
    // comes back at the end with the same key, so that the keys compared are the same: those
    // places are not checked at this step.
    const int broken = std::exchange(sut.keyLineDeletedIn, -1);
    if (broken >= 0 && broken < sut.Size() &&
        !ReadsAsKeyLine(sut.Lines()[static_cast<size_t>(broken)])) {
      sut.LoosenBelow(broken + 1);
    }
    sut.CheckTokens(anchors);
  }
  void show(std::ostream& os) const override {
    os << "DeleteCharacter(" << fraction << ", " << column << ")";
  }
};

struct UndoEdit : EditCommand {
  void run(const EditModel&, EditedDocument& sut) const override {
    if (!sut.view.CanUndo()) return;
    RC_LOG() << "Undo\n";
    sut.view.Undo();
    sut.expected = sut.beforeLastEdit;
    sut.CheckTokens({});
  }
  void show(std::ostream& os) const override { os << "Undo"; }
};

struct MoveCaret : EditCommand {
  int fraction = *rc::gen::inRange(0, 1001);
  void run(const EditModel&, EditedDocument& sut) const override {
    const auto anchors = sut.Anchors();
    const int line = sut.LineAt(fraction);
    RC_LOG() << "caret to line " << line + 1 << "\n";
    sut.Click({line, 0});
    sut.CheckTokens(anchors);
  }
  void show(std::ostream& os) const override { os << "MoveCaret(" << fraction << ")"; }
};

struct OtherViewChange : EditCommand {
  void run(const EditModel&, EditedDocument& sut) const override {
    RC_LOG() << "another view changes the document\n";
    const auto anchors = sut.Anchors();
    sut.document.document->SetModifiedFlag(true);
    sut.view.DocumentChanged();
    sut.CheckTokens(anchors);
  }
  void show(std::ostream& os) const override { os << "OtherViewChange"; }
};

struct SwitchViews : EditCommand {
  void run(const EditModel&, EditedDocument& sut) const override {
    RC_LOG() << "switch to another view and back\n";
    const auto anchors = sut.Anchors();
    sut.view.Deactivate();
    sut.view.Activate();
    sut.CheckTokens(anchors);
  }
  void show(std::ostream& os) const override { os << "SwitchViews"; }
};

struct SaveFile : EditCommand {
  void run(const EditModel&, EditedDocument& sut) const override {
    RC_LOG() << "Save\n";
    // Every line the view shows is written as it stands, the lines the save's question names
    // (the user said Yes to that) too, and the view still shows them after the save.
    sut.view.Deactivate();
    for (const std::string& description : sut.view.DescribeUnsavedLines()) {
      RC_LOG() << "named in the question: " << description << "\n";
    }
    const auto anchors = sut.Anchors();
    const std::vector<std::string> shown = LinesOf(MaskSaveTime(TextOf(sut.Lines())));
    RC_ASSERT(sut.document.document->DoSave(sut.document.Path()));
    const std::vector<std::string> saved =
        LinesOf(MaskSaveTime(sut.document.dir.Read("RUN/COMMAND.DAT")));
    if (saved != shown) RC_LOG() << "shown:\n" << TextOf(shown) << "saved:\n" << TextOf(saved);
    RC_ASSERT(saved == shown);
    RC_ASSERT(saved == LinesOf(MaskSaveTime(TextOf(sut.Lines()))));
    sut.CheckTokens(anchors);
  }
  void show(std::ostream& os) const override { os << "Save"; }
};

TEST(ScriptEditProperties, NoRemarkOrTypedLineIsLostAndTheFileHoldsTheView) {
  lumavert::test::CheckProperty(10, [] {
    const RemarkDocument generated = *testing::GenRemarkDocument(testing::RemarkPropertyBases());
    RC_LOG() << generated.description;
    EditedDocument sut(generated);
    RC_ASSERT(sut.opened);
    sut.CheckTokens(sut.Anchors());
    rc::state::check(
        EditModel{}, sut,
        rc::state::gen::execOneOfWithArgs<InsertRemark, ReturnAndType, TypeOnDollarLine, TypeValue,
                                          CutLines, PasteLines, DeleteCharacter, UndoEdit,
                                          MoveCaret, OtherViewChange, SwitchViews, SaveFile>());
    SaveFile().run(EditModel{}, sut);
  });
}

// ---- shrunk counterexamples, replayed ----

// A counterexample the edit-sequence property printed, replayed step by step through the same
// checks: the file with its remarks (each at its line from 1, in the file as the remarks before
// it left it) and the commands as the property shows them. A command's fractions place it by the
// view's size at that step: a counterexample of an older tree whose edits change the sizes is
// written with the fractions that give the lines its log names.
struct ReplayCase {
  const char* name;
  const char* base;
  std::vector<std::pair<int, const char*>> remarks;
  const char* commands;
  const char* open = "";  // the open fault the row still shows; "" for none
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

RemarkDocument ReplayedDocument(const ReplayCase& c) {
  const auto& bases = testing::RemarkPropertyBases();
  const auto base = std::find_if(bases.begin(), bases.end(),
                                 [&](const auto& file) { return file.name == c.base; });
  if (base == bases.end()) return {};
  std::vector<std::string> lines = LinesOf(base->text);
  RemarkDocument document{base->name, {}, {}, "base " + base->name + "\n"};
  for (const auto& [at, token] : c.remarks) {
    lines.insert(lines.begin() + (at - 1),
                 testing::RemarkLine(std::string("   ") + token + " stays where it stood"));
    document.tokens.emplace_back(token);
    document.description +=
        "remark " + std::string(token) + " inserted as line " + std::to_string(at) + "\n";
  }
  document.text = TextOf(lines);
  return document;
}

// A command of kind `Command`, its drawn fields then set by `set`.
template <typename Command, typename Set>
std::shared_ptr<const EditCommand> Made(const Set& set) {
  auto command = std::make_shared<Command>();
  set(*command);
  return command;
}

// The commands of `shown` ("CutLines(242, 1) PasteLines(0) Undo ..."), their drawn fields set as
// shown. Called inside a property, where the commands draw their fields first.
std::vector<std::shared_ptr<const EditCommand>> ReplayedCommands(const std::string& shown) {
  std::vector<std::shared_ptr<const EditCommand>> commands;
  std::istringstream in(shown);
  std::string word;
  std::string name;
  std::vector<std::string> args;
  const auto add = [&] {
    const auto number = [&](size_t i) { return std::stoi(args.at(i)); };
    const auto fraction = [&](auto& c) { c.fraction = number(0); };
    if (name == "InsertRemark") {
      commands.push_back(Made<InsertRemark>(fraction));
    } else if (name == "ReturnAndType") {
      commands.push_back(Made<ReturnAndType>([&](auto& c) {
        fraction(c);
        c.remark = args.at(1) == "remark";
      }));
    } else if (name == "TypeOnDollarLine") {
      commands.push_back(Made<TypeOnDollarLine>([&](auto& c) {
        c.n = number(0);
        c.column = number(1);
      }));
    } else if (name == "TypeValue") {
      commands.push_back(Made<TypeValue>([&](auto& c) {
        c.n = number(0);
        c.value = args.at(1);
      }));
    } else if (name == "CutLines") {
      commands.push_back(Made<CutLines>([&](auto& c) {
        fraction(c);
        c.count = number(1);
      }));
    } else if (name == "PasteLines") {
      commands.push_back(Made<PasteLines>(fraction));
    } else if (name == "DeleteCharacter") {
      commands.push_back(Made<DeleteCharacter>([&](auto& c) {
        fraction(c);
        c.column = number(1);
      }));
    } else if (name == "MoveCaret") {
      commands.push_back(Made<MoveCaret>(fraction));
    } else if (name == "Undo") {
      commands.push_back(std::make_shared<UndoEdit>());
    } else if (name == "OtherViewChange") {
      commands.push_back(std::make_shared<OtherViewChange>());
    } else if (name == "SwitchViews") {
      commands.push_back(std::make_shared<SwitchViews>());
    } else if (name == "Save") {
      commands.push_back(std::make_shared<SaveFile>());
    } else {
      RC_FAIL("no command " + name);
    }
  };
  // Words: "Name(a," "b)" or "Name" alone.
  while (in >> word) {
    const size_t open = word.find('(');
    if (name.empty()) {
      name = word.substr(0, open);
      args.clear();
      if (open == std::string::npos) {
        add();
        name.clear();
        continue;
      }
      word = word.substr(open + 1);
    }
    const bool last = word.back() == ')';
    std::erase_if(word, [](char ch) { return ch == ',' || ch == ')'; });
    if (!word.empty()) args.push_back(word);
    if (last) {
      add();
      name.clear();
    }
  }
  return commands;
}

class ScriptEditReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ScriptEditReplay, EveryRemarkAndTypedLineKeepsItsPlace) {
  if (testing::RowWaits(GetParam().open)) GTEST_SKIP() << "still shows " << GetParam().open;
  const RemarkDocument generated = ReplayedDocument(GetParam());
  ASSERT_FALSE(generated.text.empty()) << "no base " << GetParam().base;
  // One case, as the property runs it, so that its checks and its log serve as they stand.
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  params.maxSuccess = 1;
  params.seed = 1;
  params.disableShrinking = true;
  rc::detail::TestMetadata metadata;
  metadata.id = std::string("ScriptEditReplay.") + GetParam().name;
  const auto result = rc::detail::checkTestable(
      [&] {
        RC_LOG() << generated.description;
        EditedDocument sut(generated);
        RC_ASSERT(sut.opened);
        sut.CheckTokens(sut.Anchors());
        for (const auto& command : ReplayedCommands(GetParam().commands)) {
          command->show(RC_LOG());
          RC_LOG() << "\n";
          command->run(EditModel{}, sut);
          // LUMAVERT_SHOW_STEPS=1 prints the text after each command, to follow a row that fails.
          if (std::getenv("LUMAVERT_SHOW_STEPS") != nullptr) {
            std::cerr << "after ";
            command->show(std::cerr);
            std::cerr << ":\n" << TextOf(sut.Lines());
          }
        }
        SaveFile().run(EditModel{}, sut);
      },
      metadata, params);
  std::ostringstream message;
  rc::detail::printResultMessage(result, message);
  EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << message.str();
}

INSTANTIATE_TEST_SUITE_P(
    Counterexamples, ScriptEditReplay,
    ::testing::Values(
        // A word typed below a line broken by a Delete, its block's key line cut and pasted
        // back above: the block's rewrite mends the broken line and lays the typed remark line,
        // wider than 75 columns while typed, out anew; the word still follows the line it
        // followed.
        ReplayCase{"WordBelowABrokenLineLaidOutAnewWhenTheKeyLineComesBack",
                   "Reference_SPLNsplitlens_1",
                   {{15, "note0x"}, {4, "note1x"}, {22, "note2x"}, {21, "note3x"}},
                   "DeleteCharacter(173, 1) CutLines(242, 1) ReturnAndType(193, words) "
                   "PasteLines(267) CutLines(97, 1) PasteLines(0)"},
        // QUIT lines pasted among each other's, then one broken by a Delete: the QUIT line
        // below it, read as a value of its block before, reads as a key line where it stands;
        // the remarks below it still follow it.
        ReplayCase{"QuitLineBelowABrokenQuitLineReadsAsAKeyLine",
                   "RecordedByTheEngine",
                   {{22, "note0x"}, {21, "note1x"}, {34, "note2x"}},
                   "CutLines(264, 2) CutLines(667, 6) PasteLines(59) PasteLines(305) "
                   "CutLines(207, 3) PasteLines(334) CutLines(0, 2) ReturnAndType(104, words) "
                   "CutLines(200, 4) PasteLines(112) PasteLines(0) DeleteCharacter(213, 0)"},
        // The split lens with three remarks: a value typed on BEAM's sub-key line, lines cut
        // across the lens's key line and pasted twice, a remark inserted in the lens block's
        // head, the $-line below it typed over (BEAM's block takes that head), another view's
        // change: the lens block, held as typed, no longer holds the head BEAM took, and the
        // rebuilt view shows the remark once.
        ReplayCase{"RemarkInAHeadTheBlockAboveTookThenAnotherViewsChange",
                   "Reference_SPLNsplitlens_1",
                   {{2, "note0x"}, {16, "note1x"}, {2, "note2x"}},
                   "TypeValue(0, 0.5) CutLines(500, 5) PasteLines(500) PasteLines(552) "
                   "InsertRemark(383) TypeOnDollarLine(5, 0) OtherViewChange"},
        // The first polarization example with five remarks: words typed on two $-lines, a
        // remark inserted, BEAM's key line cut and pasted three times, the last time below a
        // word typed on the $-line in front of QUIT, under two remarks: the new block's head
        // gets its remarks heading below that word, not between the word and the remarks it
        // followed.
        ReplayCase{"WordOnADollarLineBelowRemarksOpensTheHeadOfAPastedBlock",
                   "Reference_Polarization_1",
                   {{14, "note0x"}, {2, "note1x"}, {2, "note2x"}, {18, "note3x"}, {16, "note4x"}},
                   "TypeOnDollarLine(3, 0) InsertRemark(273) TypeOnDollarLine(3, 0) "
                   "CutLines(209, 1) PasteLines(834) PasteLines(460) PasteLines(660)"},
        // PFOC's example: a value typed on BEAM's sub-key line (BEAM held as typed), BEAM's last
        // three lines cut, a word typed below the blank remark that opens the lens's head, the
        // sub-key line cut: BEAM reads again and writes its missing lines back at its end, in
        // front of the lens's head, where the word stays.
        ReplayCase{"WordInTheNextHeadThenCutLinesComeBackWhenTheBlockReadsAgain",
                   "Reference_PFOCperfectfocusinglens_1",
                   {},
                   "TypeValue(0, 0.5) CutLines(380, 3) ReturnAndType(440, words) "
                   "CutLines(154, 1)"},
        // ASTG's example with a remark below BEAM's key line: a word typed below RA,THETA,
        // BEAM's key line cut, pasted below the word and then back in its place: the new
        // object of the lines above the word writes the lines they do not show behind the
        // word, which stays below RA,THETA.
        ReplayCase{"WordBelowTheLastLineOfLinesAKeyLinePastedAboveTakesAgain",
                   "Reference_ASTGastigmaticlens_1",
                   {{6, "note0x"}},
                   "ReturnAndType(347, words) CutLines(112, 1) PasteLines(408) PasteLines(0)"},
        // The second polarization example: a value typed on BEAM's sub-key line, words typed
        // below BEAM's key line, which is cut, pasted back below the empty line the cut left and
        // then broken by a Delete of its first blank (its colon a column off: still BEAM's key
        // line to the key search), and the key line pasted once more above: the new block's
        // values come in below the new key line, and the words stay below the broken one.
        ReplayCase{"WordsBelowAKeyLineOneColumnOffWhenANewBlockIsPastedAbove",
                   "Reference_Polarization_2",
                   {},
                   "TypeValue(0, x) ReturnAndType(137, words) CutLines(131, 1) PasteLines(174) "
                   "ReturnAndType(167, words) DeleteCharacter(177, 0) PasteLines(120)"},
        // The same example: four of BEAM's value lines cut, then its key line, which is pasted
        // twice further down (two new BEAM blocks), a word typed below the blank line the first
        // cut left, and the key line pasted once more above that blank line: the new block
        // writes its values below its key line, above the word, which lost the line it followed
        // as a word right below a pasted line does (the blank line between passed over).
        ReplayCase{"WordBelowABlankLineBelowAPastedKeyLine",
                   "Reference_Polarization_2",
                   {},
                   "TypeValue(0, x) ReturnAndType(137, words) CutLines(305, 4) CutLines(150, 1) "
                   "PasteLines(450) PasteLines(381) ReturnAndType(213, words) "
                   "DeleteCharacter(177, 0) PasteLines(206)"},
        // PSIG's example: a value typed in the second detector's block, the first blank of its
        // sub-key line deleted (the colon a column left), a remark inserted below that line and
        // a value line of the block cut: the block's rewrite lays the sub-key line out again and
        // the remark stays below it, as the anchors read it (the broken line by its prompt).
        ReplayCase{"RemarkBelowASubKeyLineOneColumnOffLaidOutAgain",
                   "Reference_PSIGprocesssignals_1",
                   {{35, "note0x"}},
                   "TypeValue(44, x) DeleteCharacter(563, 0) InsertRemark(575) CutLines(625, 1)"},
        // The astigmatic lens: a remark below the lens's values, the lens block cut so that the
        // remark follows BEAM's last lines, a Delete in front of LMAX,LMAY (its colon a column
        // left), a line typed and cut above: the rewrite lays LMAX,LMAY out again and the remark
        // stays below it, read below LMAX,LMAY before the rewrite as after it.
        ReplayCase{"RemarkBelowAMeshLineOneColumnOffLaidOutAgain",
                   "Reference_ASTGastigmaticlens_1",
                   {{20, "note0x"}},
                   "TypeValue(43, 1e3) CutLines(500, 7) CutLines(0, 2) CutLines(737, 2) "
                   "DeleteCharacter(612, 0) ReturnAndType(223, words) CutLines(211, 1)"},
        // The propagation example: lines of BEAM's block cut and pasted among its others (its
        // key line with three values pasted between two of them), the first blank of BCX,BCY
        // deleted (its colon a column left), a word typed below it, lines pasted and cut, then a
        // value line below the word cut: the rewrite lays BCX,BCY out again, and the word, read
        // below BCX,BCY before it, is read there after it.
        ReplayCase{"WordBelowACentreLineOneColumnOffLaidOutAgain",
                   "Reference_PROPpropagateintheenvironment_1",
                   {},
                   "CutLines(0, 2) PasteLines(319) CutLines(42, 7) PasteLines(223) "
                   "DeleteCharacter(380, 0) ReturnAndType(400, words) PasteLines(536) "
                   "CutLines(369, 8) CutLines(420, 1)"},
        // The same example with three remarks: a word typed on PROP's $-line, then on the $-line
        // put back below it; BEAM's head, key line and first values cut and pasted into PROP's
        // head, in front of its remarks heading; a value of the pasted block cut: its new object
        // writes the lines the block does not show at its end, in front of PROP's head, and the
        // second word stays in that head below its heading, the first word's line between
        // passed over as a remark there is.
        ReplayCase{"WordInTheNextHeadBelowATypedLineWhenThePastedBlockWritesItsLines",
                   "Reference_PROPpropagateintheenvironment_1",
                   {{7, "note0x"}, {2, "note1x"}, {8, "note2x"}},
                   "TypeValue(1, 0.5) ReturnAndType(280, words) InsertRemark(308) "
                   "TypeOnDollarLine(4, 0) TypeValue(9, 7) ReturnAndType(250, words) "
                   "CutLines(69, 6) TypeOnDollarLine(0, 0) PasteLines(625) CutLines(634, 1)"},
        // The demo: a word typed below BEAM's last value line (a remark), the lens block cut,
        // PLOT's last lines with the trailer cut, pasted below the header's separator and cut
        // again, so that no QUIT line is left, then another view's change: the trailer comes
        // back below the closing line left, and PLOT's block, the trailer's until then, gets
        // its object again, with the word in its head.
        ReplayCase{"WordBelowBeamLostAtAnotherViewsChangeWithTheTrailerCut",
                   "FrontEndDemo",
                   {},
                   "ReturnAndType(308, words) CutLines(350, 11) CutLines(759, 6) PasteLines(0) "
                   "CutLines(723, 9) CutLines(0, 6) OtherViewChange"},
        // The multilayer stack with two remarks: a split detector's block pasted where the
        // quadrant detector's stood (its object still writes a quadrant's lines), a word typed
        // below its ID numbers, right above the stack's key line, and the $-line above the
        // detector typed over: the detector's block, read again, shows the last line it writes
        // as a split detector, so the word stays the stack's head and not the detector's too;
        // another view's change shows it once.
        ReplayCase{"TokenShownTwiceBelowTheDetectorNumbersAtAnotherViewsChange",
                   "Reference_MLYRmultilayerstack_2",
                   {{46, "note0x"}, {47, "note1x"}},
                   "CutLines(755, 4) CutLines(649, 8) PasteLines(0) PasteLines(437) "
                   "ReturnAndType(493, words) TypeOnDollarLine(17, 0) OtherViewChange"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
