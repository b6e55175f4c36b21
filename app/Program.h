#pragma once

// The whole program: reads the command line, then runs the tray program, a headless check, or prints.
int RunProgram(int argc, char** argv);
