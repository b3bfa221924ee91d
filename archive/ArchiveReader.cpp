#include "archive/ArchiveReader.h"

// Not built yet: every extraction fails.
int ExtractFile(unsigned char** buffer, unsigned* size, const char*, const char*, const char*) {
  *buffer = nullptr;
  *size = 0;
  return 0;
}
