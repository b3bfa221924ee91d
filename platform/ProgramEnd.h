#pragma once
// Tells whoever runs the program that it has finished, with its exit
// status: natively nothing (the process ends and its parent sees the
// status); in the browser the page, which stays, learns it and offers a
// replay (or shows why it stopped).
void AnnounceProgramEnd(int exitStatus);
