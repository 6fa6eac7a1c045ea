// The detail pane's editing: keys, mouse, the popups, the input dialog and its checks, the
// register reads and writes, and the page copy.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "frontend/qt/cells/cell_text.h"
#include "iowin/window/io_info.h"
#include "iowin/window/io_info_dialog.h"
#include "iowin/window/io_info_fields.h"
#include "iowin/window/io_window_state.h"

// Turns keys and mouse presses in the detail pane into changes of CurrentIoItem and into register
// reads and writes. Qt events pass through HandleKeyDown or the button handlers, which pick a
// field and may open a popup. The edit functions then set radix, shift and mask, run the dialog
// through EditIoValue and take the number from input_value_, where CheckIoInput left it. A changed
// value sets modified_; a read or a completed write clears it. When IoPopupChoice is set, it
// answers in place of the menus.
IoPopupChooser IoPopupChoice;

namespace {

// The results of a key (last key result).
constexpr uint16_t kKeyNotUsed = 0;
constexpr uint16_t kKeyUsed = 1;
constexpr uint16_t kKeyMovedItem = 2;
// Esc or Backspace found no parent and moved the keys to the list. The result differs from
// kKeyNotUsed so that the same key is not also handed to hooks.window_key.
constexpr uint16_t kKeyGaveBack = 3;

// The entries of the popups; "" is a separator and a leading '~' grays an entry.
QString Grayed(const QString& text, bool grayed) {
  return grayed ? QStringLiteral("~") + text : text;
}
const QString kChangeData = QStringLiteral("ﾃﾞｰﾀの変更(&D)..");
const QString kChangeValue = QStringLiteral("値の変更(&C)..");
const QString kChangeAddress = QStringLiteral("ｱﾄﾞﾚｽの変更(&A)..");

// The values are the positions ShowIoPopup returns, counted from 1 without separators, so they
// must follow the order of the entries in RightButtonDown: the page copy is the sixth real entry,
// hence 6.
enum ContextCommand {
  kContextHelp = 1,
  kContextRead,
  kContextWrite,
  kContextAddress,
  kContextData,
  kContextCopyPage,
  kContextReload,
};

bool IsLayout() { return (CurrentIoItem.flags & kIoItemLayout) != 0; }
bool IsStrElement(const IoFieldRecord* element) {
  return element && element->type == kIoFieldLayoutStr;
}
// Bytes serve as cells: in CP932 a half-width character is one byte and one cell, a full-width one
// is two of each.
size_t CellLength(const std::string& text) { return text.size(); }

}  // namespace

// ---- input checks ----

void TIOInfo::SetIoInputFormat(const char* format) {
  const IoInputFormat parsed = ParseIoInputFormat(format);
  SetInputRadix(parsed.radix, parsed.shift, parsed.mask);
}

// Both the dialog's check and its output: 0 accepts and has stored the number or the layout text,
// 1 refuses and has stored nothing.
int TIOInfo::CheckIoInput(const char* text) {
  // The limit counts CP932 bytes, so 100 allows 50 full-width characters.
  if (::strnlen(text, 101) > 100) return 1;
  // The top bit of the radix marks layout text and the low 15 bits are its number: 0x8003 writes
  // text 3. The write happens inside the check, and input_value_ stays untouched.
  if ((input_radix_ & 0x8000) != 0) {
    WriteIoLayoutText(static_cast<uint16_t>(input_radix_ & 0x7FFF), text);
    return 0;
  }
  uint32_t value = 0;
  if (EvaluateIoNumber(text, input_radix_, &value) != 0) return 1;
  // The typed number is in register position, not yet shifted down. With shift 4 and mask 0xF the
  // allowed bits are 0xF0: 0x30 passes and becomes 3, while 0x31 has a bit outside and is refused.
  const uint32_t allowed =
      static_cast<uint32_t>((static_cast<uint64_t>(input_mask_) << input_shift_) & 0xFFFFFFFFu);
  if ((value & ~allowed) != 0) return 1;
  input_value_ = static_cast<uint32_t>(value >> input_shift_) & input_mask_;
  return 0;
}

// `value` is right-aligned, as in input_value_ and in a value name. With 0xA5 in the register,
// mask 0xF0 and value 3 give 0x35. Depositing the value already there leaves modified_ as it was.
void TIOInfo::DepositIoField(uint32_t mask, uint32_t value) {
  const uint32_t old_value = CurrentIoItem.value;
  const uint32_t new_value = DepositIoBits(old_value, mask, value);
  if (new_value != old_value) modified_ = 1;
  CurrentIoItem.value = new_value;
}

