// Support for the CPU's fixture programs: ELF loading, expected-state reading, the run to
// _fixture_end.
#include "tests/board/cpu/fixture_support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vboard_test {
namespace {

constexpr uint16_t kEmV850 = 87;
constexpr uint16_t kEmV850Old = 0x9080;  // the pre-assignment number some tools still write
constexpr uint32_t kPtLoad = 1;
// Also bounds the zero fill in LoadElf, which allocates memsz - filesz bytes from sizes read out
// of the file.
constexpr uint32_t kMaxSegment = 16u << 20;  // larger than any region of the board

// Little-endian, with no range check: the caller must know that at + 1 lies inside b.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Each byte is widened to uint32_t before shifting, because a byte promoted to int and shifted by
// 24 could reach the sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct NamedRegister {
  const char* name;
  bool system;
  int index;
};
// Matched exactly and in lower case. The general registers and pc are not listed, since
// FindRegister handles them itself.
constexpr NamedRegister kSystemNames[] = {
    {"eipc", true, vboard::kEIPC},   {"eipsw", true, vboard::kEIPSW}, {"fepc", true, vboard::kFEPC},
    {"fepsw", true, vboard::kFEPSW}, {"ecr", true, vboard::kECR},     {"psw", true, vboard::kPSW},
    {"ctpc", true, vboard::kCTPC},   {"ctpsw", true, vboard::kCTPSW}, {"dbpc", true, vboard::kDBPC},
    {"dbpsw", true, vboard::kDBPSW}, {"ctbp", true, vboard::kCTBP},
};

// Accepts a whole string only, and leaves *value alone on failure. Base 0 means a 0x prefix
// selects hex and a plain leading 0 octal, so "010" is 8. Text that overflows strtoull comes back
// as its maximum and fails the 32-bit limit.
bool ParseNumber(const std::string& text, uint32_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool LoadedElf::Covers(uint32_t address) const {
  for (const LoadedSegment& s : segments) {
    // One unsigned comparison checks both ends: for a segment at 0x100 of size 0x20, address 0x40
    // gives 0xffffff40, which is not below 0x20.
    if (address - s.address < s.size) return true;
  }
  return false;
}

// On failure *error is set, but segments loaded before the bad one stay in memory and in elf.
bool LoadElf(const std::string& path, vboard::BoardMemory& memory, LoadedElf* elf,
             std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  // 52 bytes is the ELF32 header, so the size test must come first: it covers the fixed header
  // offsets read below.
  if (b.size() < 52 ||
      std::memcmp(b.data(),
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      b[4] != 1 || b[5] != 1) {
    *error = path + ": not a little-endian ELF32 file";
    return false;
  }
  const uint16_t machine = Get16(b, 18);
  if (machine != kEmV850 && machine != kEmV850Old) {
    *error = path + ": not a V850 file";
    return false;
  }
  elf->entry = Get32(b, 24);
  const uint32_t phoff = Get32(b, 28);
  const uint16_t phentsize = Get16(b, 42), phnum = Get16(b, 44);
  // Summed in 64 bits so that a large phoff cannot wrap: 0xfffffff0 + 32 stays above the file size
  // instead of becoming 0x10. Entries longer than 32 bytes are fine, as the loop steps by
  // phentsize.
  if (phentsize < 32 || uint64_t{phoff} + uint64_t{phentsize} * phnum > b.size()) {
    *error = path + ": program headers outside the file";
    return false;
  }
  elf->segments.clear();
  for (uint16_t i = 0; i < phnum; ++i) {
    const size_t h = phoff + size_t{phentsize} * i;
    if (Get32(b, h) != kPtLoad) continue;
    // Takes the physical address at byte 12, not the virtual one at byte 8; they differ for data
    // stored in one place and run from another.
    const uint32_t offset = Get32(b, h + 4), paddr = Get32(b, h + 12);
    const uint32_t filesz = Get32(b, h + 16), memsz = Get32(b, h + 20);
    // filesz > memsz must be refused before the subtraction below, which would wrap.
    if (uint64_t{offset} + filesz > b.size() || filesz > memsz || memsz > kMaxSegment) {
      *error = path + ": a segment lies outside the file";
      return false;
    }
    memory.LoadImage(paddr, b.data() + offset, filesz);
    // The tail the file does not store, such as .bss, is written as zeros explicitly: filesz 0x120
    // and memsz 0x200 give 0xe0 zero bytes at paddr + 0x120.
    const std::vector<uint8_t> zeros(memsz - filesz, 0);
    memory.LoadImage(paddr + filesz, zeros.data(), zeros.size());
    elf->segments.push_back({paddr, memsz});
  }
  return true;
}

// Reads "stop ADDRESS", "mem START COUNT" and "register VALUE" lines; blank lines and lines
// starting with # are skipped.
bool ReadExpectedState(const std::string& path, ExpectedState* state, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  *state = ExpectedState{};
  std::string line;
  uint32_t words_wanted = 0;
  bool have_stop = false, have_memory = false;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    const std::string where = path + ":" + std::to_string(line_number) + ": ";
    // After the mem line, each line is taken as memory data until COUNT words are in; only then
    // can other keys follow.
    if (have_memory && state->memory_words.size() < words_wanted) {
      uint32_t address;
      // The address must continue the words already read: with start 0x1000 and four words stored,
      // the next line must begin with 0x1010.
      if (!ParseNumber(key, &address) ||
          address != state->memory_start + 4 * static_cast<uint32_t>(state->memory_words.size())) {
        *error = where + "memory line out of sequence";
        return false;
      }
      std::string word;
      while (fields >> word) {
        uint32_t value;
        // Words are bare hex; without the added prefix 00000010 would be read as octal.
        if (!ParseNumber("0x" + word, &value)) {
          *error = where + "bad memory word";
          return false;
        }
        state->memory_words.push_back(value);
      }
      continue;
    }
    std::string a, b;
    fields >> a >> b;
    uint32_t value = 0, count = 0;
    if (key == "stop" && ParseNumber(a, &value)) {
      state->stop = value;
      have_stop = true;
    } else if (key == "mem" && ParseNumber(a, &value) && ParseNumber(b, &count)) {
      state->memory_start = value;
      words_wanted = count;
      have_memory = true;
    } else if (ParseNumber(a, &value) && b.empty()) {
      state->registers.emplace_back(key, value);
    } else {
      *error = where + "cannot read \"" + line + "\"";
      return false;
    }
  }
  // Catches a truncated file as well as a last memory line with too many words, so the comparison
  // never runs on a partial state.
  if (!have_stop || !have_memory || state->memory_words.size() != words_wanted ||
      state->registers.empty()) {
    *error = path + ": incomplete";
    return false;
  }
  return true;
}

const uint32_t* FindRegister(const vboard::CpuRegisters& regs, const std::string& name) {
  if (name == "pc") return &regs.pc;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'r') {
    uint32_t n;
    // The round trip through to_string admits only the plain decimal spelling, so "r7" is found
    // and "r07" is not.
    if (ParseNumber(name.substr(1), &n) && n < 32 && name.substr(1) == std::to_string(n)) {
      return &regs.r[n];
    }
    return nullptr;
  }
  for (const NamedRegister& r : kSystemNames) {
    if (name == r.name) return &regs.sr[r.index];
  }
  return nullptr;
}

