#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace hn::test {

// What an independent reader makes of a zip file: Info-ZIP's unzip.
struct UnzipRun {
    int exitCode = -1;
    QByteArray output;
};

inline UnzipRun unzip(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput()};
}

// The member names of the archive, in archive order ("unzip -Z1").
inline QStringList zipEntries(const QString& archive) {
    const UnzipRun run = unzip({QStringLiteral("-Z1"), archive});
    if (run.exitCode != 0)
        return {QStringLiteral("<unzip failed with %1>").arg(run.exitCode)};
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One member's bytes ("unzip -p").
inline QByteArray zipMember(const QString& archive, const QString& member) {
    return unzip({QStringLiteral("-p"), archive, member}).output;
}

} // namespace hn::test