// Returns 1 only for an accepted text. The caller must set radix, shift and mask first, because
// the check reads them at each confirmation, and it finds the number in input_value_.
int TIOInfo::EditIoValue(int column, int row, int width, const std::string& text,
                         int max_length) {
  // The cell is taken relative to the scroll position, then moved 3 pixels left and up: column 10
  // with first_column_ 2 and 8-pixel cells gives x = 8 * 8 - 3 = 61.
  const QPoint corner((column - first_column_) * cell_width_ - 3,
                      (row - first_row_) * cell_height_ - 3);
  const QRect place(viewport()->mapToGlobal(corner),
                    QSize(std::max(1, width) * cell_width_, cell_height_));
  IOinputDialog dialog(this, place, pane_font_, QString::fromStdString(CellTextToUtf8(text)),
                       max_length, [this](const QString& typed) {
                         // The edit holds Unicode, while the check and the layout texts work on
                         // CP932 bytes, so the text is converted before it is judged.
                         const std::string cp932 = CellTextFromUtf8(typed.toStdString());
                         return CheckIoInput(cp932.c_str()) == 0;
                       });
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// ---- popups ----

int TIOInfo::ShowIoPopup(QPoint point, const std::vector<QString>& entries) {
  // The chooser's answer obeys the same rules as a menu click: separators are not counted, and a
  // grayed entry or a number past the end gives 0.
  if (IoPopupChoice) {
    const int chosen = IoPopupChoice(entries);
    // A grayed entry cannot be chosen.
    int position = 0;
    for (const QString& entry : entries) {
      if (entry.isEmpty()) continue;
      if (++position == chosen) return entry.startsWith(QLatin1Char('~')) ? 0 : chosen;
    }
    return 0;
  }
  QMenu menu(this);
  int position = 0;
  for (const QString& entry : entries) {
    if (entry.isEmpty()) {
      menu.addSeparator();
      continue;
    }
    // Separators were skipped above and take no number: with entries A, separator, B, the entry B
    // is 2.
    ++position;
    const bool grayed = entry.startsWith(QLatin1Char('~'));
    QAction* action = menu.addAction(grayed ? entry.mid(1) : entry);
    action->setData(position);
    action->setEnabled(!grayed);
  }
  QAction* chosen = menu.exec(viewport()->mapToGlobal(point));
  return chosen ? chosen->data().toInt() : 0;
}

// The chosen name becomes the field's current name and its value goes into the register value. A
// null `point` means the keyboard asked for the list, which then opens one row below the field at
// its value column.
void TIOInfo::ShowIoValueNames(const QPoint* point) {
  IoFieldRecord* field = SelectedIoField();
  if (!field || field->first_value_name >= field->value_name_end) return;
  std::vector<QString> entries;
  for (uint16_t index = field->first_value_name; index < field->value_name_end; ++index)
    entries.push_back(QString::fromStdString(CellTextToUtf8(IoValueNameText(index))));
  QPoint at = point ? *point
                    : QPoint((20 + CurrentIoItem.name_overhang - first_column_) * cell_width_,
                             (field->row + 1 - first_row_) * cell_height_);
  int chosen = 0;
  if (IoPopupChoice) {
    chosen = IoPopupChoice(entries);
  } else {
    QMenu menu(this);
    for (size_t i = 0; i < entries.size(); ++i) {
      QAction* action = menu.addAction(entries[i]);
      action->setData(static_cast<int>(i + 1));
      action->setCheckable(true);
      action->setChecked(field->first_value_name + i == field->current_value_name);
    }
    QAction* action = menu.exec(viewport()->mapToGlobal(at));
    chosen = action ? action->data().toInt() : 0;
  }
  // Covers a dismissed menu and a chooser number outside the list, so the index computed next
  // stays within the field's names: with names from 12 on, the third entry is 12 + 3 - 1 = 14.
  if (chosen < 1 || static_cast<size_t>(chosen) > entries.size()) return;
  field->current_value_name = static_cast<uint16_t>(field->first_value_name + chosen - 1);
  if (const IoValueName* name = GetIoValueName(field->current_value_name)) {
    CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
    DepositIoField(field->bit_mask, name->value);
  }
}

// ---- register reads and writes ----

void TIOInfo::ReadRegisterNow() {
  ReadCurrentIoRegisterNow();
  modified_ = 0;
  RefreshIoPane(false);
}

void TIOInfo::WriteRegister() {
  // A write that did not reach the target keeps the modified mark: the edit is not lost.
  if (WriteCurrentIoRegister() == kIoAccessDone) modified_ = 0;
  RefreshIoPane(false);
}

// ---- editing operations ----

void TIOInfo::EditAddress() {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(CurrentIoItem.address));
  SetInputRadix(16, 0, 0xFFFFFFFFu);
  // A cancelled dialog changes nothing: no read, and an unwritten edit stays marked.
  if (!EditIoValue(kIoValueColumn, 1, 9, text, 9)) return;
  // ReadCurrentIoRegisterNow takes no argument, so the new address has to be in CurrentIoItem
  // before the call. The loaded node gets it too, which keeps the two copies equal.
  CurrentIoItem.address = input_value_;
  if (IoItemNode* node = GetIoItemNode(IoLoadedItem)) node->address = input_value_;
  ReadCurrentIoRegisterNow();
  modified_ = 0;
}

