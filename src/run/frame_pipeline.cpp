/*
 * Prepares frames on a second thread and hands them to the worker in order through a small ring of
 * slots. A slot goes from free to filling, ready and taken, then back to free; the mutex guards
 * these states and the pass list, but not the reading of a frame. FrameSource wraps one pass: it
 * begins the pass, gives back the previous frame before taking the next, and drops the rest when
 * destroyed. Without a preparer it reads each frame directly.
 */
#include "run/frame_pipeline.h"

#include <new>
#include <utility>

#include "recording/frame_reader.h"

namespace mv {

// The version lets a spinning thread notice a change without the lock; the notification reaches
// one already asleep.
void FramePreparer::changed() {
    version_.fetch_add(1, std::memory_order_release);
    changed_.notify_all();
}

namespace {

inline void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A frame takes some 20 us to prepare or to detect, so the other thread often hands over within
// that: the waiting thread first spins for about as long (without the lock, never giving the
// processor away: a yield on a busy machine costs a whole time slice) before it sleeps, so that
// neither thread sleeps and is woken for every frame.
constexpr int kSpinPauses = 400;

}  // namespace

// Waits, with the lock held on entry and return, until `ready()`: first spinning briefly without
// the lock, then asleep.
template <class Ready>
void FramePreparer::awaitChange(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (ready()) return;
    // Read before the lock is released, so a change made right after the unlock already differs
    // from this value and ends the spin.
    const uint64_t seen = version_.load(std::memory_order_acquire);
    lock.unlock();
    for (int i = 0; i < kSpinPauses && version_.load(std::memory_order_acquire) == seen; ++i) {
        pauseBriefly();
    }
    lock.lock();
    // Tests the condition before sleeping, so a change that came during the spin is not lost, and
    // an unrelated one just leads to sleep.
    changed_.wait(lock, ready);
}

FramePreparer::FramePreparer() : thread_([this] { run(); }) {}

FramePreparer::~FramePreparer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        changed();
    }
    thread_.join();
}

FramePreparer::Slot* FramePreparer::freeSlot() {
    for (Slot& slot : slots_) {
        if (slot.state == SlotState::free) return &slot;
    }
    return nullptr;
}

void FramePreparer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Slot* slot = nullptr;
        Pass* pass = nullptr;
        awaitChange(lock, [&] {
            if (stop_) return true;
            slot = freeSlot();
            if (!slot) return false;
            // Passes are served in list order, and one whose frames are all handed out is skipped.
            // With a pass of two frames followed by another, the three slots get frames 0 and 1 of
            // the first and frame 0 of the second.
            for (Pass& p : passes_) {
                if (p.prepared < static_cast<int>(p.work->frames.size())) {
                    pass = &p;
                    return true;
                }
            }
            return false;
        });
        // Tested before the slot and pass are used, since a stop can end the wait with both still
        // null.
        if (stop_) return;
        slot->state = SlotState::filling;
        slot->pass = pass->id;
        slot->index = pass->prepared++;
        // The pass may be dropped while the frame is read; its description stays alive here,
        // and drop() waits for this fill before the recording can go.
        const std::shared_ptr<const FramePass> work = pass->work;
        const int frame = work->frames[static_cast<std::size_t>(slot->index)];
        // The worker can take and give back other frames during the read; the filling state keeps
        // this slot from being reused meanwhile.
        lock.unlock();
        bool filtered = true;
        bool failed = false;
        try {
            filtered = ReadFrame(*work->recording, work->geometry, work->preparation, frame,
                                 slot->traces, work->autoscaling);
        } catch (const std::bad_alloc&) {
            // Kept in the slot so that take() can throw it again on the worker's thread.
            failed = true;
        }
        lock.lock();
        slot->filtered = filtered;
        slot->failed = failed;
        slot->state = SlotState::ready;
        changed();
    }
}

