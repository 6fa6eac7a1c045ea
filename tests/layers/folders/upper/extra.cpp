// Gives the constant 5 and, unlike ProbeUpper, does not depend on the lower folder.
int ProbeUpperExtra() { return 5; }
