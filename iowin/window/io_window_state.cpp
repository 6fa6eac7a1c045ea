// The I/O register window's shared state, the current item's change and its register access.
#include "iowin/window/io_window_state.h"

#include "frontend/project/window_settings.h"

// Keeps the I/O window's shared state in module globals and settles what the pane shows when the
// list moves. MakeIoItemCurrent looks up the node on a line, sets IoPaneState and tells the caller
// how far the pane must start over. The register reads and the write then work on the copy in
// CurrentIoItem, so they follow whichever item was copied last. The remaining calls pass through
// the handlers in IoWindow.
IoItemNode CurrentIoItem{};
uint16_t IoPaneState = kIoPaneEmpty;
uint16_t IoLoadedItem = 0;
uint16_t IoShownGroup = kIoNoShownGroup;
uint16_t IoGroupRow = 1;
uint16_t IoGroupRowCount = 0;
uint16_t IoGroupSelection = 0;
uint16_t IoPaneFocus = 0;
uint16_t IoWindowClosing = 0;
IoWindowCalls IoWindow;

// Leaves the handlers in IoWindow and the saved IoWindowMode alone.
void ResetIoWindowState() {
  CurrentIoItem = IoItemNode{};
  IoPaneState = kIoPaneEmpty;
  IoLoadedItem = 0;
  IoShownGroup = kIoNoShownGroup;
  IoGroupRow = 1;
  IoGroupRowCount = 0;
  IoGroupSelection = 0;
  IoPaneFocus = 0;
  IoWindowClosing = 0;
}

bool IoListShowsTitles() { return (IoWindowMode & kIoModeTitles) != 0; }

IoPaneRestart MakeIoItemCurrent(uint16_t item, uint16_t line) {
  IoPaneRestart restart = IoPaneRestart::kNone;
  uint16_t index = 0;
  const IoItemNode* node = IoItemAtLine(line, &index);
  // A line that holds another item empties the pane but returns before IoLoadedItem and the mode
  // word change.
  if (node == nullptr || index != item) {
    IoPaneState = kIoPaneEmpty;
    return restart;
  }
  if ((node->flags & kIoItemGroup) != 0) {
    // Another group than the one shown last starts its view at its first child.
    if (IoShownGroup != kIoNoShownGroup && IoShownGroup != item) IoGroupRow = 1;
    IoShownGroup = item;
    IoPaneState = kIoPaneGroup;
    CurrentIoItem = *node;
    restart = IoPaneRestart::kGroup;
  } else {
    IoGroupRow = 1;
    if (LoadIoItemBody(line, 0) != 0) {
      IoPaneState = kIoPaneEmpty;
    } else {
      if (item != IoLoadedItem) {
        // The load may have set the node's body words: copy it after the load.
        CurrentIoItem = *IoItemAtLine(line, &index);
        if ((CurrentIoItem.flags & kIoItemLayout) == 0) {
          ReadCurrentIoRegister();
          CurrentIoItem.selected_element = 0;
        }
        restart = IoPaneRestart::kRegister;
      }
      IoPaneState = kIoPaneRegister;
    }
  }
  IoLoadedItem = item;
  // Bits 14 and 15 survive: mode 0x8005 with item 7 becomes 0x8007, so the title setting stays.
  IoWindowMode = static_cast<uint16_t>((IoWindowMode & ~kIoModeItemMask) | (item & kIoModeItemMask));
  return restart;
}

int ReadCurrentIoRegister() { return ReadIoItemValue(&CurrentIoItem, false); }

int ReadCurrentIoRegisterNow() { return ReadIoItemValue(&CurrentIoItem, true); }

int WriteCurrentIoRegister() { return WriteIoItemValue(&CurrentIoItem); }

void MoveIoListToItem(uint16_t item, uint16_t sibling_index) {
  // Calling an empty std::function throws, hence the test here and in the calls below.
  if (IoWindow.move_to_item) IoWindow.move_to_item(item, sibling_index);
}

void ShowIoHelp(const char* caption, uint32_t help_position, const QRect& place) {
  if (IoWindow.show_help) IoWindow.show_help(caption, help_position, place);
}

void ShowCurrentIoItemHelp() {
  if (IoWindow.show_current_help) IoWindow.show_current_help();
}

void RefreshIoWindow() {
  if (IoWindow.refresh) IoWindow.refresh();
}

void ReloadIoDefinitionFile() {
  if (IoWindow.reload) IoWindow.reload();
}
