// docs/commands.md against the engine's keyword table and the README: every keyword the engine
// knows has an entry, and so has every command the README shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/macro_table.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The names the built-in keyword text defines: each definition is "{NAME\rBODY\r}\r".
std::vector<std::string> KeywordNames() {
  const std::string& text = BuiltinKeywordText();
  std::vector<std::string> names;
  for (size_t at = 0; (at = text.find('{', at)) != std::string::npos;) {
    size_t end = text.find('\r', at);
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 1, end - at - 1));
    at = text.find("}\r", end);
    if (at == std::string::npos) break;
    at += 2;
  }
  return names;
}

// The names an entry heading gives: the backticked words of "### `A`, `B` — what it does".
std::set<std::string> ReferenceEntries(const std::string& reference) {
  std::set<std::string> names;
  for (const std::string& line : Lines(reference)) {
    if (line.rfind("### ", 0) != 0) continue;
    std::string head = line.substr(0, line.find(" \xE2\x80\x94 "));  // up to the em dash
    for (size_t at = head.find('`'); at != std::string::npos; at = head.find('`', at)) {
      size_t end = head.find('`', at + 1);
      if (end == std::string::npos) break;
      names.insert(Upper(head.substr(at + 1, end - at - 1)));
      at = end + 1;
    }
  }
  return names;
}

// The command word of a typed line: the longest entry name that begins it, as the engine takes
// the longest keyword (a line's first character alone for the lines that begin with a sign).
std::string CommandWord(const std::string& line, const std::set<std::string>& entries) {
  std::string text = Upper(line);
  std::string best;
  for (const std::string& name : entries)
    if (text.rfind(name, 0) == 0 && name.size() > best.size()) best = name;
  if (!best.empty()) return best;
  size_t end = 0;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                               text[end] == '_' || text[end] == '#' || text[end] == '%'))
    ++end;
  return text.substr(0, end == 0 ? 1 : end);
}

// The commands the README shows: the lines typed at the prompt in its transcripts ("    >D 1000")
// and the inline `...` spans whose first word is a command word in capitals (`BP hanoi`, `? *`).
std::vector<std::string> ReadmeCommands(const std::string& readme) {
  std::vector<std::string> commands;
  for (const std::string& line : Lines(readme)) {
    if (line.rfind("    >", 0) == 0) commands.push_back(line.substr(5));
    for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
      size_t end = line.find('`', at + 1);
      if (end == std::string::npos) break;
      std::string span = line.substr(at + 1, end - at - 1);
      at = end + 1;
      std::string first = span.substr(0, span.find(' '));
      bool capitals = !first.empty() && std::all_of(first.begin(), first.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
      });
      // A lone capital word is a command only when it is short: longer ones are names of
      // files, variables and messages ("DISPLAY", "VNSRC").
      bool command = capitals && (span.size() > first.size() || first.size() <= 6);
      if (span.rfind("? ", 0) == 0 || command) commands.push_back(span);
    }
  }
  return commands;
}

const std::string kSource = VANTREL_SOURCE_DIR;

TEST(CommandReferenceTest, EveryKeywordOfTheEngineHasAnEntry) {
  std::vector<std::string> keywords = KeywordNames();
  // The parse found the whole table (Q is the one macro among the built-ins).
  ASSERT_EQ(keywords.size(), static_cast<size_t>(kBuiltinKeywordCount));
  ASSERT_NE(std::find(keywords.begin(), keywords.end(), "Q"), keywords.end());
  ASSERT_NE(std::find(keywords.begin(), keywords.end(), "}ELSEIF{"), keywords.end());

  std::set<std::string> entries = ReferenceEntries(ReadFile(kSource + "/docs/commands.md"));
  ASSERT_GT(entries.size(), 50u) << "docs/commands.md has no entry headings";
  std::vector<std::string> missing;
  for (const std::string& keyword : keywords)
    if (!entries.count(keyword)) missing.push_back(keyword);
  EXPECT_TRUE(missing.empty()) << "keywords without an entry in docs/commands.md: "
                               << ::testing::PrintToString(missing);
}

TEST(CommandReferenceTest, EveryCommandTheReadmeShowsHasAnEntry) {
  std::set<std::string> entries = ReferenceEntries(ReadFile(kSource + "/docs/commands.md"));
  std::vector<std::string> commands = ReadmeCommands(ReadFile(kSource + "/README.md"));
  // The README's first session is found: its load, its breakpoint and its query.
  auto shows = [&](const std::string& text) {
    return std::find(commands.begin(), commands.end(), text) != commands.end();
  };
  ASSERT_TRUE(shows("L demo/demo.elf"));
  ASSERT_TRUE(shows("BP hanoi"));
  ASSERT_TRUE(shows("? results[1]"));

  std::vector<std::string> missing;
  for (const std::string& command : commands) {
    std::string word = CommandWord(command, entries);
    if (!entries.count(word)) missing.push_back(command + " (" + word + ")");
  }
  EXPECT_TRUE(missing.empty()) << "README commands without an entry in docs/commands.md: "
                               << ::testing::PrintToString(missing);
}

// The lookup of the test itself: a line takes the longest entry that begins it, and a word that
// is no entry stays itself (so that it is reported, not matched by a shorter name).
TEST(CommandReferenceTest, ACommandLineTakesTheLongestEntry) {
  std::set<std::string> entries = {"D", "DB", "DEF", "U", "UX", "?"};
  struct {
    const char* line;
    const char* word;
  } cases[] = {{"db 1000", "DB"}, {"DEF N 10", "DEF"}, {"D 100,200", "D"},
               {"UX 100", "UX"},  {"? *", "?"},        {"ZAP 1", "ZAP"},
               {"&nc", "&"}};
  for (const auto& c : cases) EXPECT_EQ(CommandWord(c.line, entries), c.word) << c.line;
}

}  // namespace
