// The option dialog: filling, dependent controls, the read-back of OK, and the register dialog.
#include "frontend/qt/option_dialog/option_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/window_side.h"
#include "platform/text_encoding.h"

// Turns a table of OptionItem rows into a modal dialog and writes the edited values back to the
// variables the rows point at. RunOptionDialog builds the controls, fills them and waits; OK goes
// to ReadBack, which collects the values and stores them only once the reading has passed. A
// control's id is its object name, and that name is the sole link between a row and its widget.
// Parsers and callbacks run under RunUnderOwnTrap and report through the shared CommandError and
// TargetMessage, which are therefore cleared before a run and before each OK. The register dialog
// is a two-row table on the same path.
QWidget* OptionDialogParent = nullptr;

namespace {

// An edit field's text is read up to this many characters.
constexpr int kEditTextLimit = 32;
// The engine message a failed read-back shows is cut to this many characters.
constexpr size_t kMessageLimit = 128;

// Holds the dialogs that exist now, entered by the constructor and removed on destruction;
// FromHandle accepts no others.
std::vector<TOptionDialog*>& LiveDialogs() {
  static std::vector<TOptionDialog*> dialogs;
  return dialogs;
}

// The kind field also carries the flag bits (disabled, dependent, enabling), so they are masked
// off before a kind is compared.
uint16_t KindOf(const OptionItem& item) { return item.kind & kOptionKindMask; }

bool IsEdit(uint16_t kind) { return (kind >= 1 && kind <= 12) || kind == kOptionHexWord; }
// The range tests here and below need the 8-, 16- and 32-bit forms of a family to keep adjacent
// numbers. Both check families become a QCheckBox, but a plain one stands for bits of its variable
// and an inverted one for a special value when it is not checked.
bool IsCheck(uint16_t kind) {
  return (kind >= kOptionCheck8 && kind <= kOptionCheck32) ||
         (kind >= kOptionInverted8 && kind <= kOptionInverted32);
}
bool IsRadio(uint16_t kind) { return kind >= kOptionRadio8 && kind <= kOptionRadio32; }
bool IsCombo(uint16_t kind) { return kind >= kOptionCombo8 && kind <= kOptionCombo32; }
bool IsCallback(uint16_t kind) {
  return kind >= kOptionCallback && kind <= kOptionCallbackSelect;
}

// The width in bytes of the variable of a kind with 8-, 16- and 32-bit forms in a row.
int WidthOf(uint16_t kind) {
  switch (kind) {
    case kOptionMasked8: case kOptionHex8: case kOptionDecimal8: case kOptionCheck8:
    case kOptionRadio8: case kOptionCombo8: case kOptionInverted8: return 1;
    case kOptionMasked16: case kOptionHex16: case kOptionDecimal16: case kOptionCheck16:
    case kOptionRadio16: case kOptionCombo16: case kOptionInverted16: return 2;
    // Besides the 32-bit kinds this takes in the 64-bit ones and the double, which are handled as
    // two 32-bit words.
    default: return 4;
  }
}

uint32_t Load(const void* target, int width) {
  // A row without a variable reads as 0, the counterpart of Put, which drops its value.
  if (!target) return 0;
  switch (width) {
    case 1: return *static_cast<const uint8_t*>(target);
    case 2: return *static_cast<const uint16_t*>(target);
    default: return *static_cast<const uint32_t*>(target);
  }
}

// A value read back, stored only when every item was read.
struct Store {
  void* target;
  int width;
  uint32_t value;
};

void Put(const Store& store) {
  if (!store.target) return;
  switch (store.width) {
    // The narrow forms keep the low bits only: 0x1FF stored at width 1 leaves 0xFF.
    case 1: *static_cast<uint8_t*>(store.target) = static_cast<uint8_t>(store.value); break;
    case 2: *static_cast<uint16_t*>(store.target) = static_cast<uint16_t>(store.value); break;
    default: *static_cast<uint32_t*>(store.target) = store.value; break;
  }
}

// field6 means something else for each family: the address of the mask or of the other half here,
// a digit count for the 16- and 32-bit hex kinds, bits for a check, the value for a radio, combo
// or inverted check, and the argument of a callback. Call this only for masked, 64-bit hex and
// double items.
void* Second(const OptionItem& item) { return reinterpret_cast<void*>(item.field6); }

std::string Cp932Of(const QString& text) { return vplatform::Utf8ToCp932(text.toStdString()); }
QString TextOf(const std::string& cp932) {
  return QString::fromStdString(vplatform::Cp932ToUtf8(cp932));
}

// The text of a numeric item as the dialog shows it (CP932).
std::string FormatItem(const OptionItem& item) {
  const uint16_t kind = KindOf(item);
  const std::string prefix = item.prefix ? item.prefix : "";
  char text[96] = "";
  switch (kind) {
    case kOptionMasked8:
    case kOptionMasked16:
    case kOptionMasked32: {
      int width = WidthOf(kind);
      FormatMaskedValue(text, sizeof text, Load(item.target, width), Load(Second(item), width),
                        kind == kOptionMasked32 ? 8 : 4);
      break;
    }
    case kOptionMasked64: {
      auto* words = static_cast<const uint32_t*>(item.target);
      auto* masks = static_cast<const uint32_t*>(Second(item));
      char low[40] = "";
      // Word 1 is the high half, so it is formatted first and word 0 is appended to it. ReadBack
      // stores the halves in the same order.
      FormatMaskedValue(text, sizeof text, words ? words[1] : 0, masks ? masks[1] : 0, 8);
      FormatMaskedValue(low, sizeof low, words ? words[0] : 0, masks ? masks[0] : 0, 8);
      std::strncat(text, low, sizeof text - std::strlen(text) - 1);
      break;
    }
    case kOptionHex8: std::snprintf(text, sizeof text, "%02X", Load(item.target, 1)); break;
    case kOptionHex16:
      // The width is a minimum and cuts nothing: with field6 at 2 the value 5 shows as 05, but
      // 0x123 still shows as 123.
      std::snprintf(text, sizeof text, item.field6 == 2 ? "%02X" : "%04X", Load(item.target, 2));
      break;
    case kOptionHex32:
      std::snprintf(text, sizeof text,
                    item.field6 == 2 ? "%02X" : item.field6 == 4 ? "%04X" : "%08X",
                    Load(item.target, 4));
      break;
    case kOptionHexWord: std::snprintf(text, sizeof text, "%08X", Load(item.target, 4)); break;
    case kOptionHex64:
      // The item's own variable is the low word and field6 points to the high one: low 0x23 and
      // high 1 show as 0000000100000023.
      std::snprintf(text, sizeof text, "%08X%08X", Load(Second(item), 4), Load(item.target, 4));
      break;
    case kOptionDecimal8:
    case kOptionDecimal16:
      std::snprintf(text, sizeof text, "%u", Load(item.target, WidthOf(kind)));
      break;
    case kOptionDecimal32:
      // Only the 32-bit decimal is signed: 0xFFFFFFFF shows as -1, while 0xFF in the 8-bit kind
      // shows as 255.
      std::snprintf(text, sizeof text, "%ld",
                    static_cast<long>(static_cast<int32_t>(Load(item.target, 4))));
      break;
    case kOptionDouble: {
      // Here the item's own variable is the high word, the reverse of the 64-bit hex kind. The
      // value 1.0 has the bits 0x3FF0000000000000, so target holds 0x3FF00000 and the second word
      // 0.
      uint64_t bits = (uint64_t{Load(item.target, 4)} << 32) | Load(Second(item), 4);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      FormatDouble(value, text, sizeof text, 15);
      break;
    }
    default: break;
  }
  return prefix + text;
}

}  // namespace

