#pragma once
// The timeline script and the shared tokenizer.

// Splits text in place into tokens separated by space, TAB and LF; a token
// may be double-quoted. A non-null argument starts a new scan, null
// continues the current one. Returns null when the text is exhausted.
// Not reentrant: one scan at a time for the whole program.
char* NextToken(char* text);

// Creates one event per "@" command of the text (changed in place; it must
// outlive the events). Prints "Effet <name>" for each recognised command.
void ParseScript(char* text);

// Reads "script.txt" through the data files, parses it and returns the text,
// which stays allocated for the whole run; null when missing or empty.
char* LoadScript();

// atoi for a token that may be missing.
int TokenToInt(const char* token);
// atof for a token that may be missing.
float TokenToFloat(const char* token);
