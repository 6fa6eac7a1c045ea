// The points of the command shell's cycle where the layers below it take part: the restart
// point, each command line, its classification, the end of each handler, and the keys that stop
// a step series, start a function key's command or are typed at the command line.
//
// The shell calls each point's subscribers there, in the order they subscribed; it knows nothing
// of what they do. A point starts empty (the shell alone); the composition root
// (system/system_initializer.h) subscribes the target layer's parts, each at the place and in
// the order the cycle needs them.
#pragma once

inline constexpr int kShellPointSubscribers = 4;

struct ShellSubscriber {
  const char* name;  // the subscribed function's name, for the install's checks
  void (*run)();
};

// The subscribers of one point, in order; the first empty entry ends them.
struct ShellPoint {
  ShellSubscriber subscriber[kShellPointSubscribers];
};

struct ShellPoints {
  // The command loop's restart point (start and after every abort), before the command state is
  // reset and the prompt printed.
  ShellPoint AtRestart;
  // Before each command line is split and run.
  ShellPoint BeforeCommandLine;
  // First in the classification of a command line, before the line is looked at.
  ShellPoint AtClassification;
  // After each command token's handler (or its refusal), before the target's read failure is
  // cleared.
  ShellPoint AfterHandler;
  // The key function that stops a step series.
  ShellPoint OnStepLoopStop;
  // A function key's command, before the editor line is cleared and the command runs.
  ShellPoint BeforeFunctionKeyCommand;
  // A key typed at the command line (any but Ctrl-C), before it is handed to the editor.
  ShellPoint OnTypedKey;
};

extern ShellPoints ShellCalls;

// Adds `run` as the last subscriber of `point`; false (nothing added) when the point is full.
bool SubscribeShellPoint(ShellPoint& point, const char* name, void (*run)());
// Runs the subscribers of `point` in order.
void NotifyShellPoint(const ShellPoint& point);
