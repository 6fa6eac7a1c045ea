// The console program's hold on its terminal: a raw mode of its own, and the way back.
//
// At a terminal the engine must see every key itself: ^C is its break and paging key, ^S and
// ^Q its pause and quote keys, and the line editor echoes on its own. So the keyboard's terminal
// loses echo, line editing, signal keys and flow control while the program runs. Whatever
// ends the program gives the terminal back as it was: a return from main, exit(), and every
// signal that ends or stops the process (the handler restores, then lets the signal act as it
// would have). A screen painter also hands over the bytes that undo its own settings (scroll
// region, colours, hidden cursor); they are written on the way out as well.
//
// The state is the process's own (there is one terminal), kept where a signal handler can reach
// it without allocating.
#pragma once
#include <string_view>

// Puts the terminal `fd` into raw mode (no echo, no canonical input, no signal keys, no flow
// control, no CR/NL translation on input; output processing stays). False when `fd` is no
// terminal or its mode cannot be set; nothing is changed then.
bool EnterTerminalRawMode(int fd);

// The bytes written to `fd` when the terminal is given back (at most 255 bytes are kept).
void SetTerminalLeaveBytes(int fd, std::string_view bytes);

// Gives the terminal back: the saved mode and the leave bytes. Safe to call more than once and
// from a signal handler; later calls do nothing until the mode is entered again.
void RestoreTerminal();

// Installs the way back: an exit handler and handlers for the signals that end the process
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL) or stop
// it (SIGTSTP: given back first, raw again once continued), and notes SIGWINCH. Signals that were
// ignored stay ignored. Call once, before entering the raw mode.
void InstallTerminalGuards();

// True once after each SIGWINCH: the terminal's size may have changed.
bool TakeTerminalResized();
// True once after the process was continued from a stop: the screen needs painting anew.
bool TakeTerminalContinued();
