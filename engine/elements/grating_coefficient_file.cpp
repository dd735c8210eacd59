/*
 * Reads a grating coefficient file, binary or text, into a GratingCoefficients with its table
 * filled. The binary framing is tried first and text is the fallback; either way the header is
 * checked, the table is sized from it, and ReadTable then walks nested i, j, k and l ranges
 * through the RecordSource interface without knowing the encoding. Records are consumed strictly
 * in file order, so each range must be read before the coefficients it governs. Content that
 * breaks a rule ends in Refuse, which throws UnacceptableGratingFile with the reason.
 */
#include "engine/elements/grating_coefficient_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/text.h"
#include "engine/platform/file_error.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"
#include "engine/platform/unformatted_file.h"
#include "engine/platform/whole_file.h"

namespace lumavert {
namespace {

// A text record may run over several lines; one that keeps going this long is not a record.
constexpr std::size_t kMaxRecordText = 64 * 1024;

// Being noreturn, it lets callers such as TextLines end in a refusal without a return value, and
// lets checks fall through knowing that their condition holds.
[[noreturn]] void Refuse(std::string why) { throw UnacceptableGratingFile{std::move(why)}; }

std::string Shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string Fixed1(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

struct Header {
  char type = ' ';
  std::array<float, 6> values{};  // Nsub, Ninc, PERX, PERY, STEPA, STEPB
};

// The records after the second, in either encoding.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Two integers (a range); `what` names it in messages.
  virtual std::array<int, 2> Range(const std::string& what) = 0;
  // One record of four complex numbers, C1 to C4, for a single (i, j, k, l).
  virtual CoefficientMatrix Coefficients() = 0;
};

class BinarySource : public RecordSource {
 public:
  explicit BinarySource(std::unique_ptr<UnformattedReader> reader) : reader_(std::move(reader)) {}

  std::array<int, 2> Range(const std::string& what) override {
    UnformattedRecordView record = Next(what, 8);
    const int first = record.TakeInt32();
    return {first, record.TakeInt32()};
  }

  CoefficientMatrix Coefficients() override {
    UnformattedRecordView record = Next("the coefficients C1..C4", 32);
    CoefficientMatrix c;
    record.TakeComplexes(c);
    return c;
  }

 private:
  // Fetches the next record and insists on its exact size, so the Take calls of the callers cannot
  // run past its end. A read error and a premature end of file both become refusals naming what
  // was expected.
  UnformattedRecordView Next(const std::string& what, std::size_t bytes) {
    std::optional<UnformattedRecordView> record;
    try {
      record = reader_->ReadRecord();
    } catch (const FileError& e) {
      Refuse(std::string(e.what()));
    }
    const int number = reader_->RecordNumber();
    if (!record) {
      Refuse("the file ends after record " + std::to_string(number) + " where " + what +
             " should follow");
    }
    if (record->Size() != bytes) {
      Refuse("record " + std::to_string(number) + " (" + what + ") holds " +
             std::to_string(record->Size()) + " bytes instead of " + std::to_string(bytes));
    }
    // The optional's content is not a local variable of its own, so without the move it would be
    // copied.
    return std::move(*record);
  }

  std::unique_ptr<UnformattedReader> reader_;
};

// List-directed records: each starts on a new line and may continue onto the next ones.
class TextSource : public RecordSource {
 public:
  explicit TextSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // The type letter: the first character of line 1.
  std::optional<char> Letter() {
    if (lines_.empty()) return std::nullopt;
    next_ = 1;
    return lines_[0].empty() ? ' ' : lines_[0][0];
  }

  std::array<float, 6> Reals() {
    std::array<float, 6> v{};
    Read("the six reals Nsub, Ninc, PERX, PERY, STEPA, STEPB", [&v](std::string_view text) {
      ListDirectedReader reader(text);
      for (float& x : v) reader.Read(x);
      return Verdict(reader.Result(), 6);
    });
    return v;
  }

