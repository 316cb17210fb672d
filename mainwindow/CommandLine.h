#pragma once

// Answers --help and --version on the terminal and ends the program; returns, having changed
// nothing, when neither was asked. Needs no display, so it runs before the window's
// application object is made. Other arguments are left to that object.
void answerCommandLine(int argc, char* argv[]);