void TIOInfo::EditData() {
  // Sizes other than 1 and 2 count as 32 bits, so `bytes` is 1, 2 or 4. A 16-bit register shows 4
  // digits in an edit 5 cells wide.
  const int bytes = IoRegisterBits(CurrentIoItem.size) / 8;
  const uint32_t mask = IoSizeMask(static_cast<uint16_t>(bytes));
  const std::string text = IoHexText(CurrentIoItem.value, static_cast<uint16_t>(bytes));
  SetInputRadix(16, 0, mask);
  if (!EditIoValue(kIoValueColumn, 2, 2 * bytes + 1, text, 2 * bytes + 1)) return;
  const uint32_t value = input_value_ & mask;
  // Compared before the assignment, or no change could be seen. Confirming the same digits sets no
  // mark but still clears the unknown flag below.
  if (value != CurrentIoItem.value) modified_ = 1;
  CurrentIoItem.value = value;
  CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
}

void TIOInfo::EditValueField(int field_index) {
  const IoFieldRecord* field = GetIoFieldRecord(static_cast<uint16_t>(field_index));
  if (!field) return;
  // Two formats are in play: display_format makes the starting text from the packed field, and
  // input_format decides how the typed text is parsed.
  const std::string shown =
      IoFieldValueText(*field, PackIoField(CurrentIoItem.value, field->bit_mask));
  char format[kIoStringBufferBytes];
  GetIoString(field->input_format, format, sizeof format);
  SetIoInputFormat(format);
  const int length = static_cast<int>(CellLength(shown));
  // The dialog runs its own event loop; what is needed after it is copied here, and `field` is not
  // used again.
  const uint32_t mask = field->bit_mask;
  if (!EditIoValue(20 + CurrentIoItem.name_overhang, field->row, length + 1, shown, length + 1))
    return;
  CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
  DepositIoField(mask, input_value_);
}

void TIOInfo::EditLayoutElement(int element_index) {
  const IoFieldRecord* element = GetIoFieldRecord(static_cast<uint16_t>(element_index));
  if (!element) return;
  char text[kIoStringBufferBytes];
  text[0] = '\0';
  ReadIoLayoutText(element->layout_number, text, sizeof text);
  // Carries the layout number with the top bit set, which sends CheckIoInput into its text branch.
  // That branch stores the accepted text itself, so the result of EditIoValue below is not needed
  // and modified_ is not involved.
  SetInputRadix(static_cast<uint16_t>(0x8000 | (element->layout_number & 0x7FFF)), 0,
                0xFFFFFFFFu);
  EditIoValue(element->column, element->row, element->width + 1, text, 2 * element->width + 1);
}

// The first field whose mask holds the bit wins, so with overlapping masks the lower index is
// returned; a bit in no field gives -1. Bit 5 belongs to mask 0xF0 because 0xF0 >> 5 is 7, which
// has its low bit set.
int TIOInfo::FieldOfBit(int bit) const {
  for (uint16_t index = 0; index < CurrentIoItem.body_count; ++index) {
    const IoFieldRecord* field = GetIoFieldRecord(index);
    if (!field) break;
    if (((field->bit_mask >> bit) & 1u) != 0) return index;
  }
  return -1;
}

void TIOInfo::SelectField(int index) {
  CurrentIoItem.selected_element = static_cast<uint16_t>(index);
}

// 1 is the read button, 2 the write button. The press only records and draws it; LeftButtonUp
// decides whether the register is accessed.
void TIOInfo::ButtonCapture(int capture) {
  button_capture_ = capture;
  read_button_ = capture == 1 ? 1 : 0;
  write_button_ = capture == 2 ? 1 : 0;
  RefreshIoPane(false);
}

