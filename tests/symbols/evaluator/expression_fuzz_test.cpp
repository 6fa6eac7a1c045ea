// A differential fuzz of the evaluator: random 32-bit integer expressions (literals in every
// notation, variables of the small program's integer types, unary, binary and conditional
// operators, printed with only the brackets the precedence table needs) evaluated by the
// evaluator and by a small host model of its rules: the precedence table, unsigned '/' and '%'
// with a zero divisor giving 0, shift counts modulo 32 and logical '>>', the signedness rule of
// comparisons, the result types of CombineValues, both branches of '?:'. Seeded, so a failure
// repeats; the failing text and the model's value are printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings.h"
#include "symbols/evaluator/evaluator.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

constexpr uint32_t kUntyped = 0xFFFFFFFF;
constexpr int kIterations = 1500;
constexpr int kMaxDepth = 5;

struct Typed {
  uint32_t value;
  uint32_t type;
};

enum class Kind { kLiteral, kVariable, kUnary, kBinary, kConditional };

struct Node {
  Kind kind;
  std::string text;  // literal or variable text, or the operator
  Typed leaf{};
  std::unique_ptr<Node> a, b, c;
};

// Taken-below levels of the binary operators (the right operand is parsed at the same level).
int Precedence(const std::string& op) {
  if (op == "*" || op == "/" || op == "%") return 110;
  if (op == "+" || op == "-") return 100;
  if (op == "<<" || op == ">>") return 90;
  if (op == "<" || op == "<=" || op == ">" || op == ">=") return 80;
  if (op == "==" || op == "!=") return 70;
  if (op == "&") return 60;
  if (op == "^") return 50;
  if (op == "|") return 40;
  if (op == "&&") return 30;
  if (op == "||") return 20;
  if (op == ",") return 12;
  return 0;
}

int NodePrecedence(const Node& n) {
  switch (n.kind) {
    case Kind::kBinary: return Precedence(n.text);
    case Kind::kConditional: return 17;
    default: return 200;  // operands and prefix operators bind tightest
  }
}

bool ContainsConditional(const Node& n) {
  if (n.kind == Kind::kConditional) return true;
  for (const Node* child : {n.a.get(), n.b.get(), n.c.get()})
    if (child && ContainsConditional(*child)) return true;
  return false;
}

class Model {
 public:
  Model(std::mt19937& random, bool c_mode) : random_(random), c_mode_(c_mode) {}

  std::unique_ptr<Node> Make(int depth, bool allow_conditional) {
    auto n = std::make_unique<Node>();
    const int pick = depth >= kMaxDepth ? 0 : Uniform(0, 9);
    if (pick <= 2) {
      if (Uniform(0, 2) == 0) {
        MakeVariable(n.get());
      } else {
        MakeLiteral(n.get());
      }
    } else if (pick == 3) {
      static const char* const kUnary[] = {"-", "~", "!"};
      n->kind = Kind::kUnary;
      n->text = kUnary[Uniform(0, 2)];
      n->a = Make(depth + 1, allow_conditional);
    } else if (pick == 4 && c_mode_ && allow_conditional) {
      n->kind = Kind::kConditional;
      n->a = Make(depth + 1, true);
      n->b = Make(depth + 1, false);  // the true branch is the text up to the first ':'
      n->c = Make(depth + 1, true);
    } else {
      static const char* const kBinary[] = {"*",  "/",  "%",  "+", "-", "<<", ">>", "<",  "<=", ">",
                                            ">=", "==", "!=", "&", "^", "|",  "&&", "||", ","};
      n->kind = Kind::kBinary;
      n->text = kBinary[Uniform(0, 18)];
      n->a = Make(depth + 1, allow_conditional);
      n->b = Make(depth + 1, allow_conditional);
    }
    return n;
  }

  // The text with only the brackets the levels need.
  std::string Print(const Node& n) {
    switch (n.kind) {
      case Kind::kLiteral:
      case Kind::kVariable: return n.text;
      case Kind::kUnary: {
        const std::string operand = Print(*n.a);
        // The operand of a prefix operator is parsed at 120: every binary operand needs
        // brackets; '~' is taken only at low levels, so it is always bracketed itself.
        const std::string inner =
            NodePrecedence(*n.a) < 200 || n.a->kind == Kind::kUnary ? "(" + operand + ")" : operand;
        if (n.text == "~") return "(~" + inner + ")";
        return n.text + inner;
      }
      case Kind::kBinary: {
        const int p = Precedence(n.text);
        std::string left = Print(*n.a);
        std::string right = Print(*n.b);
        if (NodePrecedence(*n.a) < p) left = "(" + left + ")";
        if (NodePrecedence(*n.b) <= p) right = "(" + right + ")";
        return left + " " + n.text + " " + right;
      }
      case Kind::kConditional: {
        std::string condition = Print(*n.a);
        std::string yes = Print(*n.b);
        std::string no = Print(*n.c);
        if (NodePrecedence(*n.a) <= 17) condition = "(" + condition + ")";
        if (NodePrecedence(*n.b) <= 17) yes = "(" + yes + ")";
        if (NodePrecedence(*n.c) <= 17) no = "(" + no + ")";
        return condition + " ? " + yes + " : " + no;
      }
    }
    return "";
  }

