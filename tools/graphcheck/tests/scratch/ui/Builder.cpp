// Returns a constant without reaching into the widgets folder.
int BuilderValue() { return 5; }
