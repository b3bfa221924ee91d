#pragma once
// Hands a file the program has just written for the user (a screenshot) to
// them: natively it is already where they look for it, in the current
// folder; in the browser it is offered as a download.
void OfferSavedFile(const char* path);
