/*
 * Builds the help text and the advice on mapping a drive, both worded for the conventions of a
 * host. UsageTextFor joins the option list, the search summary, the PATH rules and the exit
 * statuses in that order, and UsageText does so for the host it runs on. The texts are literals,
 * so they follow a change in the search order or in a status only when edited by hand.
 */
#include "app/host_options_usage.h"

#include "app/host_options.h"

namespace {

constexpr const char* kPathAndDirectorySummary =
    "The DOS PATH is --path, else the PATH the configuration sets, else KELCONF_PATH.\n"
    "The current DOS directory follows the working directory when it lies on a drive,\n"
    "else the one the configuration's autoexec leaves. The manual page, kelconf(1),\n"
    "tells the whole order.\n";

// The short form of the search that the manual page gives in full.
std::string SearchSummary(HostConventions conventions) {
    // There is no default case, so a compiler that checks enum switches can point here when a
    // convention is added; kPosix leaves the switch for the text below it.
    switch (conventions) {
        case HostConventions::kWindows:
            return "Without --drive and --dosbox-conf, KELCONF_DRIVES gives the drives\n"
                   "(C=D:\\Games\\DOS;D=E:\\); without any of them, kelconf reads the first\n"
                   "emulator configuration that mounts a drive: dosbox.conf or dosbox-x.conf in "
                   "the\n"
                   "working folder, %LOCALAPPDATA%\\DOSBox\\dosbox-staging.conf, then\n"
                   "%LOCALAPPDATA%\\DOSBox\\dosbox-*.conf (newest version first).\n";
        case HostConventions::kPosix:
            break;
    }
    return "Without --drive and --dosbox-conf, KELCONF_DRIVES gives the drives\n"
           "(C=/home/u/dos;D=/mnt/cd); without any of them, kelconf reads the first\n"
           "emulator configuration that mounts a drive: dosbox.conf or dosbox-x.conf in the\n"
           "working directory, $XDG_CONFIG_HOME/dosbox/dosbox-staging.conf,\n"
           "~/.dosbox/dosbox-staging.conf, ~/.dosbox/dosbox-*.conf (newest version first),\n"
           "$XDG_CONFIG_HOME/dosbox-x/dosbox-x*.conf, else ~/.dosemu/drive_c is drive C:.\n";
}

}  // namespace

// The advice starts in lower case and ends without a full stop because its callers put it after ";
// " or "To go on, ".
std::string DriveAdvice(HostConventions conventions) {
    switch (conventions) {
        case HostConventions::kWindows:
            // In cmd, set splits at the first equals sign, so the variable's value is C=D:\DOS
            // without quotes, whereas PowerShell needs the value as a quoted string.
            return "map the folder that your DOS sees as a drive with --drive C=D:\\DOS, name the "
                   "emulator's configuration with --dosbox-conf FILE, or set the drives in cmd "
                   "with: set KELCONF_DRIVES=C=D:\\DOS, and in PowerShell with: "
                   "$env:KELCONF_DRIVES = \"C=D:\\DOS\"";
        case HostConventions::kPosix:
            break;
    }
    // The quotes matter: a shell would end the command at the semicolon between two drives.
    return "map the folder that your DOS sees as a drive with --drive C=DIR, name the emulator's "
           "configuration with --dosbox-conf FILE, or set KELCONF_DRIVES=\"C=DIR;D=DIR\"";
}

std::string UsageText() {
    return UsageTextFor(ConventionsOfThisHost());
}

std::string UsageTextFor(HostConventions conventions) {
    // 64 and 66 repeat kUsageErrorStatus and kImageRefusedStatus, and have to change with them.
    return OptionsHelpText() + "\n" + SearchSummary(conventions) + kPathAndDirectorySummary +
           "\n"
           "Exit status: 0 when done (also after a missing installation file in the\n"
           "dialogue); 1 when a report or a script finds the installation missing or\n"
           "damaged; the DOS error number after a failed read or write; 64 for wrong\n"
           "options; 65 for a refused value; 66 for a disk image that cannot be used; 74\n"
           "when the report cannot be written; 255 after Ctrl-C or the end of the input;\n"
           "128 and the signal's number after SIGHUP or SIGTERM.\n";
}
