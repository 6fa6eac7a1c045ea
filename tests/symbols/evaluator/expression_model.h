// A small host model of the evaluator's rules for 32-bit integer expressions, for differential
// fuzzing: random expression trees (literals in every notation, the small program's integer
// variables, unary, binary and conditional operators), printed with only the brackets the
// precedence table needs, and their value and type computed the way the evaluator must: the
// precedence table, unsigned '/' and '%' with a zero divisor giving 0, shift counts modulo 32
// and logical '>>', the signedness rule of comparisons, the result types of CombineValues, both
// branches of '?:'. The choices come from a seeded generator (the test run) or from the bytes of
// a fuzz input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace evaltest {

// Where the model's choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  virtual int Uniform(int low, int high) = 0;  // low to high inclusive
  virtual uint32_t Word() = 0;
};

class RandomChoices : public Choices {
 public:
  explicit RandomChoices(std::mt19937& random) : random_(random) {}
  int Uniform(int low, int high) override;
  uint32_t Word() override;

 private:
  std::mt19937& random_;
};

// The bytes of a fuzz input, one per choice (four per word); once they are used up every
// choice is its lowest, which ends the tree at its next operand.
class ByteChoices : public Choices {
 public:
  ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Uniform(int low, int high) override;
  uint32_t Word() override;
  size_t used() const { return used_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

struct Typed {
  uint32_t value;
  uint32_t type;
};

enum class NodeKind { kLiteral, kVariable, kUnary, kBinary, kConditional };

struct Node {
  NodeKind kind;
  std::string text;  // literal or variable text, or the operator
  Typed leaf{};
  std::unique_ptr<Node> a, b, c;
};

// The values of the program's integer variables (evaluator_program.h) in this round.
struct ModelVariables {
  uint32_t count, ucount, neg, half_word;  // half_word: short_v, char_v, uchar_v
};
// Values for a round: count small, neg negative.
ModelVariables DrawVariables(Choices& choices);
// Writes them into the program's memory.
class EvaluatorProgram;
void StoreVariables(EvaluatorProgram& program, const ModelVariables& variables);

class ExpressionModel {
 public:
  ExpressionModel(Choices& choices, bool c_mode, const ModelVariables& variables)
      : choices_(choices), c_mode_(c_mode), variables_(variables) {}

  std::unique_ptr<Node> Make(int depth = 0, bool allow_conditional = true);
  // The text with only the brackets the levels need.
  std::string Print(const Node& n) const;
  Typed Evaluate(const Node& n) const;

 private:
  void MakeLiteral(Node* n);
  void MakeVariable(Node* n);
  uint32_t Value();
  uint32_t ResultInt(uint32_t left_type) const;
  uint32_t CombinedType(uint32_t left, uint32_t right) const;

  Choices& choices_;
  bool c_mode_;
  ModelVariables variables_;
};

}  // namespace evaltest
