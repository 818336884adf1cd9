// A real-to-complex Fourier transform of one fixed length, and its inverse, over FFTW3 in single
// precision.
//
// Each object makes its two plans once, when it is made (FFTW_ESTIMATE: the same plans, hence
// the same rounding, on every run), and owns its aligned buffers; transforms run on those
// buffers only. Making the plans takes a process-wide lock, because FFTW's planner keeps state
// of its own and is not safe to call from two threads at once; transforms need no lock, so one
// object per thread computes in parallel with the others. Movable, not copyable.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace mv {

class RealFft {
  public:
    // A transform of `size` samples (size >= 2; even sizes only). Throws std::bad_alloc when the
    // buffers or plans cannot be had.
    explicit RealFft(std::size_t size);
    RealFft(RealFft&& other) noexcept;
    RealFft& operator=(RealFft&& other) noexcept;
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    ~RealFft();

    std::size_t size() const { return size_; }
    std::size_t bins() const { return size_ / 2 + 1; }  // spectrum length: 0 .. size/2

    // The time samples (size()) and the spectrum (bins()), both owned by the object.
    std::span<float> samples() { return {samples_, size_}; }
    std::span<std::complex<float>> spectrum() { return {spectrum_, bins()}; }

    // samples() -> spectrum(); samples() is left as it was.
    void forward();
    // spectrum() -> samples(), scaled by 1/size so that inverse(forward(x)) = x; spectrum() is
    // overwritten.
    void inverse();

  private:
    void release() noexcept;

    std::size_t size_ = 0;
    float* samples_ = nullptr;
    std::complex<float>* spectrum_ = nullptr;
    void* forwardPlan_ = nullptr;
    void* inversePlan_ = nullptr;
};

}  // namespace mv
