#include "cli/CliCommand.h"

// `stack`: being built.
void addStackCommands(CliCommandList&) {}
