// The detail pane's grids, its view builders (register, group, layout), the drawing of the
// changed cells and the pane's scrolling.
#include "iowin/window/io_info.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/window_side/line_sources.h"
#include "iowin/window/io_info_fields.h"
#include "iowin/window/io_window_state.h"

namespace {

// A last-drawn attribute no cell has: the cell is drawn at the next drawing.
constexpr uint8_t kUndrawn = 0xFF;

// Only the low 24 bits are passed on, because the callers also hand in complements: ~0x000000 is
// 0xFFFFFFFF, and the mask makes it 0xFFFFFF.
QColor Colour(int32_t colour_ref) { return CellColour(colour_ref & 0xFFFFFF); }

// Gives null instead of throwing when memory runs out. The cells are not initialised, so whoever
// takes a grid must fill it before reading it.
std::unique_ptr<uint8_t[]> TakeGrid() {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kIoGridCells]);
}

}  // namespace

TIOInfo::TIOInfo(QWidget* parent) : QAbstractScrollArea(parent) {
  characters_ = TakeGrid();
  attributes_ = TakeGrid();
  shown_characters_ = TakeGrid();
  shown_attributes_ = TakeGrid();
  // The four grids exist together or not at all. The other methods rely on this when they test one
  // pointer and then use the rest; without grids the pane can still draw its error text.
  if (!characters_ || !attributes_ || !shown_characters_ || !shown_attributes_) {
    characters_.reset();
    attributes_.reset();
    shown_characters_.reset();
    shown_attributes_.reset();
    own_error_ = kIoPaneNoMemory;
  }
  ClearIoPane(3);
  setFocusPolicy(Qt::ClickFocus);
  setFrameShape(QFrame::NoFrame);
  // The scroll bars show while their range is not empty.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  EnsureFont();
}

TIOInfo::~TIOInfo() = default;

void TIOInfo::SetIoPaneColours(int32_t text_colour, int32_t background_colour) {
  text_colour_ = text_colour;
  background_colour_ = background_colour;
  // The cell comparison sees characters and attributes but not colours, so a new colour alone
  // would draw nothing. The pending flag makes the next paint event redraw the whole pane.
  full_pending_ = true;
  viewport()->update();
}

void TIOInfo::SetIoInfoFont(const QFont& font) {
  pane_font_ = font;
  pane_font_.setFixedPitch(true);
  // From here on EnsureFont leaves the font alone. The new cell size moves every cell on the
  // screen, which is why a full drawing is requested as well.
  has_font_ = true;
  MeasureFont();
  full_pending_ = true;
  viewport()->update();
}

void TIOInfo::EnsureFont() {
  if (has_font_) return;
  // The I/O window's font, or the cells' face while the window gave none.
  QFont font = parentWidget() ? parentWidget()->font() : QFont();
  font.setFamily(QString::fromLatin1(kDefaultCellFace));
  font.setPixelSize(16);
  font.setFixedPitch(true);
  pane_font_ = font;
  has_font_ = true;
  MeasureFont();
}

// Derives the cell size that all drawing and scrolling count in. A font height of 16 gives a gap
// of 4 and rows of 20 pixels. Width and height are at least 1 because VisibleColumns and
// VisibleRows divide by them.
void TIOInfo::MeasureFont() {
  QFontMetrics metrics(pane_font_);
  cell_width_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  line_gap_ = metrics.height() / 4;
  cell_height_ = std::max(1, metrics.height() + line_gap_);
}

// The extents only grow while a view is written, so they must be reset here before different
// content is shown; otherwise the scroll ranges would still cover the larger old content.
void TIOInfo::ResetIoPaneContent() {
  content_width_ = 1;
  content_height_ = 1;
  modified_ = 0;
  ScrollIoPane(false, 0, 0);
}

