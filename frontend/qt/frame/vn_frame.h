// The main frame: where the engine coroutine is born and buried.
//
// Its constructor places the frame and reads the project file's "%OPT" and "%SYS" sections
// (which open the target connection); SetupWindow starts the engine and resumes it until it
// first waits for a key; the first paint creates every fixed child window in its saved order,
// starts the heartbeat and reads the remaining sections; closing asks "Exit VANTREL" and saves
// the project file; the end lets the engine save its state file and, on request, starts the
// board set-up tool.
//
// A start that fails anywhere on that road never ends the program from inside a paint: the
// frame closes itself through a queued call. The state file is saved whenever the engine has
// reached its command line (it has read the file then) and never when it has not, since saving
// would write an empty history over the user's.
#pragma once
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/project/project_file.h"
#include "frontend/qt/frame/frame_services.h"
#include "frontend/qt/wrappers/wrappers.h"
#include "frontend/window_side/engine_session.h"

class TMDICltNEW;
class TVNStatusBar;

// Message-box styles as the boxes of the frame use them.
inline constexpr int kBoxStopOk = 0x2010;               // stop icon, OK
inline constexpr int kBoxStopOkCancel = 0x2111;         // stop icon, OK/Cancel, Cancel default
inline constexpr int kBoxInformationOkCancel = 0x2041;  // information icon, OK/Cancel
inline constexpr int kBoxExclamationOk = 0x2030;        // exclamation icon, OK
inline constexpr int kBoxExclamationYesNo = 0x2034;     // exclamation icon, Yes/No
inline constexpr int kBoxAnswerOk = 1;
inline constexpr int kBoxAnswerCancel = 2;
inline constexpr int kBoxAnswerYes = 6;
inline constexpr int kBoxAnswerNo = 7;
// Every box of the window side (UTF-8 texts); answers kBoxAnswerOk or kBoxAnswerCancel, and
// kBoxAnswerYes or kBoxAnswerNo for a Yes/No box. Tests
// replace it to answer the boxes themselves.
extern std::function<int(const QString& title, const QString& text, int style)> ShowMessageBoxEx;
// The engine's MessageText (CP932) without one leading line feed and the blanks behind it: the
// text of an error box.
std::string MessageBody();
// The widget library's box, named after its title; it stays listed among the open dialogs.
int ShowLibraryMessageBox(const QString& title, const QString& text, int style);

inline constexpr char kProductTitle[] = "VANTREL";
inline constexpr char kExitTitle[] = "Exit VANTREL";
inline constexpr char kErrorTitle[] = "VANTREL ERROR";
inline constexpr char kSetupToolName[] = "RIDAVOVU.EXE";
inline constexpr char kSetupBoardSwitch[] = "/Z850UZO1C";

extern uint16_t ChildWindowsCreated;  // 0 until the first paint has made the child windows

class VN_Frame : public JMDIFrame, public ProjectWindowSide {
 public:
  // Places the frame and reads "%OPT" and "%SYS" (the target connection opens there). The
  // engine is started, resumed and ended through `engine`; what the frame needs of the window
  // side around it comes from `services`. Both outlive the frame.
  VN_Frame(TMDICltNEW* client, const QString& title, EngineHost& engine,
           FrameServices& services);
  ~VN_Frame() override;

  // Starts the engine and resumes it until it waits at its command line; the start-up error
  // box may end it. Nothing when ExitRequest is set.
  void SetupWindow();
  // The first paint's work: the child windows, the heartbeat, the remaining project sections
  // and the program named on the command line. Runs once; after a failed start it only closes
  // the frame (queued).
  void HandleFirstPaint();
  // The close question: OK saves the project file and disconnects; anything else restores
  // CommandPhase and refuses.
  bool CanClose();
  // The frame's placement into its record, then the sections of the exit save, then the
  // target connection closes.
  void SaveSettings();
  // The end: the engine gets the close key until it has saved its state (only an engine that
  // reached its command line), the set-up tool starts when asked for.
  void HandleDestroy();
  // Starts the board set-up tool beside the program, with the project file's path (and the
  // board switch); true when it started. Never through a shell or the search path.
  static bool RunSetupTool(bool board_switch);
  // The tool's program and arguments.
  static std::vector<std::string> SetupToolCommand(bool board_switch);

  // The client's usable area recorded, and the children rescaled with it.
  void RescaleChildWindows() override;
  // The frame's own commands: the bars and their View items, Tile, Cascade, the icons, the
  // layout saves, the environment set-up, help, the timer, Exit.
  void HandleCommand(int id);
  // Hint: HintMode 1 <-> 2, handed to both bars.
  void CmToggleHints();

  TMDICltNEW* client() const { return client_; }
  FrameServices& services() const { return services_; }
  TVNStatusBar* status_bar() const { return status_bar_; }
  void set_status_bar(TVNStatusBar* bar);
  bool engine_reached_prompt() const { return engine_reached_prompt_; }
  // The heartbeat as the first paint and the Timer command left it (on or off).
  bool heartbeat_running() const { return heartbeat_running_; }
  bool destroyed() const { return destroyed_; }
  // Set when the close came from the engine (GuiRequest 100).
  void CloseQueued();

  // ProjectWindowSide.
  void ShowMessage(const char* title, const char* text, int style) override;
  int OpenTarget() override;
  void CloseTopInspector() override;
  void ApplyWindowSettings(int kind, int mode) override;
  ProjectBarState CurrentBarState() override;

  // The order the first paint creates the windows in: the kinds by saved z-order, every fixed
  // kind exactly once (records without a line take the default record first).
  static std::vector<int> CreationOrder();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The client's area also changes when a bar is docked at another side, shown or hidden: the
  // children are rescaled with it as with the frame's size.
  // It also watches the program's presses (see TakeBackActivation).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A click or key that reaches one of the frame's widgets while the library takes no window of
  // the program for active makes the frame the active window again (see the definition).
  void TakeBackActivation(QObject* target);
  void ResumeStartingEngine();
  void ShowStartupError();
  void GiveEngineCloseKey();
  // The record holds the frame's outer rectangle, but the window's size is its inner one, and
  // the window manager's title bar and borders are known only once it has framed the window:
  // the first time they are, the size is cut by them, so that the outer rectangle is the
  // record's again.
  void FitToPlacedRectangle();

  TMDICltNEW* client_;
  EngineHost& engine_;
  FrameServices& services_;
  TVNStatusBar* status_bar_ = nullptr;
  bool first_paint_done_ = false;
  bool engine_started_ = false;
  bool engine_reached_prompt_ = false;
  bool destroyed_ = false;
  bool closing_ = false;
  bool heartbeat_running_ = false;
  // The outer rectangle the record placed the frame in, until it is fitted to it.
  std::optional<QRect> placed_outer_;
};
