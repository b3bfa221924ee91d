#include "music/OwnRealFft.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "platform/Numbers.h"

namespace {

// n real samples as an n/2-point complex transform plus a split step.
class OwnRealFft final : public RealFft {
 public:
  explicit OwnRealFft(int size);
  void Execute() override;

 private:
  void GatherInBitReversedOrder();
  void RunButterflies();
  void SplitIntoRealSpectrum();

  int half_;  // the complex transform's size, Size() / 2
  std::vector<float> samples_;
  std::vector<std::complex<float>> bins_;
  // The complex transform's work, real and imaginary parts apart so that
  // the butterflies' inner loop runs over plain float arrays.
  std::vector<float> re_, im_;
  // Complex point j is packed from real samples 2 * order_[j] and the next.
  std::vector<uint32_t> order_;
  // The butterflies' twiddles e^(-i pi j / h) of the stage joining blocks
  // of h points, j = 0 .. h-1, stored from index h (each stage's contiguous).
  std::vector<float> stageCos_, stageSin_;
  // The split step's twiddles e^(-2 pi i k / n), k = 0 .. half_ / 2 - 1.
  std::vector<float> splitCos_, splitSin_;
};

uint32_t ReverseBits(uint32_t value, int bits) {
  uint32_t reversed = 0;
  for (int b = 0; b < bits; ++b) {
    reversed = (reversed << 1) | (value & 1);
    value >>= 1;
  }
  return reversed;
}

OwnRealFft::OwnRealFft(int size)
    : RealFft(size),
      half_(size / 2),
      samples_(static_cast<size_t>(size)),
      bins_(static_cast<size_t>(half_ + 1)),
      re_(static_cast<size_t>(half_)),
      im_(static_cast<size_t>(half_)),
      order_(static_cast<size_t>(half_)),
      stageCos_(static_cast<size_t>(half_)),
      stageSin_(static_cast<size_t>(half_)),
      splitCos_(static_cast<size_t>(half_ / 2)),
      splitSin_(static_cast<size_t>(half_ / 2)) {
  SetBuffers(samples_.data(), bins_.data());
  int bits = 0;
  while ((1 << bits) < half_) ++bits;
  for (int j = 0; j < half_; ++j) order_[j] = ReverseBits(static_cast<uint32_t>(j), bits);
  // Each twiddle from its own angle in double: no error piles up along a
  // recurrence, so large sizes stay as accurate as small ones.
  for (int h = 1; h < half_; h *= 2) {
    for (int j = 0; j < h; ++j) {
      double angle = kPi * j / h;
      stageCos_[h + j] = static_cast<float>(std::cos(angle));
      stageSin_[h + j] = static_cast<float>(-std::sin(angle));
    }
  }
  for (int k = 0; k < half_ / 2; ++k) {
    double angle = 2 * kPi * k / size;
    splitCos_[k] = static_cast<float>(std::cos(angle));
    splitSin_[k] = static_cast<float>(-std::sin(angle));
  }
}

void OwnRealFft::Execute() {
  GatherInBitReversedOrder();
  RunButterflies();
  SplitIntoRealSpectrum();
}

// z[j] = x[2j] + i x[2j+1], placed where decimation in time wants it.
void OwnRealFft::GatherInBitReversedOrder() {
  const float* x = samples_.data();
  for (int j = 0; j < half_; ++j) {
    uint32_t from = 2 * order_[j];
    re_[j] = x[from];
    im_[j] = x[from + 1];
  }
}

void OwnRealFft::RunButterflies() {
  float* re = re_.data();
  float* im = im_.data();
  // Blocks of one point join with the twiddle 1: no products.
  for (int j = 0; j + 1 < half_; j += 2) {
    float ar = re[j], ai = im[j];
    float br = re[j + 1], bi = im[j + 1];
    re[j] = ar + br;
    im[j] = ai + bi;
    re[j + 1] = ar - br;
    im[j + 1] = ai - bi;
  }
  for (int h = 2; h < half_; h *= 2) {
    const float* wr = stageCos_.data() + h;
    const float* wi = stageSin_.data() + h;
    for (int start = 0; start < half_; start += 2 * h) {
      float* ar = re + start;
      float* ai = im + start;
      float* br = ar + h;
      float* bi = ai + h;
      for (int j = 0; j < h; ++j) {
        // Written out rather than std::complex's product, which checks for
        // infinities and is several times slower.
        float tr = wr[j] * br[j] - wi[j] * bi[j];
        float ti = wr[j] * bi[j] + wi[j] * br[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
      }
    }
  }
}

// With Z the transform of z, the even samples' spectrum is
// E[k] = (Z[k] + conj Z[m-k]) / 2 and the odd samples' is
// O[k] = -i (Z[k] - conj Z[m-k]) / 2 (m = half_, indices mod m); then
// X[k] = E[k] + W^k O[k] with W = e^(-2 pi i / n), and X[m-k] = conj(E[k] -
// W^k O[k]), so each pass gives two bins.
void OwnRealFft::SplitIntoRealSpectrum() {
  const float* re = re_.data();
  const float* im = im_.data();
  std::complex<float>* out = bins_.data();
  out[0] = {re[0] + im[0], 0.0f};
  out[half_] = {re[0] - im[0], 0.0f};
  for (int k = 1; k < half_ / 2; ++k) {
    int mirror = half_ - k;
    float evenRe = 0.5f * (re[k] + re[mirror]);
    float evenIm = 0.5f * (im[k] - im[mirror]);
    float oddRe = 0.5f * (im[k] + im[mirror]);
    float oddIm = -0.5f * (re[k] - re[mirror]);
    float tr = splitCos_[k] * oddRe - splitSin_[k] * oddIm;
    float ti = splitCos_[k] * oddIm + splitSin_[k] * oddRe;
    out[k] = {evenRe + tr, evenIm + ti};
    out[mirror] = {evenRe - tr, ti - evenIm};
  }
  // The middle bin pairs with itself, and W^(m/2) = -i makes it conj Z[m/2].
  if (half_ >= 2) out[half_ / 2] = {re[half_ / 2], -im[half_ / 2]};
}

}  // namespace

std::unique_ptr<RealFft> MakeOwnRealFft(int size) {
  if (!IsSupportedFftSize(size)) return nullptr;
  return std::make_unique<OwnRealFft>(size);
}
