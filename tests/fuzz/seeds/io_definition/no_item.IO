// Nothing but comments and a removed section.
#if 0
R : "Register" = { size byte; }, { };
#endif
/* a block comment */
