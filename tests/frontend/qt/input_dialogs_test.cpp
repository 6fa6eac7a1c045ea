// The input dialogs and the execution-mode dialog over the engine on the built-in board: what
// OK, Cancel and an empty OK answer, the texts each hands to the engine, what the engine made
// of them (BP's own listing), and the texts the dialogs refuse themselves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/bridge/qt_window_services.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/input_dialogs.h"
#include "frontend/qt/frame_dialogs/settings_dialogs.h"
#include "tests/frontend/qt/recording_dialog_help.h"
#include "tests/support/run_test_support.h"

namespace {

struct Request {
  std::string text;
  int kind;
  bool operator==(const Request&) const = default;
};

// The engine as the dialogs are given it: each text a dialog hands on is recorded with the
// engine's kind of line request it asks for, then the window side's engine carries it out,
// unless the test gives the engine's answer itself.
class RecordingLines final : public DialogLineServices {
 public:
  int ShowCodeAt(const char* text) override {
    Record(text, LineRequestKind::kCodeJump);
    return answer ? *answer : QtDialogLines().ShowCodeAt(text);
  }
  int SetBreakpoint(const char* text) override {
    Record(text, LineRequestKind::kSetBreakpoint);
    return answer ? *answer : QtDialogLines().SetBreakpoint(text);
  }
  int ReadAddressAndCount(const char* text, uintptr_t* count) override {
    Record(text, LineRequestKind::kAddressAndCount);
    return answer ? *answer : QtDialogLines().ReadAddressAndCount(text, count);
  }
  std::vector<Request> requests;
  std::optional<int> answer;

 private:
  void Record(const char* text, LineRequestKind kind) {
    requests.push_back({text, static_cast<int>(kind)});
  }
};

// Records each text a dialog hands to the engine, then lets the engine carry it out; the boxes
// the dialogs show are recorded and answered with OK.
class InputDialogsTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_box_ = ShowMessageBoxEx;
    ShowMessageBoxEx = [this](const QString& title, const QString& text, int) {
      boxes_.push_back((title + QStringLiteral(": ") + text).toStdString());
      return kBoxAnswerOk;
    };
    BreakPointHistory() = ComboHistory{};
  }
  void TearDown() override {
    ShowMessageBoxEx = saved_box_;
    BreakPointHistory() = ComboHistory{};
    EngineTest::TearDown();
  }
  // The BP listing's breakpoint lines.
  std::vector<std::string> Breakpoints() {
    std::string listed = Run("BP");
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = listed.find('\n', at)) != std::string::npos) {
      size_t end = listed.find('\n', ++at);
      std::string line = listed.substr(at, end == std::string::npos ? end : end - at);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      if (line.size() > 4 && line[4] == 'E') lines.push_back(line);
    }
    return lines;
  }

  RecordingLines lines_;
  std::vector<Request>& requests_ = lines_.requests;
  std::vector<std::string> boxes_;
  std::function<int(const QString&, const QString&, int)> saved_box_;
};

