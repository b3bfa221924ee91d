#include "music/FftwRealFft.h"

#include <fftw3.h>

#include <complex>
#include <mutex>

namespace {

// FFTW's planner is not thread-safe: plans are made and destroyed under
// this lock, and the planner's own state is let go with the last plan.
std::mutex plannerMutex;
int livePlans = 0;

class FftwRealFft final : public RealFft {
 public:
  FftwRealFft(int size, float* samples, fftwf_complex* bins, fftwf_plan plan)
      : RealFft(size), samples_(samples), bins_(bins), plan_(plan) {
    // fftwf_complex is float[2], laid out as std::complex<float>.
    SetBuffers(samples_, reinterpret_cast<std::complex<float>*>(bins_));
  }
  ~FftwRealFft() override {
    std::lock_guard<std::mutex> lock(plannerMutex);
    fftwf_destroy_plan(plan_);
    fftwf_free(samples_);
    fftwf_free(bins_);
    // Nothing of FFTW's is left for the leak check at exit.
    if (--livePlans == 0) fftwf_cleanup();
  }
  void Execute() override { fftwf_execute(plan_); }

 private:
  float* samples_;
  fftwf_complex* bins_;
  fftwf_plan plan_;
};

}  // namespace

std::unique_ptr<RealFft> MakeFftwRealFft(int size) {
  if (!IsSupportedFftSize(size)) return nullptr;
  std::lock_guard<std::mutex> lock(plannerMutex);
  // FFTW's own allocation: aligned for its vector code.
  float* samples = fftwf_alloc_real(static_cast<size_t>(size));
  fftwf_complex* bins = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
  fftwf_plan plan = samples && bins ? fftwf_plan_dft_r2c_1d(size, samples, bins, FFTW_ESTIMATE) : nullptr;
  if (!plan) {
    fftwf_free(samples);
    fftwf_free(bins);
    return nullptr;
  }
  ++livePlans;
  return std::make_unique<FftwRealFft>(size, samples, bins, plan);
}
