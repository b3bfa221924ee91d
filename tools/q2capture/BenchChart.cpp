/*
 * Draws a benchmark run as one SVG picture, returned as text: two frame-time curves on top and a
 * lane of events for each effect below, all on one time axis. The scales for time and milliseconds
 * are settled first, from the run's range and its slowest frame, and the plotted times then go
 * through them. SVG paints in document order, so the order of the appends is the stacking order:
 * background, grid, budget lines, curves. No state is kept between calls.
 */
#include "BenchChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Lengths in SVG units. The total height isn't among them because it grows with the effects: 340
// for the fixed parts plus 18 a lane, so 394 for three effects.
constexpr double kWidth = 1000;
constexpr double kLeft = 110;  // room for the effects' names
constexpr double kRight = 20;
constexpr double kTop = 40;
constexpr double kPlotHeight = 260;
constexpr double kAxisHeight = 30;
constexpr double kLaneHeight = 18;
constexpr double kBottom = 10;

const char* const kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// Takes numbers only, as doubles, so whole numbers are printed with %.0f. Output beyond 255
// characters is cut, which is why names and colours are appended outside it.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// Works character by character, so the ampersands it writes itself are not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// A step from the list that gives at most `most` ticks over the span.
double TickStep(double span, const std::vector<double>& steps, int most) {
  // The steps must be in ascending order and not empty: the first that fits is the finest. If none
  // fits, the last is multiplied up: a span of 1000 with a last step of 100 and at most 8 ticks
  // gives 200.
  for (double step : steps)
    if (span / step <= most) return step;
  return steps.back() * std::ceil(span / (steps.back() * most));
}

}  // namespace

std::string BenchChartSvg(const BenchResults& r) {
  double plotWidth = kWidth - kLeft - kRight;
  double lanesTop = kTop + kPlotHeight + kAxisHeight;
  double height = lanesTop + kLaneHeight * static_cast<double>(r.effects.size()) + kBottom;
  // At least 1, so that an empty range doesn't divide by zero in the time scale.
  double span = std::max<double>(1, static_cast<double>(r.toMs - r.fromMs));
  auto x = [&](double t) { return kLeft + (std::clamp(t, double(r.fromMs), double(r.toMs)) - r.fromMs) / span * plotWidth; };

  // Starting from the 60 Hz frame keeps that budget line on the chart even when every frame is
  // faster.
  double slowest = kFrame60HzMs;
  for (const BenchFrame& frame : r.frames) slowest = std::max({slowest, frame.frameMs, frame.frameCpuMs});
  double msStep = TickStep(slowest * 1.1, {1, 2, 5, 10, 20, 50, 100}, 8);
  // Rounded up to a whole step above 10% headroom: a slowest frame of 16.7 ms gives steps of 5 and
  // a top of 20.
  double msTop = msStep * std::ceil(slowest * 1.1 / msStep);
  auto y = [&](double ms) { return kTop + kPlotHeight * (1 - std::min(ms, msTop) / msTop); };

  std::string svg = Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                           "font-family=\"sans-serif\" font-size=\"11\">\n",
                           kWidth, height);
  svg += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", kWidth, height);
  TimeStats whole = EffectStats(r, -1);
  svg += Format("<text x=\"%.0f\" y=\"20\" font-size=\"14\">Frame time along the timeline (ms): "
                "median %.2f, 99th percentile %.2f, max %.2f</text>\n",
                kLeft, whole.medianMs, whole.p99Ms, whole.maxMs);
  svg += Format("<text x=\"%.0f\" y=\"34\">black: as it passed; <tspan fill=\"#1f77b4\">blue: processor "
                "time of all threads</tspan></text>\n",
                kLeft);

  // Axes with their ticks.
  for (double ms = 0; ms <= msTop + 1e-9; ms += msStep) {
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e0e0e0\"/>\n", kLeft, y(ms),
                  kLeft + plotWidth, y(ms));
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n", kLeft - 4, y(ms) + 4, ms);
  }
  double tStep = TickStep(span, {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 60000}, 16);
  // Starts at the first multiple of the step inside the range: from 1250 ms with a step of 500, at
  // 1500.
  for (double t = std::ceil(r.fromMs / tStep) * tStep; t <= r.toMs; t += tStep) {
    // Runs on down through the lanes, so that events can be read against the same times.
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e0e0e0\"/>\n", x(t), kTop, x(t),
                  height - kBottom);
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%g s</text>\n", x(t),
                  kTop + kPlotHeight + 16, t / 1000);
  }
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"black\"/>\n",
                kLeft, kTop, plotWidth, kPlotHeight);

  // The budget lines.
  const struct {
    double ms;
    const char* colour;
    const char* label;
  } budgets[] = {{kFrame60HzMs, "#d62728", "60 Hz frame, 16.7 ms"}, {kFrame60HzMs / 2, "#ff7f0e", "half, 8.3 ms"}};
  for (const auto& budget : budgets) {
    if (budget.ms > msTop) continue;
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke-dasharray=\"6 4\" ", kLeft,
                  y(budget.ms), kLeft + plotWidth, y(budget.ms));
    svg += std::string("stroke=\"") + budget.colour + "\"/>\n";
    // A white outline keeps the label readable over the curve.
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" stroke=\"white\" stroke-width=\"3\" "
                  "paint-order=\"stroke\" ",
                  kLeft + plotWidth - 4, y(budget.ms) - 4);
    svg += std::string("fill=\"") + budget.colour + "\">" + budget.label + "</text>\n";
  }

  // The frame times: processor time in blue under the wall clock's in black.
  svg += "<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1\" points=\"";
  for (const BenchFrame& frame : r.frames)
    svg += Format("%.1f,%.1f ", x(static_cast<double>(frame.t)), y(frame.frameCpuMs));
  svg += "\"/>\n";
  svg += "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1\" points=\"";
  for (const BenchFrame& frame : r.frames) svg += Format("%.1f,%.1f ", x(static_cast<double>(frame.t)), y(frame.frameMs));
  svg += "\"/>\n";

  // One lane per effect with its events.
  for (size_t i = 0; i < r.effects.size(); ++i) {
    const BenchEffect& effect = r.effects[i];
    // Colours repeat after ten effects.
    const char* colour = kPalette[i % (sizeof kPalette / sizeof kPalette[0])];
    double top = lanesTop + kLaneHeight * static_cast<double>(i);
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kLeft - 4, top + kLaneHeight - 5) +
           Escaped(effect.name) + "</text>\n";
    for (const BenchSpan& event : effect.events) {
      // Events that only touch the range's edge are left out too.
      if (event.end <= r.fromMs || event.start >= r.toMs || event.layer < 0) continue;
      // The time scale clamps, so an event reaching past the range is cut at the plot's edge.
      double left = x(event.start), right = x(event.end);
      // At least one unit wide: over 20 s, a 10 ms event would be only 0.4 wide.
      svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" ", left, top + 2,
                    std::max(1.0, right - left), kLaneHeight - 4);
      svg += std::string("fill=\"") + colour + "\" fill-opacity=\"0.6\" stroke=\"" + colour + "\">";
      // The tooltip gives the event's own times, not the clamped ones.
      svg += "<title>" + Escaped(effect.name) +
             Format(" on layer %.0f, %.0f to %.0f ms</title></rect>\n", event.layer, event.start, event.end);
    }
  }
  svg += "</svg>\n";
  return svg;
}
