// The state of the I/O register window that its list (TIOWindow) and its detail pane (TIOInfo)
// share. Only one I/O window exists, so the state is the module's. The project file keeps the
// window's mode word and split position (IoWindowMode, IoSplitPosition:
// frontend/project/window_settings.h).
//
// Reads of the current register happen where the current item changes (MakeIoItemCurrent) or
// on the user's read, never while a window paints; a register marked N (kIoItemNoAutoRead) is
// read only by the user's read.
#pragma once
#include <QRect>
#include <cstdint>
#include <functional>

#include "engine/window_side.h"

// IoPaneState: what the pane shows.
enum IoPaneContent : uint16_t {
  kIoPaneEmpty = 0,     // nothing (no item, or the database's error)
  kIoPaneRegister = 1,  // a register or a layout
  kIoPaneGroup = 2,     // a group's children
};
// IoShownGroup when no group has been shown.
inline constexpr uint16_t kIoNoShownGroup = 0x8000;
// IoWindowMode: bit 15 set, the list shows the items' titles (clear: their names); bits 0 to 13
// the current item, where the list reopens.
inline constexpr uint16_t kIoModeTitles = 0x8000;
inline constexpr uint16_t kIoModeItemMask = 0x3FFF;

// A copy of the current item's node; its value is the register value shown and edited.
extern IoItemNode CurrentIoItem;
extern uint16_t IoPaneState;       // an IoPaneContent
extern uint16_t IoLoadedItem;      // the item last made current (0 none)
extern uint16_t IoShownGroup;      // the group last shown in the pane, kIoNoShownGroup none
extern uint16_t IoGroupRow;        // the group view's selected child row, 1-based
extern uint16_t IoGroupRowCount;   // the group view's rows
extern uint16_t IoGroupSelection;  // the child item on the selected row
extern uint16_t IoPaneFocus;       // 1 while the pane, not the list, takes the user's keys
extern uint16_t IoWindowClosing;   // 1 once the window is about to close

// Everything above back to its state before an I/O window was made.
void ResetIoWindowState();

// Whether the list shows titles (bit 15 of IoWindowMode).
bool IoListShowsTitles();

// What making an item current asks of the pane.
enum class IoPaneRestart {
  kNone,      // the same register again: the pane keeps its content, origin and modified mark
  kGroup,     // a group: the content size back to 1 x 1, scrolled to the origin
  kRegister,  // another register or layout: content size reset, modified mark cleared, origin
};
// Makes `item`, shown on visible line `line` (1-based), the current item: a group becomes the
// pane's group view; a register or layout has its body loaded again (every time: the help
// reader and other loads reuse the body's strings) and, when it is not the item made current
// last, is copied into CurrentIoItem and, a register, read from the target (its selected field
// back to 0). A body that fails to load leaves the pane empty. IoLoadedItem and the item bits
// of IoWindowMode become `item`.
IoPaneRestart MakeIoItemCurrent(uint16_t item, uint16_t line);

// The current register's reads and write (IoAccessResult). The automatic read skips a register
// marked N; the user's read reads it and its value is known from then on. The write goes to the
// register's address (and its second address); a register without a second address is read
// back unless it is marked N, whose value then shows as unknown until the user reads it.
int ReadCurrentIoRegister();
int ReadCurrentIoRegisterNow();
int WriteCurrentIoRegister();

// What the pane asks of the I/O window. Each does nothing while no I/O window exists.
// Moves the list to `item`, which the pane's group view selects as child `sibling_index`
// (0-based) of its parent.
void MoveIoListToItem(uint16_t item, uint16_t sibling_index);
// Shows the help window with `caption` (CP932), the help at `help_position`, over the screen
// rectangle `place` (a help window already showing keeps its place and takes only the size).
void ShowIoHelp(const char* caption, uint32_t help_position, const QRect& place);
// The help of the current item (the window's command 501).
void ShowCurrentIoItemHelp();
// Recounts and repaints the list and the pane (after the pane changed the focus or the value).
void RefreshIoWindow();
// Reads the definition file again, keeping the current item (the window's command 502).
void ReloadIoDefinitionFile();

// The window's answers to the calls above, installed by TIOWindow while it exists.
struct IoWindowCalls {
  std::function<void(uint16_t item, uint16_t sibling_index)> move_to_item;
  std::function<void(const char* caption, uint32_t help_position, const QRect& place)> show_help;
  std::function<void()> show_current_help;
  std::function<void()> refresh;
  std::function<void()> reload;
};
extern IoWindowCalls IoWindow;
