#pragma once
// The credits effect's outlines: a circle and stars of 3 to 8 points, as
// closed Bézier curves in file units (one unit is 100 screen units at scale
// 1), centred on the origin, first anchor straight up.
#include <string>
#include <vector>

#include "effects/Outline.h"

// A circle of `radius` from eight anchors.
std::vector<OutlinePoint> MakeCircleOutline(float radius);
// A star of `points` tips (3 or more): straight edges between outer tips and
// inner corners.
std::vector<OutlinePoint> MakeStarOutline(int points, float outer, float inner);
// By name: "cercle" or "circle", or "etoileN" / "starN" with N from 3 to 8.
// False for any other name.
bool OutlineByName(const std::string& name, std::vector<OutlinePoint>* points);