// Bit 1 of `parts` blanks the grid the view is written into, bit 2 forgets what the screen shows,
// and 3 does both. Forgetting sets the attributes to kUndrawn, so even a blank cell differs and is
// drawn again.
void TIOInfo::ClearIoPane(int parts) {
  if (!characters_) return;
  if (parts & 1) {
    std::memset(characters_.get(), ' ', kIoGridCells);
    std::memset(attributes_.get(), kIoCellNormal, kIoGridCells);
  }
  if (parts & 2) {
    std::memset(shown_characters_.get(), ' ', kIoGridCells);
    std::memset(shown_attributes_.get(), kUndrawn, kIoGridCells);
  }
}

std::string TIOInfo::GridRow(int row) const {
  if (!characters_ || row < 0 || row >= kIoGridSize) return {};
  std::string text(reinterpret_cast<const char*>(characters_.get()) +
                       static_cast<size_t>(row) * kIoGridSize,
                   kIoGridSize);
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Counts the whole cells that fit, and at least one, so a tiny viewport still has a usable page
// step. Cells cut by the edge are not counted; DrawCells goes a few cells further to cover them.
int TIOInfo::VisibleColumns() const { return std::max(1, viewport()->width() / cell_width_); }
int TIOInfo::VisibleRows() const { return std::max(1, viewport()->height() / cell_height_); }

// ---- writing primitives ----

void TIOInfo::SetPosition(int column, int row) {
  // The position is taken unchecked, since WriteChar drops what falls outside the grid. The
  // content height grows to row + 1 and never shrinks here: row 7 makes it at least 8, and
  // kIoGridSize is the most it can reach.
  write_column_ = column;
  write_row_ = row;
  if (!fixed_extent_ && !print_buffer_)
    content_height_ = std::clamp(row + 1, content_height_, kIoGridSize);
}

// Works on bytes, so a double-byte character fills two neighbouring cells, both with the current
// attribute.
void TIOInfo::WriteText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) WriteChar(static_cast<uint8_t>(text[i]));
}

void TIOInfo::WriteChar(uint8_t character) {
  const int column = write_column_, row = write_row_;
  if (print_buffer_) {
    // The page copy's rows end in CR LF: a character reaches only the columns before them.
    if (column >= 0 && row >= 0 && column < print_line_width_ - 2 && row < print_row_count_)
      (*print_buffer_)[static_cast<size_t>(row) * print_line_width_ + column] =
          static_cast<char>(character);
  } else if (characters_ && column >= 0 && row >= 0 && column < kIoGridSize &&
             row < kIoGridSize) {
    const size_t at = static_cast<size_t>(row) * kIoGridSize + column;
    characters_[at] = character;
    attributes_[at] = attribute_;
  }
  // The position advances even when the character was dropped, but stops at kIoGridSize. The
  // content width follows the column after the character: a last character in column 61 makes the
  // width at least 62.
  if (write_column_ < kIoGridSize) ++write_column_;
  if (!fixed_extent_ && !print_buffer_)
    content_width_ = std::clamp(write_column_, content_width_, kIoGridSize);
}

void TIOInfo::SetAttribute(uint8_t attribute) {
  // A page copy has no attributes, so they are ignored while one is written. A view that must show
  // a selection on paper has to do it with characters.
  if (!print_buffer_) attribute_ = attribute;
}

// ---- drawing ----

void TIOInfo::BeginDrawing() {
  // Only the outermost call sets up the drawing. While the count is above 0, RefreshIoPane returns
  // at once, so a refresh requested in the middle of a drawing cannot start a second one.
  if (paint_nesting_++ > 0) return;
  EnsureFont();
  write_column_ = write_row_ = 0;
  attribute_ = kIoCellNormal;
  ResizeBackBuffer();
}

void TIOInfo::EndDrawing() {
  if (paint_nesting_ > 0) --paint_nesting_;
}

// A new image holds nothing but background, so the record of shown cells is dropped along with the
// old one. If it were kept, DrawCells would skip cells that the new image does not contain.
void TIOInfo::ResizeBackBuffer() {
  const QSize size = viewport()->size().expandedTo(QSize(1, 1));
  if (back_buffer_.size() == size) return;
  back_buffer_ = QImage(size, QImage::Format_RGB32);
  back_buffer_.fill(Colour(background_colour_));
  ClearIoPane(2);
}

