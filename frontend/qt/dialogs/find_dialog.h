// The find dialog (107 "文字列検索"): the text to search for and its direction, for the search
// of the character-cell windows and the Memo window.
//
// The caller passes its window's search-direction word (bit 0 forward, bit 15 only forward is
// allowed) and a text. Opening enables "最後へ" (towards the end) always and "先頭へ" (towards
// the start) only while bit 15 is clear, checks the one bit 0 names and clears the word. OK
// puts the text on top of the Find history; an empty text ends the dialog as Cancel, any other
// sets the word to 1 (towards the end) or 0 (towards the start) and ends with OK.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QRadioButton;

inline constexpr int kFindHelpTopic = 1076;
inline constexpr uint16_t kSearchForwardBit = 0x0001;
inline constexpr uint16_t kSearchForwardOnlyBit = 0x8000;

class FindDialog : public QDialog {
 public:
  FindDialog(QWidget* frame, uint16_t* direction, std::string* text);

  void accept() override;

  QComboBox* text_box() const { return text_box_; }
  QRadioButton* towards_start() const { return towards_start_; }
  QRadioButton* towards_end() const { return towards_end_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  uint16_t* direction_;
  std::string* text_;
  QComboBox* text_box_;
  QRadioButton* towards_start_;
  QRadioButton* towards_end_;
};

// Runs the dialog modally: true for OK with a text (in `text`, CP932) and the direction set.
bool RunFindDialog(QWidget* frame, uint16_t* direction, std::string* text);
// The text the Find history remembers (CP932), for find next.
const std::string& FindDialogText();
