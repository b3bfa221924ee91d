#pragma once
// The benchmark's chart: frame time along the timeline, with the 60 Hz
// frame and its half marked, and below it one lane per effect showing the
// spans of its events, so a slow stretch can be matched with what was
// drawn then. Written as SVG, which any browser shows.
#include <string>

#include "BenchReport.h"

std::string BenchChartSvg(const BenchResults& results);