void TIOInfo::ShowFieldHelp() {
  const IoFieldRecord* field = SelectedIoField();
  if (!field || field->help_position == 0) return;
  char name[kIoStringBufferBytes];
  GetIoString(field->name, name, sizeof name);
  const QPoint corner = CellToScreen(field->help_column, field->row + 1);
  ShowIoHelp(name, field->help_position,
             QRect(corner, QSize((field->help_width + 1) * cell_width_,
                                 (field->help_line_count + 1) * cell_height_)));
}

// Adds the scroll position to the cell under the pixel: x = 25 with 8-pixel cells and
// first_column_ 4 is column 25 / 8 + 4 = 7.
QPoint TIOInfo::CellAt(QPoint point) const {
  return QPoint(point.x() / cell_width_ + first_column_, point.y() / cell_height_ + first_row_);
}

QPoint TIOInfo::CellToScreen(int column, int row) const {
  return viewport()->mapToGlobal(
      QPoint((column - first_column_) * cell_width_, (row - first_row_) * cell_height_));
}

// ---- mouse ----

void TIOInfo::LeftButtonDown(QPoint point) {
  const uint16_t focus_before = IoPaneFocus;
  IoPaneFocus = 1;
  if (IoPaneState == kIoPaneEmpty) {
    if (focus_before != IoPaneFocus) RefreshIoWindow();
    return;
  }
  const QPoint cell = CellAt(point);
  const int column = cell.x(), row = cell.y();
  IoItemNode& item = CurrentIoItem;
  if (IoPaneState == kIoPaneGroup) {
    if (row >= 1 && row <= IoGroupRowCount) IoGroupRow = static_cast<uint16_t>(row);
  } else if (IsLayout()) {
    for (uint16_t index = 0; index < item.body_count; ++index) {
      const IoFieldRecord* element = GetIoFieldRecord(index);
      if (!element) break;
      if (!IsStrElement(element) || element->row != row || column < element->column ||
          column > element->column + element->width)
        continue;
      item.selected_element = index;
      if (IoItemNode* node = GetIoItemNode(IoLoadedItem)) node->selected_element = index;
      // Painted before the popup, which blocks, so the new selection is visible while the menu is
      // open.
      RefreshIoPane(false);
      if (ShowIoPopup(point, {kChangeData}) == 1) EditLayoutElement(index);
      break;
    }
  } else {
    const int bits = IoRegisterBits(item.size);
    const int bytes = bits / 8;
    const int overhang = item.name_overhang;
    const int value_column = 20 + overhang;
    // On row 2 the column decides: bits first, then the two buttons, then the hex digits. The
    // blank between groups of four bits gives -1 and falls through to the later tests.
    if (row == 2 && IoBitAtColumn(column, bits) >= 0) {
      const int field = FieldOfBit(IoBitAtColumn(column, bits));
      if (field >= 0) SelectField(field);
    } else if (row == 2 && (column == kIoReadButtonColumn || column == kIoReadButtonColumn + 1)) {
      ButtonCapture(1);
      return;
    } else if (row == 2 &&
               (column == kIoWriteButtonColumn || column == kIoWriteButtonColumn + 1)) {
      ButtonCapture(2);
      return;
    } else if (row == 1 && column >= kIoValueColumn && column <= 17) {
      if (ShowIoPopup(point, {kChangeAddress}) == 1) EditAddress();
    } else if (row == 2 && column >= kIoValueColumn && column <= kIoValueColumn + 2 * bytes) {
      if (ShowIoPopup(point, {kChangeData}) == 1) EditData();
    } else {
      char text[kIoStringBufferBytes];
      for (uint16_t index = 0; index < item.body_count; ++index) {
        IoFieldRecord* field = GetIoFieldRecord(index);
        if (!field) break;
        const int name_length = static_cast<int>(std::strlen(GetIoString(field->name, text, sizeof text)));
        if (row == field->row && column >= 2 && column <= name_length + 2) {
          SelectField(index);
          break;
        }
        bool hit = false;
        // Each value name has its own cells here, so a click deposits that value at once without a
        // popup.
        if (field->type == kIoFieldFlagsOneRow) {
          for (uint16_t name = field->first_value_name; name < field->value_name_end; ++name) {
            const IoValueName* entry = GetIoValueName(name);
            if (!entry) break;
            const int start = value_column + entry->column;
            const int length = static_cast<int>(IoValueNameText(name).size());
            if (row != entry->row || column < start || column >= start + length) continue;
            item.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
            const uint32_t mask = field->bit_mask, value = entry->value;
            DepositIoField(mask, value);
            SelectField(index);
            hit = true;
            break;
          }
        } else if (row == field->row && column >= value_column &&
                   (field->type == kIoFieldFlag || field->type == kIoFieldValue)) {
          const uint32_t field_value = PackIoField(item.value, field->bit_mask);
          std::string shown;
          if (field->type == kIoFieldFlag) {
            // A value without a name is displayed as the reserved text, so that text has to be
            // measured for the hit test.
            const int match = MatchingIoValueName(*field, field_value);
            shown = match >= 0 ? IoValueNameText(static_cast<uint16_t>(match))
                               : IoReservedValueText();
          } else {
            shown = IoFieldValueText(*field, field_value);
          }
          // Only the text itself answers: a 3-character value at column 22 is hit on columns 22 to
          // 24.
          if (column < value_column + static_cast<int>(shown.size())) {
            hit = true;
            SelectField(index);
            RefreshIoPane(false);
            if (field->type == kIoFieldFlag) {
              ShowIoValueNames(&point);
            } else if (ShowIoPopup(point, {kChangeValue}) == 1) {
              EditValueField(index);
            }
          }
        }
        if (hit) break;
      }
    }
  }
  RefreshIoPane(false);
  if (focus_before != IoPaneFocus) RefreshIoWindow();
}

