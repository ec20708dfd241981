/*
 * Writes shell scripts that stand in for real programs, and reads back how they were run. A script
 * first records its run in a numbered folder under the fake's hidden records folder, then picks an
 * answer by matching its joined arguments against a `case` statement. The answers' output and
 * shell bodies lie in files beside those records, and the script refers to them by path. Test and
 * script share nothing but these files, so the order in which they are written matters on both
 * sides.
 */
#include "kit/FakeProgram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::testkit {

namespace {

// Single-quotes `text` for /bin/sh.
std::string shellQuoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

// A `case` pattern in which only "*" and "?" are special.
std::string casePattern(const std::string& pattern) {
    std::string result;
    std::string literal;
    // Quotes the literal text gathered so far, so that characters such as "[", "|" or ")" lose
    // their meaning in the pattern. For example, get *.txt becomes 'get '*'.txt'.
    auto flush = [&] {
        if (!literal.empty()) {
            result += shellQuoted(literal);
            literal.clear();
        }
    };
    for (const char c : pattern) {
        if (c == '*' || c == '?') {
            flush();
            result += c;
        } else {
            literal += c;
        }
    }
    flush();
    // An empty pattern still needs a word in the `case`; '' matches a run whose joined arguments
    // are empty.
    return result.empty() ? "''" : result;
}

// Written through a descriptor closed on exec, then renamed into place: a child forked meanwhile
// by another test thread cannot hold the script open for writing (which makes exec fail with
// ETXTBSY), and a run already reading the old script is not disturbed.
void writeFileAtomically(const std::filesystem::path& path, const std::string& content,
                         mode_t mode) {
    // The temporary file sits in the same folder as the target, because a rename replaces a file
    // atomically only within one file system.
    const std::filesystem::path temporary = path.string() + ".writing";
    // The umask can take bits away from the mode given here; the fchmod before the rename sets it
    // exactly.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        throw std::runtime_error("FakeProgram: cannot create " + temporary.string() + ": " +
                                 std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Kept before the close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw std::runtime_error("FakeProgram: cannot write " + temporary.string() + ": " +
                                     std::strerror(error));
        }
        // A write may take only part of the data; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, mode);
    ::close(fd);
    std::filesystem::rename(temporary, path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps empty items and accepts a last one without its NUL: "a\0\0b" gives "a", "" and "b".
std::vector<std::string> splitNulTerminated(const std::string& data) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string::npos) {
            end = data.size();
        }
        items.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string delayCommand(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        return {};
    }
    // The sleep runs in the background so that a signal sent to the fake ends the sleep too and
    // then the fake itself, as it would end a real program.
    const std::string seconds = std::to_string(delay.count() / 1000) + "." +
                                std::to_string(1000 + delay.count() % 1000).substr(1);
    // Adding 1000 and cutting the first digit keeps the leading zeros of the milliseconds: 1050 ms
    // gives "1" and "050", so the command is "sleep 1.050".
    std::string command = "sleep " + seconds + " &\nsleeper=$!\n";
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        // The trap ends the sleep, restores the default action and sends the same signal to the
        // shell again, so the caller sees a death by that signal and not an ordinary exit status.
        command += std::string("trap 'kill $sleeper 2>/dev/null; trap - ") + signal + "; kill -" +
                   signal + " $$' " + signal + "\n";
    }
    // A shell runs a trap at once during `wait`, but only after the end of a command in the
    // foreground. The traps are removed afterwards, so the rest of the answer meets signals with
    // their default action.
    return command + "wait $sleeper\ntrap - TERM INT HUP\n";
}

