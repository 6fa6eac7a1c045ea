// Gives 4, so its result can be told from ProbePlain's 3.
int ProbePlainSecond() { return 4; }
