/*
 * Names, writes and reads the two files of one launch attempt. The constructor fixes the folder
 * and token text, from which both paths are derived, so script and status always share a token.
 * Writing reports failures by exception, while reading turns every failure into "no status", which
 * lets a caller simply ask again.
 */
#include "engine/launch/LaunchFiles.h"

#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>

namespace hn {
namespace {

// A status file holds a few bytes; anything much longer is not one.
constexpr qint64 kMaximumStatusBytes = 4096;

} // namespace

LaunchFileError::LaunchFileError(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description) {}

LaunchFiles::LaunchFiles(const QString& applicationDataDirectory, const QUuid& token)
    : m_directory(applicationDataDirectory + QStringLiteral("/Launches")),
      m_token(tokenText(token)) {}

QString LaunchFiles::tokenText(const QUuid& token) {
    return token.toString(QUuid::WithoutBraces).toUpper();
}

QString LaunchFiles::scriptPath() const {
    return m_directory + QStringLiteral("/launch-") + m_token + QStringLiteral(".command");
}

QString LaunchFiles::statusPath() const {
    return m_directory + QStringLiteral("/launch-") + m_token + QStringLiteral(".status");
}

void LaunchFiles::writeScript(const QString& text) const {
    if (!QDir().mkpath(m_directory))
        throw LaunchFileError(QStringLiteral("The folder %1 could not be created. Check that "
                                             "the launcher's data folder is writable.")
                                  .arg(m_directory));
    // Private and executable from its first byte: it holds the user's paths, and a link
    // planted at its name is replaced, never written through.
    try {
        AtomicFile::write(scriptPath(), text.toUtf8(), S_IRWXU);
    } catch (const std::runtime_error& e) {
        throw LaunchFileError(QStringLiteral("The launch script %1 could not be written: %2")
                                  .arg(scriptPath(), QString::fromUtf8(e.what())));
    }
}

std::optional<int> LaunchFiles::readStatus() const {
    QFile file(statusPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is requested so that an overlong file shows itself: 4097 bytes read
    // gives no status, while exactly 4096 still go to the parser.
    const QByteArray content = file.read(kMaximumStatusBytes + 1);
    if (content.size() > kMaximumStatusBytes)
        return std::nullopt;
    return parseStatus(content);
}

std::optional<int> LaunchFiles::parseStatus(const QByteArray& content) {
    const QString text = QString::fromUtf8(content).trimmed();
    qsizetype digits = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        digits = 1;
    // `digits` is the index where digits must begin, 0 or 1 after a sign. It equals the size when
    // nothing follows: empty or blank content, or a lone "-".
    if (digits == text.size())
        return std::nullopt;
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // Parsed in 64 bits so the range check can see values an int cannot hold: "2147483648" parses
    // but is refused, while "130" with a line feed, trimmed above, gives 130.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace hn
