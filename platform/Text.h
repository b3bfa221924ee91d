#pragma once
// Names compared as the system's file names and keywords are: ASCII letters
// without regard to case, every other byte as it is.

// True when a and b are equal ignoring ASCII case; false when either is null.
bool EqualsIgnoringCase(const char* a, const char* b);