// ---- the dialog ----

TOptionDialog::TOptionDialog(QWidget* parent, int resource, int help_context,
                             std::vector<OptionItem> items)
    : QDialog(parent), resource_(resource), help_context_(help_context), items_(std::move(items)) {
  setObjectName(QString::number(resource));
  setModal(true);
  Build();
  LiveDialogs().push_back(this);
  // The signal comes from QObject's destructor, when the members of TOptionDialog are already
  // gone, so the lambda uses nothing but the pointer's value. Without the removal, the handle of a
  // closed dialog would still be found.
  connect(this, &QObject::destroyed, [this] {
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  });
}

// The handle is the dialog's address as a number. It is compared with the live ones and never cast
// back, so an unknown or outdated handle gives null.
TOptionDialog* TOptionDialog::FromHandle(uintptr_t window) {
  for (TOptionDialog* dialog : LiveDialogs())
    if (reinterpret_cast<uintptr_t>(dialog) == window) return dialog;
  return nullptr;
}

QWidget* TOptionDialog::Control(int id) const {
  return findChild<QWidget*>(QString::number(id));
}

// Several rows may share a control; the first of them speaks for it. The answer is -1 when no row
// has the id.
int TOptionDialog::FirstItemOf(int control) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].control == control) return static_cast<int>(i);
  return -1;
}

