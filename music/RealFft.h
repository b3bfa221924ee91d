#pragma once
// The forward FFT of real samples the music analysis takes its spectrum
// from, behind one interface with two engines:
//   kFftw  FFTW's single-precision real-to-complex plan (FFTW_ESTIMATE), the
//          native build's engine; present only when built with Q2_FFT=fftw.
//   kOwn   this program's own radix-2 transform (OwnRealFft.h), always
//          present; the engine of builds without FFTW (Q2_FFT=own).
// Both give the unnormalised transform X[k] = sum_j x[j] e^(-2 pi i j k / n)
// for k = 0 .. n/2 (the other half mirrors it), in float.
//
// Use: make one transform per size and keep it; fill Input(), call
// Execute(), read Output(). Execute allocates nothing. Making and dropping
// transforms is safe from any thread; one transform belongs to one thread
// at a time.
#include <complex>
#include <memory>

enum class FftEngine { kFftw, kOwn };

// The sizes every engine takes: powers of two from 2 to 2^20.
constexpr int kMinFftSize = 2;
constexpr int kMaxFftSize = 1 << 20;
bool IsSupportedFftSize(int size);

class RealFft {
 public:
  virtual ~RealFft() = default;
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int Size() const { return size_; }
  // Size() samples to transform; Execute may overwrite them.
  float* Input() const { return input_; }
  // Size() / 2 + 1 bins, valid after Execute until the next Execute.
  const std::complex<float>* Output() const { return output_; }
  virtual void Execute() = 0;

 protected:
  explicit RealFft(int size) : size_(size) {}
  // An engine hands out its buffers once, when it has made them.
  void SetBuffers(float* input, std::complex<float>* output) {
    input_ = input;
    output_ = output;
  }

 private:
  int size_;
  float* input_ = nullptr;
  std::complex<float>* output_ = nullptr;
};

// The engine this build uses: kFftw with Q2_FFT=fftw, else kOwn.
FftEngine DefaultFftEngine();
// False for kFftw in a build without FFTW.
bool HasFftEngine(FftEngine engine);
// A transform of size points by engine; null for a size IsSupportedFftSize
// refuses, for an engine this build lacks, or when FFTW cannot plan it.
std::unique_ptr<RealFft> MakeRealFft(FftEngine engine, int size);

// "fftw" or "own", as Q2_FFT spells them.
const char* FftEngineName(FftEngine engine);
