// The host model of the evaluator's integer rules (expression_model.h).
#include "tests/symbols/evaluator/expression_model.h"

#include <cstdio>
#include <cstring>

#include "symbols/evaluator/evaluator.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {

namespace {

// Plain literals carry this type. As the largest uint32_t it always lands in CombinedType's high
// slot, and its Code is 0x7F, which Unsigned rejects, so two literals compare as signed in C mode.
constexpr uint32_t kUntyped = 0xFFFFFFFF;
// At this depth Make takes a leaf without drawing a choice, which bounds the recursion whatever
// the choices are.
constexpr int kMaxDepth = 5;
constexpr int kOperandPrecedence = 200;  // operands and prefix operators bind tightest
// Lies between ',' (12) and '||' (20): Print brackets a comma inside a conditional but leaves '||'
// bare.
constexpr int kConditionalPrecedence = 17;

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
    case NodeKind::kBinary: return Precedence(n.text);
    case NodeKind::kConditional: return kConditionalPrecedence;
    default: return kOperandPrecedence;
  }
}

// Drops the bits above the low seven: 0x82 gives 2 and 0x86 gives 6.
uint32_t Code(uint32_t type) { return type & 0x7F; }
bool Unsigned(uint32_t code) { return code == 4 || code == 5 || code == 6; }

}  // namespace

// Draws advance the caller's generator, so variables and trees share one sequence. The standard
// fixes mt19937's output but not the distribution's mapping, so a seed repeats only with the same
// standard library.
int RandomChoices::Uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}
uint32_t RandomChoices::Word() { return std::uniform_int_distribution<uint32_t>()(random_); }

int ByteChoices::Uniform(int low, int high) {
  // An exhausted input sends Make to pick 0 and then to MakeVariable's first case, so every open
  // branch closes with "count".
  if (used_ >= size_) return low;
  const unsigned span = static_cast<unsigned>(high - low) + 1;
  // One byte reaches at most 256 values, so a wider range would never be covered. For 0 to 9, byte
  // 13 gives 3.
  return low + static_cast<int>(data_[used_++] % span);
}

uint32_t ByteChoices::Word() {
  uint32_t v = 0;
  // The first byte ends up highest. An input that ends after AB CD gives 0xABCD0000.
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint32_t>(Uniform(0, 255));
  return v;
}

ModelVariables DrawVariables(Choices& choices) {
  // Braced lists are evaluated from the left: the draws keep their order.
  return {choices.Word() % 100, choices.Word(), choices.Word() | 0x80000000u, choices.Word()};
}

void StoreVariables(EvaluatorProgram& program, const ModelVariables& v) {
  program.SetWord(kCount, v.count);
  program.SetWord(kUcount, v.ucount);
  program.SetWord(kNeg, v.neg);
  // One word covers three neighbours: short_v in the low half, char_v in the next byte, uchar_v in
  // the top one. MakeVariable must split half_word the same way.
  program.SetWord(kShort, v.half_word);
}

std::unique_ptr<Node> ExpressionModel::Make(int depth, bool allow_conditional) {
  auto n = std::make_unique<Node>();
  // Picks 0 to 2 make a leaf, 3 a unary, 4 a conditional where one is allowed, and the rest a
  // binary. The children are drawn in separate statements, which keeps the order of choices fixed.
  const int pick = depth >= kMaxDepth ? 0 : choices_.Uniform(0, 9);
  if (pick <= 2) {
    if (choices_.Uniform(0, 2) == 0) {
      MakeVariable(n.get());
    } else {
      MakeLiteral(n.get());
    }
  } else if (pick == 3) {
    static const char* const kUnary[] = {"-", "~", "!"};
    n->kind = NodeKind::kUnary;
    n->text = kUnary[choices_.Uniform(0, 2)];
    n->a = Make(depth + 1, allow_conditional);
  } else if (pick == 4 && c_mode_ && allow_conditional) {
    n->kind = NodeKind::kConditional;
    n->a = Make(depth + 1, true);
    // The false flag passes down through unary and binary nodes, so no conditional appears
    // anywhere below a true branch, even in brackets.
    n->b = Make(depth + 1, false);  // the true branch is the text up to the first ':'
    n->c = Make(depth + 1, true);
  } else {
    static const char* const kBinary[] = {"*",  "/",  "%",  "+", "-", "<<", ">>", "<",  "<=", ">",
                                          ">=", "==", "!=", "&", "^", "|",  "&&", "||", ","};
    n->kind = NodeKind::kBinary;
    // 18 is the last index of kBinary and must follow the table's length. An operator added there
    // also needs a level in Precedence and a rule in Evaluate.
    n->text = kBinary[choices_.Uniform(0, 18)];
    n->a = Make(depth + 1, allow_conditional);
    n->b = Make(depth + 1, allow_conditional);
  }
  return n;
}

