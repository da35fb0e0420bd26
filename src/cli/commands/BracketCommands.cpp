#include "cli/CliCommand.h"

// `bracket`: being built.
void addBracketCommands(CliCommandList&) {}
