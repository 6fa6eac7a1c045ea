// The application's commands: the main menu's items, the tool bar's and the window bar's buttons
// that no child window handles, each with its enabler.
//
// Run-control commands never act themselves: they become the function-key codes of the code
// window (InjectCommandKey), so that a menu click behaves exactly like the key. The enablers
// grey the items and buttons from the target's and the engine's state; one pass over them runs
// when a menu opens, when a child window is activated and whenever the event loop goes idle.
// The Force break enabler also opens the heartbeat's gate each time it is asked, which is how a
// heartbeat paused by a change of the engine's busy state comes back.
//
// No widgets here: the table, the enablers and the commands' actions, so that the truth table
// can be tested on the words alone. frame_menus.h builds the menus and actions over it.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace command_id {
inline constexpr int kColours = 400;
inline constexpr int kTimer = 401;
inline constexpr int kToolBarSettings = 402;
inline constexpr int kFont = 403;
inline constexpr int kOptions = 404;
inline constexpr int kWindowResize = 405;
inline constexpr int kLoad = 406;
inline constexpr int kReload = 407;
inline constexpr int kPaste = 409;
inline constexpr int kPageCopy = 410;
inline constexpr int kGo = 411;
inline constexpr int kCome = 412;
inline constexpr int kTrace = 413;
inline constexpr int kStep = 414;
inline constexpr int kReturnCommand = 415;
inline constexpr int kForceBreak = 416;
inline constexpr int kBreakpoint = 417;
inline constexpr int kHint = 419;
inline constexpr int kToolBarSide = 420;
inline constexpr int kWindowBarSide = 421;
inline constexpr int kWatch = 422;
inline constexpr int kInspect = 423;
inline constexpr int kUserLayout1 = 424;  // 424-426
inline constexpr int kSaveLayout1 = 427;  // 427-429
inline constexpr int kToggleView = 445;
inline constexpr int kCodeLine = 446;
inline constexpr int kModules = 447;
inline constexpr int kHardwareBreak = 465;
inline constexpr int kTraceMode = 481;
inline constexpr int kFind = 482;
inline constexpr int kFindNext = 483;
inline constexpr int kHelpContents = 486;
inline constexpr int kHelpSearch = 487;
inline constexpr int kHelpOnHelp = 488;
inline constexpr int kTraceAddress = 510;
inline constexpr int kEnvironmentSetup = 511;
inline constexpr int kEmulationRom = 512;
inline constexpr int kCpuEnvironment = 513;
inline constexpr int kAbout = 530;
inline constexpr int kWatchWindow = 531;  // 531-538: Watch ... Memo window
inline constexpr int kHistoryWindow = 539;
inline constexpr int kIoWindow = 541;
inline constexpr int kCommandWindow = 542;
inline constexpr int kCodeWindow = 543;
inline constexpr int kCode1Window = 544;
inline constexpr int kExit = 24310;
inline constexpr int kCascade = 24361;
inline constexpr int kTile = 24362;
inline constexpr int kArrangeIcons = 24364;
inline constexpr int kStatusBarView = 32040;
inline constexpr int kToolBarView = 32041;
inline constexpr int kWindowBarView = 32042;
}  // namespace command_id

// The codes InjectCommandKey maps to the code window's keys.
inline constexpr uint16_t kInjectStep = 1;
inline constexpr uint16_t kInjectTrace = 2;
inline constexpr uint16_t kInjectGo = 3;
inline constexpr uint16_t kInjectBreak = 4;
inline constexpr uint16_t kInjectCome = 5;
inline constexpr uint16_t kInjectReturn = 6;
inline constexpr uint16_t kInjectBreakpoint = 7;
// Window command after a load: the code window's scroll thumb is computed again.
inline constexpr uint16_t kWindowScrollAfterLoad = 0x8009;

// The download progress mode word's values.
inline constexpr int16_t kDownloadOff = 0;
inline constexpr int16_t kDownloadDialogWanted = 1;  // set before the engine is asked to load
inline constexpr int16_t kDownloadRunning = 2;       // 3 is taken as 2

// HintMode: 1 the hints show in the status bar only, 2 the bars show them as tips too.
extern uint16_t HintMode;

// The words the enablers read, as they stand.
struct EnablerState {
  bool target_running = false;    // TargetRunState bit 0
  bool engine_busy = false;       // the engine session is busy
  bool inspector_open = false;    // InspectorList not empty
  int active_kind = 0;            // ActiveWindowIndex
  bool program_named = false;     // LoadNameBuffer not empty
  bool history_off = false;       // HistoryDisplayMode bit 12
  bool download_running = false;  // the progress mode word is 2 (or 3)
  bool resize_mode = false;       // WindowResizeMode bit 0
  bool hints_in_bars = false;     // HintMode 2
};
EnablerState CurrentEnablerState();

