#pragma once

#include <QString>
#include <stdexcept>

namespace hn {

// A save of an archive that did not complete; the text names the step and the
// system's reason.
class DiagnosticArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a report text as a zip archive holding one folder, "Diagnostics", with
// one file, "report.txt" (the text in UTF-8). The diagnostics sheet and the
// failure-report sheet both save through it. Stateless; calls may overlap, on
// any thread.
class DiagnosticArchive {
public:
    DiagnosticArchive() = delete;

    static constexpr const char* folderName = "Diagnostics";
    static constexpr const char* fileName = "report.txt";
    // The prefix of the private work folder that a save makes beside the
    // destination and removes before it returns.
    static constexpr const char* workFolderPrefix = ".Haulnet-Diagnostics-";

    // Blocks until the archive is at `destination` with mode 0600, replacing
    // a file there in one rename. Throws DiagnosticArchiveError when a step
    // fails; the destination is then as it was, and no work folder remains.
    static void save(const QString& report, const QString& destination);
};

} // namespace hn
