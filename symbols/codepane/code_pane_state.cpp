// The code pane's state record and the file it shows. This unit uses nothing: the components
// below the pane that ask for its file (a bare line number names a line of it) reach only the
// record, not the pane's code, which calls them.
#include "symbols/codepane/code_pane.h"

CodePaneState CodePaneView;

const char* ShownSourceFile() { return CurrentSourceFileName[0] ? CurrentSourceFileName : nullptr; }
