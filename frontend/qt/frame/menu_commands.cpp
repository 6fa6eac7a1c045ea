// The application's commands and their enablers.
#include "frontend/qt/frame/menu_commands.h"

#include <array>
#include <cstring>

#include "frontend/project/project_file.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/text/cp932_text.h"
#include "frontend/window_side/engine_session.h"

// Holds the tables behind the menus (popups, command ids and hints), decides which commands are
// enabled and carries them out. CurrentEnablerState takes a snapshot of the globals, the engine
// session and the command services, and EvaluateEnabler turns it into the state of one id.
// RunCommandEnablers hands these states to its caller, while RunApplicationCommand checks the
// state again before it passes the command to a child, a window, a layout, a dialog, the frame or,
// as an injected key, the run control. CommandServices must be installed before any enabler or
// command runs, since InstalledCommandServices ends the program without them.
uint16_t HintMode = 2;

namespace {
// Not owned: it points at the services of the latest CommandServicesInstall still alive.
CommandServices* g_command_services = nullptr;
}  // namespace

// Remembers the services installed before, so that installs can nest.
CommandServicesInstall::CommandServicesInstall(CommandServices& services)
    : previous_(g_command_services) {
  g_command_services = &services;
}

// Puts the remembered pointer back, so nested installs must end in the reverse order of their
// making.
CommandServicesInstall::~CommandServicesInstall() { g_command_services = previous_; }

CommandServices& InstalledCommandServices() {
  if (!g_command_services) qFatal("the menu commands run without their services");
  return *g_command_services;
}

