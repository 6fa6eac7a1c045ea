// The listings of the commands: every command that lists pages the console through here.
#pragma once
#include <cstdint>

// Paging prompt of long listings: 1 when the user wants to stop.
int AskContinue();

// Listing lines: every command that lists (MLIST, X, the breakpoint list, the variable and
// back-trace listings) starts each of its lines with NextListingLine, which pages the console:
// after a console region's worth of lines it asks AskContinue, and ^C or ESC stops the listing.
struct ListingState {
  uint32_t ListingLineCount = 0;  // lines written by the current listing
  bool page_refused = false;      // the page prompt was answered with ^C or ESC
};
extern ListingState Listing;
inline uint32_t& ListingLineCount = Listing.ListingLineCount;
// Starts a listing: its lines are counted from 0.
void BeginListing();
// Starts a listing line; 1 means the listing must stop (a refused page prompt, or a break key
// while the console goes to a file).
int NextListingLine();