void TIOInfo::RefreshIoPane(bool full) {
  if (paint_nesting_ > 0) return;
  BeginDrawing();
  DrawContent(full);
  EndDrawing();
}

void TIOInfo::DrawContent(bool full) {
  const IoErrorRecord error = GetIoError();
  if (own_error_ != 0 || error.code != 0) {
    std::string text;
    // The pane's own lack of memory comes before any database error and borrows the database's
    // text for that case.
    if (own_error_ != 0) {
      text = StringText(kIoErrorStringBase + kIoErrorNoMemory);
    } else {
      char prefix[160];
      if (error.line != 0) {
        std::snprintf(prefix, sizeof prefix, "%s:%d: ", IoDefinitionFileName(),
                      static_cast<int>(error.line));
        text += prefix;
      }
      if (error.value != 0) {
        std::snprintf(prefix, sizeof prefix, "'%c' ", static_cast<char>(error.value));
        text += prefix;
      }
      text += StringText(kIoErrorStringBase + error.code).substr(0, 128);
    }
    DrawError(text);
    return;
  }
  if (full) {
    // Every cell is drawn again, and what lies beyond the grid's last cells is background.
    ClearIoPane(2);
    back_buffer_.fill(Colour(background_colour_));
    viewport()->update();
  }
  if (IoPaneState != kIoPaneEmpty) {
    BuildView();
    DrawCells();
    SetScrollRanges(false);
  } else {
    // An empty pane is drawn as a blank grid through the same comparison, so only the cells that
    // still show old text are painted over.
    ClearIoPane(1);
    DrawCells();
    SetScrollRanges(true);
  }
}

void TIOInfo::DrawError(const std::string& text) {
  back_buffer_.fill(Colour(background_colour_));
  if (characters_) {
    ClearIoPane(3);
    SetPosition(0, 0);
    WriteText(text);
  }
  QPainter painter(&back_buffer_);
  painter.setFont(pane_font_);
  painter.setPen(Colour(text_colour_));
  painter.drawText(0, QFontMetrics(pane_font_).ascent(),
                   QString::fromStdString(CellTextToUtf8(text)));
  painter.end();
  if (characters_) {
    // The text was painted past DrawCells, so the record of shown cells is set by hand. The next
    // view then overwrites the cells of the message that differ from its own.
    std::memcpy(shown_characters_.get(), characters_.get(), kIoGridCells);
    std::memcpy(shown_attributes_.get(), attributes_.get(), kIoGridCells);
  }
  SetScrollRanges(true);
  viewport()->update();
}

void TIOInfo::SetScrollRanges(bool empty) {
  // Changing a range or value makes the scroll bars call scrollContentsBy. The flag marks these
  // changes as the pane's own, so they do not start another scroll and refresh.
  scrolling_ = true;
  // The range is the part of the content that does not fit: 60 columns of content in a pane of 45
  // give 0 to 15. Content that fits gives an empty range, which hides the bar.
  const int columns = empty ? 0 : std::max(0, content_width_ - VisibleColumns());
  const int rows = empty ? 0 : std::max(0, content_height_ - VisibleRows());
  horizontalScrollBar()->setRange(0, columns);
  horizontalScrollBar()->setPageStep(VisibleColumns());
  horizontalScrollBar()->setValue(first_column_);
  verticalScrollBar()->setRange(0, rows);
  verticalScrollBar()->setPageStep(VisibleRows());
  verticalScrollBar()->setValue(first_row_);
  scrolling_ = false;
}

