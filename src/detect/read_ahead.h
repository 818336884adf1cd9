// A window reader that reads the next window on a thread of its own while the caller works on
// the one it has: the deconvolution filters its blocks one after the other, each a fixed step on
// from the last, so the read and the means of the next block overlap the filter of this one.
// The windows are the reader's to the bit (the same calls, on another thread), so the results
// do not depend on it.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

namespace mv {

class ReadAhead {
  public:
    // Fills out[0 .. count-1] with the window from `first`; `scratch` (one per thread) holds
    // what the fill needs between calls. Called on the caller's thread and on the helper, never
    // both with the same scratch.
    struct Scratch {
        std::vector<float> fine, hum;
        std::vector<unsigned char> buffer;
    };
    using Fill = std::function<void(int64_t first, int count, float* out, Scratch& scratch)>;

    // `end`: no window is read ahead from there on.
    ReadAhead(Fill fill, int64_t end);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The window, from the one read ahead when it is that one; then the next one (the same
    // step on as from the last call to this one, when that step is forward) is started.
    void read(int64_t first, int count, float* out);

  private:
    Fill fill_;
    int64_t end_ = 0;
    Scratch own_, ahead_;
    std::future<void> pending_;
    int64_t nextFirst_ = -1;
    int nextCount_ = 0;
    std::vector<float> next_;
    int64_t lastFirst_ = -1;
    int lastCount_ = 0;
};

}  // namespace mv
