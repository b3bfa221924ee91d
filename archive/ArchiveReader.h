#pragma once
// Takes one named member out of a RAR (1.5 to 2.x block format) archive.

// Extracts the member `name` of `archive` into a new malloc'ed buffer owned
// by the caller (release with free). Names match ignoring letter case, with
// "\" and "/" counting as the same character. `password` may be null.
// Returns non-zero on success; on failure *buffer is null and *size 0.
int ExtractFile(unsigned char** buffer, unsigned* size, const char* name, const char* archive,
                const char* password);
