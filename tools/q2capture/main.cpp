/*
 * Passes the arguments, without the program name, to CaptureMain.
 */
#include "Capture.h"

int main(int argc, char** argv) { return CaptureMain(argc - 1, argv + 1); }