void TOptionDialog::Build() {
  auto* layout = new QVBoxLayout(this);
  for (const OptionItem& item : items_) {
    const uint16_t kind = KindOf(item);
    const QString name = QString::number(item.control);
    if (Control(item.control)) continue;  // combo entries and radio values share their control
    QWidget* control = nullptr;
    if (IsEdit(kind) || IsCallback(kind)) {
      auto* edit = new QLineEdit(this);
      edit->setMaxLength(kEditTextLimit);
      control = edit;
    } else if (IsCheck(kind)) {
      auto* box = new QCheckBox(TextOf(item.prefix ? item.prefix : ""), this);
      // Qt emits clicked for the user's action and not for setChecked, so Fill can set the boxes
      // without running Clicked.
      connect(box, &QCheckBox::clicked, this, [this, id = item.control] { Clicked(id, 0); });
      control = box;
    } else if (IsRadio(kind)) {
      auto* button = new QRadioButton(TextOf(item.prefix ? item.prefix : ""), this);
      connect(button, &QRadioButton::clicked, this, [this, id = item.control] { Clicked(id, 0); });
      control = button;
    } else if (IsCombo(kind)) {
      auto* box = new QComboBox(this);
      // activated likewise follows only a choice by the user. The 1 marks a selection, which
      // Clicked demands for kOptionCallbackSelect.
      connect(box, &QComboBox::activated, this, [this, id = item.control] { Clicked(id, 1); });
      control = box;
    } else if (kind == kOptionStatic) {
      control = new QLabel(this);
    }
    // A kind without a widget gets no control; the later lookups by id then yield null, which the
    // code after them has to allow for.
    if (!control) continue;
    control->setObjectName(name);
    layout->addWidget(control);
  }
  auto* buttons = new QHBoxLayout;
  struct Button {
    int id;
    const char* label;
  } const kButtons[] = {{kOptionOk, "OK"}, {kOptionCancel, "ｷｬﾝｾﾙ"}, {kOptionHelp, "ﾍﾙﾌﾟ(&H)"}};
  for (const Button& b : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(b.label), this);
    button->setObjectName(QString::number(b.id));
    buttons->addWidget(button);
    if (b.id == kOptionOk) {
      button->setDefault(true);
      connect(button, &QPushButton::clicked, this, [this] { Ok(); });
    } else if (b.id == kOptionCancel) {
      connect(button, &QPushButton::clicked, this, [this] { done(0); });
    } else {
      button->setEnabled(false);  // the program has no help file
    }
  }
  layout->addLayout(buttons);
}

