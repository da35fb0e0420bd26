#include "cli/CliCommand.h"

// `timelapse`: being built.
void addTimeLapseCommands(CliCommandList&) {}
