/*
 * Evaluates the text of an expression to a number or a vector by recursive descent. Start resets
 * the state, get_token keeps one token read ahead, and level2 to level6 call each other from the
 * loosest binding operators to brackets and primitives. A function call is read as a single token,
 * and its arguments are evaluated by parsers of their own, one nesting level deeper. The first
 * error sets a flag that makes the remaining steps return early, so its code, text and position
 * survive. The free functions at the end share one parser per thread.
 */
#include "frontend/scene/core/expression_parser.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/text_split.h"
#include "frontend/scene/core/model_parameter.h"

namespace lumavert::fe {
namespace {
constexpr double kEuler = 2.718281828459045;
// A call cuts its argument text into at most this many pieces; the next piece is an error.
constexpr std::size_t kMaxArgumentPieces = 19;
// The name collection reads this many pieces of a call and skips the rest.
constexpr std::size_t kMaxCollectedPieces = 20;

constexpr std::string_view kDelimiters = "+-*/%^!&|><=()";
// The delimiters plus blank, tab and carriage return. Any other character continues a name once a
// letter has begun it, so digits, dots and underscores may follow.
constexpr std::string_view kNameEnds = " \t\r+-/*%^!&|=><()";

const char* MessageOf(int code) {
  switch (code) {
    case kExpressionSyntaxError:
      return "syntax error";
    case kExpressionUnbalancedParenthesis:
      return "unbalanced parenthesis";
    case kExpressionNotPresent:
      return "no expression present";
    case kExpressionUnknownVariable:
      return "unknown variable";
    case kExpressionUnknownFunction:
      return "unknown function";
    default:
      return "bad number of arguments";
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsTruth(double x) { return x != 0.0; }

// The remainder of "%" with the quotient truncated toward zero, kept in double so that operands
// beyond 32 bits keep their value. A division by zero (or NaN) gives 0, so 5 % 0 is 5.
double TruncatedQuotient(double l, double r) {
  const double q = l / r;
  return std::isfinite(q) ? std::trunc(q) : 0.0;
}

bool FindBuiltInName(std::string_view name, double& value) {
  if (name == "PI") {
    value = kPi;
  } else if (name == "EULER") {
    value = kEuler;
  } else if (name == "true") {
    value = 1.0;
  } else if (name == "false") {
    value = 0.0;
  } else {
    return false;
  }
  return true;
}

bool IsBuiltInName(std::string_view name) {
  double unused = 0.0;
  return FindBuiltInName(name, unused);
}

// The classic portable generator of integers 0 to 32767, never reseeded, so every run of the
// program draws the same sequence; `rand` must not depend on the C library's RAND_MAX.
int NextRandom() {
  static std::atomic<std::uint32_t> state{1};
  std::uint32_t current = state.load(std::memory_order_relaxed);
  std::uint32_t next = 0;
  do {
    // The unsigned product wraps at 32 bits by design. A failed exchange reloads `current`, and
    // the step is computed again, so threads drawing at once do not take the same step of the
    // sequence.
    next = current * 1103515245u + 12345u;
  } while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
  // Only the upper bits are used. The first draw starts from 1: 1103515245 + 12345 = 1103527590,
  // divided by 65536 gives 16838.
  return static_cast<int>((next / 65536u) % 32768u);
}

// A function call token is "name(args)": its name and the text between the parentheses.
struct CallParts {
  std::string name;
  std::string arguments;
  std::size_t argumentsStart = 0;  // index of the argument text within the token
};

// Needs a token as ReadName builds it, with an opening parenthesis and its partner as the last
// character. For "pow(a,2)" the parenthesis is at 3, so the arguments are the 8 - 3 - 2 = 3
// characters from index 4, "a,2".
CallParts SplitCall(const std::string& token) {
  const std::size_t open = token.find('(');
  return {token.substr(0, open), token.substr(open + 1, token.size() - open - 2), open + 1};
}

// Cut at every comma, nested parentheses notwithstanding, as model files have always been read.
std::vector<std::string> CutArguments(const std::string& arguments) {
  std::vector<std::string> pieces;
  SplitString(arguments, ',', pieces);
  return pieces;
}

struct Function1 {
  const char* name;
  double (*apply)(double);
};

struct Function2 {
  const char* name;
  double (*apply)(double, double);
};

// Functions of one argument, matched by exact, case-sensitive name. The logarithms and the root
// take the absolute value first, so sqrt(-4) is 2. The forms dsin, dcos and dtan take degrees:
// dsin(30) is 0.5.
const Function1 kFunctions1[] = {
    {"sin", [](double x) { return std::sin(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"dsin", [](double x) { return std::sin(x * kRadiansPerDegree); }},
    {"dcos", [](double x) { return std::cos(x * kRadiansPerDegree); }},
    {"dtan", [](double x) { return std::tan(x * kRadiansPerDegree); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"ln", [](double x) { return std::log(std::fabs(x)); }},
    {"log", [](double x) { return std::log10(std::fabs(x)); }},
    {"sqrt", [](double x) { return std::sqrt(std::fabs(x)); }},
    {"abs", [](double x) { return std::fabs(x); }},
    {"not", [](double x) { return x == 0.0 ? 1.0 : 0.0; }},
    {"sgn", [](double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }},
};

// Functions of two arguments. The logical ones treat any non-zero value as true and return 1 or 0.
// Here mod is fmod, which gives NaN for a zero divisor, while the % operator returns its left
// operand.
const Function2 kFunctions2[] = {
    {"and", [](double a, double b) { return IsTruth(a) && IsTruth(b) ? 1.0 : 0.0; }},
    {"or", [](double a, double b) { return IsTruth(a) || IsTruth(b) ? 1.0 : 0.0; }},
    {"xor", [](double a, double b) { return IsTruth(a) != IsTruth(b) ? 1.0 : 0.0; }},
    {"mod", [](double a, double b) { return std::fmod(a, b); }},
    {"pow", [](double a, double b) { return std::pow(a, b); }},
};

// Searches a table from front to back and returns a pointer to its static entry, or null for an
// unknown name. The table must be a real array, since its ends come from std::begin and std::end.
template <typename Table>
const auto* FindFunction(const Table& table, const std::string& name) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [&](const auto& entry) { return name == entry.name; });
  return found == std::end(table) ? nullptr : &*found;
}

// Per thread, so that a viewer evaluating off the user-interface thread cannot disturb it.
ExpressionParser& SharedParser() {
  thread_local ExpressionParser parser;
  return parser;
}

}  // namespace

// Positions count from 0 and columns from 1. For "2 + )" the stray parenthesis is at position 4,
// which reads "syntax error ) at column 5 in '2 + )'".
std::string ExpressionError::Describe() const {
  if (code == kExpressionOk) return {};
  return FormatC("%s at column %zu in '%s'", text.c_str(), position + 1, expression.c_str());
}

// The parameter map is borrowed, not copied, and must outlive the call. It may be null, in which
// case only the built-in names are known.
int ExpressionParser::Evaluate(std::string_view text, ExpressionValue& result,
                               const CModelParameterMap* parameters) {
  parameters_ = parameters;
  Start(text);
  ExpressionValue working;
  get_token();
  // The token is empty for a blank text and also when the first character can start no token.
  if (!errorFlag_ && token_.empty()) {
    RaiseError(kExpressionNotPresent, "", tokenStart_);
  }
  level2(working);
  // Assigned on failure too, so callers must check the returned code before they use the value.
  // Working on a fresh value keeps the caller's old content out of the calculation.
  result = working;
  return error_.code;
}

// Appends each variable name not yet in the list, in the order of first use; entries already there
// stay. Built-in and function names are left out: "a + pow(b, a) * PI" yields a and b. A token
// that cannot be read ends the scan and keeps the names found so far.
void ExpressionParser::CollectVariables(std::string_view text, std::vector<std::string>& names) {
  if (text.empty() || depth_ > kMaxExpressionNesting) return;
  // The collection keeps its own state so that the last evaluation's error stays readable.
  ExpressionParser reader(depth_, offset_);
  reader.Start(text);
  for (reader.get_token(); !reader.errorFlag_ && !reader.token_.empty(); reader.get_token()) {
    if (reader.tokenKind_ == kVariable) {
      if (!IsBuiltInName(reader.token_) &&
          std::find(names.begin(), names.end(), reader.token_) == names.end()) {
        names.push_back(reader.token_);
      }
    } else if (reader.tokenKind_ == kFunction) {
      const std::vector<std::string> pieces = CutArguments(SplitCall(reader.token_).arguments);
      const std::size_t count = std::min(pieces.size(), kMaxCollectedPieces);
      for (std::size_t i = 0; i < count; ++i) {
        // The deeper level bounds the recursion through nested calls. The offset can be 0 because
        // errors of this scan are not reported.
        ExpressionParser(depth_ + 1, 0).CollectVariables(pieces[i], names);
      }
    }
  }
}

// Depth and offset are not reset here: they come from the constructor and tell an argument's
// parser where it stands in the whole expression.
void ExpressionParser::Start(std::string_view text) {
  // An embedded NUL ends the text, as it ends any C string handed to the evaluator.
  text_.assign(text.substr(0, text.find('\0')));
  position_ = 0;
  token_.clear();
  tokenStart_ = 0;
  tokenKind_ = kNoToken;
  errorFlag_ = false;
  error_ = ExpressionError{};
  error_.expression = text_;
}

// Only the first error is kept, as later ones would merely follow from it. The offset makes the
// position count from the start of the outermost expression. The offending text may be empty, and
// the message then ends in a blank.
void ExpressionParser::RaiseError(int code, std::string_view offending, std::size_t position) {
  if (errorFlag_) return;
  errorFlag_ = true;
  error_.code = code;
  error_.text = MessageOf(code);
  error_.text += ' ';
  error_.text += offending;
  error_.position = offset_ + position;
}

// Takes over the error of an argument's parser. Its position already includes the offset, so
// adding it again would count it twice, and the expression stays the outer one. In "1+sin(2+)" the
// argument starts at 6 and fails at its own position 2, which gives 8, the closing parenthesis.
void ExpressionParser::AdoptError(const ExpressionError& inner) {
  if (errorFlag_) return;
  errorFlag_ = true;
  error_.code = inner.code;
  error_.text = inner.text;
  error_.position = inner.position;
}

// Brackets, the right side of "^" and call arguments all count against this limit, which protects
// the stack. A caller must decrease the depth again after true, and must not after false.
bool ExpressionParser::EnterNesting() {
  if (depth_ < kMaxExpressionNesting) {
    ++depth_;
    return true;
  }
  if (!errorFlag_) {
    RaiseError(kExpressionSyntaxError, "", tokenStart_);
    error_.text = "expression nested too deeply";
  }
  return false;
}

// The test of the kind comes first because a token of kind kNoToken is empty and has no first
// character.
bool ExpressionParser::TokenIsOneOf(std::string_view delimiters) const {
  return tokenKind_ == kDelimiter && delimiters.find(token_[0]) != std::string_view::npos;
}

// Reads the next token and leaves the position behind it. An empty token of kind kNoToken means
// the end of the text or a character that can start no token; the position then stays put. After
// an error the old token is left as it was.
void ExpressionParser::get_token() {
  if (errorFlag_) return;
  token_.clear();
  tokenKind_ = kNoToken;
  while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
    ++position_;
  }
  tokenStart_ = position_;
  if (position_ >= text_.size()) return;
  const char c = text_[position_];
  if (kDelimiters.find(c) != std::string_view::npos) {
    tokenKind_ = kDelimiter;
    token_.assign(1, c);
    ++position_;
  } else if (IsLetter(c)) {
    ReadName();
  } else if (IsDigit(c) || c == '.') {
    ReadNumber();
  }
}

// A name with "(" directly behind it becomes a function token that runs to the matching
// parenthesis. With a blank between them, the name is read as a variable.
void ExpressionParser::ReadName() {
  std::size_t end = position_;
  while (end < text_.size() && kNameEnds.find(text_[end]) == std::string_view::npos) ++end;
  if (end >= text_.size() || text_[end] != '(') {
    tokenKind_ = kVariable;
    token_.assign(text_, position_, end - position_);
    position_ = end;
    return;
  }
  // Counts nested parentheses to find the partner of the first: in "sin(2*(a+1))+b" the count runs
  // 1, 2, 1, 0, and "+b" is left for the next token.
  int open = 0;
  for (; end < text_.size(); ++end) {
    if (text_[end] == '(') ++open;
    if (text_[end] == ')' && --open == 0) break;
  }
  if (end >= text_.size()) {
    RaiseError(kExpressionUnbalancedParenthesis, "", tokenStart_);
    return;
  }
  tokenKind_ = kFunction;
  token_.assign(text_, position_, end + 1 - position_);
  position_ = end + 1;
}

// Accepts one decimal point, before the exponent, and one exponent. A second point is reported
// where it stands: in "1.2.3" that is position 3.
void ExpressionParser::ReadNumber() {
  bool point = false;
  bool exponent = false;
  std::size_t end = position_;
  while (end < text_.size()) {
    const char c = text_[end];
    if (IsDigit(c)) {
      ++end;
    } else if (c == '.') {
      if (point || exponent) {
        RaiseError(kExpressionSyntaxError, "", end);
        return;
      }
      point = true;
      ++end;
    } else if (c == 'e' || c == 'E') {
      if (exponent) {
        RaiseError(kExpressionSyntaxError, "", end);
        return;
      }
      exponent = true;
      ++end;
      // A sign belongs to the number only directly after the exponent letter, so "3e-2" is one
      // token and "3-2" is three.
      if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) ++end;
    } else {
      break;
    }
  }
  tokenKind_ = kNumber;
  token_.assign(text_, position_, end - position_);
  position_ = end;
}

// Sums, evaluated from left to right: 8-3-2 is (8-3)-2 = 3. This is the entry for a whole
// expression and for each bracket, hence the nesting check here.
void ExpressionParser::level2(ExpressionValue& result) {
  if (errorFlag_ || !EnterNesting()) return;
  level3(result);
  ExpressionValue right;
  while (!errorFlag_ && TokenIsOneOf("+-")) {
    const char op = token_[0];
    get_token();
    level3(right);
    arith(op, result, right);
  }
  --depth_;
}

// Products, logical "&" and "|" and comparisons share one level, from left to right, and bind
// tighter than sums. So 1+2>2 is 1+(2>2) = 1, and (1+2)>2 needs its brackets to compare the sum.
void ExpressionParser::level3(ExpressionValue& result) {
  if (errorFlag_) return;
  level4(result);
  ExpressionValue right;
  while (!errorFlag_ && TokenIsOneOf("*/%&|=><")) {
    const char op = token_[0];
    get_token();
    level4(right);
    arith(op, result, right);
  }
}

// Here "^" is the logical exclusive or, not a power: 2^3 is 0 because both sides are true, while
// pow(2,3) is 8. The recursion groups it from the right.
void ExpressionParser::level4(ExpressionValue& result) {
  if (errorFlag_) return;
  level5(result);
  if (errorFlag_ || !TokenIsOneOf("^")) return;
  get_token();
  ExpressionValue right;
  if (EnterNesting()) {
    level4(right);
    --depth_;
  }
  arith('^', result, right);
}

// Takes at most one sign or "!", which binds tighter than every binary operator. As each operand
// passes through here, 3*-2 gives -6, but "--2" is a syntax error.
void ExpressionParser::level5(ExpressionValue& result) {
  if (errorFlag_) return;
  char op = 0;
  if (TokenIsOneOf("+-!")) {
    op = token_[0];
    get_token();
  }
  level6(result);
  if (op != 0 && !errorFlag_) unary(op, result);
}

void ExpressionParser::level6(ExpressionValue& result) {
  if (errorFlag_) return;
  if (!TokenIsOneOf("(")) {
    primitive(result);
    return;
  }
  get_token();
  level2(result);
  if (errorFlag_) return;
  // For "(1+2" the next token is the end of the text, so the error is placed at position 4, where
  // the bracket should have closed.
  if (!TokenIsOneOf(")")) {
    RaiseError(kExpressionUnbalancedParenthesis, "", tokenStart_);
    return;
  }
  get_token();
}

// Expects its token to be read already and reads the one behind it before returning, so that the
// callers find the next operator waiting.
void ExpressionParser::primitive(ExpressionValue& result) {
  if (errorFlag_) return;
  switch (tokenKind_) {
    case kVariable:
      result = LookUpVariable(token_);
      break;
    case kNumber:
      result = ExpressionValue(ParseLeadingDouble(token_));
      break;
    case kFunction:
      result = interpret_func();
      break;
    default:
      RaiseError(kExpressionSyntaxError, token_, tokenStart_);
      return;
  }
  get_token();
}

ExpressionValue ExpressionParser::LookUpVariable(const std::string& name) {
  double builtIn = 0.0;
  // Built-in names come first, so a parameter called PI or true cannot replace them.
  if (FindBuiltInName(name, builtIn)) return ExpressionValue(builtIn);
  const ExpressionValue unknown(1.0);
  const CModelParameter* parameter = parameters_ ? parameters_->Find(name) : nullptr;
  // An enum stands for the parameter that its current option names.
  if (parameter && parameter->kind == kEnumParameter) {
    parameter = parameters_->Find(parameter->valueText);
  }
  // Also reached when an enum's option names no parameter; the error then quotes the enum's name,
  // not the option. An option that names another enum is not followed further and ends in the
  // default case below.
  if (!parameter) {
    RaiseError(kExpressionUnknownVariable, name, tokenStart_);
    return unknown;
  }
  // Each kind is reduced to a value: a string or file counts as the length of its text, so "abc"
  // is 3, a vertex array counts as 0, and a vertex keeps its vector beside a zero number.
  switch (parameter->kind) {
    case kIntParameter:
      return ExpressionValue(parameter->intValue);
    case kDoubleParameter:
      return ExpressionValue(parameter->doubleValue);
    case kBoolParameter:
      return ExpressionValue(parameter->boolValue ? 1.0 : 0.0);
    case kVertexParameter:
      return ExpressionValue(0.0, parameter->vertexValue);
    case kVertexArrayParameter:
      return ExpressionValue(0.0);
    case kStringParameter:
    case kFileParameter:
      return ExpressionValue(static_cast<double>(parameter->valueText.size()));
    default:
      RaiseError(kExpressionUnknownVariable, name, tokenStart_);
      return ExpressionValue(0.0);
  }
}

// The four basic operations use the operators of ExpressionValue on the whole values; the others
// work on the plain numbers taken first. Logical operators and comparisons yield 1 or 0.
void ExpressionParser::arith(char op, ExpressionValue& left, const ExpressionValue& right) {
  const double l = left.AsDouble();
  const double r = right.AsDouble();
  switch (op) {
    case '+':
      left = left + right;
      return;
    case '-':
      left = left - right;
      return;
    case '*':
      left = left * right;
      return;
    case '/':
      left = left / right;
      return;
    case '%':
      // The result takes the sign of the left operand: for -7 % 3 the quotient -2.33 is cut to -2,
      // and -7 + 6 leaves -1.
      left = ExpressionValue(l - TruncatedQuotient(l, r) * r);
      return;
    case '&':
      left.SetDouble(IsTruth(l) && IsTruth(r) ? 1.0 : 0.0);
      return;
    case '|':
      left.SetDouble(IsTruth(l) || IsTruth(r) ? 1.0 : 0.0);
      return;
    case '^':
      left.SetDouble(IsTruth(l) != IsTruth(r) ? 1.0 : 0.0);
      return;
    case '=':
      // Compared exactly, without tolerance, so (0.1+0.2)=0.3 is 0.
      left.SetDouble(l == r ? 1.0 : 0.0);
      return;
    case '>':
      left.SetDouble(l > r ? 1.0 : 0.0);
      return;
    case '<':
      left.SetDouble(l < r ? 1.0 : 0.0);
      return;
  }
}

// A plus sign passes through here and leaves the value unchanged.
void ExpressionParser::unary(char op, ExpressionValue& value) {
  if (op == '-') value = -value;
  if (op == '!') value.SetDouble(value.AsDouble() == 0.0 ? 1.0 : 0.0);
}

ExpressionValue ExpressionParser::interpret_func() {
  const CallParts call = SplitCall(token_);
  const std::vector<std::string> pieces =
      call.arguments.empty() ? std::vector<std::string>{} : CutArguments(call.arguments);
  std::vector<double> args;
  std::size_t pieceStart = tokenStart_ + call.argumentsStart;
  for (const std::string& piece : pieces) {
    if (args.size() == kMaxArgumentPieces) {
      RaiseError(kExpressionBadArgumentCount, "", tokenStart_);
      return {};
    }
    // The argument sees the same parameters, but its own parser leaves this one's position and
    // token untouched.
    ExpressionParser argument(depth_ + 1, offset_ + pieceStart);
    ExpressionValue value;
    if (argument.Evaluate(piece, value, parameters_) != kExpressionOk) {
      AdoptError(argument.error_);
      return {};
    }
    args.push_back(value.AsDouble());
    // The 1 is for the comma. In "pow(2,x)" the first piece starts at 4 and the second at 4 + 1 +
    // 1 = 6. This holds only while the pieces keep their blanks.
    pieceStart += piece.size() + 1;
  }
  return call_func(call.name, args);
}

// The number of arguments picks the table before the name is looked up. So sin(1,2) is reported as
// an unknown function, and a bad number of arguments only from four on.
ExpressionValue ExpressionParser::call_func(const std::string& name,
                                            const std::vector<double>& args) {
  ExpressionValue result;
  bool known = false;
  switch (args.size()) {
    case 0:
      known = name == "rand";
      // r / 32767 written as the product that model files have always been evaluated with.
      if (known) result.SetDouble(NextRandom() * 3.051850947599719e-5);
      break;
    case 1:
      known = call_func1(name, args[0], result);
      break;
    case 2:
      known = call_func2(name, args[0], args[1], result);
      break;
    case 3:
      known = call_func3(name, args[0], args[1], args[2], result);
      break;
    default:
      RaiseError(kExpressionBadArgumentCount, name, tokenStart_);
      return {};
  }
  if (!known) {
    RaiseError(kExpressionUnknownFunction, name, tokenStart_);
    return {};
  }
  return result;
}

bool ExpressionParser::call_func1(const std::string& name, double a, ExpressionValue& result) {
  const Function1* function = FindFunction(kFunctions1, name);
  if (function) result.SetDouble(function->apply(a));
  return function != nullptr;
}

bool ExpressionParser::call_func2(const std::string& name, double a, double b,
                                  ExpressionValue& result) {
  const Function2* function = FindFunction(kFunctions2, name);
  if (function) result.SetDouble(function->apply(a, b));
  return function != nullptr;
}

// Only Vertex and CVertex take three arguments; they are the only functions with a vector.
bool ExpressionParser::call_func3(const std::string& name, double a, double b, double c,
                                  ExpressionValue& result) {
  if (name != "Vertex" && name != "CVertex") return false;
  result = ExpressionValue(0.0, CVertex(a, b, c));
  return true;
}

int EvaluateExpression(std::string_view text, ExpressionValue& result,
                       const CModelParameterMap* parameters) {
  return SharedParser().Evaluate(text, result, parameters);
}

// The error is that of the last evaluation on the calling thread, so ask on the thread that
// evaluated, and before it evaluates again.
std::string GetLastExpressionError() { return SharedParser().GetError().text; }

ExpressionError GetLastExpressionErrorDetails() { return SharedParser().GetError(); }

void CollectExpressionVariables(std::string_view text, std::vector<std::string>* names) {
  if (names) SharedParser().CollectVariables(text, *names);
}

}  // namespace lumavert::fe