void TIOInfo::DrawCells() {
  cells_drawn_ = 0;
  if (!characters_ || back_buffer_.isNull()) return;
  const QColor text_colour = Colour(text_colour_);
  const QColor background = Colour(background_colour_);
  const QColor complement_text = Colour(~text_colour_);
  const QColor complement_background = Colour(~background_colour_);
  QPainter painter(&back_buffer_);
  painter.setFont(pane_font_);
  const int ascent = QFontMetrics(pane_font_).ascent();
  // The extra rows and columns cover cells that are only partly visible at the right and bottom
  // edges, which VisibleRows and VisibleColumns leave out.
  const int last_row = std::min(kIoGridSize - 1, first_row_ + VisibleRows() + 4);
  const int last_column = std::min(kIoGridSize - 1, first_column_ + VisibleColumns() + 4);
  QRect changed;
  // What the drawing leaves on the screen: the cells it drew; every other cell is off the screen
  // and counts as not drawn, so that a scroll that brings it into view draws it.
  std::unique_ptr<uint8_t[]> drawn_characters = TakeGrid(), drawn_attributes = TakeGrid();
  // Without the two work grids nothing is drawn and the old record stays, so the differing cells
  // are still due at the next drawing.
  if (!drawn_characters || !drawn_attributes) return;
  std::memset(drawn_characters.get(), ' ', kIoGridCells);
  std::memset(drawn_attributes.get(), kUndrawn, kIoGridCells);
  for (int row = first_row_; row <= last_row; ++row) {
    const size_t base = static_cast<size_t>(row) * kIoGridSize;
    const uint8_t* chars = characters_.get() + base;
    const uint8_t* attrs = attributes_.get() + base;
    const uint8_t* shown_chars = shown_characters_.get() + base;
    const uint8_t* shown_attrs = shown_attributes_.get() + base;
    // A double-byte character that begins left of the first visible column is drawn from its
    // first byte: find where the cell at the first visible column begins.
    int column = 0;
    while (column < first_column_) column += IsCellLeadByte(chars[column]) ? 2 : 1;
    // With the first visible column at 5 and a lead byte in column 4, the loop steps from 4 to 6,
    // and this goes back to 4. The run then starts one cell left of the pane and its first half is
    // clipped.
    if (column > first_column_) column -= 2;
    const int drawn_from = column;
    // A lead byte in the grid's last column has no second cell to pair with and counts as one
    // cell, which keeps the comparison within the row.
    auto width_at = [&](int c) {
      return IsCellLeadByte(chars[c]) && c + 1 < kIoGridSize ? 2 : 1;
    };
    // Checks both cells of a double-byte character, so a change in either byte redraws the whole
    // character.
    auto differs = [&](int c, int width) {
      for (int k = c; k < c + width; ++k)
        if (chars[k] != shown_chars[k] || attrs[k] != shown_attrs[k]) return true;
      return false;
    };
    while (column <= last_column) {
      int width = width_at(column);
      if (!differs(column, width)) {
        column += width;
        continue;
      }
      const uint8_t attribute = attrs[column];
      const int start = column;
      column += width;
      // Neighbouring changed cells with the same attribute are joined into one run and drawn with
      // a single call. An unchanged cell or another attribute ends the run, and the outer loop
      // continues from there.
      while (column <= last_column) {
        width = width_at(column);
        if (attrs[column] != attribute || !differs(column, width)) break;
        column += width;
      }
      QColor back = background, fore = text_colour;
      if (attribute == kIoCellHighlighted) {
        back = complement_background;
        fore = complement_text;
      } else if (attribute == kIoCellPressed) {
        // A pressed button swaps the two complement colours, so it differs both from normal text
        // and from a highlighted cell.
        back = complement_text;
        fore = complement_background;
      }
      const int x = (start - first_column_) * cell_width_;
      const int y = (row - first_row_) * cell_height_;
      const int run_width = (column - start) * cell_width_;
      painter.fillRect(x, y, run_width, cell_height_, back);
      painter.setPen(fore);
      std::string_view text(reinterpret_cast<const char*>(chars) + start,
                            static_cast<size_t>(column - start));
      painter.drawText(x, y + ascent, QString::fromStdString(CellTextToUtf8(text)));
      // The gap below the text keeps the background colour.
      painter.fillRect(x, y + cell_height_ - line_gap_ - 1, run_width, line_gap_ + 1, background);
      cells_drawn_ += column - start;
      changed |= QRect(x, y, run_width, cell_height_);
    }
    // A double-byte character at the last column reaches one cell further.
    const int drawn_to = std::min(column, kIoGridSize);
    const size_t span = static_cast<size_t>(drawn_to - drawn_from);
    // Unchanged cells are copied as well as painted ones: they equal what the screen already
    // shows, so the whole span from drawn_from to drawn_to counts as drawn.
    std::memcpy(drawn_characters.get() + base + drawn_from, chars + drawn_from, span);
    std::memcpy(drawn_attributes.get() + base + drawn_from, attrs + drawn_from, span);
  }
  painter.end();
  shown_characters_ = std::move(drawn_characters);
  shown_attributes_ = std::move(drawn_attributes);
  if (!changed.isEmpty()) viewport()->update(changed);
}

