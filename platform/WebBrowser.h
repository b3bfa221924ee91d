#pragma once
// Opens a web address in the user's browser (SDL_OpenURL: xdg-open on
// Linux). Returns false, after a line on stderr, when that failed.
bool OpenInWebBrowser(const char* url);