void TIOInfo::LeftButtonUp(QPoint point) {
  if (button_capture_ == 0) return;
  const QPoint cell = CellAt(point);
  const int button_column = button_capture_ == 1 ? kIoReadButtonColumn : kIoWriteButtonColumn;
  // Releasing outside the button's two cells cancels: the capture is dropped and no read or write
  // takes place.
  const bool over = cell.y() == 2 && (cell.x() == button_column || cell.x() == button_column + 1);
  const int capture = button_capture_;
  // Cleared before the access, which repaints the pane, so that repaint already sees the button
  // released.
  button_capture_ = 0;
  read_button_ = write_button_ = 0;
  if (over) {
    if (capture == 1)
      ReadRegisterNow();
    else
      WriteRegister();
  }
  RefreshIoPane(false);
}

void TIOInfo::LeftDoubleClick(QPoint point) {
  IoPaneFocus = 1;
  const QPoint cell = CellAt(point);
  const int column = cell.x(), row = cell.y();
  if (IoPaneState == kIoPaneGroup) {
    if (row == 0) {
      // Row 0 acts as Esc and an entry below as Enter, so mouse and keyboard share one path. The
      // result is stored as for a real key.
      last_key_result_ = static_cast<uint16_t>(KeyDownInPane(Qt::Key_Escape, Qt::NoModifier));
    } else if (row >= 1 && row <= IoGroupRowCount) {
      const std::string text = GridRow(row);
      // The hit range runs from the first non-blank character at index 3 or later to the end of
      // the text; a row that is blank from there on cannot be hit.
      const size_t first = text.find_first_not_of(' ', 3);
      if (first != std::string::npos && column >= static_cast<int>(first) &&
          column < static_cast<int>(text.size())) {
        IoGroupRow = static_cast<uint16_t>(row);
        last_key_result_ = static_cast<uint16_t>(KeyDownInPane(Qt::Key_Return, Qt::NoModifier));
      }
    }
  } else if (IoPaneState == kIoPaneRegister && !IsLayout() && row == 2) {
    const int bit = IoBitAtColumn(column, IoRegisterBits(CurrentIoItem.size));
    // Only a bit of the selected field is inverted.
    if (bit >= 0 && FieldOfBit(bit) >= 0 && FieldOfBit(bit) == CurrentIoItem.selected_element) {
      CurrentIoItem.value ^= 1u << bit;
      modified_ = 1;
      CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
    }
  }
  RefreshIoWindow();
  RefreshIoPane(false);
}

void TIOInfo::RightButtonDown(QPoint point) {
  if (IoPaneState != kIoPaneRegister) return;
  const uint16_t focus_before = IoPaneFocus;
  IoPaneFocus = 1;
  const bool layout = IsLayout();
  const IoFieldRecord* field = SelectedIoField();
  const bool no_help = layout || !field || field->help_position == 0;
  const std::vector<QString> entries = {
      Grayed(QStringLiteral("説明文の表示(&H)"), no_help),
      QString(),
      Grayed(QStringLiteral("読み出し(&R)"), layout),
      Grayed(QStringLiteral("書き込み(&W)"), layout),
      QString(),
      Grayed(kChangeAddress, layout),
      Grayed(kChangeData, layout),
      QString(),
      QStringLiteral("ﾍﾟｰｼﾞ複写(&C)"),
      QString(),
      QStringLiteral("定義ﾌｧｲﾙの読込み(&L)"),
  };
  // A grayed entry and a dismissed menu both come back as 0 and end in the default case, so a
  // layout cannot be read or written from here.
  switch (ShowIoPopup(point, entries)) {
    case kContextHelp: ShowFieldHelp(); break;
    case kContextRead: ReadRegisterNow(); break;
    case kContextWrite: WriteRegister(); break;
    case kContextAddress: EditAddress(); break;
    case kContextData: EditData(); break;
    case kContextCopyPage: CopyPage(); break;
    case kContextReload: ReloadIoDefinitionFile(); break;
    default: break;
  }
  if (focus_before != IoPaneFocus) RefreshIoWindow();
  RefreshIoPane(false);
}