std::string ExpressionModel::Print(const Node& n) const {
  switch (n.kind) {
    case NodeKind::kLiteral:
    case NodeKind::kVariable: return n.text;
    case NodeKind::kUnary: {
      const std::string operand = Print(*n.a);
      // The operand of a prefix operator is parsed at 120: every binary operand needs
      // brackets; '~' is taken only at low levels, so it is always bracketed itself.
      const std::string inner =
          NodePrecedence(*n.a) < kOperandPrecedence || n.a->kind == NodeKind::kUnary
              ? "(" + operand + ")"
              : operand;
      if (n.text == "~") return "(~" + inner + ")";
      return n.text + inner;
    }
    case NodeKind::kBinary: {
      const int p = Precedence(n.text);
      std::string left = Print(*n.a);
      std::string right = Print(*n.b);
      // Equal levels group from the left, so only the right operand needs brackets on a tie:
      // (a-b)-c prints as "a - b - c", but a-(b-c) keeps its brackets.
      if (NodePrecedence(*n.a) < p) left = "(" + left + ")";
      if (NodePrecedence(*n.b) <= p) right = "(" + right + ")";
      // The spaces keep operators apart from prefix signs: "5 - -3" must not become "5--3".
      return left + " " + n.text + " " + right;
    }
    case NodeKind::kConditional: {
      std::string condition = Print(*n.a);
      std::string yes = Print(*n.b);
      std::string no = Print(*n.c);
      if (NodePrecedence(*n.a) <= kConditionalPrecedence) condition = "(" + condition + ")";
      if (NodePrecedence(*n.b) <= kConditionalPrecedence) yes = "(" + yes + ")";
      if (NodePrecedence(*n.c) <= kConditionalPrecedence) no = "(" + no + ")";
      return condition + " ? " + yes + " : " + no;
    }
  }
  return "";
}

Typed ExpressionModel::Evaluate(const Node& n) const {
  switch (n.kind) {
    case NodeKind::kLiteral:
    case NodeKind::kVariable: return n.leaf;
    case NodeKind::kUnary: {
      const Typed v = Evaluate(*n.a);
      // Wraps modulo 2^32 and keeps the operand's type: 42 becomes 0xFFFFFFD6.
      if (n.text == "-") return {0u - v.value, v.type};
      if (n.text == "~") return {~v.value, v.type};
      return {v.value == 0 ? 1u : 0u, ResultInt(kUntyped)};
    }
    case NodeKind::kConditional: {
      const Typed condition = Evaluate(*n.a);
      const Typed no = Evaluate(*n.c);
      // The result has the chosen branch's own type; the two branches' types are not combined.
      return condition.value ? Evaluate(*n.b) : no;
    }
    case NodeKind::kBinary: break;
  }
  const Typed l = Evaluate(*n.a);
  const Typed r = Evaluate(*n.b);
  const std::string& op = n.text;
  const uint32_t a = l.value;
  const uint32_t b = r.value;
  if (op == ",") return r;
  if (op == "<" || op == "<=" || op == ">" || op == ">=") {
    // Command arguments always compare unsigned, so -1<1 is 0 there and 1 in C mode. The rule is
    // not symmetric: code 0 forces an unsigned comparison only on the right, so neg < char_v is
    // unsigned while char_v < neg is signed.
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
    // Both operands are already evaluated, so nothing is short-circuited; tree nodes have no side
    // effects, and only the value matters.
    bool result = op == "==" ? a == b : op == "!=" ? a != b : op == "&&" ? a && b : a || b;
    return {result ? 1u : 0u, ResultInt(l.type)};
  }
  uint32_t v = 0;
  if (op == "*") v = a * b;
  // The test also keeps the host from dividing by zero. Operands are unsigned: -7/2 is
  // 0xFFFFFFF9/2 = 0x7FFFFFFC.
  if (op == "/") v = b ? a / b : 0;
  if (op == "%") v = b ? a % b : 0;
  if (op == "+") v = a + b;
  if (op == "-") v = a - b;
  // Without the mask, a count of 32 or more would be undefined on the host. A count of 33 shifts
  // by 1.
  if (op == "<<") v = a << (b & 31);
  if (op == ">>") v = a >> (b & 31);
  if (op == "&") v = a & b;
  if (op == "^") v = a ^ b;
  if (op == "|") v = a | b;
  return {v, CombinedType(l.type, r.type)};
}

