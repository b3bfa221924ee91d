// How far apart two frames are, and whether that is within what the web
// build may differ from q2capture: its pictures are decoded by stb_image
// (libjpeg-turbo natively), its music by stb_vorbis, and its frames come at
// other times, so grain, flicker and sparkles fall elsewhere. A missing
// layer or a wrong colour moves far more than that.
//
// meanDifference: the mean absolute difference over every channel of every
// pixel (0..255); farPixels: the share of pixels where some channel differs
// by more than kFarDifference.
export const kFarDifference = 48;
export const kTolerance = {meanDifference: 2, farPixels: 0.02};

export function frameDistance(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let sum = 0, far = 0;
  const pixels = a.width * a.height;
  for (let i = 0; i < pixels; ++i) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgb[i * 3 + c] - b.rgb[i * 3 + c]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > kFarDifference) ++far;
  }
  return {meanDifference: sum / (pixels * 3), farPixels: far / pixels};
}

export function withinTolerance(distance, tolerance = kTolerance) {
  return distance.meanDifference <= tolerance.meanDifference && distance.farPixels <= tolerance.farPixels;
}

export function describe(distance) {
  return `mean difference ${distance.meanDifference.toFixed(2)}, ${(100 * distance.farPixels).toFixed(2)}% of pixels far apart`;
}