// Builds the commands of one `case` branch: the delay, standard output, standard error, the shell
// body, then the exit. The body is sourced, so it runs in the same shell with the run's own
// arguments, and an `exit` in it takes the place of the scripted status.
std::string answerCommands(const std::filesystem::path& folder, const std::string& id,
                           const FakeAnswer& answer) {
    const std::string base = shellQuoted((folder / id).string());
    std::string commands = delayCommand(answer.delay);
    if (!answer.standardOutput.empty()) {
        commands += "cat " + base + "'.out'\n";
    }
    if (!answer.standardError.empty()) {
        commands += "cat " + base + "'.err' >&2\n";
    }
    if (!answer.shellBody.empty()) {
        commands += ". " + base + "'.sh'\n";
    }
    return commands + "exit " + std::to_string(answer.exitStatus) + "\n";
}

// Writes all three files even when they are empty; answerCommands leaves out the commands for the
// empty ones.
void writeAnswerFiles(const std::filesystem::path& folder, const std::string& id,
                      const FakeAnswer& answer) {
    writeFileAtomically(folder / (id + ".out"), answer.standardOutput, 0644);
    writeFileAtomically(folder / (id + ".err"), answer.standardError, 0644);
    writeFileAtomically(folder / (id + ".sh"), answer.shellBody + "\n", 0644);
}

// The shell code that gives a run its numbered folder and fills it. With three folders present it
// tries 4 first and counts up while the number is taken; if the calls folder itself is gone, it is
// made again and the same number retried. The file "complete" comes last, as the sign for
// invocations() that the other files are written. A run that cannot get a folder exits with 127.
std::string recordingPrologue(const std::filesystem::path& records) {
    // mkdir is atomic, so overlapping runs each claim their own number.
    return "calls=" + shellQuoted((records / "calls").string()) +
           "\n"
           // Start after the runs recorded so far; counting with the shell's own glob costs no
           // process, where probing 1, 2, 3, ... with mkdir would cost one per earlier run.
           "n=1\n"
           "for entry in \"$calls\"/*; do [ -e \"$entry\" ] && n=$((n + 1)); done\n"
           "while ! mkdir \"$calls/$n\" 2>/dev/null; do\n"
           "  if [ ! -d \"$calls\" ]; then mkdir -p \"$calls\" || exit 127; continue; fi\n"
           "  n=$((n + 1))\n"
           "  [ \"$n\" -lt 100000 ] || exit 127\n"
           "done\n"
           "call=\"$calls/$n\"\n"
           "printf '%s' \"$0\" > \"$call/program\"\n"
           // printf repeats its format once even for no arguments, hence the separate count.
           "printf '%s' \"$#\" > \"$call/count\"\n"
           "printf '%s\\0' \"$@\" > \"$call/arguments\"\n"
           // The kernel's copy is the environment exactly as given to exec, untouched by the shell.
           "cat /proc/$$/environ > \"$call/environment\" 2>/dev/null || env -0 > "
           "\"$call/environment\"\n"
           "pwd -P > \"$call/directory\"\n"
           ": > \"$call/complete\"\n";
}

} // namespace

// Patterns are tried in the order they were added and the first match wins, so a narrow pattern
// must come before a wider one.
FakeScript& FakeScript::when(std::string pattern, FakeAnswer patternAnswer) {
    byArguments.emplace_back(std::move(pattern), std::move(patternAnswer));
    return *this;
}

FakeScript FakeScript::printing(std::string standardOutput, int exitStatus) {
    FakeScript script;
    script.answer.standardOutput = std::move(standardOutput);
    script.answer.exitStatus = exitStatus;
    return script;
}

FakeScript FakeScript::exitingWith(int exitStatus) {
    FakeScript script;
    script.answer.exitStatus = exitStatus;
    return script;
}

FakeScript FakeScript::running(std::string shellBody) {
    FakeScript script;
    script.answer.shellBody = std::move(shellBody);
    return script;
}

FakeProgram::FakeProgram(std::filesystem::path path, std::filesystem::path records)
    : m_path(std::move(path)), m_records(std::move(records)) {}

