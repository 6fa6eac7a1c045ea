// The window dump: a text file that tells tests what every child window shows, so that they read
// rows, attributes, captions and placements instead of pixels.
//
// When VANTREL_WINDOW_DUMP names a file the frame gathers a WindowDump after every heartbeat tick
// and hands it to a WindowDumpWriter, which replaces the file (a temporary file renamed over it)
// whenever anything but the time changed, and once more before the program ends. The file is
// UTF-8:
//   == <kind> <key> | <caption> | <x>,<y>,<width>,<height> | <normal|minimised|maximised|hidden>[ | active][ | icon <name>]
//   <the window's rows as shown, trailing blanks cut>
//   <TAB>@ <row> <first column>-<last column>:<attribute in hexadecimal>   (one per run)
//   == frame | icon <name>   (the program's icon the frame shows; "icon" alone when none of them)
//   == menubar | <shown|hidden> | <title> | <title> ...   (the frame's menu bar as it is now)
//   == bar <object name> | <top|left> | <shown|hidden> | <button> <button> ...
//   == dialog <object name> | <title> | <x>,<y>,<width>,<height> | <active|inactive> | <its text>
//   <TAB>icon <stop|exclamation|information|question|none>   (a message box's icon)
//   == menu <object name> | <title> | <x>,<y>,<width>,<height>
//   <TAB>> <item text> | <enabled|greyed>[ | checked]   (one per item; "<TAB>> -" a separator)
//   == beeps <count>
//   == time <milliseconds>
//   == status | <message field> | <PC field>
// The windows come in kind order (inspectors are kind 9, in the order given); a run line is
// written for every run of cells whose attribute differs from the window's plain one. A bar's
// button is its command id, followed by ":greyed" when it is disabled, ":checked" when it is
// checked and ":@<x>,<y>", its centre on the screen, while it is shown; "-" is a separator. A
// dialog is "active" once it is the program's active window, the one that keys typed now reach;
// until the window manager has given it the focus they go to the window behind it. (A popup
// dialog, the I/O pane's input field, takes the keys through its grab and is never the active
// window.) A message box is a dialog whose text is the box's and which has an icon line. A window
// that belongs to a window of the program (the I/O window's help) is listed as a dialog. The
// menus are the popup menus open on the screen, in the order given, each with its items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class DumpState { kNormal, kMinimised, kMaximised, kHidden };

// One child window. Rows hold CP932 cells; attributes hold one entry per cell of the row (a
// shorter attribute row means the plain attribute for the rest). Cells drawn as selected carry
// kDumpSelectedBit in their attribute. The memo window, an editor rather than cells, gives its
// lines from the first one shown as rows, its selected characters with kDumpSelectedBit.
inline constexpr uint16_t kDumpSelectedBit = 0x100;
struct DumpWindow {
  int kind = 0;
  std::string key;      // the project-file key, "Watch Window" ...
  std::string caption;  // UTF-8
  int x = 0, y = 0, width = 0, height = 0;
  DumpState state = DumpState::kNormal;
  bool active = false;
  std::string icon;  // the name of the program's icon it shows, empty when none of them
  uint16_t plain_attribute = 7;
  std::vector<std::string> rows;                  // CP932
  std::vector<std::vector<uint16_t>> attributes;  // per row, per cell
};

// An open dialog or message box; all texts UTF-8.
enum class DumpBoxIcon { kNotABox, kNone, kStop, kExclamation, kInformation, kQuestion };
struct DumpDialog {
  std::string object_name;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  bool active = false;  // the program's active window: it has the keyboard
  std::string text;
  DumpBoxIcon icon = DumpBoxIcon::kNotABox;  // a message box's icon
};

// A control bar of the frame (the tool bar, the window bar) and its buttons.
struct DumpBarButton {
  int id = -1;  // the command id, -1 for a separator
  bool enabled = true;
  bool checked = false;
  int centre_x = -1, centre_y = -1;  // the button's centre on the screen; -1 while not shown
};
struct DumpBar {
  std::string object_name;
  bool at_left = false;
  bool shown = true;
  std::vector<DumpBarButton> buttons;
};

// An open popup menu and its items; texts UTF-8. A separator is an item with `separator` set.
struct DumpMenuItem {
  std::string text;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
};
struct DumpMenu {
  std::string object_name;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<DumpMenuItem> items;
};

struct WindowDump {
  std::vector<DumpWindow> windows;  // any order: the text sorts them by kind
  // The frame's menu bar: its titles as shown (the active child's own menu among them); no line
  // at all when there is no frame.
  bool has_menu_bar = false;
  std::string frame_icon;  // the name of the program's icon the frame shows, empty when none
  bool menu_bar_shown = false;
  std::vector<std::string> menu_bar_titles;  // UTF-8
  std::vector<DumpBar> bars;
  std::vector<DumpDialog> dialogs;
  std::vector<DumpMenu> menus;
  uint64_t beeps = 0;
  int64_t time_ms = 0;
  std::string status_message;  // UTF-8
  std::string status_pc;
};

// The dump's text. Line breaks or TABs inside captions, dialog texts, menu items and status
// fields become blanks, so that every record stays one line.
std::string FormatWindowDump(const WindowDump& dump);

// Writes `text` to `path` through a temporary file in the same folder renamed over it; false
// (and the old file kept) when it cannot be written.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);

class WindowDumpWriter {
 public:
  // `path` empty: the writer writes nothing.
  explicit WindowDumpWriter(std::string path);
  // The path of VANTREL_WINDOW_DUMP, "" when it is not set.
  static std::string PathFromEnvironment();

  bool enabled() const { return !path_.empty(); }
  // After a heartbeat tick: writes when anything but the time differs from the last file.
  // Returns true when it wrote.
  bool Update(const WindowDump& dump);
  // Before the end: writes whatever changed.
  bool Flush(const WindowDump& dump);
  int writes() const { return writes_; }

 private:
  bool Write(const WindowDump& dump, bool always);

  std::string path_;
  std::string last_without_time_;
  bool written_ = false;
  int writes_ = 0;
};

// Every beep of the program goes through Beep, which counts it and then sounds it through the
// installed sound (none: silent).
void Beep();
uint64_t BeepCount();
void SetBeepSound(void (*sound)());
void ResetBeepCount();  // tests
