#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hn::testkit {

// One run of a fake program, exactly as the program saw it.
struct Invocation {
    std::string program;                            // argv[0]
    std::vector<std::string> arguments;             // argv[1..]
    std::map<std::string, std::string> environment; // the environment it was started with
    std::string workingDirectory;                   // without symbolic links
};

// How a fake program answers one run: after `delay`, it writes `standardOutput` and
// `standardError` byte for byte, runs `shellBody` (sourced by /bin/sh, so it sees "$@" and may
// `exit` itself), then exits with `exitStatus`.
struct FakeAnswer {
    // Every member has an initializer, so designated initializers may name only some of them.
    std::string standardOutput{};
    std::string standardError{};
    int exitStatus = 0;
    std::chrono::milliseconds delay{0};
    std::string shellBody{};
};

// The answers of a fake program: the first entry of `byArguments` whose pattern matches the
// arguments joined by single blanks ("$*") wins, otherwise `answer`. In a pattern, "*" matches
// any text and "?" one character; everything else stands for itself, blanks and quotes included.
struct FakeScript {
    FakeAnswer answer{};
    std::vector<std::pair<std::string, FakeAnswer>> byArguments{};

    FakeScript& when(std::string pattern, FakeAnswer patternAnswer);

    static FakeScript printing(std::string standardOutput, int exitStatus = 0);
    static FakeScript exitingWith(int exitStatus);
    static FakeScript running(std::string shellBody);
};

// A fake program: an executable /bin/sh script under `name` in `folder` (typically a
// TemporaryHome's binFolder(), which comes first on the child's PATH). Every run records its
// argument vector, environment and working directory in ".<name>.fake/" next to the script, then
// answers as scripted. Runs may overlap; each gets its own record.
class FakeProgram {
public:
    static FakeProgram write(const std::filesystem::path& folder, const std::string& name,
                             FakeScript script = {});

    std::filesystem::path path() const { return m_path; }

    // Completed records in the order the runs started; a run still writing its record is left out.
    std::vector<Invocation> invocations() const;
    std::size_t invocationCount() const { return invocations().size(); }

    // Answers differently from now on; runs already going keep their answer, records stay.
    void rewrite(const FakeScript& script);
    void clearInvocations();

private:
    FakeProgram(std::filesystem::path path, std::filesystem::path records);

    std::filesystem::path m_path;
    std::filesystem::path m_records;
};

} // namespace hn::testkit