void TIOInfo::paintEvent(QPaintEvent* event) {
  // The view is rebuilt here only after a change of colour or font, or when the image no longer
  // matches the viewport. Any other paint event just copies from the image, which must fill the
  // whole area because the viewport is set to opaque painting.
  if (full_pending_ || back_buffer_.size() != viewport()->size()) {
    full_pending_ = false;
    RefreshIoPane(true);
  }
  QPainter painter(viewport());
  painter.drawImage(event->rect().topLeft(), back_buffer_, event->rect());
}

void TIOInfo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // An empty pane has no content to keep in view, so only its ranges are set. Otherwise the origin
  // is corrected before the drawing, which depends on it.
  if (IoPaneState == kIoPaneEmpty) {
    SetScrollRanges(true);
  } else {
    // The origin moves back so that no more than the content is passed.
    const int column = std::min(first_column_, std::max(0, content_width_ - VisibleColumns()));
    const int row = std::min(first_row_, std::max(0, content_height_ - VisibleRows()));
    ScrollIoPane(false, column, row);
  }
  ResizeBackBuffer();
  RefreshIoPane(false);
}

// ---- scrolling ----

void TIOInfo::ScrollIoPane(bool relative, int column, int row) {
  // Moves the origin and the record of shown cells but draws nothing; a RefreshIoPane has to
  // follow. Going from row 0 to row 3 makes dy 3, so cell 8 takes over the record of cell 5: both
  // stand in the sixth row of the pane, one before the scroll and one after.
  int new_column = relative ? first_column_ + column : column;
  int new_row = relative ? first_row_ + row : row;
  new_column = std::clamp(new_column, 0, kIoGridSize - 1);
  new_row = std::clamp(new_row, 0, kIoGridSize - 1);
  const int dx = new_column - first_column_, dy = new_row - first_row_;
  if ((dx != 0 || dy != 0) && shown_characters_) {
    // The screen still shows cell (r, c) of the old origin at the place of cell (r + dy, c + dx)
    // of the new one: the copies move with the origin, so the next drawing compares the grid
    // with what the screen shows and draws only the cells that differ.
    std::unique_ptr<uint8_t[]> chars = TakeGrid(), attrs = TakeGrid();
    if (!chars || !attrs) {
      // Without memory for the moved record every cell counts as not drawn. The next drawing then
      // paints more than it needs to, but still the right cells.
      ClearIoPane(2);
    } else {
      std::memset(chars.get(), ' ', kIoGridCells);
      std::memset(attrs.get(), kUndrawn, kIoGridCells);
      for (int r = 0; r < kIoGridSize; ++r) {
        const int from_row = r - dy;
        // Cells that come from outside the old grid keep kUndrawn and are therefore painted.
        if (from_row < 0 || from_row >= kIoGridSize) continue;
        for (int c = 0; c < kIoGridSize; ++c) {
          const int from_column = c - dx;
          if (from_column < 0 || from_column >= kIoGridSize) continue;
          const size_t to = static_cast<size_t>(r) * kIoGridSize + c;
          const size_t from = static_cast<size_t>(from_row) * kIoGridSize + from_column;
          chars[to] = shown_characters_[from];
          attrs[to] = shown_attributes_[from];
        }
      }
      shown_characters_ = std::move(chars);
      shown_attributes_ = std::move(attrs);
    }
  }
  first_column_ = new_column;
  first_row_ = new_row;
  scrolling_ = true;
  horizontalScrollBar()->setValue(first_column_);
  verticalScrollBar()->setValue(first_row_);
  scrolling_ = false;
}

