// The main frame.
#include "frontend/qt/frame/vn_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "frontend/qt/start/program_start.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/frame_placement.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/icons/program_icons.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/window_arrangement.h"
#include "frontend/qt/text/cp932_text.h"
#include "frontend/window_side/engine_session.h"
#include "platform/text_encoding.h"

uint16_t ChildWindowsCreated = 0;

namespace {

// String ids of the frame's texts.
constexpr unsigned kStringExitQuestion = 803;     // "VANTRELを終了してもよいですか？"
constexpr unsigned kStringFirstTitle = 950;       // 950 + kind: the windows' titles
constexpr unsigned kStringCloseQuestion = 1023;   // "ＶＡＴＮＲＥＬを終了します"
constexpr unsigned kStringSetupToolFailed = 2391; // "RIDAVOVU.EXEが実行できませんでした"
constexpr unsigned kStringSetupQuestion = 2390;   // "環境設定のためVANTRELを終了します..."
constexpr int kCloseKeyResumes = 10;

// The frame's own texts (the engine's string table holds the engine's).
QString StringResource(unsigned id) {
  static const char* const kTitles[kChildWindowKinds] = {
      "ウォッチ", "メモリ", "レジスタ", "スタック", "ローカル", "バックトレース", "ブレーク",
      "メモ", "ヒストリ", "インスペクト", "I/O", "コマンド", "コード", "コード-1"};
  if (id >= kStringFirstTitle && id < kStringFirstTitle + kChildWindowKinds)
    return QString::fromUtf8(kTitles[id - kStringFirstTitle]);
  switch (id) {
    case kStringExitQuestion: return QString::fromUtf8("VANTRELを終了してもよいですか？");
    case kStringCloseQuestion: return QString::fromUtf8("ＶＡＴＮＲＥＬを終了します");
    case kStringSetupToolFailed: return QString::fromUtf8("RIDAVOVU.EXEが実行できませんでした");
    case kStringSetupQuestion:
      return QString::fromUtf8("環境設定のためVANTRELを終了します\nよろしいですか");
    default: return FromCp932(EngineSession::StringText(id));
  }
}

// The shipped layout's window lines: the record of a window that neither the project file nor
// the Watch window's record gives.
constexpr const char* kShippedWindowLines[kChildWindowKinds] = {
    "[760,250,1272,400],0,10,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,650,1272,846],0,7,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,0,1272,250],0,11,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,0,1272,400],1,4,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,400,1272,530],0,9,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[0,300,760,540],1,5,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,530,1272,650],0,8,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[200,100,900,600],1,1,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[0,540,760,846],1,2,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[400,200,800,500],0,0,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[760,0,1272,600],1,3,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[0,540,760,846],0,12,[16777215,0,16711680],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[0,0,760,540],0,13,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
    "[0,0,760,540],1,6,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
};

WindowSettingsRecord ShippedRecord(int kind) {
  WindowSettingsRecord saved = WindowSettings[kind];
  WindowSettings[kind] = {};
  ApplyProjectLine(kind, kShippedWindowLines[kind]);
  WindowSettingsRecord shipped = WindowSettings[kind];
  WindowSettings[kind] = saved;
  return shipped;
}

QMessageBox::Icon IconOf(int style) {
  switch (style & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

// MessageText without one leading line feed and the blanks behind it.
std::string MessageBody() {
  std::string text(EngineSession::MessageText());
  if (!text.empty() && text.front() == '\n') {
    size_t start = 1;
    while (start < text.size() && text[start] == ' ') ++start;
    text.erase(0, start);
  }
  return text;
}

int ShowLibraryMessageBox(const QString& title, const QString& text, int style) {
  QMessageBox box(IconOf(style), title, text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setObjectName(title);
  if ((style & 0x0F) == 4) {
    // Yes and No: the answers 6 and 7.
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    box.setEscapeButton(static_cast<QAbstractButton*>(no));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? kBoxAnswerYes
                                                                      : kBoxAnswerNo;
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = nullptr;
  if ((style & 0x0F) == 1) {
    cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton((style & 0x100) ? cancel : ok);
    box.setEscapeButton(static_cast<QAbstractButton*>(cancel));
  } else {
    box.setDefaultButton(ok);
    box.setEscapeButton(static_cast<QAbstractButton*>(ok));
  }
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return box.clickedButton() == static_cast<QAbstractButton*>(ok) ? kBoxAnswerOk : kBoxAnswerCancel;
}

std::function<int(const QString&, const QString&, int)> ShowMessageBoxEx = ShowLibraryMessageBox;

VN_Frame::VN_Frame(TMDICltNEW* client, const QString& title, EngineHost& engine,
                   FrameServices& services)
    : client_(client), engine_(engine), services_(services) {
  setObjectName("frame");
  setWindowTitle(title);
  setWindowIcon(ProgramIcon("vantrel"));
  setCentralWidget(client_);
  if (client_->viewport()) client_->viewport()->installEventFilter(this);
  if (qApp) qApp->installEventFilter(this);
  ChildWindowClient = client_;
  ChildWindowsCreated = 0;
  resize(1000, 700);
  move(0, 50);
  ReadProjectSection(*this, kSectionOptions);
  if (EngineSession::ExitRequest() == 0) ReadProjectSection(*this, kSectionSystem);
  if (EngineSession::ExitRequest() != 0) return;
  QRect screen = QGuiApplication::primaryScreen()
                     ? QGuiApplication::primaryScreen()->availableGeometry()
                     : QRect(0, 0, 1280, 1024);
  int margin = 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
  FramePlacement placement =
      PlaceFrame(WindowSettings[kFrameRecord], screen.width(), screen.height(), margin);
  move(placement.x, placement.y);
  resize(std::max(placement.width, 1), std::max(placement.height, 1));
  if (!placement.minimised && !placement.maximised)
    placed_outer_ = QRect(placement.x, placement.y, std::max(placement.width, 1),
                          std::max(placement.height, 1));
  Qt::WindowStates states = Qt::WindowNoState;
  if (placement.minimised) states |= Qt::WindowMinimized;
  if (placement.maximised) states |= Qt::WindowMaximized;
  setWindowState(states);
}

VN_Frame::~VN_Frame() {
  HandleDestroy();
  if (ChildWindowClient == client_) ChildWindowClient = nullptr;
}

void VN_Frame::set_status_bar(TVNStatusBar* bar) {
  status_bar_ = bar;
  setStatusBar(bar);
}

void VN_Frame::ShowMessage(const char* title, const char* text, int style) {
  ShowMessageBoxEx(QString::fromLatin1(title), FromCp932(text), style);
}

int VN_Frame::OpenTarget() { return services_.OpenTarget(); }

void VN_Frame::CloseTopInspector() { ::CloseTopInspector(); }

void VN_Frame::ApplyWindowSettings(int kind, int mode) {
  services_.ApplyWindowSettings(kind, mode);
}

ProjectBarState VN_Frame::CurrentBarState() {
  ProjectBarState bars = StoredBarState();
  if (Bars.tool_bar && Bars.window_bar)
    CollectBarState(&bars.tool_bar_shown, &bars.tool_bar_at_left, &bars.window_bar_shown,
                    &bars.window_bar_at_left);
  if (status_bar_) bars.status_bar_shown = !status_bar_->isHidden();
  bars.hint_mode_one = HintMode == 1;
  return bars;
}

void VN_Frame::CmToggleHints() {
  ToggleHintMode();
  ApplyHintMode();
}

void VN_Frame::HandleCommand(int id) {
  using namespace command_id;
  QSize area = client_->viewport() ? client_->viewport()->size() : client_->size();
  switch (id) {
    case kExit: close(); break;
    case kEnvironmentSetup:
      if (ShowMessageBoxEx(kProductTitle, StringResource(kStringSetupQuestion),
                           kBoxInformationOkCancel) == kBoxAnswerOk) {
        EngineSession::RunSetupAtExit() = 1;
        close();
      }
      break;
    case kToolBarView: SetBarVisible(0, !BarVisible(0)); break;
    case kWindowBarView: SetBarVisible(1, !BarVisible(1)); break;
    case kStatusBarView:
      if (status_bar_) {
        status_bar_->setVisible(status_bar_->isHidden());
        if (FrameCommands* commands = FrameCommands::Get())
          commands->SetViewChecked(kStatusBarView, !status_bar_->isHidden());
      }
      break;
    case kToolBarSide: ToggleBarSide(0); break;
    case kWindowBarSide: ToggleBarSide(1); break;
    case kHint: CmToggleHints(); break;
    case kTile: TileChildWindows(area.width(), area.height()); break;
    case kCascade: CascadeChildWindows(area.width(), area.height()); break;
    case kArrangeIcons: ArrangeIcons(); break;
    case kSaveLayout1: case kSaveLayout1 + 1: case kSaveLayout1 + 2:
      WriteProjectSection(*this, id - kSaveLayout1 + 1);
      break;
    case kHelpContents: case kHelpSearch: case kHelpOnHelp:
      // There is no help file to open: the engine's own text says so.
      ShowMessageBoxEx(kErrorTitle, FromCp932(EngineSession::NoHelpFileText()), kBoxStopOk);
      break;
    case kTimer:
      if (heartbeat_running_) {
        services_.StopHeartbeat();
      } else {
        services_.StartHeartbeat();
      }
      heartbeat_running_ = !heartbeat_running_;
      break;
    default: break;
  }
}

void VN_Frame::ResumeStartingEngine() {
  engine_.Resume();
  if (EngineSession::WaitsForKey()) engine_reached_prompt_ = true;
}

void VN_Frame::ShowStartupError() {
  bool ok_only = (EngineSession::ExitRequest() & 1) != 0;
  std::string text = MessageBody();
  const uint16_t pending = EngineSession::PendingErrorId();
  if (text.empty() && pending != 0) text = EngineSession::StringText(pending);
  text = vplatform::Cp932ToUtf8(text) + "\n" + StringResource(kStringExitQuestion).toStdString();
  EngineSession::ExitRequest() = 0;
  EngineSession::RunSetupAtExit() = 0;
  EngineSession::PendingErrorId() = 0;
  int answer = ShowMessageBoxEx(kErrorTitle, QString::fromStdString(text),
                                ok_only ? kBoxStopOk : kBoxStopOkCancel);
  if (answer == kBoxAnswerOk) {
    EngineSession::ExitRequest() = 1;
    EngineSession::RunSetupAtExit() = 1;
  }
}

void VN_Frame::SetupWindow() {
  if (EngineSession::ExitRequest() != 0) return;
  engine_.Start();
  engine_started_ = true;
  while (!EngineSession::WaitsForKey()) {
    ResumeStartingEngine();
    // An engine that ended or parked before its prompt never comes to it: the start fails.
    if (!engine_.Alive() || EngineSession::Finished() ||
        EngineSession::Parked()) {
      std::string text = MessageBody();
      if (!text.empty()) text += "\n";
      text += kExitTitle;
      EngineSession::ClearGuiRequest();
      ShowMessageBoxEx(kErrorTitle, FromCp932(text), kBoxStopOk);
      EngineSession::ExitRequest() = 1;
      break;
    }
    if (EngineSession::ErrorBoxRequested() || EngineSession::PendingErrorId() != 0) {
      ShowStartupError();
      if (EngineSession::ExitRequest() != 0) {
        EngineSession::ClearGuiRequest();
        break;
      }
    }
    EngineSession::ClearGuiRequest();
  }
}

void VN_Frame::showEvent(QShowEvent* event) {
  JMDIFrame::showEvent(event);
  FitToPlacedRectangle();
  // The first paint's work runs from the event loop, never inside a paint or a show.
  if (!first_paint_done_)
    QMetaObject::invokeMethod(this, &VN_Frame::HandleFirstPaint, Qt::QueuedConnection);
}

void VN_Frame::paintEvent(QPaintEvent* event) { JMDIFrame::paintEvent(event); }

std::vector<int> VN_Frame::CreationOrder() {
  // A record without a line takes the Watch window's, or the shipped layout's when that has
  // none either; a z-order above 13 becomes 13.
  const bool watch_has_line = WindowSettings[0].z_order != 0;
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    if (kind == kInspectRecord) continue;
    WindowSettingsRecord& record = WindowSettings[kind];
    if (record.z_order == 0) {
      if (kind != 0 && watch_has_line) {
        record = WindowSettings[0];
      } else {
        uint8_t z = record.z_order;
        record = ShippedRecord(kind);
        if (z != 0) record.z_order = z;
      }
    }
    if (record.z_order > kMaxZOrder) record.z_order = kMaxZOrder;
  }
  // Position p (1 to 13) belongs to the first record, in index order, whose z-order is p; a
  // record whose position is taken gets the lowest free one, written back into it.
  std::array<int, kMaxZOrder + 1> at_position;
  at_position.fill(-1);
  std::vector<int> displaced;
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    if (kind == kInspectRecord) continue;
    uint8_t z = WindowSettings[kind].z_order;
    if (z >= 1 && at_position[z] < 0) {
      at_position[z] = kind;
    } else {
      displaced.push_back(kind);
    }
  }
  for (int kind : displaced) {
    for (int p = 1; p <= kMaxZOrder; ++p) {
      if (at_position[p] < 0) {
        at_position[p] = kind;
        WindowSettings[kind].z_order = static_cast<uint8_t>(p);
        break;
      }
    }
  }
  std::vector<int> order;
  for (int p = 1; p <= kMaxZOrder; ++p) {
    if (at_position[p] >= 0) order.push_back(at_position[p]);
  }
  return order;
}

void VN_Frame::HandleFirstPaint() {
  if (first_paint_done_) return;
  first_paint_done_ = true;
  if (ChildWindowsCreated == 0 && EngineSession::ExitRequest() == 0) {
    // The Code window is the current code window from its creation on: its size is the code
    // pane's.
    CurrentCodeWindowKind = window_kind::kCode;
    for (int kind : CreationOrder()) {
      QMdiSubWindow* window =
          services_.CreateChildWindow(client_, kind, StringResource(kStringFirstTitle + kind));
      SetWindowKindIcon(window, kind);
      ChildWindowTable[kind] = window;
    }
    SetHistoryFeatureOff();
    if (QMdiSubWindow* history = ChildWindowTable[window_kind::kHistory]) {
      history->showMinimized();
      history->hide();
    }
    ChildWindowsCreated = 1;
    services_.ChildWindowsMade();
    services_.StartHeartbeat();
    heartbeat_running_ = true;
    RescaleChildWindows();
    ReadProjectSection(*this, kSectionBreakpoints);
    if (EngineSession::ExitRequest() == 0) ReadProjectSection(*this, kSectionDirectory);
    if (EngineSession::ExitRequest() == 0) ReadProjectSection(*this, kSectionProject);
    if (DecimalRadixFlag & 1) EngineSession::DefaultRadix() = 10;
    // A saved 1 gives mode 1: the mode is set to the other one and toggled once.
    HintMode = SavedHintFlag != 0 ? 2 : 1;
    CmToggleHints();
    if (EngineSession::ExitRequest() == 0 && EngineSession::AutoLoadProgram())
      LoadProgramFromGui("", false);
  }
  // A failed start or a failed later read ends the program here, from the event loop.
  if (EngineSession::ExitRequest() & 1) CloseQueued();
}

void VN_Frame::CloseQueued() {
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void VN_Frame::RescaleChildWindows() {
  WindowSettingsRecord& frame = WindowSettings[kFrameRecord];
  if (isMinimized()) {
    frame.show = kShowMinimised;
    return;
  }
  if (isMaximized()) {
    if (frame.show != kShowMaximised) {
      QRect normal = normalGeometry();
      frame.colour_a = normal.left();
      frame.colour_b = normal.right() + 1;
      frame.show = kShowMaximised;
    }
  } else {
    QRect outer = frameGeometry();
    frame.show = kShowNormal;
    frame.left = outer.left();
    frame.top = outer.top();
    frame.right = outer.right() + 1;
    frame.bottom = outer.bottom() + 1;
  }
  ArrangeIcons();
  ::CloseTopInspector();
  QSize area = client_->viewport() ? client_->viewport()->size() : client_->size();
  RescaleResult result = ScaleChildRecords(std::max(area.width() - 2, 0),
                                           std::max(area.height() - 2, 0));
  if (!result.scaled) return;
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    QMdiSubWindow* window = ChildWindowTable[kind];
    if (kind == kInspectRecord || !window || window->isMinimized() || window->isMaximized())
      continue;
    WindowSettingsRecord& record = WindowSettings[kind];
    record.show = kShowArranged;
    // Scaled records can lie anywhere: the window is kept to the frame's screen.
    const QSize screen_size = screen() ? screen()->geometry().size() : QSize();
    const BoundedPlacement placed =
        BoundedToScreen(record.left, record.top, record.right, record.bottom,
                        screen_size.width(), screen_size.height());
    window->setGeometry(placed.x, placed.y, placed.width, placed.height);
  }
}

void VN_Frame::FitToPlacedRectangle() {
  if (!placed_outer_ || !isVisible() || windowState() != Qt::WindowNoState) return;
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  // Without a decoration yet the window manager has not framed the window (or there is none).
  if (outer == inner) return;
  const QRect placed = *placed_outer_;
  placed_outer_.reset();
  resize(std::max(placed.width() - (outer.width() - inner.width()), 1),
         std::max(placed.height() - (outer.height() - inner.height()), 1));
}

void VN_Frame::resizeEvent(QResizeEvent* event) {
  JMDIFrame::resizeEvent(event);
  FitToPlacedRectangle();
  if (ChildWindowsCreated == 1) RescaleChildWindows();
}

void VN_Frame::moveEvent(QMoveEvent* event) {
  JMDIFrame::moveEvent(event);
  FitToPlacedRectangle();
}

bool VN_Frame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == client_->viewport() &&
      ChildWindowsCreated == 1)
    RescaleChildWindows();
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
    TakeBackActivation(watched);
  return JMDIFrame::eventFilter(watched, event);
}

// The window system sends keys only to the window that has the input focus, and the window
// manager gives the focus to the window a click lands on; the library learns of that focus
// from the window system's focus-in event. That event can be lost on a busy machine: the frame
// gets the focus back while a modal dialog of the program (the load's progress) is still open,
// the library hands the focus on to that dialog, and the dialog is gone before the window
// manager acts on it. The frame then has the keyboard, but the library takes no window of the
// program for active: no child window is active, a click into one activates nothing and the
// menu's access keys open nothing, until the focus leaves the program and comes back. A press
// that reaches the frame's widgets then makes the frame the active window again, as the window
// system already has it; the child window that was active is active again with it.
void VN_Frame::TakeBackActivation(QObject* target) {
  if (!target->isWidgetType() || static_cast<QWidget*>(target)->window() != this ||
      isActiveWindow())
    return;
  // Another window of the program that is still on the screen, a modal dialog or a popup menu
  // keeps the activation it has.
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  QApplication::setActiveWindow(this);
}

void VN_Frame::changeEvent(QEvent* event) {
  JMDIFrame::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && ChildWindowsCreated == 1)
    RescaleChildWindows();
}

