// The program's own icons: one for the frame and one per kind of child window, each built in at
// both sizes, no two alike, and named again from the icon a window shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QImage>
#include <QMdiSubWindow>

#include "frontend/qt/icons/program_icons.h"

namespace {

constexpr int kKinds = 14;

TEST(ProgramIconsTest, EveryKindAndTheFrameHaveTheirOwnIconAtBothSizes) {
  std::set<std::string> names;
  std::set<QString> pictures;  // the 16x16 pixels of each, to tell the drawings apart
  std::vector<std::string> all = {"vantrel"};
  for (int kind = 0; kind < kKinds; ++kind) {
    ASSERT_NE(WindowKindIconName(kind), nullptr) << kind;
    all.push_back(WindowKindIconName(kind));
  }
  EXPECT_EQ(WindowKindIconName(kKinds), nullptr);
  EXPECT_EQ(WindowKindIconName(-1), nullptr);
  for (const std::string& name : all) {
    QIcon icon = ProgramIcon(name);
    ASSERT_FALSE(icon.isNull()) << name << " is not among the resources";
    QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32))) << name;
    EXPECT_EQ(ProgramIconName(icon), name);
    names.insert(name);
    QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    pictures.insert(QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()).toHex()));
  }
  EXPECT_EQ(names.size(), all.size()) << "two kinds share an icon name";
  EXPECT_EQ(pictures.size(), all.size()) << "two icons share a drawing";
  EXPECT_TRUE(ProgramIcon("nothing").isNull());
}

TEST(ProgramIconsTest, AWindowsIconIsNamedFromWhatItShows) {
  QMdiSubWindow window;
  // The widget library's own badge is none of the program's icons.
  EXPECT_EQ(ProgramIconName(window.windowIcon()), "");
  SetWindowKindIcon(&window, 12);
  EXPECT_EQ(ProgramIconName(window.windowIcon()), "code");
  SetWindowKindIcon(&window, 13);
  EXPECT_EQ(ProgramIconName(window.windowIcon()), "code1");
  // A drawing that merely looks the same is not the program's icon.
  QIcon copy(ProgramIcon("code").pixmap(16, 16));
  EXPECT_EQ(ProgramIconName(copy), "");
}

}  // namespace