void TOptionDialog::Fill(bool first) {
  // A callback that answers 0 starts the filling again; each may do so once per item.
  for (size_t restarts = 0, i = 0; i < items_.size(); ++i) {
    const OptionItem& item = items_[i];
    const uint16_t kind = KindOf(item);
    QWidget* control = Control(item.control);
    if (IsEdit(kind)) {
      if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(TextOf(FormatItem(item)));
    } else if (kind >= kOptionCheck8 && kind <= kOptionCheck32) {
      // Checked when at least one bit of field6 is set in the variable: 5 with field6 4 is
      // checked, 5 with field6 2 is not.
      if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked((Load(item.target, WidthOf(kind)) & item.field6) != 0);
    } else if (kind >= kOptionInverted8 && kind <= kOptionInverted32) {
      // Checked when the variable differs from the item's value: with field6 3, a stored 3 shows
      // unchecked and a stored 0 checked.
      if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(Load(item.target, WidthOf(kind)) != item.field6);
    } else if (IsRadio(kind)) {
      // Buttons are only ever switched on here; Qt's exclusive radios under one parent switch the
      // previous one off.
      if (auto* button = qobject_cast<QRadioButton*>(control))
        if (Load(item.target, WidthOf(kind)) == item.field6) button->setChecked(true);
    } else if (IsCombo(kind)) {
      if (auto* box = qobject_cast<QComboBox*>(control)) {
        const QString entry = TextOf(item.prefix ? item.prefix : "");
        // Entries are added only while `first` holds; adding them on a refill would double the
        // list.
        if (first) box->addItem(entry);
        if (Load(item.target, WidthOf(kind)) == item.field6) box->setCurrentText(entry);
      }
    } else if (IsCallback(kind) && item.callback) {
      // Starts at 1 so that a callback which an error cuts short counts as neither a restart nor a
      // request to update dependents.
      int result = 1;
      RunUnderOwnTrap([&] { result = item.callback(handle(), item.control, 0, item.field6); });
      if (result == 256) UpdateDependents(i);
      // The restarts share one budget of items_.size(), so a callback that keeps answering 0
      // cannot hold the loop forever.
      if (result == 0 && restarts++ < items_.size()) {
        // The loop's own ++i wraps this to 0, so the filling resumes at the first item.
        i = static_cast<size_t>(-1);
        first = false;
        continue;
      }
    } else if (kind == kOptionStatic) {
      if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(TextOf(item.target ? static_cast<const char*>(item.target) : ""));
    }
    if (control && (item.kind & kOptionDisabled)) control->setEnabled(false);
    // Runs after the owner's own state has been set above, since UpdateDependents reads it from
    // the control and not from the variable.
    if (item.kind & (kOptionEnables | kOptionEnablesInverted)) UpdateDependents(i);
  }
}

// Dependents have no list of their own: they are the unbroken run of rows flagged kOptionDependent
// after the owner, so the order of the table matters.
void TOptionDialog::UpdateDependents(size_t index) {
  const OptionItem& owner = items_[index];
  auto* box = qobject_cast<QAbstractButton*>(Control(owner.control));
  // An owner whose control is missing or is no button counts as unchecked.
  bool state = box && box->isChecked();
  if (owner.kind & kOptionEnablesInverted) state = !state;
  size_t i = index + 1;
  // For a radio owner the row right after it is passed over, so its run begins at index + 2.
  if (IsRadio(KindOf(owner))) ++i;
  for (; i < items_.size() && (items_[i].kind & kOptionDependent); ++i) {
    const OptionItem& item = items_[i];
    QWidget* control = Control(item.control);
    if (!control) continue;
    const uint16_t kind = KindOf(item);
    // An inverted check that holds its special value stays usable itself, while the row behind it
    // is left alone; ReadBack skips that same row when the box is unchecked.
    if (state && (item.kind & kOptionStaysEnabled) && kind >= kOptionInverted8 &&
        kind <= kOptionInverted32 && Load(item.target, WidthOf(kind)) == item.field6) {
      control->setEnabled(true);
      ++i;  // the item after it is passed over untouched
      continue;
    }
    control->setEnabled(state && !(item.kind & kOptionDisabled));
    auto* check = qobject_cast<QCheckBox*>(control);
    // An enabled but unchecked box that governs rows of its own ends the walk. If A is checked and
    // governs B, and B is unchecked and governs C, A enables B and leaves C as it was.
    if (state && check && check->isEnabled() && (item.kind & kOptionEnables) && !check->isChecked())
      break;
  }
}

