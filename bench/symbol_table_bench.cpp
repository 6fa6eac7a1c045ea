// Symbol table speed: 100,000 symbols added and sorted by address, then each looked up by name
// and by address. Prints the time per operation of each phase (the best of a few rounds), the
// measure the object loaders build on.
//
// Usage: symbol_table_bench [symbol count]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Times {
  double add = 1e9, sort = 1e9, by_name = 1e9, by_address = 1e9;
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t count =
      argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  // Enough pages for the symbols, their names and the order: 2P blocks of 1365 symbols.
  const uint32_t pages = count / (2 * 1365) + 8;
  ResetEngineSettings();

  // Names as compilers make them, at addresses in no order (functions and data interleaved).
  std::vector<std::string> names(count);
  std::vector<uint32_t> addresses(count);
  std::mt19937 rng(0x5EED);
  for (uint32_t i = 0; i < count; ++i) {
    names[i] = "_func_" + std::to_string(i) + (i % 3 ? "_data" : "");
    addresses[i] = 0x00100000 + i * 16;
  }
  std::shuffle(addresses.begin(), addresses.end(), rng);
  std::vector<uint32_t> probe(count);
  std::iota(probe.begin(), probe.end(), 0u);
  std::shuffle(probe.begin(), probe.end(), rng);

  Times best;
  uint64_t check = 0;
  for (int round = 0; round < kRounds; ++round) {
    InitSymbolTables(pages);
    auto t = Clock::now();
    for (uint32_t i = 0; i < count; ++i) {
      if (AddSymbol(names[i].c_str(), addresses[i], 0x82)) {
        std::fprintf(stderr, "table full after %u symbols\n", i);
        return 1;
      }
    }
    best.add = std::min(best.add, Seconds(t));
    t = Clock::now();
    SortSymbolsByAddress();
    best.sort = std::min(best.sort, Seconds(t));
    t = Clock::now();
    for (uint32_t i : probe) check += FindSymbolByName(names[i].c_str() + 1, kFindDefault);
    best.by_name = std::min(best.by_name, Seconds(t));
    t = Clock::now();
    for (uint32_t i : probe) check += FindSymbolBelow(addresses[i] + 4);
    best.by_address = std::min(best.by_address, Seconds(t));
  }
  ResetSymbolTables();

  auto per = [&](double seconds) { return seconds * 1e9 / count; };
  std::printf("symbols: %u (best of %d rounds)\n", count, kRounds);
  std::printf("  add              %8.1f ns per symbol  (%.1f ms)\n", per(best.add), best.add * 1e3);
  std::printf("  sort by address  %8.1f ns per symbol  (%.1f ms)\n", per(best.sort),
              best.sort * 1e3);
  std::printf("  find by name     %8.1f ns per lookup  (%.1f ms)\n", per(best.by_name),
              best.by_name * 1e3);
  std::printf("  find by address  %8.1f ns per lookup  (%.1f ms)\n", per(best.by_address),
              best.by_address * 1e3);
  std::printf("  (check %llu)\n", static_cast<unsigned long long>(check));
  return 0;
}
