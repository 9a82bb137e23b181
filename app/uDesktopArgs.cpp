/*
 * Answers the desktop program's --help, -h and --version with plain C standard output, so the
 * answer needs nothing but the argument list and the version string.
 */
#include "uDesktopArgs.h"

#include "uSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const Usage =
    "usage: tavolind [localdata | -localdata] [--help] [--version]\n"
    "\n"
    "Tavolind keeps the meetings, agenda items and documents of council information servers for reading,\n"
    "annotating and searching offline. One app password protects everything on disk.\n"
    "\n"
    "Arguments:\n"
    "  localdata, -localdata  as the first argument: keep all data below the current folder instead of\n"
    "                         $XDG_DATA_HOME/Ozk/Tavolind (default ~/.local/share/Ozk/Tavolind)\n"
    "  --help, -h             print this usage and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "One program runs per data folder: a second start brings the running one's window to the front.\n"
    "Updates: in a program folder the user can write, a downloaded update is installed at the next start\n"
    "after its signature is checked, by starting the installer with \"/update\". A system-wide install\n"
    "(the Debian package) is updated by the package manager.\n"
    "\n"
    "The command-line program: tavolind-cli --help. Manual: man tavolind\n";

} // namespace

// Scans every argument from index 1 on, so a flag counts in any position; the first match wins,
// for example "--version --help" prints only the version. Matching is exact, so "--help=x" is not
// recognised. Returns false without printing anything when no flag is found.
bool PrintDesktopInfo(int AArgc, char* AArgv[]) {
    for (int i = 1; i < AArgc; ++i) {
        if (std::strcmp(AArgv[i], "--version") == 0) {
            std::printf("tavolind %s\n", qUtf8Printable(GetAppVersion()));
            return true;
        }
        if (std::strcmp(AArgv[i], "--help") == 0 || std::strcmp(AArgv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return true;
        }
    }
    return false;
}