// ---- keys ----

void TIOInfo::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
  // Qt reports Shift+Tab as Backtab; either one just swaps list and pane. With Ctrl held the key
  // goes on to the handling below.
  if ((qt_key == Qt::Key_Tab || qt_key == Qt::Key_Backtab) &&
      (modifiers & Qt::ControlModifier) == 0) {
    IoPaneFocus = IoPaneFocus ? 0 : 1;
    last_key_result_ = kKeyUsed;
    RefreshIoWindow();
    RefreshIoPane(false);
    return;
  }
  int result = kKeyNotUsed;
  if (IoPaneFocus != 0 && IoPaneState != kIoPaneEmpty) result = KeyDownInPane(qt_key, modifiers);
  // Stored before the hook runs, then read by PassCharacter and keyReleaseEvent for the same
  // stroke.
  last_key_result_ = static_cast<uint16_t>(result);
  if (result == kKeyNotUsed) {
    if (hooks.window_key) hooks.window_key(qt_key, modifiers);
  } else if (result == kKeyUsed) {
    RefreshIoPane(false);
  }
}

void TIOInfo::HandleChar(const QString& text) {
  for (QChar character : text) {
    const char16_t code = character.unicode();
    // Control codes and Delete are dropped, so what Enter or Ctrl with a letter produces does not
    // reach the hook.
    if (code >= 0x20 && code != 0x7F) PassCharacter(code);
  }
}

void TIOInfo::PassCharacter(int character) {
  // The characters of a key the pane used (Esc that gave the keys back, Tab) stay here too.
  if (IoPaneFocus != 0 || last_key_result_ != kKeyNotUsed || !hooks.window_control_char) return;
  hooks.window_control_char(character);
}