  Typed Evaluate(const Node& n) {
    switch (n.kind) {
      case Kind::kLiteral:
      case Kind::kVariable: return n.leaf;
      case Kind::kUnary: {
        const Typed v = Evaluate(*n.a);
        if (n.text == "-") return {0u - v.value, v.type};
        if (n.text == "~") return {~v.value, v.type};
        return {v.value == 0 ? 1u : 0u, ResultInt()};
      }
      case Kind::kConditional: {
        const Typed condition = Evaluate(*n.a);
        const Typed no = Evaluate(*n.c);
        return condition.value ? Evaluate(*n.b) : no;
      }
      case Kind::kBinary: break;
    }
    const Typed l = Evaluate(*n.a);
    const Typed r = Evaluate(*n.b);
    const std::string& op = n.text;
    const uint32_t a = l.value;
    const uint32_t b = r.value;
    if (op == ",") return r;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
      const bool is_unsigned =
          !c_mode_ || Unsigned(Code(l.type)) || Unsigned(Code(r.type)) || Code(r.type) == 0;
      bool result;
      if (is_unsigned) {
        result = op == "<" ? a < b : op == "<=" ? a <= b : op == ">" ? a > b : a >= b;
      } else {
        const int32_t sa = static_cast<int32_t>(a);
        const int32_t sb = static_cast<int32_t>(b);
        result = op == "<" ? sa < sb : op == "<=" ? sa <= sb : op == ">" ? sa > sb : sa >= sb;
      }
      return {result ? 1u : 0u, ResultInt(l.type)};
    }
    if (op == "==" || op == "!=" || op == "&&" || op == "||") {
      bool result = op == "==" ? a == b : op == "!=" ? a != b : op == "&&" ? a && b : a || b;
      return {result ? 1u : 0u, ResultInt(l.type)};
    }
    uint32_t v = 0;
    if (op == "*") v = a * b;
    if (op == "/") v = b ? a / b : 0;
    if (op == "%") v = b ? a % b : 0;
    if (op == "+") v = a + b;
    if (op == "-") v = a - b;
    if (op == "<<") v = a << (b & 31);
    if (op == ">>") v = a >> (b & 31);
    if (op == "&") v = a & b;
    if (op == "^") v = a ^ b;
    if (op == "|") v = a | b;
    return {v, CombinedType(l.type, r.type)};
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  uint32_t Word() { return std::uniform_int_distribution<uint32_t>()(random_); }

  // Small values are where the edges are (zero divisors, shift counts, signs).
  uint32_t Value() {
    switch (Uniform(0, 3)) {
      case 0: return static_cast<uint32_t>(Uniform(0, 40));
      case 1: return Word();
      case 2: return 0xFFFFFFFFu - static_cast<uint32_t>(Uniform(0, 3));
      default: return 0x7FFFFFFFu + static_cast<uint32_t>(Uniform(0, 2));
    }
  }

  void MakeLiteral(Node* n) {
    n->kind = Kind::kLiteral;
    uint32_t v = Value();
    char text[64];
    if (c_mode_) {
      switch (Uniform(0, 4)) {
        case 0: std::snprintf(text, sizeof text, "%u", v); break;
        case 1: std::snprintf(text, sizeof text, "0x%X", v); break;
        case 2: std::snprintf(text, sizeof text, "0%o", v); break;
        case 3:
          v = static_cast<uint32_t>(Uniform('0', 'z'));
          if (v == '\\' || v == ':') v = 'q';  // ':' would end a true branch
          std::snprintf(text, sizeof text, "'%c'", static_cast<char>(v));
          break;
        default: std::snprintf(text, sizeof text, "%uL", v); break;
      }
      n->leaf = {v, text[std::strlen(text) - 1] == 'L' ? kEvalTypeInt : kUntyped};
    } else {
      switch (Uniform(0, 5)) {
        case 0: std::snprintf(text, sizeof text, "$%X", v); break;
        case 1: std::snprintf(text, sizeof text, "0x%x", v); break;
        case 2: std::snprintf(text, sizeof text, "_%u", v); break;
        case 3: std::snprintf(text, sizeof text, "\\%o", v); break;
        case 4:
          v &= 0xFF;
          text[0] = '@';
          for (int i = 0; i < 8; ++i) text[1 + i] = (v >> (7 - i)) & 1 ? '1' : '0';
          text[9] = '\0';
          break;
        default: std::snprintf(text, sizeof text, "0%X", v); break;  // DefaultRadix 16
      }
      n->leaf = {v, kUntyped};
    }
    n->text = text;
  }

