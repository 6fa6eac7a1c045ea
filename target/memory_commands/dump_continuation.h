// The end of a listing's continuation: the next command or typed key stops the next-line key
// from going on with the last dump or trace display. A unit of its own, beside both listings,
// so that the dump does not use the trace browser (dump_command.h includes it).
#pragma once

// Ends the continuation of the last listing (a dump or the trace display) by the next-line key.
void ClearDumpContinuation();
