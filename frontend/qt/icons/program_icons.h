// The program's own icons: the frame's and one per kind of child window, built into the program
// from frontend/qt/icons/images/ (drawn by tools/icons/draw_icons.py) at 16x16 and 32x32.
#pragma once
#include <string>
#include <string_view>

#include <QIcon>

class QWidget;

// The icon of that name ("vantrel" for the frame, WindowKindIconName for a window); a null icon
// for a name the program has no icon of.
QIcon ProgramIcon(std::string_view name);
// The name of the program's icon that `icon` is, empty when it is none of them (the widget
// library's own badge, say).
std::string ProgramIconName(const QIcon& icon);

// The icon name of a kind of child window (0 Watch to 13 Code-1); null for another number.
const char* WindowKindIconName(int kind);
// Gives `window` the icon of its kind.
void SetWindowKindIcon(QWidget* window, int kind);
