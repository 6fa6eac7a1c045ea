/* Layout of the demo program, inside the external RAM at 0x100000-0x1FFFFF that the board
   has (and GDB's simulator too): code from 0x100000, then read-only data, initialised data
   and .bss; the stack grows down from 0x1F0000. */
ENTRY(_start)
SECTIONS
{
  .text 0x100000 : { *(.text.start) *(.text .text.*) }
  .rodata ALIGN(4) : { *(.rodata .rodata.*) }
  .data ALIGN(4) : { *(.data .data.*) *(.sdata .sdata.*) . = ALIGN(4); }
  _edata = .;
  .bss ALIGN(4) : { __bss_start = .; *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) . = ALIGN(4); __bss_end = .; }
  _end = .;
  _stack_top = 0x1F0000;
  __gp = ADDR(.data) + 0x8000;
  __ep = ADDR(.data);
  /DISCARD/ : { *(.comment) *(.note*) }
}
