// A fresh screen for each test: start-up values, an allocated buffer and ring, a known layout.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/gui_request.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "system/system_initializer.h"
#include "engine/settings/settings.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    InitScreen();
    for (auto& word : GuiRequestBlock) word = 0;
  }
  void TearDown() override {
    InstallDefaultServices();
    ResetScreenState();
  }

  // Code pane and console heights through the layout, with the full text width.
  void Layout(uint16_t code_rows, uint16_t console_rows) {
    PaneHeights[0] = code_rows;
    PaneHeights[1] = console_rows;
    TextColumns = ScreenColumns;
    SetScreenLayout(11);
  }

  static const ConsoleCell& Cell(uint16_t column, uint16_t row) {
    return ScreenBuffer[row * kScreenBufferColumns + column];
  }
  // The characters of a row from `from` up to `to`.
  static std::string RowText(uint16_t row, uint16_t from = 0, uint16_t to = 0) {
    if (to == 0) to = TextColumns;
    std::string text;
    for (uint16_t c = from; c < to; ++c) text.push_back(static_cast<char>(Cell(c, row).character));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  }
  static void Put(const std::string& bytes) {
    for (unsigned char c : bytes) ScreenPutChar(c);
  }
  // What the console routing does with a console byte: screen and ring.
  static void Console(const std::string& bytes) {
    for (unsigned char c : bytes) {
      ScreenPutChar(c);
      ScrollBackPutChar(c);
    }
  }
};
