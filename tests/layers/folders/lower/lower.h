/* Lets upper.cpp call into this folder; a bare declaration may be repeated legally. */
int ProbeLower();
