// Gives the constant 2 without input or state, so repeated calls agree.
int ProbePart() { return 2; }