FramePreparer::PassId FramePreparer::begin(const FramePass& pass) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (Pass& queued : passes_) {
        // Only the first pass still marked ahead is compared. A match keeps its prepared frames
        // and leaves later ones queued: after a guessed autoscale pass is taken over, the next
        // begin() compares the detection pass.
        if (!queued.ahead) continue;
        if (*queued.work == pass) {
            queued.ahead = false;
            return queued.id;
        }
        break;
    }
    // Not the guess: what was queued ahead would only hold the ring.
    std::vector<PassId> ahead;
    // The ids are collected first because dropLocked() erases from this list and may release the
    // lock while it waits.
    for (const Pass& queued : passes_) {
        if (queued.ahead) ahead.push_back(queued.id);
    }
    for (PassId id : ahead) dropLocked(lock, id);
    const PassId id = nextId_++;
    passes_.push_back(Pass{id, std::make_shared<const FramePass>(pass), 0, false});
    changed();
    return id;
}

std::vector<FramePreparer::PassId> FramePreparer::queueAhead(std::vector<FramePass> passes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PassId> ids;
    for (FramePass& pass : passes) {
        ids.push_back(nextId_);
        passes_.push_back(
            Pass{nextId_++, std::make_shared<const FramePass>(std::move(pass)), 0, true});
    }
    changed();
    return ids;
}

// Waits without a time limit, so the index must belong to the pass and not have been given back
// already.
FramePreparer::Frame FramePreparer::take(PassId id, int index) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot* found = nullptr;
    awaitChange(lock, [&] {
        for (Slot& slot : slots_) {
            if (slot.state == SlotState::ready && slot.pass == id && slot.index == index) {
                found = &slot;
                return true;
            }
        }
        return false;
    });
    if (found->failed) {
        // Freed here because the caller receives no frame that it could give back.
        found->state = SlotState::free;
        changed();
        throw std::bad_alloc();
    }
    found->state = SlotState::taken;
    return Frame{&found->traces, found->filtered};
}

void FramePreparer::giveBack(PassId id, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& slot : slots_) {
        if (slot.state == SlotState::taken && slot.pass == id && slot.index == index) {
            slot.state = SlotState::free;
        }
    }
    changed();
}

void FramePreparer::dropLocked(std::unique_lock<std::mutex>& lock, PassId id) {
    // Removed before the wait, which releases the lock: the preparer can then start no further
    // frame of this pass, and only a fill already under way remains.
    passes_.remove_if([id](const Pass& p) { return p.id == id; });
    changed_.wait(lock, [&] {
        for (const Slot& slot : slots_) {
            if (slot.state == SlotState::filling && slot.pass == id) return false;
        }
        return true;
    });
    for (Slot& slot : slots_) {
        // Taken slots are freed too, so a frame still held from this pass is no longer valid
        // afterwards.
        if (slot.pass == id && slot.state != SlotState::free) slot.state = SlotState::free;
    }
    changed();
}

void FramePreparer::drop(PassId id) {
    std::unique_lock<std::mutex> lock(mutex_);
    dropLocked(lock, id);
}

void FramePreparer::forget(const Recording* recording) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<PassId> reading;
    for (const Pass& pass : passes_) {
        if (pass.work->recording == recording) reading.push_back(pass.id);
    }
    for (PassId id : reading) dropLocked(lock, id);
}

FrameSource::FrameSource(FramePreparer* preparer, FramePass pass, FrameTraces& own)
    : preparer_(preparer), pass_(std::move(pass)), own_(own) {
    // Uses the member, as the parameter has been moved from.
    if (preparer_) id_ = preparer_->begin(pass_);
}

FrameSource::~FrameSource() {
    if (preparer_) preparer_->drop(id_);
}

const FrameTraces& FrameSource::next(bool& filtered) {
    const int index = index_++;
    if (!preparer_) {
        filtered =
            ReadFrame(*pass_.recording, pass_.geometry, pass_.preparation,
                      pass_.frames[static_cast<std::size_t>(index)], own_, pass_.autoscaling);
        return own_;
    }
    if (holding_) {
        // The third call has index 2, so it returns frame 1 to the ring before waiting for frame
        // 2.
        preparer_->giveBack(id_, index - 1);
        holding_ = false;
    }
    const FramePreparer::Frame frame = preparer_->take(id_, index);
    holding_ = true;
    filtered = frame.filtered;
    return *frame.traces;
}

}  // namespace mv
