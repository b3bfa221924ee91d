#pragma once
// Where the 640 × 480 picture lands in a window of any size: as large as
// fits with its 4:3 aspect kept, centred, the rest left black. Also the
// plain resampling that brings a shown picture of another size back to
// 640 × 480. Pure functions, no OpenGL.

// A rectangle in window pixels, counted from the window's top left.
struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

bool operator==(const PictureRect& a, const PictureRect& b);

// The picture's place in a window of windowWidth × windowHeight: full
// height and centred across when the window is wider than 4:3, else full
// width and centred down. Never smaller than 1 × 1; an empty window gives
// an empty rectangle.
PictureRect FitPicture(int windowWidth, int windowHeight, int pictureWidth = 640, int pictureHeight = 480);

// Resamples RGB rows (3 bytes a pixel, no padding) from one size to another
// by averaging the source pixels each target pixel covers (at least the
// nearest one), so a larger picture is reduced without aliasing.
void ResampleRgb(const unsigned char* source, int sourceWidth, int sourceHeight, unsigned char* target,
                 int targetWidth, int targetHeight);

// Reduces a picture drawn factor times larger each way to targetWidth ×
// targetHeight RGB rows: each target pixel is the rounded mean of the
// factor × factor source pixels it stands for.
void ReduceRgbByBox(const unsigned char* source, int factor, unsigned char* target, int targetWidth,
                    int targetHeight);

// Lays the picture (pictureWidth × pictureHeight RGB rows) into a frame of
// frameWidth × frameHeight at the place FitPicture gives, black around it:
// enlarged bilinearly, reduced by ResampleRgb. Both bottom row first (or
// both top row first); an odd row of bar goes to the frame's bottom.
void PlacePicture(const unsigned char* picture, int pictureWidth, int pictureHeight, unsigned char* frame,
                  int frameWidth, int frameHeight, bool bottomRowFirst = true);
