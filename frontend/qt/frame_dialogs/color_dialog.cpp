// The colour dialog.
#include "frontend/qt/frame_dialogs/color_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "frontend/project/window_settings.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/vn_list_box.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/vn_frame.h"

namespace {

// Edits a working copy of the window colours and stores back what differs. The constructor copies
// the records' colours into opened_ and working_. A list row picks one colour of one record, which
// SelectEntry loads into the bars; a bar's move writes it into working_ and refreshes the sample.
// On OK, accept compares working_ with opened_ and stores the differences in WindowSettings.
// RunColourDialog takes its own copy before the dialog runs, to find which windows to repaint
// afterwards.
constexpr int kCodeKind = window_kind::kCode;
// Each kind from 0 to 12 takes two rows, so the last text row is 2 * 12 + 1 = 25 and row 26 is the
// line-number entry.
constexpr int kLastTextEntry = 25;
constexpr int kSampleColumns = 5;  // the code window's "%04d|"

// The "Text" entries' names, for kinds 0 to 12.
constexpr const char* kTextNames[kCodeKind + 1] = {
    "Watch Text", "Memory Text", "Register Text", "Stack Text", "Local Text",
    "Back Trace Text", "Break Text", "Memo Text", "History Text", "Inspect Text",
    "I/O text", "Command Text", "Code Text"};

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor Colour(int32_t colour_ref) {
  return QColor(colour_ref & 0xFF, (colour_ref >> 8) & 0xFF, (colour_ref >> 16) & 0xFF);
}

// The mask keeps the top byte zero, so the result is again a plain colour value: 0x000000FF
// becomes 0x00FFFF00.
int32_t Complement(int32_t colour_ref) { return ~colour_ref & 0x00FFFFFF; }

WindowColours ColoursOf(const WindowSettingsRecord& record) {
  return {{record.colour_a, record.colour_b, record.colour_c}};
}

// Returns a reference so that accept can assign one colour without touching the record's other
// fields. An index other than 0 and 1 selects colour_c.
int32_t& ColourField(WindowSettingsRecord& record, int index) {
  return index == 0 ? record.colour_a : index == 1 ? record.colour_b : record.colour_c;
}

}  // namespace

ColourSample::ColourSample(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("104"));
  setMinimumSize(320, 150);
}

// Keeps its own copy of the colours; update() just schedules the painting, which reads that copy
// later.
void ColourSample::Show(const WindowColours& colours, bool code_window) {
  colours_ = colours;
  code_window_ = code_window;
  update();
}

void ColourSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString product = QString::fromLatin1(kProductTitle);
  // The caption strip, one and a half lines of the caption's font.
  const QFontMetrics caption_metrics(font());
  const int caption_height = caption_metrics.height() * 3 / 2;
  const QRect caption(0, 0, width(), caption_height);
  painter.fillRect(caption, palette().color(QPalette::Active, QPalette::Highlight));
  painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
  painter.drawText(caption, Qt::AlignCenter, product);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  painter.setFont(fixed);
  const QFontMetrics metrics(fixed);
  const int line = metrics.height();
  const int advance = std::max(1, metrics.averageCharWidth());
  // The number takes four digits and a bar, so the text of a code row starts five average
  // characters in.
  const int indent = code_window_ ? kSampleColumns * advance : 0;
  // With a height of 150, a caption of 24 and lines of 16 this gives 7 rows. The lower bound
  // covers a widget lower than its caption.
  const int rows = std::max(0, (height() - caption_height) / line);
  for (int i = 0; i < rows; ++i) {
    const int top = caption_height + i * line;
    const bool cursor = i == 2;
    int32_t back = colours_.colour[0], text = colours_.colour[1], third = colours_.colour[2];
    if (cursor) {
      back = Complement(back);
      text = Complement(text);
      third = Complement(third);
    }
    painter.fillRect(QRect(0, top, width(), line), Colour(back));
    // The last row is blank: it closes the sample.
    if (i == rows - 1) break;
    if (code_window_) {
      painter.setPen(Colour(third));
      painter.drawText(0, top + metrics.ascent(), QString::asprintf("%04d|", i + 1));
    }
    painter.setPen(Colour(text));
    // Each row starts one character further right than the row above, so row i = 3 is shifted by
    // three characters.
    painter.drawText(indent + i * advance, top + metrics.ascent(), product);
  }
}

