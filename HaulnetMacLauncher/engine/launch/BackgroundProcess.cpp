#include "engine/launch/BackgroundProcess.h"

#include <QCoreApplication>
#include <QProcess>

namespace hn::BackgroundProcess {

std::optional<QString> start(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment,
                             std::function<void()> onEnded) {
    // Owned by the application, not by the caller, so that it outlives a model that is
    // gone before the program ends; it deletes itself once reaped.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, onEnded = std::move(onEnded)] {
                         if (onEnded)
                             onEnded();
                         process->deleteLater();
                     });
    process->start();
    if (process->waitForStarted(-1))
        return std::nullopt;
    const QString error = process->errorString();
    delete process;
    return error;
}

} // namespace hn::BackgroundProcess