TEST_F(InputDialogsTest, TheBreakpointDialogHandsBpItsTextAndClosesOnlyWhenItWasSet) {
  struct Case {
    const char* address;
    const char* pass;
    const char* command;
    const char* sent;  // the text BP is given
    bool closes;
    const char* listed;  // the start of the breakpoint's BP line, with its pass count
  } cases[] = {
      {"100000", "1", "", "100000,1", true, "00100000          1"},
      {"100010", "3", "R", "100010,3,R", true, "00100010          3"},
      {"100020", "1", "D 100000", "100020,1,D 100000", true, "00100020          1"},
      {"xyz", "1", "", "xyz,1", false, nullptr},   // the engine refuses: the dialog stays
      {"100030", "q", "", "100030,q", false, nullptr},
  };
  size_t set = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    requests_.clear();
    BreakPointDialog dialog(nullptr, lines_);
    ASSERT_EQ(dialog.pass_count()->text(), QStringLiteral("1")) << "the pass count starts at 1";
    dialog.show();
    dialog.address()->setEditText(QString::fromUtf8(c.address));
    dialog.pass_count()->setText(QString::fromUtf8(c.pass));
    dialog.command()->setText(QString::fromUtf8(c.command));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(requests_, (std::vector<Request>{{c.sent, 0}}));
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
    std::vector<std::string> listed = Breakpoints();
    if (c.closes) ++set;
    ASSERT_EQ(listed.size(), set);
    if (c.listed) {
      EXPECT_NE(listed.back().find(c.listed), std::string::npos) << listed.back();
      std::string command = listed.back().substr(listed.back().rfind(" :") + 2);
      EXPECT_EQ(command.empty() ? command : command.substr(1), c.command);
    }
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(InputDialogsTest, TheBreakpointDialogsCancelSetsNothing) {
  BreakPointDialog dialog(nullptr, lines_);
  dialog.show();
  dialog.address()->setEditText(QStringLiteral("100000"));
  dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(Breakpoints().empty());
}

TEST_F(InputDialogsTest, ABreakpointTextLongerThanTheDialogKeepsIsRefusedNeverCut) {
  // "100000,1," is 9 bytes: a command of 118 fills the 127 exactly, one more is too long.
  const std::string fits = "D 100000" + std::string(109, ' ') + "X";
  ASSERT_EQ(9 + fits.size(), kBreakPointTextLimit);
  BreakPointDialog dialog(nullptr, lines_);
  dialog.show();
  dialog.address()->setEditText(QStringLiteral("100000"));
  dialog.command()->setText(QString::fromStdString(fits + "Y"));
  ASSERT_EQ(dialog.command()->text().size(), static_cast<int>(fits.size()) + 1);
  dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_TRUE(requests_.empty()) << "nothing goes to BP";
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open with the text";
  EXPECT_EQ(dialog.command()->text().toStdString(), fits + "Y");
  EXPECT_EQ(boxes_, (std::vector<std::string>{"ﾌﾞﾚｰｸﾎﾟｲﾝﾄの設定: 文字列が長過ぎます"}));
  EXPECT_TRUE(Breakpoints().empty());
  // The longest text that fits goes whole.
  dialog.command()->setText(QString::fromStdString(fits));
  dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].text, "100000,1," + fits);
  EXPECT_FALSE(dialog.isVisible());
  std::vector<std::string> listed = Breakpoints();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].back(), 'X') << "the command's last character arrived";
}

TEST_F(InputDialogsTest, TheBreakpointAddressHistoryKeepsARepeatOnceAtTheTop) {
  for (const char* address : {"100000", "100010", "100000"}) {
    BreakPointDialog dialog(nullptr, lines_);
    dialog.show();
    dialog.address()->setEditText(QString::fromUtf8(address));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_FALSE(dialog.isVisible()) << address;
  }
  EXPECT_EQ(BreakPointHistory().entries, (std::vector<std::string>{"100000", "100010"}));
  BreakPointDialog next(nullptr, lines_);
  ASSERT_EQ(next.address()->count(), 2) << "the next dialog opens with the history";
  EXPECT_EQ(next.address()->itemText(0), QStringLiteral("100000"));
  EXPECT_EQ(next.address()->currentText(), QStringLiteral("100000"));
}

TEST_F(InputDialogsTest, TheBreakpointAddressHistoryOffersButNeverCompletesWhatIsTyped) {
  // An entry that begins with the typed address stays in the list: OK hands BP the address as
  // typed.
  BreakPointHistory().entries = {"100880,21", "1008"};
  BreakPointDialog dialog(nullptr, lines_);
  dialog.show();
  ASSERT_EQ(dialog.address()->count(), 2);
  dialog.address()->setEditText(QString());
  dialog.address()->lineEdit()->setFocus();
  QTest::keyClicks(dialog.address()->lineEdit(), QStringLiteral("100880"));
  EXPECT_EQ(dialog.address()->currentText(), QStringLiteral("100880"));
  dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_EQ(requests_, (std::vector<Request>{{"100880,1", 0}}));
}

TEST_F(InputDialogsTest, TheFrameNumberDialogTakesSixteenBitsAndRefusesMore) {
  struct Case {
    const char* typed;
    bool asked;  // the engine was given "0,<typed>"
    bool closes;
    uint16_t word;
    bool box;
  } cases[] = {
      {"", false, false, 0x1234, false},  // an empty OK keeps the dialog open
      {"5", true, true, 5, false},
      {"65535", true, true, 65535, false},
      {"65536", true, false, 0x1234, true},  // not taken modulo 65536
      {"70000", true, false, 0x1234, true},
      {"-1", true, false, 0x1234, true},
      {"zz", true, false, 0x1234, false},  // the engine refuses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    requests_.clear();
    boxes_.clear();
    uint16_t word = 0x1234;
    HistFadrDialog dialog(nullptr, lines_, &word);
    dialog.show();
    dialog.edit()->setText(QString::fromUtf8(c.typed));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    const std::vector<Request> asked = {{std::string("0,") + c.typed, 4}};
    EXPECT_EQ(requests_, c.asked ? asked : std::vector<Request>());
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    EXPECT_EQ(word, c.word);
    const std::vector<std::string> refused = {"ﾌﾚｰﾑ番号へｼﾞｬﾝﾌﾟ: データ指定が誤りです"};
    EXPECT_EQ(boxes_, c.box ? refused : std::vector<std::string>());
  }
}

