// Gives the constant 3 and needs no header or function from another folder.
int ProbePlain() { return 3; }
