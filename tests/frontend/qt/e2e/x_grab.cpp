// Reads the X screen for the end-to-end tests: `x_grab FILE.png` saves the whole screen,
// `x_grab --pixel X Y...` prints the colour (#rrggbb) at each screen position, one a line;
// `x_grab --rect X Y WIDTH HEIGHT FILE.png` saves that part of the screen (cut at its edges).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 2;
  QImage image = screen->grabWindow(0).toImage();
  if (image.isNull()) return 2;
  if (argc >= 2 && std::strcmp(argv[1], "--pixel") == 0) {
    for (int i = 2; i + 1 < argc; i += 2) {
      QColor colour = image.pixelColor(std::atoi(argv[i]), std::atoi(argv[i + 1]));
      std::printf("%s\n", colour.name().toLatin1().constData());
    }
    return 0;
  }
  if (argc == 7 && std::strcmp(argv[1], "--rect") == 0) {
    const QRect part = QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                             std::atoi(argv[5])).intersected(image.rect());
    if (part.isEmpty()) return 2;
    return image.copy(part).save(QString::fromLocal8Bit(argv[6]), "PNG") ? 0 : 1;
  }
  if (argc != 2) return 2;
  return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