int TIOInfo::KeyDownInPane(int qt_key, Qt::KeyboardModifiers modifiers) {
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  const bool arrow = qt_key == Qt::Key_Left || qt_key == Qt::Key_Right || qt_key == Qt::Key_Up ||
                     qt_key == Qt::Key_Down;
  if (shift && arrow) {
    ScrollByArrow(qt_key);
    return kKeyUsed;
  }
  if (qt_key == Qt::Key_Backspace || qt_key == Qt::Key_Escape) return BackToParent();
  const bool enter = qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter;
  if (IoPaneState == kIoPaneGroup) {
    if (qt_key == Qt::Key_Down) {
      // The row stays between 1 and IoGroupRowCount without wrapping. At either end the key still
      // counts as used and is not forwarded to the window.
      if (IoGroupRow < IoGroupRowCount) ++IoGroupRow;
      return kKeyUsed;
    }
    if (qt_key == Qt::Key_Up) {
      if (IoGroupRow > 1) --IoGroupRow;
      return kKeyUsed;
    }
    if (enter && IoGroupSelection != 0) {
      MoveIoListToItem(IoGroupSelection, 0);
      return kKeyMovedItem;
    }
    return kKeyNotUsed;
  }
  IoItemNode& item = CurrentIoItem;
  if (IsLayout()) {
    const IoFieldRecord* element = GetIoFieldRecord(item.selected_element);
    if (enter) {
      if (!IsStrElement(element)) return kKeyNotUsed;
      // Has to come before the edit, because EditIoValue computes the dialog's place from the
      // scroll position at that moment.
      ShowIoPaneRange(element->column, element->row, element->width);
      RefreshIoPane(false);
      EditLayoutElement(item.selected_element);
      return kKeyUsed;
    }
    if (!arrow) return kKeyNotUsed;
    if (!SelectLayoutElement(qt_key)) ScrollByArrow(qt_key);
    return kKeyUsed;
  }
  if (!arrow) return kKeyNotUsed;
  if (qt_key == Qt::Key_Up || qt_key == Qt::Key_Down) {
    const int step = qt_key == Qt::Key_Up ? -1 : 1;
    // Beyond the first or last field `next` falls outside 0 to body_count - 1, `field` stays null
    // and the key scrolls instead.
    const int next = item.selected_element + step;
    const IoFieldRecord* field =
        next >= 0 && next < item.body_count ? GetIoFieldRecord(static_cast<uint16_t>(next))
                                            : nullptr;
    if (field) {
      item.selected_element = static_cast<uint16_t>(next);
      ShowIoPaneRange(first_column_, field->row, 1);
    } else {
      ScrollByArrow(qt_key);
    }
    return kKeyUsed;
  }
  item.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
  IoFieldRecord* field = SelectedIoField();
  if (!field) return kKeyUsed;
  const int value_column = 20 + item.name_overhang;
  switch (field->type) {
    case kIoFieldFlagsOneRow: {
      const uint16_t first = field->first_value_name, end = field->value_name_end;
      if (first >= end) break;
      uint16_t current = field->current_value_name;
      // An index outside the field's names is first pulled to the first one and then moved. With
      // names 5 to 7, Left from 5 wraps to 7 and Right from 7 wraps to 5.
      if (current < first || current >= end) current = first;
      if (qt_key == Qt::Key_Left)
        current = current == first ? static_cast<uint16_t>(end - 1)
                                   : static_cast<uint16_t>(current - 1);
      else
        current = current + 1 >= end ? first : static_cast<uint16_t>(current + 1);
      field->current_value_name = current;
      if (const IoValueName* name = GetIoValueName(current)) {
        ShowIoPaneRange(value_column + name->column, name->row,
                        static_cast<int>(IoValueNameText(current).size()));
        const uint32_t mask = field->bit_mask, value = name->value;
        DepositIoField(mask, value);
      }
      break;
    }
    case kIoFieldFlag:
      ShowIoValueNames(nullptr);
      break;
    case kIoFieldValue: {
      const QPoint below((value_column - first_column_) * cell_width_,
                         (field->row + 1 - first_row_) * cell_height_);
      if (ShowIoPopup(below, {kChangeValue}) == 1) EditValueField(item.selected_element);
      break;
    }
    default:
      break;
  }
  return kKeyUsed;
}

void TIOInfo::ScrollByArrow(int qt_key) {
  int dx = 0, dy = 0;
  switch (qt_key) {
    // One cell at a time, stopped at the content's edge: with 80 columns of content and 60
    // visible, Right has no effect once first_column_ is 20.
    case Qt::Key_Left: dx = first_column_ > 0 ? -1 : 0; break;
    case Qt::Key_Up: dy = first_row_ > 0 ? -1 : 0; break;
    case Qt::Key_Right: dx = first_column_ + VisibleColumns() < content_width_ ? 1 : 0; break;
    case Qt::Key_Down: dy = first_row_ + VisibleRows() < content_height_ ? 1 : 0; break;
    default: break;
  }
  if (dx != 0 || dy != 0) ScrollIoPane(true, dx, dy);
}

bool TIOInfo::SelectLayoutElement(int qt_key) {
  IoItemNode& item = CurrentIoItem;
  const int count = item.body_count;
  const int current = item.selected_element;
  const IoFieldRecord* now = GetIoFieldRecord(item.selected_element);
  if (!now) return false;
  const int column = now->column, row = now->row;
  int found = -1;
  if (qt_key == Qt::Key_Left || qt_key == Qt::Key_Right) {
    const int step = qt_key == Qt::Key_Left ? -1 : 1;
    for (int index = current + step; index >= 0 && index < count; index += step) {
      const IoFieldRecord* element = GetIoFieldRecord(static_cast<uint16_t>(index));
      if (!IsStrElement(element)) continue;
      // Only the nearest text element in index order is considered. If it lies on the wrong side,
      // for instance because Right reached the start of another row, `found` stays -1 and the
      // caller scrolls.
      if (step < 0 ? element->column < column : element->column > column) found = index;
      break;
    }
  } else {
    const int step = qt_key == Qt::Key_Up ? -1 : 1;
    int next_row = -1, best_distance = 0;
    for (int index = current + step; index >= 0 && index < count; index += step) {
      const IoFieldRecord* element = GetIoFieldRecord(static_cast<uint16_t>(index));
      if (!element || element->row == row || !IsStrElement(element)) continue;
      // The first other row met becomes the target, and meeting a further row ends the search.
      // Within it the nearest column wins: from column 10, elements at 4 and 13 are 6 and 3 away,
      // so 13 is taken. On a tie the one met first stays.
      if (next_row < 0) next_row = element->row;
      if (element->row != next_row) break;
      const int distance = std::abs(element->column - column);
      if (found < 0 || distance < best_distance) {
        found = index;
        best_distance = distance;
      }
    }
  }
  if (found < 0) return false;
  item.selected_element = static_cast<uint16_t>(found);
  if (IoItemNode* node = GetIoItemNode(IoLoadedItem)) node->selected_element = item.selected_element;
  const IoFieldRecord* element = GetIoFieldRecord(item.selected_element);
  ShowIoPaneRange(element->column, element->row, element->width);
  return true;
}