bool VN_Frame::CanClose() {
  if (ChildWindowsCreated == 1 && EngineSession::ExitRequest() == 0) {
    // The engine sees that the program is closing while the question is open; a refusal gives
    // it back the phase it was in (a background run goes on as it was).
    const uint16_t phase = EngineSession::EnterClosingPhase();
    int answer =
        ShowMessageBoxEx(kExitTitle, StringResource(kStringCloseQuestion), kBoxInformationOkCancel);
    // The children answer before anything is saved or disconnected, so that a refusal leaves
    // the program as it was.
    if (answer != kBoxAnswerOk || !services_.ChildWindowsCanClose()) {
      EngineSession::RestoreCommandPhase(phase);
      return false;
    }
    SaveSettings();
  }
  EngineSession::EngineShutdownHook();
  return true;
}

void VN_Frame::SaveSettings() {
  WindowSettingsRecord& frame = WindowSettings[kFrameRecord];
  if (frame.show == kShowNormal) {
    QRect outer = frameGeometry();
    frame.left = outer.left();
    frame.top = outer.top();
    frame.right = outer.right() + 1;
    frame.bottom = outer.bottom() + 1;
  }
  SaveProjectSections(*this, kExitProjectSections);
  services_.CloseTarget();
}

void VN_Frame::closeEvent(QCloseEvent* event) {
  if (closing_ || destroyed_) {
    event->accept();
    return;
  }
  if (!CanClose()) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
  HandleDestroy();
  QCoreApplication::exit(0);
}

