// Returns a constant and depends on no other source.
int CoreValue() { return 1; }
