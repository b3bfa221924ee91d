#pragma once
// The picture shown while the effects load: "loading.jpg" turning about the
// screen centre by half a turn over the whole loading, "loading_titre.jpg"
// still in the bottom right corner.

// Sets the drawing state and loads the two pictures.
void PrepareLoadingScreen();

// Draws one frame into the back buffer for the progress the current effect
// reported, the number of effects loaded before it and the number loaded in all.
void DrawLoadingFrame(float progress, float done, float total);

// The angle in degrees at which the loading picture is drawn.
float LoadingAngle(float progress, float done, float total);

// Releases the two pictures.
void ReleaseLoadingScreen();
