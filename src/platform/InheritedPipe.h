#pragma once
// The write end of a pipe that a launcher hands down to this program, named by an environment
// variable.

// Its descriptor, once: -1 when the variable names none (no launcher, a stray value, or the
// end taken already). Only the write end of a pipe is taken, so a stray value never reaches
// another file; it is not inherited by the programs this one starts.
int TakeInheritedPipe(const char* variable);
