// The data inspector windows: small list windows that each show one value and, for a pointer, a
// struct or an array, what it points to, its members or its elements, one per line under the
// header line (InspectorLines).
//
// The open inspectors form one list in the order of opening (InspectorList, newest first). An
// inspector opened from another comes after it; activating an inspector closes every inspector
// after it, and closing one closes those after it too. A closed inspector leaves the list and the
// window table at once and is deleted once control is back in the event loop, never under the
// activation or key handler that closed it. All inspectors print in one radix (InspectorRadix),
// which F5 switches.
#pragma once
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/gui_requests.h"
#include "frontend/window_side/line_sources.h"

// A data inspector (kind 9).
class TInsWindow : public TSubWindow {
 public:
  // With this many open, a further inspector is refused with a beep.
  static constexpr size_t kMaxInspectors = 21;
  // The rows shown at first, and at most after a range was set.
  static constexpr int kFirstRows = 20;
  static constexpr int kRangeRows = 10;
  static constexpr int kMaxColumns = 80;

  // `lines` shown in `client` under `title`; `opener` is the window that was active, whose
  // colours it takes.
  TInsWindow(QWidget* client, const QString& title, WindowServices& services,
             std::unique_ptr<InspectorLines> lines, QMdiSubWindow* opener);
  ~TInsWindow() override;

  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void Refresh(int recount) override;
  // Every inspector's header is formatted again and every inspector repainted.
  void Redraw() override;
  void SelectLine(QPoint point, int key = 0) override;
  void HandleChar(const QString& text) override;
  void HandleControlChar(int character) override;
  void HandleActivate(bool activated) override;
  void KeyF2(bool) override {}
  void KeyF5() override { ToggleRadix(); }
  void KeyF6() override { Inspect(); }
  void KeyF7() override { Watch(); }
  void KeyF8() override { View(); }
  void KeyF9() override { Range(); }
  void KeyF10() override { Change(); }

  // The actions of the keys and commands.
  // 423: a new inspector on the cursor line (not the header).
  void Inspect();
  // 422: the cursor line's expression as a watch.
  void Watch();
  // 441: the cursor line's text on the console.
  void View();
  // 442: the range dialog (pointers and arrays).
  void Range();
  // 443: the change dialog (a storable cursor line).
  void Change();
  // 444: InspectorRadix between 10 and 16, for every inspector.
  void ToggleRadix();
  // Esc: a zoomed inspector is restored and the window that was active when it opened comes up.
  void ReturnToOpener();

  // What the dialogs hand over (CP932): true when it was taken.
  bool SetRange(const std::string& text);
  bool ChangeValue(const std::string& text);

  InspectorLines& lines() { return *lines_; }
  // The point just below the cursor line, in the MDI client's coordinates.
  QPoint BelowCursorLine() const;

  // Sizes the window for `visible_rows` rows and moves it to `position` (client coordinates),
  // both kept inside the client: moved left or up, never to a negative place.
  void PlaceInClient(QPoint position, int visible_rows);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // An inspector is never minimised: the minimise command restores a zoomed inspector and brings
  // up the window that was active when it opened, once the state change has returned.
  void changeEvent(QEvent* event) override;

 private:
  bool OnHeaderLine() const { return CursorLine() == 0; }
  // While it carries out a command of its system menu InspectorBusy is 1: no window's
  // activation closes an inspector meanwhile, and the inspector ignores the characters that
  // come.
  void WatchSystemMenu();
  void EndSystemCommand();
  bool system_command_ = false;  // its system menu closed: its action is being carried out
  std::unique_ptr<InspectorLines> lines_;
  QPointer<QMdiSubWindow> opener_;
};

// Opens an inspector on `lines` at `position` (client coordinates; placed below it as the request
// gave it) and activates it; null with a beep when kMaxInspectors are open. The first inspector
// of an empty list takes DefaultRadix as the inspectors' radix. The window asks `services`.
TInsWindow* OpenInspectorWindow(WindowServices& services, std::unique_ptr<InspectorLines> lines,
                                QPoint position);
// The engine's inspector request (kGuiInspect): the value it printed, below the code window's
// cell it names, or at the position OpenInspector gave.
void OpenInspectorForRequest(WindowServices& services, const OpenInspectorRequest& request);
// The other windows' way to an inspector: `expression` (CP932) inspected at the PC by the engine
// (the inspect window command, at the next heartbeat tick), its inspector opened at `position`
// (client coordinates).
void OpenInspector(const std::string& expression, QPoint position);