// Expects CommandError to be 0 on entry, or no item is read. With `for_ok` false the OK row's
// callback is left out, and a failure returns without a message and with CommandError still set
// for the caller to clear.
bool TOptionDialog::ReadBack(bool for_ok) {
  std::vector<Store> stores;
  bool refused = false;  // a callback refused: no message
  for (size_t i = 0; i < items_.size() && CommandError == 0 && !refused; ++i) {
    const OptionItem& item = items_[i];
    const uint16_t kind = KindOf(item);
    QWidget* control = Control(item.control);
    if (IsEdit(kind)) {
      auto* edit = qobject_cast<QLineEdit*>(control);
      std::string text = edit ? Cp932Of(edit->text().left(kEditTextLimit)) : "";
      const int width = WidthOf(kind);
      // "P:" and an expression, whatever the kind: its value at the variable's width.
      bool finished = RunUnderOwnTrap([&] {
        // The parsers take no text argument; they read on from the shared cursor, so it is aimed
        // at this field first.
        CommandCursor = text.c_str();
        if (text.size() >= 2 && (text[0] == 'P' || text[0] == 'p') && text[1] == ':') {
          CommandCursor += 2;
          uint32_t value = ParseValueArg();
          // Only the item's own variable gets the value; a mask or second half named by field6
          // keeps what it had.
          stores.push_back({item.target, kind == kOptionDouble ? 4 : width, value});
          return;
        }
        switch (kind) {
          case kOptionMasked8:
          case kOptionMasked16: {
            uint16_t mask = 0;
            uint16_t value = ParseMaskedHalf(&mask);
            // The parser works on 16 bits for both kinds; for the 8-bit one Put keeps the low byte
            // of value and mask.
            stores.push_back({item.target, width, value});
            stores.push_back({Second(item), width, mask});
            break;
          }
          case kOptionMasked32: {
            uint32_t mask = 0;
            uint32_t value = ParseMaskedWord(&mask);
            stores.push_back({item.target, 4, value});
            stores.push_back({Second(item), 4, mask});
            break;
          }
          case kOptionMasked64: {
            uint32_t value[2] = {0, 0}, mask[2] = {0, 0};
            ParseMaskedWord64(value, mask);
            auto* words = static_cast<uint32_t*>(item.target);
            auto* masks = static_cast<uint32_t*>(Second(item));
            stores.push_back({words, 4, value[0]});
            // A null array must stay null for its second word too: null plus one would pass Put's
            // test and be written to.
            stores.push_back({words ? words + 1 : nullptr, 4, value[1]});
            stores.push_back({masks, 4, mask[0]});
            stores.push_back({masks ? masks + 1 : nullptr, 4, mask[1]});
            break;
          }
          case kOptionHex8:
          case kOptionHex16:
          case kOptionHex32:
          case kOptionHexWord: stores.push_back({item.target, width, ParseNextValueArg()}); break;
          case kOptionHex64: {
            uint32_t high = 0, low = 0;
            ParseHex64Argument(&high, &low);
            stores.push_back({item.target, 4, low});
            stores.push_back({Second(item), 4, high});
            break;
          }
          case kOptionDecimal8:
          case kOptionDecimal16:
          case kOptionDecimal32: stores.push_back({item.target, width, ParseDecimalArg()}); break;
          case kOptionDouble: {
            double value = 0;
            ParseFloatArg(&value);
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            // High word to the item's variable, low word to the second, as FormatItem reads them.
            stores.push_back({item.target, 4, static_cast<uint32_t>(bits >> 32)});
            stores.push_back({Second(item), 4, static_cast<uint32_t>(bits)});
            break;
          }
          default: break;
        }
      });
      // An error that left the reader altogether is a failed item as well.
      if (!finished && CommandError == 0) CommandError = 1;
    } else if (kind >= kOptionCheck8 && kind <= kOptionCheck32) {
      auto* box = qobject_cast<QCheckBox*>(control);
      // Works on the variable's present value so that its other bits survive: 5 with field6 2
      // becomes 7 when checked and stays 5 when not.
      uint32_t value = Load(item.target, WidthOf(kind));
      value = box && box->isChecked() ? value | static_cast<uint32_t>(item.field6)
                                      : value & ~static_cast<uint32_t>(item.field6);
      stores.push_back({item.target, WidthOf(kind), value});
    } else if (IsRadio(kind)) {
      auto* button = qobject_cast<QRadioButton*>(control);
      // An unchecked radio stores nothing; the checked one alone supplies the value for the
      // variable they share.
      if (button && button->isChecked())
        stores.push_back({item.target, WidthOf(kind), static_cast<uint32_t>(item.field6)});
    } else if (IsCombo(kind)) {
      auto* box = qobject_cast<QComboBox*>(control);
      // A combo has one row per entry, and the row whose text is the one shown supplies the value.
      // The match is by text, so entries of one combo need different texts.
      if (box && box->currentText() == TextOf(item.prefix ? item.prefix : ""))
        stores.push_back({item.target, WidthOf(kind), static_cast<uint32_t>(item.field6)});
    } else if (kind >= kOptionInverted8 && kind <= kOptionInverted32) {
      auto* box = qobject_cast<QCheckBox*>(control);
      if (box && !box->isChecked()) {
        stores.push_back({item.target, WidthOf(kind), static_cast<uint32_t>(item.field6)});
        // The special value replaces whatever the next row would have read, often into the same
        // place in the table's logic, so that row must not be parsed. When the box is checked,
        // nothing is stored here and the next row is read as usual.
        ++i;  // the next item is skipped
      }
    } else if (IsCallback(kind) && item.callback) {
      if (item.control == kOptionOk && !for_ok) continue;
      int result = 1;
      // The third argument tells the callback why it is called: 0 while filling, 1 on a click, 2
      // on the read-back.
      RunUnderOwnTrap([&] { result = item.callback(handle(), item.control, 2, item.field6); });
      if (result == 0) {
        // Cleared so that the refusal stays silent; a callback that wants the engine message shown
        // leaves CommandError set and answers something other than 0.
        CommandError = 0;
        refused = true;
      }
    }
  }
  if (refused) return false;
  if (CommandError != 0) {
    if (!for_ok) return false;
    // An empty TargetMessage means that nothing has reported the failure yet, so the message is
    // made here. This relies on Ok having emptied it before the read-back.
    if (TargetMessage[0] == '\0') {
      // The engine message of the failure, in the status bar; the dialog stays open.
      std::string message = StringText(static_cast<unsigned>(CommandError) + 1);
      if (message.size() > kMessageLimit) message.resize(kMessageLimit);
      CopyText(TargetMessage, kMessageLimit, message.c_str());
      PostStatusMessage(kStatusCodeTargetMessage, kStatusKindCode);
      CommandError = 0;
      return false;
    }
    // A driver error reported while an item was read: the read-back counts as done.
    CommandError = 0;
  }
  // Reached only when no callback refused and no plain input error occurred. Values go out in
  // table order, so the last one wins where rows share a variable.
  for (const Store& store : stores) Put(store);
  return true;
}

