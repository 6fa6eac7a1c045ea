// Gives the constant 6, a result that no other probe here shares.
int ProbePartExtra() { return 6; }