int TIOInfo::BackToParent() {
  // The parent is the item whose first child ends the walk back over the earlier siblings.
  uint16_t index = IoLoadedItem;
  // Counts the earlier siblings passed; for a third child it is 2 when the parent is reached.
  uint16_t sibling = 0;
  // The bound ends the walk even if the links form a loop.
  for (uint32_t steps = 0; steps <= kIoMaxItems; ++steps) {
    const IoItemNode* node = GetIoItemNode(index);
    if (!node || node->back_link == 0) break;
    const IoItemNode* back = GetIoItemNode(node->back_link);
    if (!back) break;
    // back_link leads to the previous sibling or, from a first child, to the parent. Only the
    // parent names this item as its first_child, which tells the two apart.
    if (back->first_child == index) {
      MoveIoListToItem(node->back_link, sibling);
      return kKeyMovedItem;
    }
    index = node->back_link;
    ++sibling;
  }
  IoPaneFocus = 0;
  RefreshIoWindow();
  return kKeyGaveBack;
}

// ---- page copy ----

std::string TIOInfo::PageText() {
  // Two extra columns hold CR and LF, and one row is added below the content: 80 by 24 makes 25
  // lines of 82 bytes, 2050 in all, plus the closing zero.
  const int line_width = content_width_ + 2, rows = content_height_ + 1;
  std::vector<char> block(static_cast<size_t>(line_width) * rows + 1, ' ');
  for (int row = 0; row < rows; ++row) {
    block[static_cast<size_t>(row) * line_width + line_width - 2] = '\r';
    block[static_cast<size_t>(row) * line_width + line_width - 1] = '\n';
  }
  block.back() = '\0';
  print_line_width_ = line_width;
  print_row_count_ = rows;
  // Set after the allocation, so a bad_alloc there leaves no pointer behind. It refers to a local
  // and must be null again before the return. The write position and attribute are shared with
  // normal drawing, hence saved and restored around BuildView.
  print_buffer_ = &block;
  const int column = write_column_, row = write_row_;
  const uint8_t attribute = attribute_;
  if (IoPaneState != kIoPaneEmpty) BuildView();
  print_buffer_ = nullptr;
  write_column_ = column;
  write_row_ = row;
  attribute_ = attribute;
  return std::string(block.data(), block.size() - 1);
}

void TIOInfo::CopyPage() {
  std::string text;
  try {
    // The clipboard is set only once the text is complete, so a failed allocation leaves its
    // content alone.
    text = PageText();
  } catch (const std::bad_alloc&) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Memory Error"),
                    QStringLiteral("メモリが確保できません"), QMessageBox::Ok, this);
    box.exec();
    return;
  }
  QApplication::clipboard()->setText(QString::fromStdString(CellTextToUtf8(text)));
}

// ---- events ----

bool TIOInfo::event(QEvent* event) {
  // Tab moves the keys between the list and the pane instead of the focus between widgets.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The base class would first try to move the widget focus with these keys, so they are
    // delivered here and reported as handled.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TIOInfo::keyPressEvent(QKeyEvent* event) {
  // This order is required: HandleChar depends on last_key_result_, which HandleKeyDown sets for
  // this key.
  HandleKeyDown(event->key(), event->modifiers());
  HandleChar(event->text());
}

void TIOInfo::keyReleaseEvent(QKeyEvent* event) {
  // The release of a key the pane used stays here; the others go on to the window.
  if (last_key_result_ != kKeyNotUsed)
    event->accept();
  else
    event->ignore();
}

void TIOInfo::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

void TIOInfo::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton)
    LeftButtonDown(event->position().toPoint());
  else if (event->button() == Qt::RightButton)
    RightButtonDown(event->position().toPoint());
}

void TIOInfo::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftButtonUp(event->position().toPoint());
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so
// LeftButtonDown runs once for the pair.
void TIOInfo::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftDoubleClick(event->position().toPoint());
}
