#include "CliCommand.h"

void addStorageCommands(CliCommandList&) {}
