// The commands' listings: the console's pages and their prompt.
#include "engine/listing.h"

#include "engine/console_output.h"
#include "engine/key_input.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"

int AskContinue() {
  char key = static_cast<char>(PeekKey());
  if (key) {
    ConsolePutChar('\n');
  } else {
    PrintMessage(kMessageBreakOrContinue);
    SetEngineCaret(CursorColumn, CursorRow);
    do {
      key = static_cast<char>(ReadKey());
    } while (!key);
    for (int i = 0; i < 35; ++i) ConsolePutChar(8);
  }
  return key == kCtrlC || key == kEsc ? 1 : 0;
}

ListingState Listing;

void BeginListing() { ListingLineCount = 0; }

namespace {

// Lines per page: the console region's height less the row the prompt takes.
uint32_t PageLines() {
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  const uint32_t rows = console.bottom > console.top ? console.bottom - console.top : 1u;
  return rows > 1 ? rows - 1 : 1;
}

}  // namespace

int NextListingLine() {
  if (RedirectOutputFile || ConsoleListingsUnpaged) {
    // Output into a file, or a console without pages, is never paged; a break key still ends
    // it.
    if (CheckBreakKey()) return 1;
    ConsolePutChar('\n');
  } else if (ListingLineCount != 0 && ListingLineCount % PageLines() == 0) {
    if (Listing.page_refused) return 1;
    if (AskContinue()) {
      Listing.page_refused = true;
      ConsolePutChar('\n');
      return 1;
    }
  } else {
    ConsolePutChar('\n');
  }
  Listing.page_refused = false;
  ++ListingLineCount;
  return 0;
}
