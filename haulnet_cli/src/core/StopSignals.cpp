#include "core/StopSignals.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace hn::cli {
namespace {

constexpr std::array<int, 3> stopSignals = {SIGINT, SIGTERM, SIGHUP};

// More slots than files the downloader writes at once; a file without a slot is left to the
// sweep of the next download into its folder.
constexpr std::size_t slotCount = 64;

// A path the handler may read while a thread rewrites the slot: the version is odd while the
// path changes, so the handler uses only a copy taken between two equal, even versions.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<unsigned> version{0};
    std::atomic<bool> live{false};
    char path[PATH_MAX] = {};
};

std::array<Slot, slotCount> slots;
std::atomic<int> heldBack{0};
// The signal that came, set before the handler looks at `heldBack`: whichever of the handler
// and the last holder looks second sees what the other did, so the signal is never lost.
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written by a signal handler");

void removeRegisteredFiles() {
    char copy[PATH_MAX];
    for (Slot& slot : slots) {
        const unsigned before = slot.version.load(std::memory_order_acquire);
        if ((before & 1u) != 0 || !slot.live.load(std::memory_order_acquire)) {
            continue;
        }
        std::memcpy(copy, slot.path, sizeof copy);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.version.load(std::memory_order_relaxed) == before) {
            copy[sizeof copy - 1] = '\0';
            ::unlink(copy);
        }
    }
}

void endBy(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs; the default action ends the tool as it returns.
    ::raise(signal);
}

void onStopSignal(int signal) {
    pending.store(signal);
    const bool held = heldBack.load() > 0;
    // Only after the look at `heldBack`: a file registered under a hold that ended meanwhile
    // is seen here, though it was not yet there when the signal came.
    removeRegisteredFiles();
    if (held) {
        return; // the last holder ends the tool
    }
    endBy(signal);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : stopSignals) {
            struct sigaction previous {};
            ::sigaction(signal, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = onStopSignal;
            sigemptyset(&action.sa_mask);
            for (const int other : stopSignals) {
                sigaddset(&action.sa_mask, other);
            }
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

} // namespace

RemovedOnStop::RemovedOnStop(const std::string& path) {
    installHandlers();
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true)) {
            continue;
        }
        Slot& slot = slots[i];
        slot.version.fetch_add(1, std::memory_order_acq_rel);
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.live.store(true, std::memory_order_relaxed);
        slot.version.fetch_add(1, std::memory_order_release);
        slot_ = static_cast<int>(i);
        return;
    }
}

RemovedOnStop::~RemovedOnStop() {
    if (slot_ < 0) {
        return;
    }
    Slot& slot = slots[static_cast<std::size_t>(slot_)];
    slot.version.fetch_add(1, std::memory_order_acq_rel);
    slot.live.store(false, std::memory_order_relaxed);
    slot.version.fetch_add(1, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
}

StopHeldBack::StopHeldBack() {
    installHandlers();
    heldBack.fetch_add(1);
}

StopHeldBack::~StopHeldBack() {
    if (heldBack.fetch_sub(1) != 1) {
        return;
    }
    if (const int signal = pending.load(); signal != 0) {
        // What was registered while the signal waited goes too.
        removeRegisteredFiles();
        endBy(signal);
    }
}

} // namespace hn::cli
