// Random byte strings, biased toward the characters of the grammar, must each end in a value or an
// error code: no crash, no hang, no sanitizer report.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/model_parameter.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Joins up to 40 pieces, so a text may be empty or, with the 8 characters of the longest piece,
// reach 320 characters. Whole names and function openings are among the pieces because single
// random bytes would rarely form them.
std::string RandomText(std::mt19937& random) {
  // The NUL needs the count constructor: a "\0" literal would be read as a C string and give an
  // empty piece.
  static const std::string kPieces[] = {"(",
                                        ")",
                                        "+",
                                        "-",
                                        "*",
                                        "/",
                                        "%",
                                        "^",
                                        "!",
                                        "&",
                                        "|",
                                        "=",
                                        "<",
                                        ">",
                                        ",",
                                        " ",
                                        "\t",
                                        ".",
                                        "e",
                                        "E",
                                        "1",
                                        "23",
                                        "4.5",
                                        "PI",
                                        "x",
                                        "s",
                                        "en",
                                        "sin(",
                                        "pow(",
                                        "Vertex(",
                                        "rand()",
                                        "f(",
                                        "1e+",
                                        "IX01.dat",
                                        "\r",
                                        "\n",
                                        "#",
                                        "'",
                                        "\"",
                                        "\xff",
                                        std::string(1, '\0')};
  std::uniform_int_distribution<int> length(0, 40);
  // Both bounds of the distribution are inclusive, hence the size minus one.
  std::uniform_int_distribution<int> choice(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int i = length(random); i > 0; --i) {
    // True for 40 of 256 values, about one piece in six. The byte itself is a fresh draw, so it
    // covers the full range and not just values below 40.
    if (byte(random) < 40) {
      text += static_cast<char>(byte(random));
    } else {
      text += kPieces[choice(random)];
    }
  }
  return text;
}

TEST(ExpressionFuzz, EveryRandomTextEndsInAValueOrAnError) {
  CModelParameterMap map;
  map.Add(std::make_unique<CModelParameter>(kDoubleParameter, "x", ""));
  map.Add(std::make_unique<CModelParameter>(kStringParameter, "s", ""));
  // The map owns the parameter; the returned pointer serves to set its text. Following that text
  // leads back to the same enum, so a lookup without a stop would hang here.
  CModelParameter* en = map.Add(std::make_unique<CModelParameter>(kEnumParameter, "en", ""));
  en->valueText = "en";  // an enum that names itself
  // A fixed seed makes a failing text come back on the next run. The standard fixes the
  // generator's numbers but not those of the distributions, so another standard library may
  // produce other texts.
  std::mt19937 random(20261214);
  // Shared by all rounds, so collecting also runs against a list that is already filled.
  std::vector<std::string> names;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = RandomText(random);
    ExpressionValue result;
    const int code = EvaluateExpression(text, result, &map);
    // ASSERT ends the test at the first bad text and prints it, instead of reporting thousands of
    // follow-up failures.
    ASSERT_GE(code, 0) << text;
    ASSERT_LE(code, 6) << text;
    // Code and message must agree: a failure without a text, or a text left over from an earlier
    // round, fails here.
    ASSERT_EQ(GetLastExpressionError().empty(), code == 0) << text;
    // The position may equal the size, since an error such as a missing operand lies at the end of
    // the text.
    ASSERT_LE(GetLastExpressionErrorDetails().position, text.size()) << text;
    // Runs on texts that failed to evaluate as well, as the collector has to cope with the same
    // malformed input.
    CollectExpressionVariables(text, &names);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