void TOptionDialog::Ok() {
  // Each OK starts without the message of the one before, so the same bad value is refused
  // again.
  CommandError = 0;
  TargetMessage[0] = '\0';
  if (ReadBack(true)) done(1);
}

void TOptionDialog::Clicked(int id, int notification) {
  int index = FirstItemOf(id);
  if (index < 0) return;
  const OptionItem& item = items_[static_cast<size_t>(index)];
  const uint16_t kind = KindOf(item);
  int result = 1;
  if (kind == kOptionCallback ||
      (kind == kOptionCallbackSelect && notification == 1)) {
    RunUnderOwnTrap([&] { result = item.callback(handle(), item.control, 1, item.field6); });
  } else if (kind == kOptionCallbackRead) {
    // The fields reach their variables before the callback runs, so it works on what the dialog
    // shows. If one cannot be read, none is stored, and the error is dropped before the callback
    // starts.
    ReadBack(false);
    CommandError = 0;
    RunUnderOwnTrap([&] { result = item.callback(handle(), item.control, 1, item.field6); });
  } else if (kind >= kOptionInverted8 && kind <= kOptionInverted32) {
    // Stored at once: 0 when checked, the item's value when not.
    auto* box = qobject_cast<QCheckBox*>(Control(id));
    // This write does not wait for OK. With field6 3, unchecking stores 3 and checking stores 0,
    // which is the state Fill would show again.
    Put({item.target, WidthOf(kind),
         box && box->isChecked() ? 0u : static_cast<uint32_t>(item.field6)});
  }
  // An answer of 0 asks for the controls to be shown anew. The dependents come after it, so they
  // follow the refilled state.
  if (result == 0) Fill(false);
  if (item.kind & (kOptionEnables | kOptionEnablesInverted))
    UpdateDependents(static_cast<size_t>(index));
}

