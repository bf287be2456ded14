// Returns a constant, with no include of its own.
int ParamsValue() { return 3; }
