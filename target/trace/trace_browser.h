// The TD command: a browser through the recorded trace, page by page, in the raw or the decoded
// view, reading its inputs at the prompt "*".
//
// Inputs (the first character, upper-cased): an empty line the next page; "-B" the page that
// ends at the last frame; "-" or "-P" the previous page; "." or "Q" leaves; "B" the first
// frame; "D" the raw view, "L" or "U" the decoded view, each optionally with a frame range
// "first,last" shown after a header; "N" a frame to go to; "P" the next page, optionally a
// count of pages. A page is the console region's height in frames.
#pragma once

// TD. Refused while the trace feature bit is set; engine error 65 when the trace is empty.
void TraceDisplayCommand();
// The scroll-back's continuation after TD: the next frame of the trace.
bool ContinueTraceListing();

void ResetTraceBrowser();
