// The frames of a run prepared on a second thread: while the worker detects, measures and
// exports frame n, the preparer reads, converts, shifts, filters and differentiates frame n + 1
// into a small ring of three frames. Detection, its carried state, the display and every write
// stay on the worker; the preparer only reads the recording (positioned reads of a const
// Recording) and writes the ring slots it owns until it hands them over.
//
// A pass is one walk over frames of a recording with fixed preparation (the autoscale pass, the
// detection pass). The worker begins a pass, takes its frames in order and gives each back when
// done with it; a pass left early is dropped. Passes queued ahead of their run (the first passes
// of the batch's next recording, queued when the current one's detection starts) are taken over
// by the run only when their preparation is exactly the one the run asks for; otherwise they are
// dropped and the run's own queued, so a wrong guess costs time, never a result.
//
// Thread rules: every member is called by the worker thread (the one that runs the batch); the
// preparer's own thread is started by the constructor and joined by the destructor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "params/detect_params.h"
#include "recording/frame_geometry.h"
#include "recording/frame_preparation.h"
#include "recording/frame_traces.h"
#include "recording/recording.h"

namespace mv {

// What the frames of one pass are prepared from: everything ReadFrame is given. Two equal
// passes prepare the same frames the same way.
struct FramePass {
    const Recording* recording = nullptr;
    FrameGeometry geometry;
    FramePreparation preparation;
    std::vector<int> frames;
    bool autoscaling = false;

    bool operator==(const FramePass&) const = default;
};

class FramePreparer {
  public:
    static constexpr int kSlots = 3;
    using PassId = uint64_t;

    // A prepared frame, the worker's until given back.
    struct Frame {
        const FrameTraces* traces = nullptr;
        bool filtered = true;  // false: the filter's scratch could not be had (left unfiltered)
    };

    FramePreparer();
    ~FramePreparer();
    FramePreparer(const FramePreparer&) = delete;
    FramePreparer& operator=(const FramePreparer&) = delete;

    // Queues `pass` for the run now starting, or takes over the first pass queued ahead when it
    // equals `pass` (passes queued ahead that do not are dropped).
    PassId begin(const FramePass& pass);
    // Queues passes ahead of their run; their ids, in order.
    std::vector<PassId> queueAhead(std::vector<FramePass> passes);
    // Frame `index` of pass `id` (indexes taken in order from 0), waiting until it is prepared.
    // Throws std::bad_alloc when its buffers could not be had.
    Frame take(PassId id, int index);
    // Gives the frame last taken of pass `id` back to the ring.
    void giveBack(PassId id, int index);
    // Drops the rest of pass `id`; returns when the preparer no longer touches it.
    void drop(PassId id);
    // Drops every pass that reads `recording` (before it is closed).
    void forget(const Recording* recording);

    // Called by the run when its detection starts, with the parameters it runs with: the batch
    // queues the next recording's first passes here.
    void setLookahead(std::function<void(const DetectParams&)> lookahead) {
        lookahead_ = std::move(lookahead);
    }
    void detectionStarting(const DetectParams& params) {
        if (lookahead_) lookahead_(params);
    }

  private:
    struct Pass {
        PassId id = 0;
        std::shared_ptr<const FramePass> work;
        int prepared = 0;  // frames handed to the preparer so far
        bool ahead = false;
    };
    enum class SlotState { free, filling, ready, taken };
    struct Slot {
        FrameTraces traces;
        SlotState state = SlotState::free;
        PassId pass = 0;
        int index = -1;
        bool filtered = true;
        bool failed = false;
    };

    void run();
    void dropLocked(std::unique_lock<std::mutex>& lock, PassId id);
    Slot* freeSlot();
    // Every change of the passes or slots, made under the lock: bumps the version and wakes.
    void changed();
    template <class Ready>
    void awaitChange(std::unique_lock<std::mutex>& lock, Ready ready);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<uint64_t> version_{0};
    std::list<Pass> passes_;  // in order of preparation
    Slot slots_[kSlots];
    PassId nextId_ = 1;
    bool stop_ = false;
    std::function<void(const DetectParams&)> lookahead_;
    std::thread thread_;  // last: started when the rest is ready
};

// The frames of one pass in order, read on the calling thread without a preparer (one thread)
// or taken from it. Leaving it drops what is left of the pass.
class FrameSource {
  public:
    FrameSource(FramePreparer* preparer, FramePass pass, FrameTraces& own);
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    // The next frame of the pass; `filtered` false when it was left unfiltered (the caller
    // beeps). Valid until the next call or the end of the source.
    const FrameTraces& next(bool& filtered);

  private:
    FramePreparer* preparer_;
    FramePass pass_;
    FrameTraces& own_;
    FramePreparer::PassId id_ = 0;
    int index_ = 0;
    bool holding_ = false;
};

}  // namespace mv
