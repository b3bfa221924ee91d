/*
 * Ignores the path and leaves the written file as it is.
 */
#include "platform/SavedFile.h"

void OfferSavedFile(const char*) {}