void VN_Frame::GiveEngineCloseKey() {
  // A command that still runs takes the close key as the key that stops it; the next one
  // reaches the command line, where the engine saves its state file and parks.
  for (int i = 0; i < kCloseKeyResumes && engine_.Alive() &&
                  !EngineSession::Parked();
       ++i) {
    // The engine's error box (the state file that cannot be written, ...), as at any other time.
    if (EngineSession::ErrorBoxRequested())
      ShowMessageBoxEx(kErrorTitle, FromCp932(MessageBody()), kBoxExclamationOk);
    EngineSession::ClearGuiRequest();
    EngineSession::GiveCloseKey();
    engine_.Resume();
  }
}

void VN_Frame::HandleDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  services_.UnloadPlugin();
  services_.StopHeartbeat();
  if (engine_started_ && engine_reached_prompt_) {
    // An error still pending is shown and cleared first: the engine saves its state file only
    // when nothing is pending.
    if (EngineSession::PendingErrorId() != 0) {
      uint16_t id = EngineSession::PendingErrorId();
      EngineSession::PendingErrorId() = 0;
      ShowMessageBoxEx("System Error", FromCp932(EngineSession::StringText(id & 0x7FFF)),
                       kBoxExclamationOk);
    }
    GiveEngineCloseKey();
  }
  if (engine_started_) engine_.End();
  // A frame that closed without its question (a failed later read) still disconnects.
  if (EngineSession::ExitRequest() != 0 && engine_started_) services_.CloseTarget();
  const bool exit_requested = EngineSession::ExitRequest() != 0;
  if (EngineSession::SetupOnExitOption() && EngineSession::RunSetupAtExit() && exit_requested) {
    if (!RunSetupTool(false))
      ShowMessageBoxEx(kErrorTitle, StringResource(kStringSetupToolFailed), kBoxStopOk);
  } else if (EngineSession::RunSetupAtExit() && !exit_requested) {
    if (!RunSetupTool(true))
      ShowMessageBoxEx(kErrorTitle, StringResource(kStringSetupToolFailed), kBoxStopOk);
  }
}

std::vector<std::string> VN_Frame::SetupToolCommand(bool board_switch) {
  std::vector<std::string> command;
  const std::string directory = EngineSession::ProgramDirectory();
  command.push_back(directory + kSetupToolName);
  if (board_switch) command.push_back(kSetupBoardSwitch);
  command.push_back(QDir::currentPath().toStdString() + "/" + kProjectFileName);
  return command;
}

bool VN_Frame::RunSetupTool(bool board_switch) {
  std::vector<std::string> command = SetupToolCommand(board_switch);
  // Only a program of the program's own directory runs, named by its absolute path.
  const std::string directory = EngineSession::ProgramDirectory();
  if (directory.empty() || directory[0] != '/') return false;
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
  return QProcess::startDetached(QString::fromStdString(command[0]), arguments,
                                 QString::fromStdString(directory));
}
