#include "cli/CliCommand.h"

// `bulb`: being built.
void addTimedBulbCommands(CliCommandList&) {}
