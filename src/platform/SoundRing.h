#pragma once
// Private to the live sound layer: decoded stereo frames from one producer (a stream's worker) to
// one consumer (the device callback). The positions only grow; each side writes only its own, so
// neither side ever waits for the other.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class SoundRing {
  public:
    explicit SoundRing(size_t frames) : capacity_(frames), samples_(new float[frames * 2]) {}

    // Producer side.
    size_t writable() const {
        return capacity_ - size_t(written_.load(std::memory_order_relaxed) -
                                  read_.load(std::memory_order_acquire));
    }
    // `frames` must not exceed writable().
    void write(const float* source, size_t frames) {
        uint64_t position = written_.load(std::memory_order_relaxed);
        size_t at = size_t(position % capacity_);
        size_t first = std::min(frames, capacity_ - at);
        std::memcpy(&samples_[at * 2], source, first * 2 * sizeof(float));
        std::memcpy(&samples_[0], source + first * 2, (frames - first) * 2 * sizeof(float));
        written_.store(position + frames, std::memory_order_release);
    }

    // Producer side: the position after the last frame written.
    uint64_t writtenPosition() const { return written_.load(std::memory_order_relaxed); }

    // Consumer side: the position of the next frame to mix.
    uint64_t readPosition() const { return read_.load(std::memory_order_relaxed); }
    // Consumer side: drops every frame before `position` that has not been mixed yet.
    void skipTo(uint64_t position) {
        if (read_.load(std::memory_order_relaxed) < position) {
            read_.store(position, std::memory_order_release);
        }
    }
    size_t readable() const {
        return size_t(written_.load(std::memory_order_acquire) -
                      read_.load(std::memory_order_relaxed));
    }
    // Adds up to `frames` frames onto `mix`; returns how many there were.
    size_t mixInto(float* mix, size_t frames) {
        uint64_t position = read_.load(std::memory_order_relaxed);
        size_t count =
            std::min(frames, size_t(written_.load(std::memory_order_acquire) - position));
        size_t at = size_t(position % capacity_);
        size_t first = std::min(count, capacity_ - at);
        addSamples(mix, &samples_[at * 2], first * 2);
        addSamples(mix + first * 2, &samples_[0], (count - first) * 2);
        read_.store(position + count, std::memory_order_release);
        return count;
    }

    // Frees the samples once neither side will touch the ring again.
    void release() { samples_.reset(); }

  private:
    static void addSamples(float* mix, const float* from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            mix[i] += from[i];
        }
    }

    const size_t capacity_;
    std::unique_ptr<float[]> samples_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};
