// The program's own icons, loaded once from the resources and kept, so that a window's icon can
// be named again from the icon it shows.
#include "frontend/qt/icons/program_icons.h"

#include <iterator>
#include <map>

#include <QWidget>

namespace {

// By the kinds' numbers: Watch, Memory, Register, Stack, Local, Back trace, Break, Memo, History,
// Inspector, I/O, Command, Code, Code-1.
constexpr const char* kKindIconNames[] = {
    "watch", "memory",  "register", "stack", "local",   "backtrace", "break",
    "memo",  "history", "variable", "io",    "command", "code",      "code1",
};

std::map<std::string, QIcon, std::less<>>& LoadedIcons() {
  static std::map<std::string, QIcon, std::less<>> icons;
  return icons;
}

}  // namespace

QIcon ProgramIcon(std::string_view name) {
  auto& icons = LoadedIcons();
  if (auto it = icons.find(name); it != icons.end()) return it->second;
  QIcon icon;
  for (int size : {16, 32}) {
    QString path = QStringLiteral(":/icons/%1-%2.png")
                       .arg(QString::fromUtf8(name.data(), static_cast<int>(name.size())))
                       .arg(size);
    QPixmap pixmap(path);
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  if (icon.isNull()) return icon;
  return icons.emplace(std::string(name), icon).first->second;
}

std::string ProgramIconName(const QIcon& icon) {
  if (icon.isNull()) return {};
  for (const auto& [name, loaded] : LoadedIcons())
    if (loaded.cacheKey() == icon.cacheKey()) return name;
  return {};
}

const char* WindowKindIconName(int kind) {
  if (kind < 0 || kind >= static_cast<int>(std::size(kKindIconNames))) return nullptr;
  return kKindIconNames[kind];
}

void SetWindowKindIcon(QWidget* window, int kind) {
  const char* name = WindowKindIconName(kind);
  if (window && name) window->setWindowIcon(ProgramIcon(name));
}