int RunOptionDialog(int resource, int help_context, std::vector<OptionItem> items,
                    const QString& title) {
  // An error left by an earlier command must not be taken for one of this dialog's while its
  // callbacks run.
  CommandError = 0;
  TargetMessage[0] = '\0';
  TOptionDialog dialog(OptionDialogParent, resource, help_context, std::move(items));
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  dialog.Fill(true);
  if (QWidget* parent = OptionDialogParent) {
    // The dialog has not been shown yet, so its size is settled first; the centring below needs
    // the real width and height. Without a parent the placing is left to Qt.
    dialog.adjustSize();
    QRect frame = parent->window()->geometry();
    dialog.move(frame.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  // Only the done(1) of a passed OK counts; Cancel and closing the window both give 0.
  return dialog.exec() == 1 ? 1 : 0;
}

// ---- the register dialog ----

namespace {

// The register engine's routine as the dialog's callback. Its read-back answers CommandError (0
// when the value was stored), while a callback's 0 refuses OK: a stored value answers 1, and a
// failure leaves CommandError set, which keeps the dialog open with the engine message.
int RegisterValueCallback(uintptr_t window, int control, int operation, uintptr_t row) {
  int result = RegisterOp(window, control, operation, static_cast<int>(row));
  if (operation == 2 && result == 0) return 1;
  return result;
}

// The constructor has already listed the dialog when Fill first runs the callbacks, so the handle
// resolves even before the dialog is shown. An unknown handle or a control that is no edit field
// is ignored.
void SetRegisterText(uintptr_t window, int control, const char* text) {
  TOptionDialog* dialog = TOptionDialog::FromHandle(window);
  if (!dialog) return;
  if (auto* edit = qobject_cast<QLineEdit*>(dialog->Control(control)))
    edit->setText(TextOf(text ? text : ""));
}

void GetRegisterText(uintptr_t window, int control, char* text, size_t size) {
  if (size == 0) return;
  // Terminated before the lookups, so the caller gets an empty string when the dialog or the field
  // is not found.
  text[0] = '\0';
  TOptionDialog* dialog = TOptionDialog::FromHandle(window);
  if (!dialog) return;
  if (auto* edit = qobject_cast<QLineEdit*>(dialog->Control(control)))
    CopyText(text, size, Cp932Of(edit->text()).c_str());
}

int RunRegisterDialog(int row, const char* name_text) {
  std::vector<OptionItem> items(2);
  items[0].control = kRegisterValueControl;
  items[0].kind = kOptionCallback;
  items[0].callback = RegisterValueCallback;
  // The row number travels in field6 and comes back to RegisterValueCallback as its last argument.
  items[0].field6 = static_cast<uintptr_t>(row);
  items[1].control = kRegisterNameControl;
  items[1].kind = kOptionStatic;
  // The cast only fits the field's type: a static row is read by Fill and never stored to. The
  // text has to last until the dialog closes, which it does because this call waits for that.
  items[1].target = const_cast<char*>(name_text ? name_text : "");
  return RunOptionDialog(kRegisterDialogResource, kRegisterDialogHelp, std::move(items),
                         TextOf(name_text ? name_text : ""));
}

}  // namespace

// The three belong together: the handle that the dialog run by run_dialog passes to its callback
// is the one set_text and get_text look up.
void InstallRegisterDialog() {
  RegisterDialog.set_text = SetRegisterText;
  RegisterDialog.get_text = GetRegisterText;
  RegisterDialog.run_dialog = RunRegisterDialog;
}