SetupColorDialog::SetupColorDialog(QWidget* frame) : QDialog(frame), frame_(frame) {
  setObjectName(QStringLiteral("SetupColorDialog"));
  setWindowTitle(QStringLiteral("色設定"));
  setModal(true);
  for (int record = 0; record < kColourRecords; ++record)
    opened_[record] = ColoursOf(WindowSettings[record]);
  // Both copies start equal, so an OK without a change finds no difference to store.
  working_ = opened_;

  sample_ = new ColourSample(this);
  auto* sample_label = new QLabel(QStringLiteral("表示例"), this);
  list_ = new VNListBox(this);
  list_->setObjectName(QStringLiteral("103"));
  auto* list_label = new QLabel(QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"), this);
  list_label->setBuddy(list_);
  // The row order is what SelectEntry calculates with: row 2k is the window entry of kind k and
  // row 2k + 1 its text entry.
  for (int kind = 0; kind <= kCodeKind; ++kind) {
    list_->addItem(QString::fromUtf8(std::string(ProjectLineKey(kind)).c_str()));
    list_->addItem(QString::fromUtf8(kTextNames[kind]));
  }
  list_->addItem(QStringLiteral("Code Line No."));

  auto* bars = new QGridLayout;
  static constexpr const char* kBarLabels[3] = {"(&R)", "(&G)", "(&B)"};
  for (int c = 0; c < 3; ++c) {
    bars_[c] = new QScrollBar(Qt::Vertical, this);
    bars_[c]->setObjectName(QString::number(100 + c));
    bars_[c]->setRange(0, 255);
    bars_[c]->setSingleStep(1);
    bars_[c]->setPageStep(16);
    bars_[c]->setMinimumHeight(150);
    // Their labels' access keys take the keyboard to them.
    bars_[c]->setFocusPolicy(Qt::StrongFocus);
    auto* label = new QLabel(QString::fromUtf8(kBarLabels[c]), this);
    label->setBuddy(bars_[c]);
    bars->addWidget(label, 0, c, Qt::AlignHCenter);
    bars->addWidget(bars_[c], 1, c, Qt::AlignHCenter);
    // valueChanged is also emitted when the program sets the value, which is why LoadBars has to
    // raise loading_.
    connect(bars_[c], &QScrollBar::valueChanged, this, [this] { BarMoved(); });
  }

  const DialogButtons dialog_buttons = MakeDialogButtons(this, [] { return kColourHelpTopic; });

  auto* left = new QVBoxLayout;
  left->addWidget(sample_label);
  left->addWidget(sample_, 1);
  left->addWidget(list_label);
  left->addWidget(list_, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(bars);
  right->addStretch(1);
  right->addWidget(dialog_buttons.ok);
  right->addWidget(dialog_buttons.cancel);
  right->addWidget(dialog_buttons.help);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(right);

  // The active window's entries, Code-1's being the Code window's; its text entry is brought
  // into view with its neighbours before its window entry is selected.
  int kind = std::min<int>(ActiveWindowIndex, window_kind::kCode1);
  if (kind == window_kind::kCode1) kind = kCodeKind;
  // Connected before the first selection, so the row changes below already load the bars. Row -1
  // means that no row is current and leaves the edited colour as it is.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) SelectEntry(row);
  });
  // This is the row after the kind's pair: 8 for kind 3, and 26, the last row, for the code
  // window, so it exists for each kind in the list.
  list_->setCurrentRow(2 * kind + 2);
  list_->scrollToItem(list_->item(2 * kind + 2));
  list_->setCurrentRow(2 * kind);
  SelectEntry(2 * kind);
}

void SetupColorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

// Entry 7 becomes kind 3 with colour 1, its text; entry 26 becomes the code window with colour 2.
// Values outside the list are moved to its nearest end.
void SetupColorDialog::SelectEntry(int entry) {
  entry = std::clamp(entry, 0, kColourEntries - 1);
  if (entry > kLastTextEntry) {
    kind_ = kCodeKind;
    colour_index_ = 2;
  } else {
    kind_ = entry / 2;
    colour_index_ = entry % 2;
  }
  // Changing the row calls this method again through the signal. The row then equals the entry, so
  // the nested call does not go further.
  if (list_->currentRow() != entry) list_->setCurrentRow(entry);
  LoadBars();
}

void SetupColorDialog::LoadBars() {
  const int32_t colour = working_[kind_].colour[colour_index_];
  // Each bar's move would write the colour from the bars not loaded yet.
  loading_ = true;
  // Component c sits in bits 8c to 8c + 7: 0x00112233 sets the bars to 0x33, 0x22 and 0x11.
  for (int c = 0; c < 3; ++c) bars_[c]->setValue((colour >> (8 * c)) & 0xFF);
  loading_ = false;
  // BarMoved returned early during the loading, so the sample is brought up to date here.
  sample_->Show(working_[kind_], kind_ == kCodeKind);
}

void SetupColorDialog::BarMoved() {
  if (loading_) return;
  // The reverse of LoadBars. The bars' range of 0 to 255 keeps the three parts from overlapping
  // when they are joined.
  working_[kind_].colour[colour_index_] =
      bars_[0]->value() | bars_[1]->value() << 8 | bars_[2]->value() << 16;
  sample_->Show(working_[kind_], kind_ == kCodeKind);
}

void SetupColorDialog::accept() {
  if (kind_ == kCodeKind) {
    // The copies go into working_, so the loop below compares them with opened_ just like colours
    // set with the bars.
    working_[window_kind::kCode1] = working_[kCodeKind];
    working_[window_kind::kHistory].colour[2] = working_[kCodeKind].colour[2];
    working_[window_kind::kCommand].colour[2] = working_[kCodeKind].colour[2];
  }
  // The comparison is by value: a colour moved away and back again counts as unchanged, and its
  // record field is not written.
  for (int record = 0; record < kColourRecords; ++record)
    for (int c = 0; c < 3; ++c)
      if (working_[record].colour[c] != opened_[record].colour[c])
        ColourField(WindowSettings[record], c) = working_[record].colour[c];
  QDialog::accept();
}

bool RunColourDialog(QWidget* frame) {
  std::array<WindowColours, window_kind::kCount> before{};
  // Taken before the dialog runs, because accept overwrites the records and the old colours could
  // not be compared afterwards.
  for (int kind = 0; kind < window_kind::kCount; ++kind) before[kind] = ColoursOf(WindowSettings[kind]);
  SetupColorDialog dialog(frame);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Every window whose colours changed is drawn again in them: the edited one, and with the
  // code window Code-1 and the windows that share its colour C.
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (ColoursOf(WindowSettings[kind]) == before[kind]) continue;
    if (kind == window_kind::kInspect) {
      // The open inspectors drew in their openers' colours: edited, their own record's count.
      for (QMdiSubWindow* inspector : InspectorList) {
        // The cast gives null for a window of another class, which is then skipped.
        if (auto* window = dynamic_cast<TVNWindow*>(inspector)) {
          window->DropOwnColours();
          window->RepaintClientArea();
        }
      }
      continue;
    }
    // A null table entry also fails the cast, so a kind without a window here needs no test of its
    // own.
    if (auto* window = dynamic_cast<TVNWindow*>(ChildWindowTable[kind])) window->RepaintClientArea();
  }
  return true;
}
