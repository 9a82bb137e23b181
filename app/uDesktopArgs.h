#pragma once
// The desktop program's informational arguments: --help and --version are answered on standard output
// before any window, display or data folder is touched.

// True when AArgv holds --help (-h) or --version; the answer has then been printed and the program ends
// with exit code 0.
bool PrintDesktopInfo(int AArgc, char* AArgv[]);