void TIOInfo::scrollContentsBy(int, int) {
  // Calls caused by the pane's own bar changes end here. A scroll by the user moves the origin to
  // the bars' values and redraws from the grid; the pixels of the viewport are not shifted.
  if (scrolling_) return;
  ScrollIoPane(false, horizontalScrollBar()->value(), verticalScrollBar()->value());
  RefreshIoPane(false);
}

void TIOInfo::ShowIoPaneRange(int column, int row, int width) {
  int new_column = first_column_, new_row = first_row_;
  const int columns = VisibleColumns(), rows = VisibleRows();
  // The right edge is fitted first and the left edge last, so the start wins when the range is
  // wider than the pane. With 40 visible columns and the origin at 0, column 50 with width 5 gives
  // 15; with width 60 it gives 70 first and then 50.
  if (column + width > new_column + columns) new_column = column + width - columns;
  if (column < new_column) new_column = column;
  if (row + 1 > new_row + rows) new_row = row + 1 - rows;
  if (row < new_row) new_row = row;
  ScrollIoPane(false, std::max(0, new_column), std::max(0, new_row));
}

// ---- building the view ----

void TIOInfo::BuildView() {
  // Rebuilds the whole view from the current state each time, and DrawCells finds out later what
  // changed. While a page copy is written the grid is left alone, because WriteChar then writes
  // only to the print buffer.
  if (!print_buffer_) ClearIoPane(1);
  write_column_ = write_row_ = 0;
  attribute_ = kIoCellNormal;
  if (IoPaneState == kIoPaneGroup)
    BuildGroupView();
  else if ((CurrentIoItem.flags & kIoItemLayout) != 0)
    BuildLayoutView();
  else
    BuildRegisterView();
  attribute_ = kIoCellNormal;
}