namespace {

using namespace command_id;

constexpr int kRunLineLoad = 2;
constexpr char kLoadErrorTitle[] = "ﾛｰﾄﾞｴﾗｰ";
constexpr uint16_t kStatusSucceededBit = 0x8000;

bool DownloadRunning() {
  const int16_t mode = InstalledCommandServices().ProgressMode();
  // Two neighbouring progress modes count as a running download. EvaluateEnabler does not look at
  // this, so Load and Reload test it themselves.
  return mode == kDownloadRunning || mode == kDownloadRunning + 1;
}

void SetProgressMode(int16_t mode) {
  InstalledCommandServices().SetProgressMode(mode);
}

// In these tables id 0 stands for a separator and has no text. Any other id must also be in
// kCommandIds, because the menu bar looks up its action there.
constexpr MenuItem kFileMenu[] = {
    {kLoad, "ﾛｰﾄﾞ(&L).."},
    {kReload, "再ﾛｰﾄﾞ(&R)"},
    {0, nullptr},
    {kEnvironmentSetup, "環境設定(&C)"},
    {0, nullptr},
    {kExit, "終了(&X)"},
};
constexpr MenuItem kEditMenu[] = {
    {kPaste, "貼り付け(&P)"},
    {kPageCopy, "ﾍﾟｰｼﾞｺﾋﾟｰ(&C)"},
};
constexpr MenuItem kSearchMenu[] = {
    {kFind, "検索(&F).."},
    {kFindNext, "次を検索(&N)"},
};
constexpr MenuItem kSettingsMenu[] = {
    {kColours, "色選択(&S).."},
    {kFont, "ﾌｫﾝﾄ設定(&F).."},
    {kToolBarSettings, "ﾂｰﾙﾊﾞｰ設定(&T).."},
    {kOptions, "ｵﾌﾟｼｮﾝ設定(&O).."},
    {0, nullptr},
    {kWindowResize, "ｳｲﾝﾄﾞｳﾘｻｲｽﾞ(&R)"},
    {kHint, "ﾋﾝﾄ(&F)"},
    {0, nullptr},
    {kEmulationRom, "ｴﾐｭﾚｰｼｮﾝROM設定(&R).."},
    {kCpuEnvironment, "CPU環境設定(&V).."},
};
constexpr MenuItem kRunMenu[] = {
    {kGo, "ﾌﾟﾛｸﾞﾗﾑ実行(&G)\tF5"},
    {kCome, "ｶﾑ(&C)\tF7"},
    {kTrace, "ﾄﾚｰｽ(&T)\tF8"},
    {kStep, "ｽﾃｯﾌﾟ(&S)\tF10"},
    {kReturnCommand, "ﾘﾀｰﾝ実行(&U)\tCtrl+F5"},
    {kForceBreak, "強制ﾌﾞﾚｰｸ(&B)\tESC"},
    {0, nullptr},
    {kBreakpoint, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄ(&P)\tF9"},
    {kHardwareBreak, "ｱｸｾｽﾌﾞﾚｰｸ(&B).."},
    {0, nullptr},
    {kTraceAddress, "ﾄﾚｰｽｱﾄﾞﾚｽ(&A).."},
    {kTraceMode, "ﾄﾚｰｽﾓｰﾄﾞ(&M)"},
};
constexpr MenuItem kViewMenu[] = {
    {kToolBarView, "ﾂｰﾙﾊﾞｰ(&T)"},
    {kWindowBarView, "ｳｲﾝﾄﾞｳﾊﾞｰ(&W)"},
    {kStatusBarView, "ｽﾃｰﾀｽﾊﾞｰ(&S)"},
};
constexpr MenuItem kWindowMenu[] = {
    {kCascade, "重ねて表示(&C)"},
    {kTile, "並べて表示(&T)"},
    {kArrangeIcons, "ｱｲｺﾝの整列(&A)"},
    {0, nullptr},
    {kUserLayout1, "ﾕｰｻﾞ配置1(&1)\tCtrl+1"},
    {kUserLayout1 + 1, "ﾕｰｻﾞ配置2(&2)\tCtrl+2"},
    {kUserLayout1 + 2, "ﾕｰｻﾞ配置3(&3)\tCtrl+3"},
    {0, nullptr},
    {kSaveLayout1, "ﾕｰｻﾞ配置1に保存(&4)"},
    {kSaveLayout1 + 1, "ﾕｰｻﾞ配置2に保存(&5)"},
    {kSaveLayout1 + 2, "ﾕｰｻﾞ配置3に保存(&6)"},
};
constexpr MenuItem kHelpMenu[] = {
    {kHelpContents, "目次(&C)"},
    {kHelpSearch, "ｷｰﾜｰﾄﾞで検索(&S)..."},
    {0, nullptr},
    {kAbout, "VANTRELについて(&A)..."},
};

// Menu 100: File 1, Edit 2, Container 2, the child's popup, Window 2, Help 1. The Run menu's
// access key is G (its first item's, Go): R is the Register window's menu's, which stands in
// the bar while that window is active.
const MenuPopup kMainMenu[] = {
    {"ﾌｧｲﾙ(&F)", kFileMenu},      {"編集(&E)", kEditMenu},     {"検索(&S)", kSearchMenu},
    {"設定(&O)", kSettingsMenu},  {"実行(&G)", kRunMenu},      {"", {}, true},
    {"表示(&V)", kViewMenu},      {"ｳｲﾝﾄﾞｳ(&W)", kWindowMenu}, {"ﾍﾙﾌﾟ(&H)", kHelpMenu},
};

// Every command with a menu item or a button, the bars' own included.
constexpr int kCommandIds[] = {
    kLoad, kReload, kEnvironmentSetup, kExit, kPaste, kPageCopy, kFind, kFindNext, kColours,
    kTimer, kFont, kToolBarSettings, kOptions, kWindowResize, kHint, kEmulationRom,
    kCpuEnvironment, kGo, kCome, kTrace, kStep, kReturnCommand, kForceBreak, kBreakpoint,
    kHardwareBreak, kTraceAddress, kTraceMode, kToolBarView, kWindowBarView, kStatusBarView,
    kCascade, kTile, kArrangeIcons, kUserLayout1, kUserLayout1 + 1, kUserLayout1 + 2,
    kSaveLayout1, kSaveLayout1 + 1, kSaveLayout1 + 2, kHelpContents, kHelpSearch, kHelpOnHelp,
    kAbout, kToolBarSide, kWindowBarSide, kWatch, kInspect, kToggleView, kModules,
    kWatchWindow, kWatchWindow + 1, kWatchWindow + 2, kWatchWindow + 3, kWatchWindow + 4,
    kWatchWindow + 5, kWatchWindow + 6, kWatchWindow + 7, kHistoryWindow, kIoWindow,
    kCommandWindow, kCodeWindow, kCode1Window,
};

// The hints of the commands: "long text\nshort text".
struct HintRow {
  int id;
  // UTF-8, split at the first newline by CommandHintOf.
  const char* text;
};
constexpr HintRow kHints[] = {
    {kLoad, "ﾌﾟﾛｸﾞﾗﾑをﾛｰﾄﾞします\nﾛｰﾄﾞ"},
    {kReload, "前回のﾌﾟﾛｸﾞﾗﾑを再ﾛｰﾄﾞします\n再ﾛｰﾄﾞ"},
    {kGo, "ﾌﾟﾛｸﾞﾗﾑを実行します\n実行"},
    {kCome, "ｶｰｿﾙ位置まで実行します\nｶﾑ"},
    {kTrace, "1行ﾄﾚｰｽします\nﾄﾚｰｽ"},
    {kStep, "関数を1ｽﾃｯﾌﾟで実行します\nｽﾃｯﾌﾟ"},
    {kReturnCommand, "呼び出し元へ戻るまで実行します\nﾘﾀｰﾝ"},
    {kForceBreak, "実行を強制的に止めます\nﾌﾞﾚｰｸ"},
    {kBreakpoint, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄを設定/解除します\nﾌﾞﾚｰｸﾎﾟｲﾝﾄ"},
    {kWatch, "選択した式をｳｫｯﾁに登録します\nｳｫｯﾁ"},
    {kInspect, "選択した式をｲﾝｽﾍﾟｸﾄします\nｲﾝｽﾍﾟｸﾄ"},
    {kHint, "ﾋﾝﾄの表示を切り替えます\nﾋﾝﾄ"},
    {kToolBarSide, "ﾂｰﾙﾊﾞｰの位置を切り替えます\nﾊﾞｰ位置"},
    {kWindowBarSide, "ｳｲﾝﾄﾞｳﾊﾞｰの位置を切り替えます\nﾊﾞｰ位置"},
    {kColours, "ｳｲﾝﾄﾞｳの色を設定します\n色設定"},
    {kTimer, "ﾀｲﾏｰの設定\nﾀｲﾏｰ"},
    {kFont, "ｳｲﾝﾄﾞｳのﾌｫﾝﾄを選択します\nﾌｫﾝﾄ選択"},
    {kFind, "文字列を検索します\n検索"},
    {kFindNext, "次を検索します\n次を検索"},
    {kModules, "ﾓｼﾞｭｰﾙを選択します\nﾓｼﾞｭｰﾙ"},
    {kUserLayout1, "ﾕｰｻﾞ配置1に戻します\nﾕｰｻﾞ位置1"},
    {kUserLayout1 + 1, "ﾕｰｻﾞ配置2に戻します\nﾕｰｻﾞ位置2"},
    {kUserLayout1 + 2, "ﾕｰｻﾞ配置3に戻します\nﾕｰｻﾞ位置3"},
    {kCascade, "ｳｲﾝﾄﾞｳを重ねて表示します\n重ねて表示"},
    {kTile, "ｳｲﾝﾄﾞｳを並べて表示します\n並べて表示"},
    {kPaste, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから貼り付けます\n貼り付け"},
    {kPageCopy, "ﾍﾟｰｼﾞをｺﾋﾟｰします\nｺﾋﾟｰ"},
    {kToolBarSettings, "ﾂｰﾙﾊﾞｰを設定します\nﾂｰﾙﾊﾞｰ設定"},
    {kWindowResize, "ｳｲﾝﾄﾞｳのﾘｻｲｽﾞを切り替えます\nﾘｻｲｽﾞ"},
    {kToggleView, "ｿｰｽと逆ｱｾﾝﾌﾞﾙを切り替えます\n切り替え"},
    {kHelpContents, "ﾍﾙﾌﾟを表示します\nﾍﾙﾌﾟ"},
    {kExit, "VANTRELを終了します\n終了"},
    {kCodeWindow, "ｺｰﾄﾞｳｲﾝﾄﾞｳ\nｺｰﾄﾞ"},
    {kCode1Window, "ｺｰﾄﾞ-1ｳｲﾝﾄﾞｳ\nｺｰﾄﾞ-1"},
    {kCommandWindow, "ｺﾏﾝﾄﾞｳｲﾝﾄﾞｳ\nｺﾏﾝﾄﾞ"},
    {kWatchWindow, "ｳｫｯﾁｳｲﾝﾄﾞｳ\nｳｫｯﾁ"},
    {kWatchWindow + 1, "ﾒﾓﾘｳｲﾝﾄﾞｳ\nﾒﾓﾘ"},
    {kWatchWindow + 2, "ﾚｼﾞｽﾀｳｲﾝﾄﾞｳ\nﾚｼﾞｽﾀ"},
    {kWatchWindow + 3, "ｽﾀｯｸｳｲﾝﾄﾞｳ\nｽﾀｯｸ"},
    {kWatchWindow + 4, "ﾛｰｶﾙｳｲﾝﾄﾞｳ\nﾛｰｶﾙ"},
    {kWatchWindow + 5, "ﾊﾞｯｸﾄﾚｰｽｳｲﾝﾄﾞｳ\nﾊﾞｯｸﾄﾚｰｽ"},
    {kWatchWindow + 6, "ﾌﾞﾚｰｸｳｲﾝﾄﾞｳ\nﾌﾞﾚｰｸ"},
    {kWatchWindow + 7, "ﾒﾓｳｲﾝﾄﾞｳ\nﾒﾓ"},
    {kHistoryWindow, "ﾋｽﾄﾘｳｲﾝﾄﾞｳ\nﾋｽﾄﾘ"},
    {kIoWindow, "I/Oｳｲﾝﾄﾞｳ\nI/O"},
};

// The window bar's commands and the kinds they activate.
int WindowOfCommand(int id) {
  // These ids run in the order of the window kinds, so the distance from kWatchWindow is the kind:
  // kWatchWindow + 2, the register window, gives 2. Inserting an id into the range would shift the
  // kinds after it.
  if (id >= kWatchWindow && id <= kHistoryWindow) return id - kWatchWindow;
  switch (id) {
    case kIoWindow: return window_kind::kIo;
    case kCommandWindow: return window_kind::kCommand;
    case kCodeWindow: return window_kind::kCode;
    case kCode1Window: return window_kind::kCode1;
    // Kind 0 is a real window, so -1 marks a command that opens none and callers test for >= 0.
    default: return -1;
  }
}

}  // namespace

// RunCommandEnablers takes this once per pass, so the application's commands are all judged by the
// same state.
EnablerState CurrentEnablerState() {
  EnablerState state;
  state.target_running = InstalledCommandServices().TargetRunning();
  state.engine_busy = EngineSession::Busy();
  state.inspector_open = !InspectorList.empty();
  state.active_kind = ActiveWindowIndex;
  state.program_named = !EngineSession::LoadNameBuffer().empty();
  state.history_off = HistoryFeatureOff();
  state.download_running = DownloadRunning();
  // Only bit 0 counts, the same bit that ToggleWindowResizeMode flips.
  state.resize_mode = (WindowResizeMode & 1) != 0;
  state.hints_in_bars = HintMode == 2;
  return state;
}

// Names the ids that have a case in EvaluateEnabler. RunApplicationCommand refuses a disabled
// command only if it is listed here, so a new case there needs its id here as well.
bool HasApplicationEnabler(int id) {
  switch (id) {
    case kLoad: case kReload: case kGo: case kCome: case kTrace: case kStep: case kReturnCommand:
    case kForceBreak: case kBreakpoint: case kTraceAddress: case kHardwareBreak: case kTraceMode:
    case kEmulationRom: case kCpuEnvironment: case kWindowResize: case kHint: case kHistoryWindow:
      return true;
    default: return false;
  }
}

CommandEnable EvaluateEnabler(int id, const EnablerState& s) {
  // Run rule: not while the target runs, the engine is busy or an inspector is open. Code
  // rule: that, and a code window is the active child.
  const bool run_rule = !s.target_running && !s.engine_busy && !s.inspector_open;
  const bool code_active =
      s.active_kind == window_kind::kCode || s.active_kind == window_kind::kCode1;
  CommandEnable e;
  switch (id) {
    // Load ignores an open inspector because it closes the top one itself. With the target
    // stopped, the engine idle and an inspector open, Load is enabled while Go is not.
    case kLoad: e.enabled = !s.target_running && !s.engine_busy; break;
    // Reload takes its name from the load name buffer, so there must be one.
    case kReload: e.enabled = !s.target_running && !s.engine_busy && s.program_named; break;
    case kGo: case kTrace: case kStep: case kReturnCommand: e.enabled = run_rule; break;
    case kCome: case kBreakpoint: e.enabled = run_rule && code_active; break;
    // The opposite of the run commands: it is available just while the target runs or the engine
    // is busy, when Go is off.
    case kForceBreak: e.enabled = s.target_running || s.engine_busy; break;
    case kTraceAddress: e.enabled = !s.target_running; break;
    // Disabled in every state, so RunApplicationCommand returns before it reaches their cases.
    case kHardwareBreak: case kEmulationRom: case kCpuEnvironment: e.enabled = false; break;
    case kTraceMode: e.enabled = !s.history_off && !s.target_running; break;
    // The two toggles set only the check; `enabled` keeps the default of CommandEnable.
    case kWindowResize:
      e.checkable = true;
      e.checked = s.resize_mode;
      break;
    case kHint:
      e.checkable = true;
      e.checked = s.hints_in_bars;
      break;
    case kHistoryWindow: e.enabled = !s.history_off; break;
    default: break;
  }
  return e;
}

std::span<const MenuPopup> MainMenuPopups() { return kMainMenu; }

std::span<const int> ApplicationCommandIds() { return kCommandIds; }

QString CommandMenuText(int id) {
  for (const MenuPopup& popup : kMainMenu)
    for (const MenuItem& item : popup.items)
      if (item.id == id) return QString::fromUtf8(item.text);
  // An empty text tells MakeAction to use the short hint instead.
  return QString();
}

CommandHint CommandHintOf(int id) {
  for (const HintRow& row : kHints) {
    if (row.id != id) continue;
    QString text = QString::fromUtf8(row.text);
    int split = text.indexOf(QLatin1Char('\n'));
    // For "文字列を検索します\n検索" the split is at 9: the first nine characters are the long text, and the
    // short one starts at 10, behind the newline. A row without a newline would give its whole
    // text twice, since left(-1) returns everything.
    return {text.left(split), text.mid(split + 1)};
  }
  return {};
}

// Commands that the active child answers for: both their state and their execution go through the
// command services. kCodeLine is among them although it is not in kCommandIds, so it has no action
// in the frame and no part in the enablers' pass.
bool IsChildCommand(int id) {
  switch (id) {
    case kPaste: case kPageCopy: case kFind: case kFindNext: case kWatch: case kInspect:
    case kToggleView: case kCodeLine: case kModules:
      return true;
    default: return false;
  }
}

namespace {

CommandEnable ChildCommandEnable(int id) {
  CommandEnable e;
  bool enabled = false;
  // The call has to come first, because it fills `enabled`. A child that lacks the command, or
  // leaves the flag untouched, gives a disabled command.
  e.enabled = InstalledCommandServices().ChildHasCommand(id, &enabled) && enabled;
  return e;
}

}  // namespace

// An empty `apply` is allowed; the pass then still opens the heartbeat gate.
void RunCommandEnablers(const std::function<void(int id, const CommandEnable&)>& apply) {
  const EnablerState state = CurrentEnablerState();
  for (int id : kCommandIds) {
    // Asking the Force break command's state reopens the heartbeat.
    if (id == kForceBreak) InstalledCommandServices().ArmHeartbeatGate();
    if (apply) apply(id, IsChildCommand(id) ? ChildCommandEnable(id) : EvaluateEnabler(id, state));
  }
}

void ToggleWindowResizeMode() {
  // Flips bit 0 and leaves the others alone: 0 becomes 1, and 1 becomes 0 again.
  WindowResizeMode ^= 1;
  // Switching in either direction clears the flag in the record of every child window kind.
  for (int kind = 0; kind < kChildWindowKinds; ++kind) WindowSettings[kind].flag = 0;
}

// Switches between 1 and 2, and any other value becomes 1. The menu item is checked at 2.
void ToggleHintMode() { HintMode = HintMode == 1 ? 2 : 1; }

// Runs a load as a command line and blocks until the request returns. The wait cursor and the
// progress mode set at the start are taken back at the end, on success and failure alike, so an
// early return added in between would leave them on.
void LoadProgramFromGui(const std::string& name, bool path_flag) {
  // With the name "A.EXE" the line is "LP A.EXE" for a reload and "L A.EXE" for a file just
  // chosen.
  std::string text = (path_flag ? "LP " : "L ") + name;
  CommandServices& services = InstalledCommandServices();
  services.WaitCursor(true);
  // The load shows its progress in the dialog.
  SetProgressMode(kDownloadDialogWanted);
  // Only a load that failed shows its message in the box: a load that succeeded may have left
  // a message of its own (the system-call entry that moved) for the status bar.
  const bool failed = EngineSession::RunLineRequest(text.c_str(), kRunLineLoad) != 0;
  // A reference, so the assignment of 0 below clears the session's own code.
  uint16_t& status = EngineSession::StatusMessageCode();
  // All three must hold: the request failed, a code is set and its top bit is clear. After a
  // failed request 0x0012 is shown and cleared, while 0x8012 stays for the status bar.
  if (failed && status != 0 && (status & kStatusSucceededBit) == 0) {
    // The text is fetched while the code is still set, since the code is cleared before the box
    // opens.
    std::string message = EngineSession::StatusMessageText(status);
    if (!message.empty() && message.front() == '\n') {
      // Strips one leading newline and the spaces behind it: "\n  Error" gives a start of 3 and
      // leaves "Error". Spaces without a newline in front of them are kept.
      size_t start = 1;
      while (start < message.size() && message[start] == ' ') ++start;
      message.erase(0, start);
    }
    status = 0;
    ShowMessageBoxEx(QString::fromUtf8(kLoadErrorTitle), FromCp932(message), kBoxExclamationOk);
  }
  // A display that is still up (a load that failed before its end) goes now.
  SetProgressMode(kDownloadOff);
  // The refresh and the scroll key follow a failed load too; only the message box depends on the
  // result.
  services.RefreshAfterLoad();
  InjectCommandKey(kWindowScrollAfterLoad);
  services.WaitCursor(false);
}

namespace {

void Load() {
  if (DownloadRunning()) return;
  // Closed before the file is chosen, so it stays closed even if the choice is cancelled.
  CloseTopInspector();
  CommandServices& services = InstalledCommandServices();
  std::string name = services.ChooseLoadFile(services.ProjectDirectory());
  // An empty name means that no file was chosen, and nothing is loaded.
  if (name.empty()) return;
  LoadProgramFromGui(name, false);
  EngineSession::NotifyProgramLoaded();
}

void Reload() {
  if (DownloadRunning()) return;
  CloseTopInspector();
  // The enabler keeps this command off while the name buffer is empty.
  LoadProgramFromGui(EngineSession::LoadNameBuffer(), true);
}

void Frame(int id) {
  InstalledCommandServices().FrameCommand(id);
}

}  // namespace

void RunApplicationCommand(int id) {
  // The state is evaluated afresh, because the action that triggered the command shows only the
  // result of the last pass. Commands without an enabler go straight on.
  if (HasApplicationEnabler(id) && !EvaluateEnabler(id, CurrentEnablerState()).enabled) return;
  if (IsChildCommand(id)) {
    // The child is asked again for the same reason, and a command it does not offer is dropped
    // without a message.
    if (ChildCommandEnable(id).enabled) InstalledCommandServices().RunChildCommand(id);
    return;
  }
  // The history window is a window command with an enabler, so the check above has already refused
  // it while the history feature is off.
  if (int kind = WindowOfCommand(id); kind >= 0) {
    ActivateChildWindow(kind);
    // Only the main code window's command does this, not the one for kCode1Window, and it needs
    // the client to exist.
    if (id == kCodeWindow && ChildWindowClient)
      InstalledWindowManager().SetSelectionIdle(ChildWindowClient->activeSubWindow());
    return;
  }
  if (id >= kUserLayout1 && id < kUserLayout1 + 3) {
    // Layouts are numbered from 1, so kUserLayout1 + 2 applies layout 3.
    InstalledWindowManager().ApplyLayout(id - kUserLayout1 + 1);
    return;
  }
  if (id >= kSaveLayout1 && id < kSaveLayout1 + 3) {
    // Saving goes to the frame with the id unchanged, and the frame tells the three layouts apart.
    Frame(id);
    return;
  }
  switch (id) {
    case kLoad: Load(); break;
    case kReload: Reload(); break;
    // The run commands do not call the engine here; each is injected as a command key.
    case kGo: InjectCommandKey(kInjectGo); break;
    case kCome: InjectCommandKey(kInjectCome); break;
    case kTrace: InjectCommandKey(kInjectTrace); break;
    case kStep: InjectCommandKey(kInjectStep); break;
    case kReturnCommand: InjectCommandKey(kInjectReturn); break;
    case kForceBreak: InjectCommandKey(kInjectBreak); break;
    case kBreakpoint: InjectCommandKey(kInjectBreakpoint); break;
    // The trace-address, trace-mode and hardware-break hooks of the run control do nothing.
    case kTraceAddress: case kTraceMode: case kHardwareBreak: case kEmulationRom:
    case kCpuEnvironment: break;
    case kWindowResize: ToggleWindowResizeMode(); break;
    case kHint: Frame(id); break;
    case kFont:
      // The font is chosen for the kind of window that was last active.
      InstalledCommandServices().ChooseFont(ActiveWindowIndex);
      break;
    case kColours: case kOptions: case kToolBarSettings: case kAbout:
      InstalledCommandServices().RunDialog(id);
      break;
    // Whatever has no case here, such as kExit, kTile and the bars' own commands, is left to the
    // frame.
    default: Frame(id); break;
  }
}
