#include "CliCommand.h"

void addLiveViewCommands(CliCommandList&) {}