  void MakeVariable(Node* n);

  static uint32_t Code(uint32_t type) { return type & 0x7F; }
  static bool Unsigned(uint32_t code) { return code == 4 || code == 5 || code == 6; }
  uint32_t ResultInt(uint32_t left_type = kUntyped) const {
    return c_mode_ ? kEvalTypeInt : left_type;
  }
  uint32_t CombinedType(uint32_t left, uint32_t right) const {
    if (!c_mode_) return left;
    const uint32_t low = left < right ? left : right;
    const uint32_t high = left < right ? right : left;
    if (low == 2 && high == 3) return 2;
    return high == kUntyped ? low : high;
  }

  std::mt19937& random_;
  bool c_mode_;
};

// The variables of the program, with the values this iteration gave them.
struct Variables {
  uint32_t count, ucount, neg, half_word;  // half_word: short_v, char_v, uchar_v
};
Variables g_variables;

void Model::MakeVariable(Node* n) {
  n->kind = Kind::kVariable;
  const Variables& v = g_variables;
  if (!c_mode_) {
    // Command arguments: a name is its address, '*' the word there.
    switch (Uniform(0, 2)) {
      case 0:
        n->text = "count";
        n->leaf = {kCount, kUntyped};
        return;
      case 1:
        n->text = "*ucount";
        n->leaf = {v.ucount, kUntyped};
        return;
      default:
        n->text = "*neg";
        n->leaf = {v.neg, kUntyped};
        return;
    }
  }
  const uint32_t half = v.half_word;
  switch (Uniform(0, 5)) {
    case 0:
      n->text = "count";
      n->leaf = {v.count, 0x82};
      return;
    case 1:
      n->text = "ucount";
      n->leaf = {v.ucount, 0x86};
      return;
    case 2:
      n->text = "neg";
      n->leaf = {v.neg, 0x82};
      return;
    case 3:
      n->text = "short_v";
      n->leaf = {static_cast<uint32_t>(static_cast<int16_t>(half & 0xFFFF)), 0x81};
      return;
    case 4:
      n->text = "char_v";
      n->leaf = {static_cast<uint32_t>(static_cast<int8_t>((half >> 16) & 0xFF)), 0x80};
      return;
    default:
      n->text = "uchar_v";
      n->leaf = {half >> 24, 0x84};
      return;
  }
}

class ExpressionFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override { program_.Build(); }
  void TearDown() override { DefaultRadix = 16; }
  void NewValues(std::mt19937& random) {
    std::uniform_int_distribution<uint32_t> word;
    g_variables = {word(random) % 100, word(random), word(random) | 0x80000000u, word(random)};
    program_.SetWord(kCount, g_variables.count);
    program_.SetWord(kUcount, g_variables.ucount);
    program_.SetWord(kNeg, g_variables.neg);
    program_.SetWord(kShort, g_variables.half_word);
  }
  EvaluatorProgram program_;
};

TEST_F(ExpressionFuzzTest, RandomIntegerExpressionsAgreeWithTheModel) {
  std::mt19937 random(20240617);
  DefaultRadix = 16;
  int compared = 0;
  for (int i = 0; i < kIterations; ++i) {
    const bool c_mode = i % 2 == 0;
    if (i % 25 == 0) NewValues(random);
    Model model(random, c_mode);
    const std::unique_ptr<Node> tree = model.Make(0, true);
    const std::string text = model.Print(*tree);
    const Typed expected = model.Evaluate(*tree);
    if (c_mode) {
      ValueRecord value{};
      ASSERT_EQ(EvaluateC(text, &value), 0) << text;
      const uint32_t immediate = value.immediate;
      const uint32_t type = value.type;
      const uint16_t kind = value.kind;
      ASSERT_EQ(immediate, expected.value) << text;
      ASSERT_EQ(type, expected.type) << text;
      ASSERT_TRUE(kind & kValueScalarHeld) << text;
    } else {
      uint32_t value = 0;
      ASSERT_EQ(EvaluateArgument(text, &value), 0) << text;
      ASSERT_EQ(value, expected.value) << text;
    }
    ++compared;
  }
  EXPECT_EQ(compared, kIterations);
}

}  // namespace
}  // namespace evaltest
