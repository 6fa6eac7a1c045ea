// Gives the constant 1 and ends the call chain that starts in ProbeUpper.
int ProbeLower() { return 1; }
