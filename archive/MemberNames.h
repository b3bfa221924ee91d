#pragma once
// How member names are matched, everywhere the archive is read by name:
// ASCII letters in any case, and "\", "/" and "_" all counting as the same
// character, so "Scenes/Intro.sc" finds the member "scenes\intro.sc".

// True when the two names are the same member name. Only the first 512
// characters of each take part.
bool MemberNamesEqual(const char* a, const char* b);

// True when `name` matches the shell pattern: "*" stands for any run of
// characters (folder separators included), "?" for any one character,
// "[abc]", "[a-z]" and "[!abc]" (or "[^abc]") for one character of a set or
// outside it; every other character matches itself as MemberNamesEqual
// compares. A "[" without its "]" is an ordinary character.
bool MemberNameMatches(const char* pattern, const char* name);
