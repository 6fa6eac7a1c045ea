// The Watch window and what it shares with the Local window: expandable value lines from the
// engine's watch and local lists, the cursor item inspected or watched through the engine's
// window commands, Enter expanding and collapsing the cursor item.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// The base of the Watch and Local windows: lines with an expansion mark ('+' collapsed, '-'
// expanded) and an expression behind each.
class TValueListWindow : public TSubWindow {
 public:
  TValueListWindow(QWidget* client, const QString& title, WindowServices& services,
                   LineSource* source);

  void HandleControlChar(int character) override;
  void KeyF6() override { RunCommand(423); }
  void KeyF7() override { RunCommand(422); }

  // The whole text of the cursor line, and the expression of its item (both "" without lines).
  std::string CursorLineText();
  std::string CursorItemText();
  // Whether the cursor line carries an expansion mark.
  bool CursorLineExpandable();

 protected:
  // The engine's line getter of the window's list (n with kLineItemText: the item's text).
  virtual void GetText(char* buffer, size_t size, uint32_t n) = 0;
  // Asks the engine to toggle item n: 1 accepted.
  virtual int ToggleItem(uint32_t n) = 0;
  // Where the text of a line's mark search begins (the Watch window's number field).
  virtual size_t MarkSearchStart(const std::string& line) const { return 0; }
  // Inspect (Tab, F6, 423) and watch (Ctrl+W, F7, 422) the cursor item through the engine.
  void InspectCursorItem();
  void WatchCursorItem();
  // Enter and double click: the cursor item expanded or collapsed.
  void ToggleCursorItem();
  // Whether the window may inspect or watch now (the Watch window needs a watch).
  virtual bool CanInspect() { return line_count > 0; }
  virtual bool CanWatch() { return line_count > 0; }
};

// The Watch window (kind 0): a numbered line per watch (" n|" and the mark), child lines below
// an expanded one.
class TWatchWindow : public TValueListWindow {
 public:
  static constexpr int kMaxWatches = 16;

  TWatchWindow(QWidget* client, const QString& title, WindowServices& services);
  void Refresh(int recount) override;
  // The refresh after a watch was added: the view goes to the last line.
  void RefreshAfterAdd();
  void SelectLine(QPoint point, int key = 0) override;
  void KeyIns() override { RunCommand(474); }
  void KeyDel() override { RunCommand(472); }
  void KeyF3() override { RunCommand(473); }

  // The watch number of the cursor line (its first two characters), 0 on a child line.
  int CursorWatchNumber();
  int watches() const;

 protected:
  void GetText(char* buffer, size_t size, uint32_t n) override;
  int ToggleItem(uint32_t n) override;
  size_t MarkSearchStart(const std::string& line) const override;
  bool CanInspect() override { return watches() > 0; }
  bool CanWatch() override;

 private:
  // The watch lines counted again (the running target's values read afresh).
  void Recount();
  void DeleteWatch(bool all);
  void AddWatch();
  WatchWindowLines lines_;
};


// The added-watch refresh the engine asks for: the Watch window shows its last line.
void RefreshWatchWindowAfterAdd();
