// The console program's use of the project file.
#include "frontend/console/console_project.h"

#include "engine/messages_facade.h"
#include "platform/host_files.h"
#include "platform/text_encoding.h"

// Reads project sections before and after the engine's start and writes the breakpoints back at
// exit. ReadBeforeStart must run first: it sets present_, without which the later steps do
// nothing.
void ConsoleProject::ShowMessage(const char* title, const char* text, int style) {
  if (show_) show_(title, vplatform::Cp932ToUtf8(text));
}

bool ConsoleProject::ReadBeforeStart() {
  present_ = vplatform::HostFileExists(kProjectFileName);
  if (!present_) return true;
  ReadProjectSection(*this, kSectionOptions);
  if (ExitRequest != 0) {
    // Clearing the flag also keeps SaveAtExit from writing to a file that could not be read.
    present_ = false;
    return false;
  }
  return true;
}

void ConsoleProject::ReadAfterStart() {
  if (!present_) return;
  ReadProjectSection(*this, kSectionBreakpoints);
  ReadProjectSection(*this, kSectionDirectory);
}

int ConsoleProject::SaveAtExit() {
  if (!present_) return 0;
  const int sections[] = {kSectionBreakpoints};
  return SaveProjectSections(*this, sections);
}
