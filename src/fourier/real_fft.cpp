/*
 * Owns a pair of FFTW plans, real to complex and back, together with the sample and spectrum
 * buffers they are bound to. A caller fills the samples, runs forward, works on the spectrum and
 * runs inverse, which overwrites the samples. Each object has a single pair of buffers, so two
 * threads must not use the same one at once.
 */
#include "fourier/real_fft.h"

#include <fftw3.h>

#include <mutex>
#include <new>
#include <utility>

namespace mv {

namespace {

// FFTW's planner is shared by the whole process and not reentrant: every plan is made and
// destroyed under this lock. It guards the library's state, not ours.
std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

RealFft::RealFft(std::size_t size) : size_(size) {
    // Odd sizes fail like a lack of memory. A size of 8 has 8 / 2 + 1 = 5 bins.
    if (size < 2 || size % 2 != 0) throw std::bad_alloc();
    samples_ = static_cast<float*>(fftwf_malloc(sizeof(float) * size));
    spectrum_ =
        static_cast<std::complex<float>*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1)));
    if (samples_ && spectrum_) {
        auto* out = reinterpret_cast<fftwf_complex*>(spectrum_);
        const int n = static_cast<int>(size);
        // Held only to the end of this block: release() below takes the same non-recursive mutex
        // and would deadlock if it were still held.
        const std::lock_guard<std::mutex> hold(plannerLock());
        // ESTIMATE leaves the buffers alone and picks the same algorithm every time.
        forwardPlan_ = fftwf_plan_dft_r2c_1d(n, samples_, out, FFTW_ESTIMATE);
        // The spectrum's contents are lost once the inverse has run.
        inversePlan_ = fftwf_plan_dft_c2r_1d(n, out, samples_, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (!forwardPlan_ || !inversePlan_) {
        // A constructor that throws gets no destructor call, so whatever was obtained is given
        // back here.
        release();
        throw std::bad_alloc();
    }
    for (std::size_t i = 0; i < size; ++i) samples_[i] = 0.0f;
}

// The plans stay valid because the buffers they point to keep their addresses; the source is left
// empty and must not be transformed.
RealFft::RealFft(RealFft&& other) noexcept
    : size_(std::exchange(other.size_, 0)),
      samples_(std::exchange(other.samples_, nullptr)),
      spectrum_(std::exchange(other.spectrum_, nullptr)),
      forwardPlan_(std::exchange(other.forwardPlan_, nullptr)),
      inversePlan_(std::exchange(other.inversePlan_, nullptr)) {}

RealFft& RealFft::operator=(RealFft&& other) noexcept {
    if (this != &other) {
        release();
        size_ = std::exchange(other.size_, 0);
        samples_ = std::exchange(other.samples_, nullptr);
        spectrum_ = std::exchange(other.spectrum_, nullptr);
        forwardPlan_ = std::exchange(other.forwardPlan_, nullptr);
        inversePlan_ = std::exchange(other.inversePlan_, nullptr);
    }
    return *this;
}

RealFft::~RealFft() {
    release();
}

void RealFft::release() noexcept {
    if (forwardPlan_ || inversePlan_) {
        const std::lock_guard<std::mutex> hold(plannerLock());
        if (forwardPlan_) fftwf_destroy_plan(static_cast<fftwf_plan>(forwardPlan_));
        if (inversePlan_) fftwf_destroy_plan(static_cast<fftwf_plan>(inversePlan_));
    }
    // Nulled so that a second release does nothing.
    forwardPlan_ = inversePlan_ = nullptr;
    if (samples_) fftwf_free(samples_);
    if (spectrum_) fftwf_free(spectrum_);
    samples_ = nullptr;
    spectrum_ = nullptr;
}

void RealFft::forward() {
    fftwf_execute(static_cast<fftwf_plan>(forwardPlan_));
}

void RealFft::inverse() {
    fftwf_execute(static_cast<fftwf_plan>(inversePlan_));
    // FFTW's inverse is unscaled, so a round trip would multiply the samples by the size.
    const float scale = 1.0f / static_cast<float>(size_);
    for (std::size_t i = 0; i < size_; ++i) samples_[i] *= scale;
}

}  // namespace mv
