#include "CliCommand.h"

void addCardCommands(CliCommandList&) {}