  std::array<int, 2> Range(const std::string& what) override {
    std::array<int, 2> v{};
    Read(what, [&v](std::string_view text) {
      const ListDirectedResult result = ReadListDirected(text, v[0], v[1]);
      return Verdict(result, 2);
    });
    return v;
  }

  CoefficientMatrix Coefficients() override {
    CoefficientMatrix c;
    Read("the coefficients C1..C4", [&c](std::string_view text) { return ReadComplexes(text, c); });
    return c;
  }

 private:
  enum class Status { kDone, kMore, kBad };
  struct Outcome {
    Status status;
    std::string problem;
  };

  // Running out of text only means that the record continues on the next line. A "/" ends the
  // record early without an error, so the count of values filled has to be compared as well.
  static Outcome Verdict(const ListDirectedResult& r, int count) {
    if (r.status == ListDirectedStatus::kBadValue) return {Status::kBad, r.message};
    if (r.status == ListDirectedStatus::kEndOfRecord) return {Status::kMore, {}};
    if (r.filled != count) return {Status::kBad, "a value is missing before \"/\""};
    return {Status::kDone, {}};
  }

  // Complex numbers in list-directed form (re,im), separated by blanks or a comma.
  static Outcome ReadComplexes(std::string_view text, CoefficientMatrix& c) {
    std::size_t at = 0;
    // Commas are skipped like blanks, so ",," does not stand for an omitted value here. Text after
    // the fourth number is ignored.
    for (Complex& value : c) {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) ++at;
      if (at == text.size()) return {Status::kMore, {}};
      if (text[at] != '(') {
        return {Status::kBad, "\"" + std::string(text.substr(at, 16)) + "\" is not (re,im)"};
      }
      const std::size_t close = text.find(')', at);
      // A number may be split over two lines: "(0.3," has no closing parenthesis yet, and after
      // Read appends "0.4)" the whole is parsed again as (0.3, 0.4).
      if (close == std::string_view::npos) return {Status::kMore, {}};
      const std::string_view inner = text.substr(at + 1, close - at - 1);
      float re = 0, im = 0;
      const ListDirectedResult r = ReadListDirected(inner, re, im);
      // With the parenthesis closed, further lines cannot supply a missing part, so "(0.5)" is bad
      // rather than incomplete.
      if (!r.ok() || r.filled != 2) {
        return {Status::kBad, "\"(" + std::string(inner.substr(0, 40)) + ")\" is not (re,im)"};
      }
      value = {re, im};
      at = close + 1;
    }
    return {Status::kDone, {}};
  }