FakeProgram FakeProgram::write(const std::filesystem::path& folder, const std::string& name,
                               FakeScript script) {
    // The name also forms the name of the records folder, so a slash would move both out of the
    // given folder.
    if (name.empty() || name.find('/') != std::string::npos) {
        throw std::invalid_argument("FakeProgram: name must be a plain file name, not \"" + name +
                                    "\"");
    }
    std::filesystem::create_directories(folder);
    FakeProgram program(folder / name, folder / ("." + name + ".fake"));
    // A fake of the same name written earlier in this folder may have left runs behind; they must
    // not count for the new one.
    program.clearInvocations();
    program.rewrite(script);
    return program;
}

void FakeProgram::rewrite(const FakeScript& script) {
    // Each version of the script reads its own answer files, so a run of the previous version
    // that is still going keeps the answer it started with.
    std::filesystem::create_directories(m_records);
    int version = 1;
    // create_directory returns false for a folder that exists, so this stops at the first free
    // number, and the folder is then this version's own.
    while (!std::filesystem::create_directory(m_records / ("answers-" + std::to_string(version)))) {
        ++version;
    }
    const std::filesystem::path answers = m_records / ("answers-" + std::to_string(version));

    std::string text = "#!/bin/sh\n# A fake " + m_path.filename().string() +
                       ", written by the test kit: records each run, then answers as scripted.\n";
    text += recordingPrologue(m_records);
    // "$*" joins the arguments with the first character of IFS, here a space, and unsetting IFS
    // brings back the default splitting. The arguments -o and "a b" become "-o a b", so a pattern
    // cannot tell where one argument ends.
    text += "IFS=' '\njoined=\"$*\"\nunset IFS\ncase \"$joined\" in\n";
    for (std::size_t i = 0; i < script.byArguments.size(); ++i) {
        const auto& [pattern, answer] = script.byArguments[i];
        const std::string id = std::to_string(i);
        writeAnswerFiles(answers, id, answer);
        text += casePattern(pattern) + ")\n" + answerCommands(answers, id, answer) + ";;\n";
    }
    writeAnswerFiles(answers, "default", script.answer);
    // The catch-all branch comes last, since a `case` takes the first pattern that matches.
    text += "*)\n" + answerCommands(answers, "default", script.answer) + ";;\nesac\n";
    // The script goes into place only now, when the answer files it names exist.
    writeFileAtomically(m_path, text, 0755);
}

// Making the folder again empty lets the numbering restart at 1. Errors are ignored here.
void FakeProgram::clearInvocations() {
    std::error_code error;
    std::filesystem::remove_all(m_records / "calls", error);
    std::filesystem::create_directories(m_records / "calls", error);
}

std::vector<Invocation> FakeProgram::invocations() const {
    std::vector<std::pair<long, std::filesystem::path>> calls;
    std::error_code error;
    // With the error code given, a missing calls folder yields no entries instead of an exception,
    // and the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(m_records / "calls", error)) {
        const std::string number = entry.path().filename().string();
        // Leaves out a run that is still writing its record.
        if (std::filesystem::exists(entry.path() / "complete")) {
            calls.emplace_back(std::stol(number), entry.path());
        }
    }
    // Sorts by the number, not by the text of the path, where 10 would come before 9.
    std::sort(calls.begin(), calls.end());

    std::vector<Invocation> result;
    for (const auto& [number, call] : calls) {
        Invocation invocation;
        invocation.program = readFile(call / "program");
        // Without arguments the script's printf still writes one NUL, which would read back as a
        // single empty argument.
        if (readFile(call / "count") != "0") {
            invocation.arguments = splitNulTerminated(readFile(call / "arguments"));
        }
        for (const std::string& entry : splitNulTerminated(readFile(call / "environment"))) {
            // Splits at the first "=", so a value may contain more of them: A=b=c gives A and
            // "b=c".
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos) {
                invocation.environment.emplace(entry.substr(0, equals), entry.substr(equals + 1));
            }
        }
        invocation.workingDirectory = readFile(call / "directory");
        // Takes off the one newline that `pwd` adds.
        if (invocation.workingDirectory.ends_with('\n')) {
            invocation.workingDirectory.pop_back();
        }
        result.push_back(std::move(invocation));
    }
    return result;
}

} // namespace hn::testkit