void TIOInfo::BuildRegisterView() {
  const IoItemNode& item = CurrentIoItem;
  const int bits = IoRegisterBits(item.size);
  const bool unknown = (item.flags & kIoItemValueUnknown) != 0;
  const bool focus = IoPaneFocus != 0;
  const uint32_t value = item.value;
  char text[kIoStringBufferBytes];
  char number[40];

  // Row 0: title and name, with the read mask over it from column 37 (a long title runs on
  // under the mask's groups and behind it).
  std::string row = " ";
  GetIoString(item.title, text, sizeof text);
  row += text;
  row += " (";
  GetIoString(item.name, text, sizeof text);
  row += text;
  row += ')';
  SetPosition(0, 0);
  WriteText(IoMaskRow(row, item.read_mask, bits, 'R'));

  // Row 1: the address (and the second address), with the write mask.
  row = " Address :";
  row.resize(kIoValueColumn, ' ');
  if ((item.flags & kIoItemSecondAddress) != 0)
    std::snprintf(number, sizeof number, "%08lX (%08lX)", static_cast<unsigned long>(item.address),
                  static_cast<unsigned long>(item.second_address));
  else
    std::snprintf(number, sizeof number, "%08lX", static_cast<unsigned long>(item.address));
  row += number;
  SetPosition(0, 1);
  WriteText(IoMaskRow(row, item.write_mask, bits, 'W'));

  // Row 2: the data, the buttons and the bits.
  SetPosition(1, 2);
  WriteText("Data    :", 9);
  SetPosition(kIoValueColumn, 2);
  const std::string data = IoDataText(item);
  if (modified_) SetAttribute(kIoCellHighlighted);
  WriteText(data);
  SetAttribute(kIoCellNormal);
  if (bits < 32)
    while (write_column_ < 19) WriteChar(' ');
  SetPosition(kIoWriteButtonColumn, 2);
  SetAttribute(write_button_ ? kIoCellPressed : kIoCellHighlighted);
  WriteText("WR", 2);
  SetPosition(kIoReadButtonColumn, 2);
  SetAttribute(read_button_ ? kIoCellPressed : kIoCellHighlighted);
  WriteText("RD", 2);
  SetAttribute(kIoCellNormal);
  SetPosition(31, 2);
  WriteText("Bit :", 5);
  uint32_t selected_mask = 0;
  // Without a selected field the mask stays 0 and no bit is highlighted.
  if (const IoFieldRecord* field = SelectedIoField()) selected_mask = field->bit_mask;
  // Bits are written from the highest down: an 8-bit value of 0xA5 gives 1 0 1 0 0 1 0 1. An
  // unknown value shows a question mark for each bit instead of old data.
  for (int bit = bits - 1; bit >= 0; --bit) {
    SetPosition(IoBitColumn(bit, bits), 2);
    SetAttribute(focus && ((selected_mask >> bit) & 1u) != 0 ? kIoCellHighlighted
                                                             : kIoCellNormal);
    WriteChar(unknown ? '?' : ((value >> bit) & 1u) != 0 ? '1' : '0');
  }
  SetAttribute(kIoCellNormal);

  // The fields.
  const int overhang = item.name_overhang;
  // All fields of a register share one value column, moved right by the item's overhang. With an
  // overhang of 4 the " : " starts at 21 and its three characters end right before the values at
  // 24.
  const int value_column = 20 + overhang;
  for (uint16_t index = 0; index < item.body_count; ++index) {
    IoFieldRecord* field = GetIoFieldRecord(index);
    if (!field) break;
    const int row = field->row;
    const bool selected = index == item.selected_element;
    if (field->help_position != 0) {
      SetPosition(0, row);
      WriteChar('*');
    }
    SetPosition(2, row);
    SetAttribute(selected && focus ? kIoCellHighlighted : kIoCellNormal);
    GetIoString(field->name, text, sizeof text);
    WriteText(text, std::strlen(text));
    SetAttribute(kIoCellNormal);
    SetPosition(17 + overhang, row);
    WriteText(" : ", 3);
    // Titles are written before the value is looked at, so they also appear for a register whose
    // value is unknown.
    int title_row = field->first_title_row;
    for (const std::string& line : IoTitleLines(field->title_list)) {
      SetPosition(value_column, title_row++);
      WriteText(line);
    }
    if (unknown) {
      SetPosition(value_column, row);
      WriteText("???", 3);
      continue;
    }
    const uint32_t field_value = PackIoField(value, field->bit_mask);
    switch (field->type) {
      case kIoFieldFlagsOneRow:
        for (uint16_t name = field->first_value_name; name < field->value_name_end; ++name) {
          const IoValueName* entry = GetIoValueName(name);
          if (!entry) break;
          const bool match = entry->value == field_value;
          // Building the view also updates the field's record: the matching name becomes its
          // current one. Drawing therefore changes state that other code can read through
          // GetIoFieldRecord.
          if (match) field->current_value_name = name;
          const int column = value_column + entry->column;
          // On paper the highlight is missing, so the column before each name carries the mark
          // instead: an underscore for a match, a blank for the others.
          if (print_buffer_) {
            SetPosition(column - 1, entry->row);
            WriteChar(match ? '_' : ' ');
          }
          SetPosition(column, entry->row);
          SetAttribute(match ? kIoCellHighlighted : kIoCellNormal);
          GetIoString(entry->text, text, sizeof text);
          WriteText(text, std::strlen(text));
          SetAttribute(kIoCellNormal);
        }
        break;
      case kIoFieldFlag: {
        SetPosition(value_column, row);
        const int match = MatchingIoValueName(*field, field_value);
        if (match >= 0) {
          field->current_value_name = static_cast<uint16_t>(match);
          WriteText(IoValueNameText(static_cast<uint16_t>(match)));
        } else {
          // A negative match means that no value name fits the bits, so the text for reserved
          // values is shown.
          WriteText(IoReservedValueText());
        }
        break;
      }
      case kIoFieldValue:
        SetPosition(value_column, row);
        WriteText(IoFieldValueText(*field, field_value));
        break;
      default:
        break;
    }
  }

  // Row 3: dashes over the content's width, which they do not widen.
  fixed_extent_ = true;
  SetPosition(0, 3);
  // The line has to be written last, when titles and fields have already set the content's width.
  const int width = content_width_;
  for (int column = 0; column < width; ++column) WriteChar('-');
  fixed_extent_ = false;
}

