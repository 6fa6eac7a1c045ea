// The project file "ZVNZ850UZO1C.JPJ": reading and writing its sections.
//
// The file keeps, per working directory, the user's set-up that is not engine state: the
// window settings of the running layout and of three user layouts, the bars and window
// options ("%SYS", "%USR1"-"%USR3", "%TRC"), the breakpoint list ("%BRK"), extra engine
// options ("%OPT"), the project directory ("%DIR") and a free project text ("%PRJ"). It is
// opened by its bare name in the current directory and never created here.
//
// Reading a section stores what it holds; where a read goes on to open the target or to place
// windows, it asks the window side through ProjectWindowSide. Writing rebuilds the whole file
// in memory, replacing only the sections being saved, and writes it once through a temporary
// file and a rename, so that a failure at any point leaves the old file as it was. A value
// that does not fit where it is kept (an over-long option text, directory, face name or tool
// bar) is refused with a message, and the section it came from is written back unchanged as
// long as the program has nothing of its own to put there.
//
// No Qt here: the window front end and the console program both use this.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "frontend/project/project_sections.h"
#include "frontend/project/window_settings.h"

inline constexpr char kProjectFileName[] = "ZVNZ850UZO1C.JPJ";
// A request with any bit above its low byte applies the section as a layout (0x100 the "%SYS"
// layout, 0x101 to 0x103 the user layouts).
inline constexpr int kProjectLayoutRequest = 0x100;
// A file larger than this is not a project file; reading refuses it rather than take it in.
inline constexpr size_t kMaxProjectFileBytes = size_t{16} << 20;
// The sections the frame saves at exit, in this order.
inline constexpr int kExitProjectSections[] = {kSectionSystem,  kSectionBreakpoints,
                                               kSectionOptions, kSectionDirectory,
                                               kSectionProject, kSectionEnd};

// Message boxes of the project file: title "VANTREL ERROR", stop icon, task-modal.
inline constexpr char kProjectErrorTitle[] = "VANTREL ERROR";
inline constexpr int kProjectErrorStyle = 0x2010;

// What the project file needs of the window side. The window front end fills every part; a
// side without windows (the console program) keeps the defaults of the window parts.
class ProjectWindowSide {
 public:
  virtual ~ProjectWindowSide() = default;
  // A message box (`text` names the file or what was refused).
  virtual void ShowMessage(const char* title, const char* text, int style) = 0;
  // The start-up tail of the plain "%SYS" read: opens the target connection; nonzero when it
  // failed (the program then ends: ExitRequest is set).
  virtual int OpenTarget() = 0;
  // Closes the newest data inspector before every read and write.
  virtual void CloseTopInspector() {}
  // Applies the window settings record of window `kind` to its window (modes 1 and 2 of a
  // layout restore).
  virtual void ApplyWindowSettings(int kind, int mode) {}
  // After a layout restore: the windows rescaled to the client's size.
  virtual void RescaleChildWindows() {}
  // The bars as they are now, for the "%SYS" lines.
  virtual ProjectBarState CurrentBarState() { return StoredBarState(); }
};

// The "%OPT" body with its final CR LF ("" when none), and the "%PRJ" body as it was read.
extern std::string ProjectOptionText;
extern std::string ProjectNoteText;

// Reads section `request & 0xFF` of the project file; with a layout request the section's
// records are applied to the windows. A file that cannot be read is reported ("Can't Open");
// at a plain read (start-up) that ends the program (ExitRequest), while a layout restore
// leaves the program running with the layout it had.
void ReadProjectSection(ProjectWindowSide& side, int request);
// Rewrites one section (a layout save). 0 done; -1 after "Can't Write" was reported.
int WriteProjectSection(ProjectWindowSide& side, int section);
// Rewrites the sections, in this order, with a single write of the file. 0 done; -1 after
// "Can't Write" was reported (the file is then as it was).
int SaveProjectSections(ProjectWindowSide& side, std::span<const int> sections);

// The same on a file image in memory. A section that the image lacks goes in front of "%END";
// an image cut short before its "%END" gets one first, so that the reader finds where the new
// section ends.
void ApplyProjectImage(ProjectWindowSide& side, std::string_view image, int request);
std::string BuildProjectImage(ProjectWindowSide& side, std::string_view image,
                              std::span<const int> sections);

// Reads a whole file of at most kMaxProjectFileBytes. False when it cannot be read.
bool ReadProjectFileImage(const std::string& name, std::string* image);

// The section texts, the refusals, the window settings and the words back to their start.
void ResetProjectFile();
