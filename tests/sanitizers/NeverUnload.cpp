// Linked into every program of the sanitizer build: libraries are never
// unloaded, so a block that Mesa's software driver or SDL's EGL leaves
// behind is still named after its library when LeakSanitizer looks at
// exit, and lsan.supp can match it. (Unloaded, it would come from an
// "unknown module" that no suppression can name.)
//
// Every dlclose in the process, the system libraries' included, binds to
// this definition first: the program is the first place the dynamic linker
// looks. Nothing is released; a handle stays valid, as it must for a
// library that was opened more than once.
extern "C" int dlclose(void*) { return 0; }
