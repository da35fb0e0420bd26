#pragma once

// Entry point of zuno-cli, kept in the library so tests can drive it.
int cliMain(int argc, char* argv[]);
