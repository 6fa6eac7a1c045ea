// The Command window: clipboard text typed into the engine, the history keys.
#include "frontend/qt/windows/command_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <cstring>
#include <vector>

#include "engine/window_side.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

// Tests how clipboard text is turned into typed input and how the Command window hands text and
// keys to the engine. PasteText converts the text; CmPaste keeps the result in PasteBlock and
// points PendingInput into it, and FreeTypedPasteBlock releases the block once that pointer is
// null. History keys take another path and resume the engine through the fake services, whose hook
// logs them in keys_.
TEST(PasteTextTest, EveryLineEndBecomesOneCarriageReturn) {
  struct Case {
    const char* clipboard_utf8;
    std::string typed;
  } cases[] = {
      {"R\nG", "R\rG"},
      {"R\r\nG\r\n", "R\rG\r"},
      {"R\rG", "R\rG"},
      {"R\n\nG", "R\r\rG"},     // an empty line is an empty line
      {"R\r\n\r\nG", "R\r\rG"},
      {"ｱ\t漢", "\xB1\x8A\xBF"},  // CP932; control characters are not typed
  };
  for (const Case& c : cases) {
    int unconvertible = 0;
    EXPECT_EQ(PasteText(QString::fromUtf8(c.clipboard_utf8), &unconvertible), c.typed)
        << c.clipboard_utf8;
    EXPECT_EQ(unconvertible, 0);
  }
  int unconvertible = 0;
  // The accented letter has no CP932 form, so it is left out and counted once. The tab in the
  // table above is dropped as well but does not count as unconvertible.
  EXPECT_EQ(PasteText(QStringLiteral("aé\nb"), &unconvertible), "a\rb");
  EXPECT_EQ(unconvertible, 1);
}

class CommandWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    qttest::SetWindowRecord(11, 0, 0, 640, 400);
    services_ = qttest::FakeWindowServices{};
    // Logs the key together with its shift bits, then clears key and character as an engine that
    // had read them would.
    services_.resume_until_wait = [this] {
      keys_.push_back({KeyEventRecord.KeyCode, KeyEventRecord.ShiftBits});
      KeyEventRecord.KeyCode = 0;
      KeyEventRecord.Character = 0;
    };
    KeyEventRecord = {};
    KeyEventRecord.EngineWaitState = kEngineWaitKey;
    PendingInput = nullptr;
    area_.resize(800, 600);
    area_.show();
    window_ = new TCMDWindow(&area_, QStringLiteral("コマンド"), services_);
    window_->show();
    area_.setActiveSubWindow(window_);
    // Gives the view keyboard focus before the log is emptied, so the tests start with an empty
    // key list.
    window_->view()->setFocus();
    QApplication::processEvents();
    keys_.clear();
  }
  void TearDown() override {
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    services_ = qttest::FakeWindowServices{};
    // The pointer may still lead into the block, so it is cleared before the block is freed.
    PendingInput = nullptr;
    PasteBlock.reset();
  }
  // The defaulted comparison checks code and shift together, so the same key with other shift bits
  // does not match.
  struct Key {
    uint16_t code, shift;
    bool operator==(const Key&) const = default;
  };
  QMdiArea area_;
  TCMDWindow* window_ = nullptr;
  std::vector<Key> keys_;
};

// PendingInput is a bare pointer into text owned by PasteBlock, so the block has to outlive the
// typing and a new paste has to move the pointer.
TEST_F(CommandWindowTest, APastePointsPendingInputAtItsTextAndDoesNotResumeTheEngine) {
  QGuiApplication::clipboard()->setText(QStringLiteral("R\r\nG\n"));
  ASSERT_TRUE(window_->CePaste());
  ASSERT_TRUE(window_->CmPaste());
  ASSERT_NE(PendingInput, nullptr);
  EXPECT_STREQ(PendingInput, "R\rG\r");
  EXPECT_TRUE(keys_.empty());
  // Still being typed: the block stays.
  FreeTypedPasteBlock();
  ASSERT_NE(PasteBlock, nullptr);
  EXPECT_EQ(PendingInput, PasteBlock->c_str());
  // A second paste while the first is half typed: the engine goes on in the new text, and the
  // old one is not read after it was freed (the address sanitizer watches).
  PendingInput += 2;
  // Two characters, R and the carriage return, have been consumed, so the pointer stands in the
  // middle of the old text when the second paste replaces it.
  QGuiApplication::clipboard()->setText(QStringLiteral("BP main"));
  ASSERT_TRUE(window_->CmPaste());
  EXPECT_STREQ(PendingInput, "BP main");
  PendingInput += 3;
  EXPECT_STREQ(PendingInput, "main");
  // Typed to its end: the heartbeat frees it.
  PendingInput = nullptr;
  FreeTypedPasteBlock();
  EXPECT_EQ(PasteBlock, nullptr);
}

TEST_F(CommandWindowTest, PasteIsGreyedWhileTheEngineIsBusyOrTheClipboardHasNoText) {
  QGuiApplication::clipboard()->setText(QStringLiteral("G"));
  EXPECT_TRUE(window_->CePaste());
  KeyEventRecord.EngineWaitState = kEngineWaitBusy;
  EXPECT_FALSE(window_->CePaste());
  KeyEventRecord.EngineWaitState = kEngineWaitKey;
  // The clipboard takes ownership of this empty object, which offers no text format.
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  EXPECT_FALSE(window_->CePaste());
  // The command makes the check itself, so calling it past the greyed item still leaves
  // PendingInput null.
  EXPECT_FALSE(window_->CmPaste());
  EXPECT_EQ(PendingInput, nullptr);
}

TEST_F(CommandWindowTest, ShiftF2AndTheHistoryCommandGiveTheEngineTheSameKey) {
  window_->CmHistory();
  QTest::keyClick(window_->view(), Qt::Key_F2, Qt::ShiftModifier);
  ASSERT_GE(keys_.size(), 3u);  // the command, then Shift down, F2, ...
  Key command = keys_[0];
  EXPECT_EQ(command, (Key{0x63, 1}));
  // The search starts after the menu command's own entry, because otherwise that entry would match
  // itself.
  EXPECT_NE(std::find(keys_.begin() + 1, keys_.end(), command), keys_.end());
  keys_.clear();
  window_->CmSymbolExtension();
  ASSERT_EQ(keys_.size(), 1u);
  EXPECT_EQ(keys_[0], (Key{0x67, 1}));
}

TEST_F(CommandWindowTest, TheHistoryRequestWithoutItsDialogIsCancelled) {
  ListDialogRequest request;
  request.history = true;
  // No list dialog hook is installed yet, and the request must then end as cancelled instead of
  // calling an empty function.
  EXPECT_EQ(window_->ShowHistoryDialog(request), std::nullopt);
  int shown = 0;
  // The return type is spelled out because the lambda returns a string literal, which has to
  // become an optional string.
  services_.list_dialog = [&](ListDialogRequest& shown_request) -> std::optional<std::string> {
    ++shown;
    EXPECT_TRUE(shown_request.history);
    return "dir";
  };
  EXPECT_EQ(window_->ShowHistoryDialog(request), std::optional<std::string>("dir"));
  EXPECT_EQ(shown, 1);
}

}  // namespace
