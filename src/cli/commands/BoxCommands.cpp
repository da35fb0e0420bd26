#include "CliCommand.h"

void addBoxCommands(CliCommandList&) {}
