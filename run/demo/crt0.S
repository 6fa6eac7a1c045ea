# Start-up code of the debugger's test programs: stack, gp and ep, .bss cleared (the board's
# memory is not zero after a reset of the program), then main. main's return value goes to r7
# for the closing TRAP 31 with r6 = 1, with which GDB's simulator exits with that status; on
# the board the TRAP stops the program at _program_end.
  .section .text.start, "ax"
  .globl _start
_start:
  movhi hi(_stack_top), r0, sp
  movea lo(_stack_top), sp, sp
  movhi hi(__gp), r0, gp
  movea lo(__gp), gp, gp
  movhi hi(__ep), r0, ep
  movea lo(__ep), ep, ep
  movhi hi(__bss_start), r0, r11
  movea lo(__bss_start), r11, r11
  movhi hi(__bss_end), r0, r12
  movea lo(__bss_end), r12, r12
1:
  cmp r12, r11
  bnl 2f
  st.w r0, 0[r11]
  add 4, r11
  br 1b
2:
  jarl _main, lp
  mov r10, r7
  mov 1, r6
  .globl _program_end
_program_end:
  trap 31
  br _program_end