void TIOInfo::BuildGroupView() {
  char line[kIoStringBufferBytes + 16];
  const bool focus = IoPaneFocus != 0;
  const bool titles = IoListShowsTitles();
  FormatIoItemLine(GetIoItemNode(IoShownGroup), IoLineForm::kGroupHeading, titles, line,
                   sizeof line);
  SetPosition(1, 0);
  WriteText(line, std::strlen(line));
  uint16_t rows = 0;
  const IoItemNode* group = GetIoItemNode(IoShownGroup);
  // A missing group node gives child 0, so the heading stands alone and the row count becomes 0.
  uint16_t child = group ? group->first_child : 0;
  // The children of a group are at most the items there are; the walk stops at the grid's end.
  while (child != 0 && rows < kIoGridSize - 1) {
    const IoItemNode* node = GetIoItemNode(child);
    if (!node) break;
    ++rows;
    FormatIoItemLine(node, IoLineForm::kGroupChild, titles, line, sizeof line);
    const size_t length = std::strlen(line);
    // The leading blanks are written without highlight, so a selected child is marked from its
    // first visible character and its indentation stays plain.
    const size_t blanks = std::min(std::strspn(line, " "), length);
    SetPosition(3, rows);
    SetAttribute(kIoCellNormal);
    WriteText(line, blanks);
    if (rows == IoGroupRow) {
      // The selected item is found while drawing: the child in row IoGroupRow, counted from 1
      // below the heading, becomes IoGroupSelection. If no child is in that row, the selection
      // keeps its old value.
      IoGroupSelection = child;
      if (focus) SetAttribute(kIoCellHighlighted);
    }
    WriteText(line + blanks, length - blanks);
    SetAttribute(kIoCellNormal);
    child = node->next_sibling;
  }
  // The count covers only the children that were written, so it belongs to the view built last and
  // can be smaller than the group when the grid is full.
  IoGroupRowCount = rows;
}

void TIOInfo::BuildLayoutView() {
  const IoItemNode& item = CurrentIoItem;
  const bool focus = IoPaneFocus != 0;
  char text[kIoStringBufferBytes];
  for (uint16_t index = 0; index < item.body_count; ++index) {
    const IoFieldRecord* element = GetIoFieldRecord(index);
    if (!element) break;
    // Each element carries its own place, so elements may come in any order, and a later one
    // overwrites cells it shares with an earlier one. Types other than the three tested here write
    // nothing.
    SetPosition(element->column, element->row);
    if (element->type == kIoFieldLayoutText) {
      GetIoString(element->name, text, sizeof text);
      WriteText(text, std::strlen(text));
    } else if (element->type == kIoFieldLayoutStr || element->type == kIoFieldLayoutStrd) {
      std::string shown = IoLayoutElementText(element->layout_number, element->width);
      SetAttribute(focus && index == item.selected_element ? kIoCellHighlighted : kIoCellNormal);
      WriteText(shown);
      SetAttribute(kIoCellNormal);
    }
  }
}
