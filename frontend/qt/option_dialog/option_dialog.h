// The table-driven settings dialog: a table of OptionItems binds the dialog's controls to engine
// variables or to callbacks; TOptionDialog fills the controls from the variables when it opens,
// keeps dependent controls enabled or disabled, and writes the controls back on OK. The register
// dialog is one such table.
//
// OK reads every item into temporaries first and stores them only when every item was read, so
// a value that does not parse changes nothing; the engine message it shows is cleared at each
// OK, so the same bad value is refused again. Cancel changes nothing.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

// A callback item's routine: (dialog window, control id, operation, the item's field 6). Fill is
// operation 0, a click 1, the read-back 2.
using OptionCallback = int (*)(uintptr_t window, int control, int operation, uintptr_t value);

// The low 7 bits of OptionItem::kind.
enum OptionKind : uint16_t {
  kOptionMasked8 = 1, kOptionMasked16 = 2, kOptionMasked32 = 3, kOptionMasked64 = 4,
  kOptionHex8 = 5, kOptionHex16 = 6, kOptionHex32 = 7, kOptionHex64 = 8,
  kOptionDecimal8 = 9, kOptionDecimal16 = 10, kOptionDecimal32 = 11, kOptionDouble = 12,
  kOptionCheck8 = 13, kOptionCheck16 = 14, kOptionCheck32 = 15,
  kOptionRadio8 = 16, kOptionRadio16 = 17, kOptionRadio32 = 18,
  kOptionCombo8 = 19, kOptionCombo16 = 20, kOptionCombo32 = 21,
  kOptionInverted8 = 22, kOptionInverted16 = 23, kOptionInverted32 = 24,
  kOptionHexWord = 25,
  kOptionCallback = 101, kOptionCallbackRead = 102, kOptionCallbackSelect = 103,
  kOptionStatic = 127,
};
// The flag bits of OptionItem::kind's high byte.
inline constexpr uint16_t kOptionKindMask = 0x7F;
inline constexpr uint16_t kOptionEnables = 0x100;         // a check box that enables what follows
inline constexpr uint16_t kOptionEnablesInverted = 0x200; // the same, inverted
inline constexpr uint16_t kOptionDependent = 0x400;       // depends on the check box before it
inline constexpr uint16_t kOptionStaysEnabled = 0x1000;   // an inverted box among dependents
inline constexpr uint16_t kOptionDisabled = 0x8000;       // disabled after filling

struct OptionItem {
  const char* keyword = nullptr;  // null in dialog tables
  int16_t control = 0;
  const char* prefix = "";  // in front of formatted numbers; a combo item's entry text (CP932)
  uint16_t kind = 0;
  void* target = nullptr;          // the variable (a static text's CP932 text)
  OptionCallback callback = nullptr;
  uintptr_t field6 = 0;  // a mask, a value, a digit count, or the address of a second variable
};

// The ids of the dialog's buttons (their object names).
inline constexpr int kOptionOk = 10;
inline constexpr int kOptionCancel = 11;
inline constexpr int kOptionHelp = 9;

class TOptionDialog : public QDialog {
 public:
  TOptionDialog(QWidget* parent, int resource, int help_context, std::vector<OptionItem> items);

  // The control of an id (its object name), null when the dialog has none.
  QWidget* Control(int id) const;
  // The dialog window handle that callbacks get, and the dialog behind one.
  uintptr_t handle() { return reinterpret_cast<uintptr_t>(this); }
  static TOptionDialog* FromHandle(uintptr_t window);

  // Fills every control from its variable; `first` adds the combo boxes' entries.
  void Fill(bool first);
  // Reads every item back; true when all were read and stored. `for_ok`: the read-back of OK,
  // which also reads the callback on control 10 and shows the engine message of a failure.
  bool ReadBack(bool for_ok);
  // What OK does: the read-back, then the dialog closes with 1 when it succeeded.
  void Ok();
  // A click on control `id` (notification 0, 1 a selection change).
  void Clicked(int id, int notification);

  int resource() const { return resource_; }
  int help_context() const { return help_context_; }

 private:
  void Build();
  void UpdateDependents(size_t item);
  int FirstItemOf(int control) const;

  int resource_;
  int help_context_;
  std::vector<OptionItem> items_;
};

// Runs an option dialog modally over the frame: 1 OK, 0 cancel. CommandError and TargetMessage
// are cleared first.
int RunOptionDialog(int resource, int help_context, std::vector<OptionItem> items,
                    const QString& title = QString());

// The register dialog (resource 110): the register's value in control 135 through the register
// engine's callback, its name text in control 136. Installs the register engine's dialog access
// (RegisterDialog).
inline constexpr int kRegisterDialogResource = 110;
inline constexpr int kRegisterDialogHelp = 58;
inline constexpr int kRegisterValueControl = 135;
inline constexpr int kRegisterNameControl = 136;
void InstallRegisterDialog();
// The parent the option dialogs open over (the frame's client); unset: none.
extern QWidget* OptionDialogParent;