// What an enabler says of its command.
struct CommandEnable {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};
// The enabler of command `id` (a command without one is enabled). Pure: the Force break
// enabler's opening of the heartbeat gate is RunCommandEnablers' business.
CommandEnable EvaluateEnabler(int id, const EnablerState& state);
// Whether `id` has an enabler in the application's table (the others are always enabled).
bool HasApplicationEnabler(int id);

// One row of the menu table: the command's id and its menu text, Japanese, with "&" before the
// access key and the shortcut's label behind a TAB (a label only: the keys stay with the engine
// windows).
struct MenuItem {
  int id;            // 0: a separator
  const char* text;  // UTF-8
};
// One popup of the menu bar in its place; child_popup marks where the active child window's
// popup goes (the sixth place).
struct MenuPopup {
  const char* title;
  std::span<const MenuItem> items;
  bool child_popup = false;
};
std::span<const MenuPopup> MainMenuPopups();
// The menu text of command `id` ("" when it has no item).
QString CommandMenuText(int id);
// The hint of a command: its long text (status bar) and its short text (tip).
struct CommandHint {
  QString long_text;
  QString short_text;
};
CommandHint CommandHintOf(int id);

// What the commands need of the window program around them: the engine's words they read, the
// dialogs and the frame's own commands, and the active child window's commands. The Qt window
// side implements it (frontend/qt/bridge/qt_frame_services.h) and the program adds what lies
// above it; nothing has a default, so a missing answer does not compile.
class CommandServices {
 public:
  virtual ~CommandServices() = default;

  // Whether the target runs (TargetRunState bit 0).
  virtual bool TargetRunning() = 0;
  // The download progress mode word, read and written.
  virtual int16_t ProgressMode() = 0;
  virtual void SetProgressMode(int16_t mode) = 0;
  // The project directory (ProjectDirectory), the load dialog's first directory.
  virtual std::string ProjectDirectory() = 0;
  // Opens the heartbeat's gate (the Force break enabler runs this at every pass).
  virtual void ArmHeartbeatGate() = 0;
  // The program file to load, chosen in the load dialog: "" when cancelled. `directory` is the
  // dialog's first directory ("" for the current one).
  virtual std::string ChooseLoadFile(const std::string& directory) = 0;
  // After a load, failed or not: the code windows' locks reset, the data windows and the Break
  // window refreshed, both code windows repainted.
  virtual void RefreshAfterLoad() = 0;
  // The font chooser over the active window's font; false when cancelled.
  virtual bool ChooseFont(int kind) = 0;
  // The colour, options, tool-bar and about dialogs.
  virtual void RunDialog(int id) = 0;
  // Commands of the frame itself: bars, arrangement, layouts, help, exit.
  virtual void FrameCommand(int id) = 0;
  // The wait cursor around a load.
  virtual void WaitCursor(bool on) = 0;
  // The commands the frame leaves to the active child window (paste, page copy, find, find
  // next, watch, inspect, the code window's view and module commands): whether the active
  // window has command `id` (its enabler's verdict in `enabled`), and running it there (the
  // window checks its enabler itself). Where the active window has none the item is greyed.
  virtual bool ChildHasCommand(int id, bool* enabled) = 0;
  virtual void RunChildCommand(int id) = 0;
};

// The commands' services while an object of this type lives (FrameCommands holds one; a test
// without a frame holds its own); the one installed before comes back at its end. A command
// run with none installed is a fault of the program's composition and stops the program.
class CommandServicesInstall {
 public:
  explicit CommandServicesInstall(CommandServices& services);
  ~CommandServicesInstall();
  CommandServicesInstall(const CommandServicesInstall&) = delete;
  CommandServicesInstall& operator=(const CommandServicesInstall&) = delete;

 private:
  CommandServices* previous_;
};
// The installed services.
CommandServices& InstalledCommandServices();

// Whether the frame leaves command `id` to the active child window.
bool IsChildCommand(int id);

// The program's load as the menus and the first paint start it: "L name" (or "LP name" with
// the path flag, the program's own directory kept) through RunLineRequest with the progress
// dialog wanted. A failure shows the engine's message in the "ﾛｰﾄﾞｴﾗｰ" box; the windows are
// refreshed either way. The loader notifies the plug-in itself.
void LoadProgramFromGui(const std::string& name, bool path_flag);

// Carries command `id` out (the menu's, the tool bar's or the window bar's). Commands whose
// enabler is off are not carried out (a stale click or a test cannot get round it).
void RunApplicationCommand(int id);

// The enablers' pass for every command of the table: `apply` gets each command's answer. The
// Force break enabler opens the heartbeat's gate.
void RunCommandEnablers(const std::function<void(int id, const CommandEnable&)>& apply);
// The ids of every command that has a menu item or a button.
std::span<const int> ApplicationCommandIds();

// Window resize: bit 0 of WindowResizeMode flips and the placement flag of every child
// window's record goes back to 0.
void ToggleWindowResizeMode();
// Hint: HintMode 1 <-> 2.
void ToggleHintMode();