  // Parses the record's first line and, while the parser asks for more, appends the next line and
  // parses the whole text again from its start. The parser must therefore tolerate repeated calls
  // and overwrite what an earlier try stored. Whatever remains on the last line used is dropped,
  // as the next record begins on a new line.
  template <typename Parse>
  void Read(const std::string& what, Parse parse) {
    if (next_ >= lines_.size()) {
      Refuse("the file ends after line " + std::to_string(lines_.size()) + " where " + what +
             " should follow");
    }
    // Kept so that messages name the line where the record began, counted from 1, however many
    // lines it has consumed since.
    const std::size_t first = next_;
    std::string text = lines_[next_++];
    for (;;) {
      const Outcome outcome = parse(text);
      if (outcome.status == Status::kDone) return;
      if (outcome.status == Status::kBad) {
        Refuse("line " + std::to_string(first + 1) + " (" + what + "): " + outcome.problem);
      }
      if (next_ >= lines_.size() || text.size() > kMaxRecordText) {
        Refuse("the file stops inside the record of line " + std::to_string(first + 1) + " (" +
               what + ")");
      }
      const std::string& more = lines_[next_++];
      // The blank joins the lines without fusing the last value of one with the first of the next.
      // Blank lines are consumed but add nothing.
      if (!TrimBlanksAndTabs(more).empty()) text += " " + more;
    }
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The binary reading of the first two records, or nothing when the file is not in that framing.
std::optional<Header> BinaryHeader(const std::filesystem::path& path,
                                   std::unique_ptr<UnformattedReader>& reader) {
  try {
    reader = std::make_unique<UnformattedReader>(path);
    std::optional<UnformattedRecordView> letter = reader->ReadRecord();
    // The framing is recognised by sizes alone: a record of 1 byte for the letter, then one of 24
    // bytes for six 4-byte reals.
    if (!letter || letter->Size() != 1) return std::nullopt;
    std::optional<UnformattedRecordView> reals = reader->ReadRecord();
    if (!reals || reals->Size() != 24) return std::nullopt;
    Header h;
    h.type = letter->TakeText(1)[0];
    reals->TakeReals(h.values);
    return h;
  } catch (const FileError&) {
    // A failure here only means that the file is not read as binary; TextLines then makes its own
    // attempt and turns a failure of that into a refusal.
    return std::nullopt;
  }
}

std::vector<std::string> TextLines(const std::filesystem::path& path) {
  try {
    return SplitLines(ReadTextFile(path));
  } catch (const FileError& e) {
    Refuse(e.what());
  }
}

void Show(const GratingFileProgress& progress, std::string_view format,
          std::initializer_list<FortranValue> values) {
  // Without a dialogue callback nothing is formatted at all.
  if (!progress.dialogue) return;
  for (const std::string& record : FormatRecords(format, values).records) {
    progress.dialogue(record);
  }
}

// Has to pass before Derive, which divides by STEPA and STEPB and, for transmission, by Nsub. That
// is why Nsub is tested for type T only. The negated comparisons also refuse NaN, for which a
// plain "<= 0" would be false.
void CheckHeader(const GratingCoefficients& g, float nviron) {
  if (g.type == 'T' && g.Nsub < 1) Refuse("Nsub = " + Shown(g.Nsub) + " is below 1");
  if (g.Ninc < nviron) {
    Refuse("Ninc = " + Shown(g.Ninc) + " is below the environment's index " + Shown(nviron));
  }
  if (g.PERX < 0) Refuse("PERX = " + Shown(g.PERX) + " is negative");
  if (!(g.PERY > 0)) Refuse("PERY = " + Shown(g.PERY) + " is not positive");
  if (!(g.STEPA > 0 && g.STEPA < 1)) Refuse("STEPA = " + Shown(g.STEPA) + " is not in (0, 1)");
  if (!(g.STEPB > 0 && g.STEPB < 1)) Refuse("STEPB = " + Shown(g.STEPB) + " is not in (0, 1)");
}

// nint of a table bound; a bound the table could never hold is refused before it is rounded.
int TableBound(double x, const char* name) {
  // The negated form catches NaN too. The limit of 1e8 also keeps 2 * bound + 1, formed in int by
  // the table's constructor, within range.
  if (!(std::fabs(x) < 1e8)) Refuse(std::string(name) + " = " + Shown(x) + " is too large");
  return NearestInteger(x);
}

void Derive(GratingCoefficients& g) {
  const bool reflection = g.type == 'R';
  g.Nd = reflection ? g.Ninc : g.Nsub;
  g.F = reflection ? 1.0f : g.Ninc / g.Nsub;
  g.PERXD = g.PERX * g.Nd;
  g.PERYD = g.PERY * g.Nd;
  // For a transmission grating without an X period, F * alpha must not exceed 1, so fewer i are
  // needed when F > 1. STEPA = 0.05, Ninc = 1.5 and Nsub = 1 give M1 = nint(13.33) = 13 instead of
  // 20.
  const bool narrowed = !reflection && g.PERX == 0 && g.F > 1;
  g.M1 = narrowed ? TableBound(double{g.Nsub} / (double{g.STEPA} * g.Ninc), "M1")
                  : TableBound(1.0 / g.STEPA, "M1");
  g.M2 = TableBound(1.0 / g.STEPB, "M2");
  // An order spans at most from -(u + r) to (r - u) times the period with u and r up to 1, hence
  // twice the period. PERX = 0 gives N1 = 0, leaving l = 0 as the only order across X.
  g.N2 = TableBound(2.0 * g.PERYD, "N2");
  g.N1 = TableBound(2.0 * g.PERXD, "N1");
  // The size is formed in floating point so that no product can overflow before the check.
  const double entries =
      (2.0 * g.M1 + 1) * (2.0 * g.M2 + 1) * (2.0 * g.N2 + 1) * (2.0 * g.N1 + 1) * 4;
  const double bytes = entries * sizeof(Complex);
  if (bytes > CoefficientTable::kMaxBytes) {
    Refuse("its coefficient table (M1=" + std::to_string(g.M1) + ", M2=" + std::to_string(g.M2) +
           ", N2=" + std::to_string(g.N2) + ", N1=" + std::to_string(g.N1) + ") would hold " +
           Shown(entries) + " entries, " + Fixed1(bytes / 1e9) +
           " GB, more than the 512 MB allowed");
  }
  try {
    g.table = CoefficientTable(g.M1, g.M2, g.N2, g.N1);
  } catch (const std::bad_alloc&) {
    // The limit above does not promise that the memory is there, so a failed allocation is
    // reported like any other refusal.
    Refuse("its coefficient table of " + Fixed1(bytes / 1e6) + " MB cannot be allocated");
  }
}

std::string Pair(int a, int b) { return std::to_string(a) + ", " + std::to_string(b); }

// The orders a range may hold, [lo, hi] within the table, as a refusal names them.
std::string AdmissibleText(int lo, int hi) {
  return "leaves the admissible orders " +
         (lo > hi ? std::string("(there are none)") : Pair(lo, hi));
}

// Stores one record and the entries its symmetries give.
struct Fills {
  // A reversed i range sets swapped and leaves both mirrors off; otherwise each mirror is on when
  // its range lies on one side of zero, so that the other side is filled from it.
  bool swapped = false, mirrorI = false, mirrorJ = false;

  void Store(CoefficientTable& t, int i, int j, int k, int l, const CoefficientMatrix& c) const {
    const auto [c1, c2, c3, c4] = c;
    t(i, j, k, l) = c;
    // At i = j = 0 the reversed entry would lie in the same k range, where it could overwrite one
    // that the file lists itself.
    if (swapped && (i != 0 || j != 0)) t(-i, -j, -k, -l) = c;
    // Mirroring j reverses k, mirroring i reverses l, and each changes the sign of C2 and C3.
    // Doing both restores the signs: a record at (2, 3, 1, 0) also fills (2, -3, -1, 0) and (-2,
    // 3, 1, 0) with changed signs, and (-2, -3, -1, 0) unchanged.
    if (mirrorJ && j != 0) t(i, -j, -k, l) = {c1, -c2, -c3, c4};
    if (mirrorI && i != 0) t(-i, j, k, -l) = {c1, -c2, -c3, c4};
    if (mirrorJ && mirrorI && i != 0 && j != 0) t(-i, -j, -k, -l) = c;
  }
};

// Expects g to have been through Derive, since the table and its bounds M1, N1 and N2 must exist.
// Each range is checked before any entry under it is stored, which keeps the indices inside the
// table.
void ReadTable(GratingCoefficients& g, RecordSource& source) {
  const bool reflection = g.type == 'R';
  auto [i1, i2] = source.Range("the i range I1, I2");
  // Widened to long long because abs of the smallest int does not fit in an int.
  if (std::max(std::abs(static_cast<long long>(i1)), std::abs(static_cast<long long>(i2))) > g.M1) {
    Refuse("the i range " + Pair(i1, i2) + " reaches beyond M1 = " + std::to_string(g.M1));
  }
  Fills fills;
  // The order of the bounds carries meaning: "3, 0" and "0, 3" both run i from 0 to 3, but the
  // first fills the opposite half by reversing all four indices, the second by mirroring.
  if (i1 > i2) {
    fills.swapped = true;
    std::swap(i1, i2);
  } else {
    fills.mirrorI = i1 >= 0 || i2 <= 0;
  }
  for (int i = i1; i <= i2; ++i) {
    const float alpha = static_cast<float>(i) * g.STEPA;
    const std::string at = "i = " + std::to_string(i);
    const auto [j1, j2] = source.Range("the j range J1, J2 of " + at);
    // Keeps alpha and beta within the unit circle: with both steps 0.1, i = 6 gives sqrt(1 - 0.36)
    // / 0.1 = 8. Rounding of M1 can push alpha past 1 (STEPA = 0.35 gives M1 = 3 and alpha =
    // 1.05); the max then yields jmax = 0 instead of NaN.
    const int jmax = NearestInteger(std::sqrt(std::max(0.0f, 1 - alpha * alpha)) / g.STEPB);
    if (j1 > j2 || std::max(std::abs(static_cast<long long>(j1)),
                            std::abs(static_cast<long long>(j2))) > jmax) {
      Refuse("the j range " + Pair(j1, j2) + " of " + at + " is reversed or reaches beyond " +
             std::to_string(jmax));
    }
    // Decided anew for each i, because every i has its own j range.
    if (!fills.swapped) fills.mirrorJ = j1 >= 0 || j2 <= 0;
    const float s = g.PERX == 0 ? std::sqrt(std::max(0.0f, 1 - g.F * g.F * alpha * alpha)) : 1.0f;
    for (int j = j1; j <= j2; ++j) {
      const float beta = static_cast<float>(j) * g.STEPB;
      const std::string atj = at + ", j = " + std::to_string(j);
      const auto [k1, k2] = source.Range("the k range K1, K2 of " + atj);
      // Unlike a j range, a reversed k or l range is legal and means no orders; no deeper records
      // follow it.
      if (k1 > k2) continue;
      const auto [kmin, kmax] = AdmissibleOrders(reflection, beta, s, g.PERYD, g.F);
      // The admissible orders come from this direction, while N2 is the table's own bound;
      // rounding can make them differ, so both are tested.
      if (k1 < kmin || k2 > kmax || k1 < -g.N2 || k2 > g.N2) {
        Refuse("the k range " + Pair(k1, k2) + " of " + atj + " " +
               AdmissibleText(std::max(kmin, -g.N2), std::min(kmax, g.N2)));
      }
      for (int k = k1; k <= k2; ++k) {
        int l1 = 0, l2 = 0;
        const std::string atk = atj + ", k = " + std::to_string(k);
        // Without an X period the file has no l records, and the coefficients at l = 0 follow the
        // k range directly.
        if (g.PERX > 0) {
          const auto range = source.Range("the l range L1, L2 of " + atk);
          l1 = range[0];
          l2 = range[1];
          if (l1 > l2) continue;
          const float across = static_cast<float>(k) / g.PERYD + g.F * beta;
          // The magnitude is taken because across may exceed 1, where the root would otherwise be
          // NaN.
          const float sl = std::sqrt(std::fabs(1 - across * across));
          const auto [lmin, lmax] = AdmissibleOrders(reflection, alpha, sl, g.PERXD, g.F);
          if (l1 < lmin || l2 > lmax || l1 < -g.N1 || l2 > g.N1) {
            Refuse("the l range " + Pair(l1, l2) + " of " + atk + " " +
                   AdmissibleText(std::max(lmin, -g.N1), std::min(lmax, g.N1)));
          }
        }
        for (int l = l1; l <= l2; ++l) {
          fills.Store(g.table, i, j, k, l, source.Coefficients());
          // Counts the records read, not the entries that Fills adds by symmetry.
          ++g.count;
        }
      }
    }
  }
}

}  // namespace

// The cast on the first factor carries the whole product in std::size_t; in int it could overflow.
// Each entry is a full matrix, so the factor 4 of Derive does not appear here.
CoefficientTable::CoefficientTable(int m1, int m2, int n2, int n1)
    : m1_(m1),
      m2_(m2),
      n2_(n2),
      n1_(n1),
      entries_(static_cast<std::size_t>(2 * m1 + 1) * (2 * m2 + 1) * (2 * n2 + 1) * (2 * n1 + 1)) {}

// Rounds the ends of the order interval to integers. For reflection, u = 0.5, r = 1 and period = 2
// give -3 to 1.
std::array<int, 2> AdmissibleOrders(bool reflection, float u, float r, float period, float f) {
  if (reflection) return {NearestInteger(-(u + r) * period), NearestInteger((r - u) * period)};
  const float t = f * u;
  const float lo = -(r + t) * period;
  const float hi = (r - t) * period;
  int kmin = NearestInteger(lo);
  int kmax = NearestInteger(hi);
  // An end beyond int is held at INT_MIN or INT_MAX, which has no neighbour to gain.
  if (kmax == kmin) {
    if (kmax - hi > 0.1f && kmin - lo > 0.1f) {
      if (kmin > INT_MIN) --kmin;
    } else if (hi - kmax > 0.1f && lo - kmin > 0.1f) {
      if (kmax < INT_MAX) ++kmax;
    }
  }
  return {kmin, kmax};
}

GratingCoefficients ReadGratingCoefficientFile(const std::filesystem::path& path,
                                               const std::string& name, float nviron,
                                               const GratingFileProgress& progress) {
  Show(progress, "5X, 59(\"_\"), /, 5X, \"Importing grating coefficients from \", A8, \"...\"",
       {name});
  GratingCoefficients g;
  std::unique_ptr<UnformattedReader> binary;
  std::optional<TextSource> text;
  Header header;
  if (const std::optional<Header> h = BinaryHeader(path, binary)) {
    header = *h;
    g.encoding = "Binary";
  } else {
    // A failed attempt may leave a reader behind, and further down a non-null pointer selects the
    // binary source.
    binary.reset();
    g.encoding = "ASCII";
    text.emplace(TextLines(path));
    const std::optional<char> letter = text->Letter();
    if (!letter) Refuse("it is empty");
    header.type = *letter;
    header.values = text->Reals();
  }
  if (header.type != 'R' && header.type != 'T') {
    Refuse("its type letter \"" + std::string(1, header.type) + "\" is neither R nor T");
  }
  g.type = header.type;
  std::tie(g.Nsub, g.Ninc, g.PERX, g.PERY, g.STEPA, g.STEPB) =
      std::tuple(header.values[0], header.values[1], header.values[2], header.values[3],
                 header.values[4], header.values[5]);
  Show(progress, "5X, A",
       {std::string(g.type == 'R' ? "Grating type: Reflection" : "Grating type: Transmission")});
  Show(progress,
       "5X, \"Substrate's refractive index:\", F10.6, /, 5X, \"Refractive index of medium of "
       "incidence:\", F10.6, /, 5X, \"Grating period along X (normalized by vacuum wavelength): "
       "\", F8.4, /, 5X, \"Grating period along Y (normalized by vacuum wavelength): \", F8.4",
       {g.Nsub, g.Ninc, g.PERX, g.PERY});
  CheckHeader(g, nviron);
  Derive(g);
  // Signalled once the header is accepted and the table allocated, just before the long part of
  // the reading.
  if (progress.reading) progress.reading();
  if (binary) {
    BinarySource source(std::move(binary));
    ReadTable(g, source);
  } else {
    // The same TextSource goes on from the line after the header, so its position must not be
    // reset.
    ReadTable(g, *text);
  }
  Show(progress,
       "/, 5X, \"Number of diffraction orders contained in \", A8, \":\", I8, /, 5X, 59(\"_\"), /",
       {name, static_cast<int>(std::min<long long>(g.count, INT_MAX))});
  return g;
}

}  // namespace lumavert
