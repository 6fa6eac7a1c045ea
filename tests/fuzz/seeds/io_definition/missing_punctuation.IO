#define BASE 0x400
R : "Register" = {
  size word;
  address 0xFFFFF400
}, { };