// Plants a break half-word at stop and runs until the CPU halts on it. The registers are left as
// they were at that point for the caller to compare.
bool RunToStop(vboard::V850Cpu& cpu, vboard::BoardMemory& memory, const LoadedElf& elf,
               uint32_t stop, uint64_t limit, uint64_t* executed, std::string* error) {
  cpu.Reset(elf.entry);
  cpu.regs().sr[vboard::kPSW] = 0;  // GDB's simulator starts with PSW 0
  const uint16_t saved = memory.Read16(stop);
  memory.Write16(stop, vboard::kBreakUser);
  *executed = 0;
  error->clear();
  bool ok = false;
  while (*executed < limit) {
    // Only the rest of the budget is passed on, so the limit holds across all resumed TRAPs.
    const vboard::RunResult result = cpu.Run(limit - *executed);
    *executed += result.executed;
    if (result.event == vboard::CpuEvent::kNone) continue;
    // The PC is compared too, since a break half-word elsewhere in the program is an unexpected
    // stop.
    if (result.event == vboard::CpuEvent::kBreakHalfword && cpu.regs().pc == stop) {
      ok = true;
      break;
    }
    if (result.event == vboard::CpuEvent::kTrap) {
      // The CPU entered the exception (EIPC, EIPSW, ECR, PSW) and left the PC on the TRAP;
      // the program's vector runs next, as on a board without a monitor in the way.
      const uint32_t code = cpu.regs().sr[vboard::kECR] & 0xFFFF;
      // TRAP 5 has code 0x45 and goes to 0x40; TRAP 31 has code 0x5f and goes to 0x50.
      const uint32_t vector = code < 0x50 ? 0x40 : 0x50;
      if (!elf.Covers(vector)) {
        std::ostringstream text;
        text << "TRAP at 0x" << std::hex << result.fault_pc << " without a handler";
        *error = text.str();
        break;
      }
      // EIPC already holds the address after the TRAP, so the handler's RETI resumes there.
      cpu.regs().pc = vector;
      continue;
    }
    std::ostringstream text;
    text << "unexpected stop " << static_cast<int>(result.event) << " at pc 0x" << std::hex
         << cpu.regs().pc << " (fault pc 0x" << result.fault_pc << ")";
    *error = text.str();
    break;
  }
  // Reached on success and failure alike, because the loop leaves by break; otherwise the planted
  // half-word would show up in the memory comparison.
  memory.Write16(stop, saved);
  if (!ok && error->empty()) *error = "did not reach _fixture_end within the instruction limit";
  return ok;
}

// A non-empty environment variable wins, then the source directory set at build time. The last
// fallback depends on the working directory.
std::string FixtureDirectory() {
  if (const char* dir = std::getenv("VANTREL_CPU_FIXTURE_DIR"); dir && *dir) return dir;
#ifdef VANTREL_SOURCE_DIR
  return std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/cpu";
#else
  return "tests/fixtures/cpu";
#endif
}

}  // namespace vboard_test
