// The window services of a unit test: every answer is what the test arranged, or the neutral
// one (nothing done, no popup, no timer, no text, tick 0, the window's own search, every dialog
// cancelled) when it arranged none.
#pragma once
#include <QMenu>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/windows/window_services.h"

namespace qttest {

// Forwards each WindowServices call to a std::function member that a test may assign, so a test
// sets only the answers it cares about. Overrides without a result go through Run, and those with
// one check their member before calling it, because calling an empty std::function throws
// std::bad_function_call. Members are read at the moment of the call, so a test can set, replace
// or clear them after windows have been built on the object. Assigning a fresh instance over it
// drops every arrangement while the windows' reference stays valid. The object must outlive those
// windows.
class FakeWindowServices final : public WindowServices {
 public:
  std::function<void()> break_wait;
  std::function<void()> close_top_inspector;
  std::function<void(int kind)> activate_child_window;
  std::function<void(int kind, uint16_t hint)> note_activation;
  std::function<bool(int qt_key, Qt::KeyboardModifiers modifiers)> hot_key;
  std::function<QMenu*(int index)> frame_popup;
  std::function<void(int row)> code_cursor_to_row;
  std::function<int32_t()> heartbeat_ticks;
  std::function<QSize()> client_size;
  std::function<bool()> download_active;
  std::function<void()> fixed_window_destroyed;
  std::function<std::string()> pending_error_text;
  std::function<void(const QString& title, const QString& text)> show_warning;
  std::function<void()> search_not_found;
  std::function<const QObject*()> heartbeat_timer;
  std::function<void()> count_tick;
  std::function<int(TVNWindow* window, int again, uint32_t start, uint32_t line_count)>
      search_list_lines;
  std::function<void()> serve_requests;
  std::function<void()> resume_until_wait;
  std::function<void(int kind, int rows, int columns)> pane_resized;
  std::function<void()> update_code_title;
  std::function<bool()> break_point_dialog;
  std::function<bool()> code_line_dialog;
  std::function<std::optional<int32_t>()> history_frame_dialog;
  std::function<bool(QWidget* parent, std::string* text)> watch_string_dialog;
  std::function<std::optional<std::string>(ListDialogRequest& request)> list_dialog;

  void BreakWait() override { Run(break_wait); }
  void CloseTopInspector() override { Run(close_top_inspector); }
  void ActivateChildWindow(int kind) override { Run(activate_child_window, kind); }
  void NoteActivation(int kind, uint16_t hint) override { Run(note_activation, kind, hint); }
  bool HotKey(int qt_key, Qt::KeyboardModifiers modifiers) override {
    // The && stops at an empty member and gives false, so a set function alone decides the result.
    return hot_key && hot_key(qt_key, modifiers);
  }
  QMenu* FramePopup(int index) override { return frame_popup ? frame_popup(index) : nullptr; }
  void CodeCursorToRow(int row) override { Run(code_cursor_to_row, row); }
  int32_t HeartbeatTicks() override { return heartbeat_ticks ? heartbeat_ticks() : 0; }
  // A default QSize is -1 by -1, which is invalid rather than empty at 0 by 0.
  QSize ClientSize() override { return client_size ? client_size() : QSize(); }
  bool DownloadActive() override { return download_active && download_active(); }
  void FixedWindowDestroyed() override { Run(fixed_window_destroyed); }
  std::string PendingErrorText() override {
    return pending_error_text ? pending_error_text() : std::string();
  }
  void ShowWarning(const QString& title, const QString& text) override {
    Run(show_warning, title, text);
  }
  void SearchNotFound() override { Run(search_not_found); }
  const QObject* HeartbeatTimer() override { return heartbeat_timer ? heartbeat_timer() : nullptr; }
  void CountTick() override { Run(count_tick); }
  int SearchListLines(TVNWindow* window, int again, uint32_t start, uint32_t line_count) override {
    // A set function replaces the search entirely; the window's own search then does not run
    // unless that function calls it.
    if (search_list_lines) return search_list_lines(window, again, start, line_count);
    // The fallback dereferences the window, so it must not be null here. The casts turn unsigned
    // values from 0x80000000 up into negative ones: a start of 0xFFFFFFFF arrives as -1.
    return window->SearchWindowLines(again, static_cast<int32_t>(start),
                                     static_cast<int32_t>(line_count));
  }
  void ServeRequests() override { Run(serve_requests); }
  void ResumeUntilWait() override { Run(resume_until_wait); }
  void PaneResized(int kind, int rows, int columns) override {
    Run(pane_resized, kind, rows, columns);
  }
  void UpdateCodeTitle() override { Run(update_code_title); }
  bool RunBreakPointDialog() override { return break_point_dialog && break_point_dialog(); }
  bool RunCodeLineDialog() override { return code_line_dialog && code_line_dialog(); }
  std::optional<int32_t> AskHistoryFrame() override {
    // A function that returns 0 still gives an optional holding a value, which differs from the
    // cancelled nullopt.
    return history_frame_dialog ? history_frame_dialog() : std::nullopt;
  }
  bool AskWatchString(QWidget* parent, std::string* text) override {
    // With no function set, the caller's text is left untouched.
    return watch_string_dialog && watch_string_dialog(parent, text);
  }
  std::optional<std::string> ChooseFromList(ListDialogRequest& request) override {
    // The request is passed on by reference, so the function can change the caller's object.
    return list_dialog ? list_dialog(request) : std::nullopt;
  }

 private:
  // Forwarding references pass the arguments on without copying them here, so the QString
  // references of ShowWarning reach the function as references.
  template <class F, class... A>
  static void Run(const F& f, A&&... arguments) {
    // Whatever the function returns is discarded.
    if (f) f(std::forward<A>(arguments)...);
  }
};

}  // namespace qttest