// Small values are where the edges are (zero divisors, shift counts, signs).
uint32_t ExpressionModel::Value() {
  switch (choices_.Uniform(0, 3)) {
    case 0: return static_cast<uint32_t>(choices_.Uniform(0, 40));
    case 1: return choices_.Word();
    // The last two cases give -4 to -1, and 0x7FFFFFFF to 0x80000001 across the sign change.
    case 2: return 0xFFFFFFFFu - static_cast<uint32_t>(choices_.Uniform(0, 3));
    default: return 0x7FFFFFFFu + static_cast<uint32_t>(choices_.Uniform(0, 2));
  }
}

void ExpressionModel::MakeLiteral(Node* n) {
  n->kind = NodeKind::kLiteral;
  // Drawn before the notation is chosen. Cases that cannot print all of it change v itself, so the
  // leaf always matches the text.
  uint32_t v = Value();
  char text[64];
  if (c_mode_) {
    switch (choices_.Uniform(0, 4)) {
      case 0: std::snprintf(text, sizeof text, "%u", v); break;
      case 1: std::snprintf(text, sizeof text, "0x%X", v); break;
      case 2: std::snprintf(text, sizeof text, "0%o", v); break;
      case 3:
        v = static_cast<uint32_t>(choices_.Uniform('0', 'z'));
        // A backslash would start an escape. The range begins above the single quote, so that
        // needs no exception.
        if (v == '\\' || v == ':') v = 'q';  // ':' would end a true branch
        std::snprintf(text, sizeof text, "'%c'", static_cast<char>(v));
        break;
      default: std::snprintf(text, sizeof text, "%uL", v); break;
    }
    // Only the suffixed form ends in 'L'; a character literal ends in its quote, even 'L' itself.
    n->leaf = {v, text[std::strlen(text) - 1] == 'L' ? kEvalTypeInt : kUntyped};
  } else {
    switch (choices_.Uniform(0, 5)) {
      case 0: std::snprintf(text, sizeof text, "$%X", v); break;
      case 1: std::snprintf(text, sizeof text, "0x%x", v); break;
      case 2: std::snprintf(text, sizeof text, "_%u", v); break;
      case 3: std::snprintf(text, sizeof text, "\\%o", v); break;
      case 4:
        // Eight digits hold eight bits, so v is cut to match. They run from the highest bit: 5
        // prints as "@00000101".
        v &= 0xFF;
        text[0] = '@';
        for (int i = 0; i < 8; ++i) text[1 + i] = (v >> (7 - i)) & 1 ? '1' : '0';
        text[9] = '\0';
        break;
      // The leading 0 makes the text start with a digit, so 0xABC prints as "0ABC" and not as a
      // word that could name a symbol.
      default: std::snprintf(text, sizeof text, "0%X", v); break;  // DefaultRadix 16
    }
    n->leaf = {v, kUntyped};
  }
  n->text = text;
}

void ExpressionModel::MakeVariable(Node* n) {
  n->kind = NodeKind::kVariable;
  const ModelVariables& v = variables_;
  if (!c_mode_) {
    // Command arguments: a name is its address, '*' the word there.
    switch (choices_.Uniform(0, 2)) {
      case 0:
        n->text = "count";
        n->leaf = {kCount, kUntyped};
        return;
      case 1:
        // The '*' belongs to the leaf's text, so Print treats the whole as an operand and adds no
        // brackets.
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
  switch (choices_.Uniform(0, 5)) {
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
      // Sign-extended to 32 bits: a low half of 0xFFFE gives 0xFFFFFFFE. char_v is extended
      // likewise from its byte, while uchar_v is filled with zeros.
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

uint32_t ExpressionModel::ResultInt(uint32_t left_type) const {
  // Every command-argument leaf is untyped, so passing on the left type keeps the whole tree
  // untyped.
  return c_mode_ ? kEvalTypeInt : left_type;
}

uint32_t ExpressionModel::CombinedType(uint32_t left, uint32_t right) const {
  if (!c_mode_) return left;
  const uint32_t low = left < right ? left : right;
  const uint32_t high = left < right ? right : left;
  // Whole type numbers are compared here, not codes. The higher one wins, so 0x82 with 0x86 gives
  // 0x86, except that 2 with 3 gives 2 and an untyped side yields to the other: 0x82 with a
  // literal stays 0x82.
  if (low == 2 && high == 3) return 2;
  return high == kUntyped ? low : high;
}

}  // namespace evaltest
