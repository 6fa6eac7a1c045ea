// Disassembly speed: listing lines for a 1 MB code image, and GNU objdump on the same image when
// the v850-elf toolchain is installed (printed as a ratio; the aim is at least 10 times faster).
// The listing is checked against the one recorded before timing: a listing that changed by one
// byte ends the benchmark with exit code 1 and no figures.
//
// Usage: disasm_bench [path to v850-elf-objdump]
// Without an argument the objdump of $V850_OBJDUMP or of the toolchain the build was configured
// with (VANTREL_V850_TOOLCHAIN) is used.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "target/disasm/disasm_listing.h"
#include "target/disasm/disasm_services.h"

extern char** environ;

namespace {

constexpr uint32_t kImageBase = 0x00100000;
constexpr size_t kImageBytes = 1 << 20;
constexpr int kRounds = 7;
// The hash of the listing of the image below (ListingHash), as the disassembler printed it
// before its hot path was tuned: every change of speed must leave it as it is.
constexpr uint64_t kListingHash = 0xEFB757C58316E2ADull;

std::vector<uint16_t> g_image;

// A code-like image: mostly 16-bit forms, a third 32-bit forms (whose second halfword follows),
// register fields and immediates at random. Deterministic, so every run lists the same code.
std::vector<uint16_t> MakeImage() {
  std::mt19937 rng(0x850E);
  std::vector<uint16_t> image;
  image.reserve(kImageBytes / 2 + 4);
  while (image.size() < kImageBytes / 2) {
    uint16_t hw1 = static_cast<uint16_t>(rng());
    if (rng() % 3 == 0) {
      hw1 |= 0x0600;  // bits 10-9 set: a 32-bit format
      image.push_back(hw1);
      image.push_back(static_cast<uint16_t>(rng()));
    } else {
      if ((hw1 & 0x0600) == 0x0600) hw1 &= ~0x0200;
      image.push_back(hw1);
    }
  }
  image.resize(kImageBytes / 2);
  image.insert(image.end(), 4, 0);  // the fetch reads up to three halfwords past the last one
  return image;
}

// Beyond the image the memory reads as all ones (no read fails).
bool ReadImageHalf(uint32_t address, uint16_t* value) {
  uint32_t index = (address - kImageBase) / 2;
  *value = index < g_image.size() ? g_image[index] : 0xFFFF;
  return true;
}
uint16_t NothingFailed() { return 0; }

// FNV-1a over the listing text: the benchmark's check that the listing stays byte for byte
// what the disassembler printed before it was tuned for speed.
uint64_t ListingHash(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The listing's text. Lines are formatted straight into the buffer, as a buffered writer takes
// them, and the buffer grows when the room left might not hold a line.
struct Listing {
  std::vector<char> bytes;
  size_t used = 0;
  std::string_view Text() const { return {bytes.data(), used}; }
};

// One listing of the whole image into `output` (like writing it out); returns the seconds.
double ListImage(Listing& output, size_t* instructions) {
  output.used = 0;
  size_t count = 0;
  auto start = std::chrono::steady_clock::now();
  CodeViewAddress = kImageBase;
  while (CodeViewAddress < kImageBase + kImageBytes) {
    if (output.bytes.size() - output.used < kDisassemblyLineSize)
      output.bytes.resize(output.bytes.size() * 3 / 2 + kDisassemblyLineSize);
    char* line = output.bytes.data() + output.used;
    // The line's NUL becomes its newline.
    const size_t length = FormatDisassemblyLine(true, line, kDisassemblyLineSize);
    line[length] = '\n';
    output.used += length + 1;
    ++count;
  }
  double seconds = Seconds(std::chrono::steady_clock::now() - start);
  *instructions = count;
  return seconds;
}

std::string FindObjdump(int argc, char** argv) {
  if (argc > 1) return argv[1];
  if (const char* env = std::getenv("V850_OBJDUMP")) return env;
  const std::string toolchain = VANTREL_V850_TOOLCHAIN;
  return toolchain.empty() ? "" : toolchain + "/v850-elf-objdump";
}

// Seconds objdump takes to list the image file, its output thrown away; negative on failure.
double RunObjdump(const std::string& objdump, const std::string& image_path) {
  char vma[32];
  std::snprintf(vma, sizeof vma, "--adjust-vma=0x%x", kImageBase);
  std::vector<std::string> args = {objdump, "-z",    "-D", "-b",      "binary",
                                   "-m",    "v850e", vma,  image_path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawn(&pid, objdump.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = Seconds(std::chrono::steady_clock::now() - start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  g_image = MakeImage();
  DisasmServices = {};
  DisasmServices.read_target_half = ReadImageHalf;
  DisasmServices.target_read_failed = NothingFailed;

  size_t instructions = 0;
  Listing output;
  output.bytes.resize(32 << 20);
  ListImage(output, &instructions);
  const uint64_t hash = ListingHash(output.Text());
  if (hash != kListingHash) {
    std::printf("disassembler: the listing changed (hash %016llx, was %016llx); no timing\n",
                static_cast<unsigned long long>(hash),
                static_cast<unsigned long long>(kListingHash));
    return 1;
  }
  const size_t text_bytes = output.used;

  std::string objdump = FindObjdump(argc, argv);
  const bool have_objdump = !objdump.empty() && access(objdump.c_str(), X_OK) == 0;
  char image_path[] = "/tmp/disasm_bench_XXXXXX";
  if (have_objdump) {
    int fd = mkstemp(image_path);
    if (fd < 0) return 1;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < kImageBytes / 2; ++i) {
      bytes.push_back(static_cast<uint8_t>(g_image[i]));
      bytes.push_back(static_cast<uint8_t>(g_image[i] >> 8));
    }
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) {
      unlink(image_path);
      return 1;
    }
  }

  // The rounds alternate between the two, so that both meet the same load on a shared machine.
  double best = 1e9;
  double objdump_best = have_objdump ? 1e9 : -1;
  for (int i = 0; i < kRounds; ++i) {
    best = std::min(best, ListImage(output, &instructions));
    if (objdump_best < 0) continue;
    double s = RunObjdump(objdump, image_path);
    objdump_best = s < 0 ? -2 : std::min(objdump_best, s);
  }
  if (have_objdump) unlink(image_path);
  std::printf(
      "disassembler: %zu instructions of a 1 MB image in %.1f ms (%.1f M lines/s, %zu "
      "bytes of text, as before)\n",
      instructions, best * 1e3, instructions / best / 1e6, text_bytes);
  if (!have_objdump) {
    std::printf("objdump: not found (%s); no ratio\n", objdump.c_str());
    return 0;
  }
  if (objdump_best < 0) {
    std::printf("objdump: failed to run %s\n", objdump.c_str());
    return 1;
  }
  std::printf("objdump: %.1f ms; ratio objdump/disassembler = %.1fx (goal: at least 10x)\n",
              objdump_best * 1e3, objdump_best / best);
  return 0;
}
