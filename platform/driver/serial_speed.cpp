// Line speeds without a termios speed constant (76800 bit/s, say), set through the kernel's
// termios2 interface. Kept apart because its header clashes with <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cstdint>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace vdriver {

bool SetCustomLineSpeed(int fd, uint32_t speed) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = speed;
  settings.c_ospeed = speed;
  return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace vdriver
