// Returns a constant and includes nothing, in the audio folder.
int MixerValue() { return 4; }
