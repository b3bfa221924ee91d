#include "app/CommandLine.h"

int main(int argc, char** argv) { return DemoCommand(argc - 1, argv + 1); }
