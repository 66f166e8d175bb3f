#pragma once
// Hands a text to another program: a file to a text editor, a link to the
// desktop's opener. The program is started directly with the text as its one
// argument, never through a shell, so no character of the text is read as
// shell syntax.

#include <string>

namespace Engine {

// Starts `program` (looked up on PATH when it has no "/") with `argument` as
// its single argument and returns the child's process id without waiting.
// Throws IOError when the program cannot be started. Children that have
// ended are reaped on the next call.
int Launch(const std::string& program, const std::string& argument);

// Waits for every child that `Launch` started and has not been reaped; the
// exit status of the last one (-1 when there was none).
int WaitForLaunched();

}  // namespace Engine