TEST_F(InputDialogsTest, TheCodeLineDialogFollowsTheViewAndClosesWhenTheEngineJumped) {
  struct Case {
    int16_t view;
    const char* typed;
    int answer;  // the engine's
    bool asked;
    bool closes;
    const char* title;
    const char* label;
    int help;
  } cases[] = {
      {kCodeViewSource, "12", 0, true, true, "行番号指定", "行番号(&L)", 1063},
      {kCodeViewSource, "", 0, false, false, "行番号指定", "行番号(&L)", 1063},
      {kCodeViewSource, "99999", 1, true, false, "行番号指定", "行番号(&L)", 1063},
      {1, "100000", 0, true, true, "ｱﾄﾞﾚｽ指定", "ｱﾄﾞﾚｽ(&A)", 1000},
      {0, "100000", 1, true, false, "ｱﾄﾞﾚｽ指定", "ｱﾄﾞﾚｽ(&A)", 1000},
  };
  const int16_t saved_view = CodeViewMode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    requests_.clear();
    lines_.answer = c.answer;
    CodeViewMode = c.view;
    CodeLineDialog dialog(nullptr, lines_);
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
    EXPECT_EQ(dialog.label()->text().toStdString(), c.label);
    EXPECT_EQ(dialog.help_topic(), c.help);
    dialog.show();
    dialog.edit()->setText(QString::fromUtf8(c.typed));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    const std::vector<Request> asked = {{c.typed, 8}};
    EXPECT_EQ(requests_, c.asked ? asked : std::vector<Request>());
    EXPECT_EQ(dialog.isVisible(), !c.closes);
  }
  CodeViewMode = saved_view;
}

TEST(OptionModeDialog, OpensOnTheStoredModeAndOkKeepsTheSwitchBitsAndAModeOfThreeOrMore) {
  struct Case {
    uint16_t stored;
    uint16_t case_sensitive;
    int checked;  // the radio checked at opening, -1 none
    int choose;   // the radio clicked, -1 none
    bool ok;
    uint16_t options;  // ExecutionOptions afterwards
    uint16_t case_after;
  } cases[] = {
      {0x41, 1, 1, 2, true, 0x42, 0},    // the check box is cleared too
      {0x40, 0, 0, -1, true, 0x40, 1},   // the box checked
      {0x3F2, 1, 2, 0, true, 0xF0, 1},   // bits 8-15 become 0
      {0x43, 1, -1, -1, true, 0x43, 1},  // no radio: the stored mode stays
      {0x1C5, 1, -1, -1, true, 0xC5, 1},
      {0x44, 1, -1, 1, true, 0x41, 1},
      {0x41, 1, 1, 2, false, 0x41, 1},   // Cancel changes nothing
  };
  const uint16_t saved_options = ExecutionOptions;
  const uint16_t saved_case = CaseSensitiveSymbols;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ExecutionOptions = c.stored;
    CaseSensitiveSymbols = c.case_sensitive;
    TOptDlg dialog(nullptr);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(dialog.mode(n)->isChecked(), n == c.checked) << n;
    EXPECT_EQ(dialog.case_sensitive()->isChecked(), c.case_sensitive != 0);
    dialog.show();
    if (c.choose >= 0) dialog.mode(c.choose)->click();
    if (c.case_after != c.case_sensitive) dialog.case_sensitive()->click();
    dialog.findChild<QPushButton*>(QString::number(c.ok ? 1 : 2))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ExecutionOptions, c.options);
    EXPECT_EQ(CaseSensitiveSymbols, c.ok ? c.case_after : c.case_sensitive);
  }
  // The radios are the resource's controls: 103 mode 0, 102 mode 1, 101 mode 2.
  TOptDlg dialog(nullptr);
  EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("103")), dialog.mode(0));
  EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("101")), dialog.mode(2));
  ExecutionOptions = saved_options;
  CaseSensitiveSymbols = saved_case;
}

TEST(InputDialogHelp, EachHelpButtonOpensItsTopic) {
  qttest::RecordingDialogHelp help;
  uint16_t word = 0;
  RecordingLines lines;
  BreakPointDialog breakpoint(nullptr, lines);
  HistFadrDialog frame(nullptr, lines, &word);
  TOptDlg options(nullptr);
  for (QDialog* dialog : std::initializer_list<QDialog*>{&breakpoint, &frame, &options})
    dialog->findChild<QPushButton*>(QStringLiteral("9"))->click();
  EXPECT_EQ(help.topics, (std::vector<int>{1051, 1070, 74}));
}

}  // namespace
