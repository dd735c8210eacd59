// The model language's expression evaluator: a recursive-descent parser over a text that
// resolves names in a model's parameter map and yields an ExpressionValue with an error code.
//
// Grammar, lowest precedence first (all binary levels associate to the left except "^"):
//   level2   terms joined by + -
//   level3   factors joined by * / % & | = > <      (comparisons bind as tightly as "*")
//   level4   level5 [ "^" level4 ]                  ("^" is a logical exclusive or, not a power)
//   level5   at most one prefix + - !, then level6
//   level6   "(" level2 ")" | primitive
//   primitive  number | name | name(arguments)
// Text after a complete expression is ignored ("2 3" is 2). Errors never throw: the first error
// of an evaluation is kept as a code (1 to 6) and a text, and the result holds the partial value
// that the evaluation had reached.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/scene/core/expression_value.h"

namespace lumavert::fe {

class CModelParameterMap;

enum ExpressionErrorCode : int {
  kExpressionOk = 0,
  kExpressionSyntaxError = 1,
  kExpressionUnbalancedParenthesis = 2,
  kExpressionNotPresent = 3,
  kExpressionUnknownVariable = 4,
  kExpressionUnknownFunction = 5,
  kExpressionBadArgumentCount = 6,
};

// Parentheses, function calls and "^" chains nest at most this deep; deeper texts fail with a
// syntax error instead of exhausting the stack.
inline constexpr int kMaxExpressionNesting = 200;

// The first error of an evaluation, with where it happened.
struct ExpressionError {
  int code = kExpressionOk;
  std::string text;          // the message, one blank, the offending text
  std::string expression;    // the whole text that was evaluated
  std::size_t position = 0;  // 0-based index into `expression` of the offending character

  // "<text> at column <position + 1> in '<expression>'"; empty when there is no error.
  std::string Describe() const;
};

class ExpressionParser {
 public:
  ExpressionParser() = default;

  // Evaluates `text`, names resolved in `parameters` (none: every name but the built-in ones is
  // unknown). Writes the result in every case and returns 0 or the first error's code.
  int Evaluate(std::string_view text, ExpressionValue& result,
               const CModelParameterMap* parameters);

  // Appends to `names` every variable name of `text` that `names` does not hold yet, function
  // arguments included. Evaluates nothing, reads no map and leaves the last error alone.
  void CollectVariables(std::string_view text, std::vector<std::string>& names);

  const ExpressionError& GetError() const { return error_; }

 private:
  enum TokenKind { kNoToken = 0, kDelimiter = 1, kVariable = 2, kNumber = 3, kFunction = 4 };

  // A parser for one function argument: its positions count from `offset` in the caller's text.
  ExpressionParser(int depth, std::size_t offset) : depth_(depth), offset_(offset) {}

  void Start(std::string_view text);
  void RaiseError(int code, std::string_view offending, std::size_t position);
  void AdoptError(const ExpressionError& inner);
  bool EnterNesting();

  // Whether the current token is a delimiter out of `delimiters`.
  bool TokenIsOneOf(std::string_view delimiters) const;
  void get_token();
  void ReadName();
  void ReadNumber();
  void level2(ExpressionValue& result);
  void level3(ExpressionValue& result);
  void level4(ExpressionValue& result);
  void level5(ExpressionValue& result);
  void level6(ExpressionValue& result);
  void primitive(ExpressionValue& result);
  ExpressionValue LookUpVariable(const std::string& name);
  static void arith(char op, ExpressionValue& left, const ExpressionValue& right);
  static void unary(char op, ExpressionValue& value);
  ExpressionValue interpret_func();
  ExpressionValue call_func(const std::string& name, const std::vector<double>& args);
  static bool call_func1(const std::string& name, double a, ExpressionValue& result);
  static bool call_func2(const std::string& name, double a, double b, ExpressionValue& result);
  static bool call_func3(const std::string& name, double a, double b, double c,
                         ExpressionValue& result);

  const CModelParameterMap* parameters_ = nullptr;
  ExpressionError error_;
  bool errorFlag_ = false;
  std::string text_;
  std::size_t position_ = 0;
  std::string token_;
  std::size_t tokenStart_ = 0;
  int tokenKind_ = kNoToken;
  int depth_ = 0;
  std::size_t offset_ = 0;
};

// The process-wide evaluator (one per thread, made on first use): evaluates `text` against
// `parameters` into `result` and returns 0 or the error code 1 to 6.
int EvaluateExpression(std::string_view text, ExpressionValue& result,
                       const CModelParameterMap* parameters);
// The error text of the latest EvaluateExpression: the message, a blank and the offending text
// ("unknown variable FOO"); empty after a success.
std::string GetLastExpressionError();
// The latest error with the expression and the position, for messages that must point at it.
ExpressionError GetLastExpressionErrorDetails();
// Appends to `names` (when given) each variable name of `text` not yet in it.
void CollectExpressionVariables(std::string_view text, std::vector<std::string>* names);

}  // namespace lumavert::fe
