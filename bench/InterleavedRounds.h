#pragma once

// Runs the sides of a speed comparison in turn, round after round, and prints every round, the
// medians and the ratios against their goals. Each round starts with the next side, so a
// machine whose speed drifts favours none of them; the machine's load is printed with them,
// since the figures mean little on a busy machine, and so is the processor time each side
// used, which a busy machine changes less than the wall-clock time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace hn::bench {

class InterleavedRounds {
public:
    // `prepare` runs before every run of the side, outside its time (a fresh folder, say).
    void add(std::string name, std::function<void()> run, std::function<void()> prepare = {}) {
        sides_.push_back({std::move(name), std::move(run), std::move(prepare), {}, {}});
    }

    // One warm-up run of each side, then `rounds` timed rounds.
    void run(int rounds) {
        std::printf("load before: %s\n", loadAverage().c_str());
        for (Side& side : sides_) {
            once(side);
        }
        for (int round = 0; round < rounds; ++round) {
            std::printf("round %d:", round + 1);
            for (std::size_t i = 0; i < sides_.size(); ++i) {
                Side& side = sides_[(i + static_cast<std::size_t>(round)) % sides_.size()];
                const Times times = once(side);
                side.seconds.push_back(times.wall);
                side.cpuSeconds.push_back(times.cpu);
                std::printf("  %s %.3f s", side.name.c_str(), times.wall);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        std::printf("load after: %s\n", loadAverage().c_str());
        for (const Side& side : sides_) {
            std::printf("median %-34s %.3f s (cpu %.3f s)\n", side.name.c_str(),
                        median(side.seconds), median(side.cpuSeconds));
        }
    }

    // The median of the rounds' ratios of `ours` to `theirs` times `scale` (so a figure can be
    // divided by the threads it stands for), with the goal of at most `goal` when there is one.
    void printRatio(const std::string& ours, const std::string& theirs,
                    std::optional<double> goal = std::nullopt, double scale = 1.0,
                    const std::string& theirsLabel = {}) const {
        const Side& a = side(ours);
        const Side& b = side(theirs);
        std::vector<double> ratios;
        for (std::size_t i = 0; i < a.seconds.size() && i < b.seconds.size(); ++i) {
            ratios.push_back(a.seconds[i] / (b.seconds[i] * scale));
        }
        const double ratio = median(ratios);
        std::printf("%s against %s: ratio %.2f (median of the rounds)", ours.c_str(),
                    (theirsLabel.empty() ? theirs : theirsLabel).c_str(), ratio);
        if (goal) {
            std::printf("; goal: at most %.2f, %s", *goal, ratio <= *goal ? "met" : "NOT MET");
        }
        std::printf("\n");
    }

private:
    struct Side {
        std::string name;
        std::function<void()> run;
        std::function<void()> prepare;
        std::vector<double> seconds;
        std::vector<double> cpuSeconds; // of this process and its children, every core summed
    };
    struct Times {
        double wall = 0;
        double cpu = 0;
    };

    static Times once(Side& side) {
        if (side.prepare) {
            side.prepare();
        }
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        side.run();
        const auto end = std::chrono::steady_clock::now();
        return {std::chrono::duration<double>(end - start).count(), cpuSeconds() - cpuBefore};
    }

    static double cpuSeconds() {
        double total = 0;
        for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage usage{};
            ::getrusage(who, &usage);
            for (const timeval& t : {usage.ru_utime, usage.ru_stime}) {
                total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
            }
        }
        return total;
    }

    const Side& side(const std::string& name) const {
        return *std::find_if(sides_.begin(), sides_.end(),
                             [&](const Side& s) { return s.name == name; });
    }

    static double median(std::vector<double> values) {
        if (values.empty()) {
            return 0;
        }
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    static std::string loadAverage() {
        std::ifstream in("/proc/loadavg");
        std::string one, five, fifteen;
        in >> one >> five >> fifteen;
        return one + " " + five + " " + fifteen;
    }

    std::vector<Side> sides_;
};

} // namespace hn::bench
