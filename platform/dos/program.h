// Starting a program by its file name and waiting until it ends, as DOS does
// for the accessories. Built-in programs (the calculator and the calendar of
// this system) are registered by name; any other name is looked for in the
// current directory and then along PATH, and started directly, never through a
// command interpreter, with no arguments.
#pragma once

using DosBuiltinProgram = void (*)();

// Names compare without regard to case, as DOS file names do. A second
// registration of a name replaces the first; nullptr removes it.
void dos_register_program(const char* name, DosBuiltinProgram program);

// Exit status of the program (0 for a built-in one), or -1 when it could not be
// started: unknown name, not found, or a name that is not a plain file name
// (empty, or holding a path separator).
int dos_run_program(const char* name);
