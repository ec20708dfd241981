#include "platform/core/FileUserDefaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StoreLock.h"
#include "platform/core/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hn {
namespace {

constexpr int maximumDepth = 64;

using SystemError::fail;

QJsonObject tagged(const char* tag, const QJsonValue& value) {
    return QJsonObject{{QLatin1String(tag), value}};
}

QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double parseDouble(const QString& text) {
    if (text == QLatin1String("nan"))
        return std::nan("");
    if (text == QLatin1String("inf"))
        return HUGE_VAL;
    if (text == QLatin1String("-inf"))
        return -HUGE_VAL;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("\"%1\" is not a number").arg(text));
    return value;
}

QJsonValue encodeValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::LongLong:
        return tagged("int", QString::number(value.toLongLong()));
    case QMetaType::Double:
        return tagged("double", doubleText(value.toDouble()));
    case QMetaType::QString:
        return tagged("string", value.toString());
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& member : value.toList())
            array.append(encodeValue(member));
        return tagged("list", array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encodeValue(it.value()));
        return tagged("dict", object);
    }
    default:
        // setValue normalizes every value first, so nothing else gets here.
        return tagged("string", value.toString());
    }
}

QVariant decodeValue(const QJsonValue& json, int depth) {
    if (depth > maximumDepth)
        fail(QStringLiteral("values are nested too deeply"));
    if (!json.isObject() || json.toObject().size() != 1)
        fail(QStringLiteral("a value is not an object with one type tag"));
    const QJsonObject object = json.toObject();
    const QString tag = object.begin().key();
    const QJsonValue inner = object.begin().value();
    if (tag == QLatin1String("bool") && inner.isBool())
        return inner.toBool();
    if (tag == QLatin1String("int") && inner.isString()) {
        bool ok = false;
        const qint64 number = inner.toString().toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not an integer").arg(inner.toString()));
        return QVariant(number);
    }
    if (tag == QLatin1String("double") && inner.isString())
        return parseDouble(inner.toString());
    if (tag == QLatin1String("string") && inner.isString())
        return inner.toString();
    if (tag == QLatin1String("data") && inner.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QStringLiteral("a data value is not valid Base64"));
        return *decoded;
    }
    if (tag == QLatin1String("list") && inner.isArray()) {
        QVariantList list;
        for (const QJsonValue& member : inner.toArray())
            list.append(decodeValue(member, depth + 1));
        return list;
    }
    if (tag == QLatin1String("dict") && inner.isObject()) {
        QVariantMap map;
        const QJsonObject members = inner.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            map.insert(it.key(), decodeValue(it.value(), depth + 1));
        return map;
    }
    fail(QStringLiteral("unknown or mistyped value tag \"%1\"").arg(tag));
}

void warn(const QString& message) {
    std::fprintf(stderr, "warning: %s\n", message.toLocal8Bit().constData());
}

// A missing folder is made private, since the settings may hold private data.
void makeFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(folder))
        return;
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the folder %1").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The byte ranges of the top-level members of a JSON object, found without decoding them,
// so that one member that cannot be decoded (a bad byte inside one string) costs only
// itself. Empty when the bytes are not an object; the last range runs to the end of a file
// cut short.
std::vector<std::pair<qsizetype, qsizetype>> memberRanges(const QByteArray& bytes) {
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype i = 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    if (i == bytes.size() || bytes[i] != '{')
        return ranges;
    qsizetype start = ++i;
    int depth = 1;
    bool inString = false;
    bool escaped = false;
    for (; i < bytes.size() && depth > 0; ++i) {
        const char c = bytes[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
        if (!inString && ((c == ',' && depth == 1) || depth == 0)) {
            ranges.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (depth > 0)
        ranges.emplace_back(start, bytes.size());
    return ranges;
}

void readMembers(const QJsonObject& object, FileUserDefaults::Reading& reading) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            reading.values.insert(it.key(), decodeValue(it.value(), 1));
        } catch (const std::runtime_error& e) {
            reading.unreadable.append(
                QStringLiteral("key \"%1\": %2").arg(it.key(), QString::fromUtf8(e.what())));
        }
    }
}

// The errors of an open that say something about the file itself: it is there, but this
// user may not read it, or it is a link or a socket. Any other error (too many open files,
// no memory, an I/O error) says nothing about what the file holds.
bool isTheFilesOwn(int error) {
    return error == EACCES || error == EPERM || error == ELOOP || error == ENXIO;
}

} // namespace

FileUserDefaults::FileSystem FileUserDefaults::FileSystem::real() {
    FileSystem fileSystem;
    fileSystem.move = [](const QString& from, const QString& to) {
        return QFile::rename(from, to);
    };
    // linkat without AT_SYMLINK_FOLLOW links a link itself, as a rename would move it.
    fileSystem.link = [](const QString& from, const QString& to) {
        return ::linkat(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                        QFile::encodeName(to).constData(), 0) == 0;
    };
    return fileSystem;
}

FileUserDefaults::FileUserDefaults(QString path)
    : FileUserDefaults(std::move(path), FileSystem::real()) {}

FileUserDefaults::FileUserDefaults(QString path, FileSystem fileSystem)
    : m_path(std::move(path)), m_fileSystem(std::move(fileSystem)) {
    const FileSystem real = FileSystem::real();
    if (!m_fileSystem.move)
        m_fileSystem.move = real.move;
    if (!m_fileSystem.link)
        m_fileSystem.link = real.link;
    load();
}

QByteArray FileUserDefaults::encode(const QVariantMap& contents) {
    QJsonObject object;
    for (auto it = contents.begin(); it != contents.end(); ++it)
        object.insert(it.key(), encodeValue(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QVariantMap FileUserDefaults::decode(const QByteArray& bytes) {
    const Reading reading = read(bytes);
    if (!reading.unreadable.isEmpty())
        fail(reading.unreadable.first());
    return reading.values;
}

FileUserDefaults::Reading FileUserDefaults::read(const QByteArray& bytes) {
    Reading reading;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        if (!document.isObject()) {
            reading.unreadable.append(QStringLiteral("the top level is not a JSON object"));
            return reading;
        }
        readMembers(document.object(), reading);
        return reading;
    }
    reading.unreadable.append(
        QStringLiteral("not JSON from byte %1 on (%2)").arg(error.offset).arg(error.errorString()));
    // A file cut short or spoilt part-way: every member that still reads on its own counts.
    for (const auto& [start, end] : memberRanges(bytes)) {
        const QByteArray member = bytes.mid(start, end - start);
        if (member.trimmed().isEmpty())
            continue;
        QJsonParseError memberError{};
        const QJsonDocument one = QJsonDocument::fromJson('{' + member + '}', &memberError);
        if (memberError.error == QJsonParseError::NoError)
            readMembers(one.object(), reading);
        else
            reading.unreadable.append(QStringLiteral("the member from byte %1 to %2 (%3)")
                                          .arg(start)
                                          .arg(end)
                                          .arg(memberError.errorString()));
    }
    return reading;
}

FileUserDefaults::Reading FileUserDefaults::readFile() const {
    const auto fault = [this](ReadStep step) {
        return m_fileSystem.readFault ? m_fileSystem.readFault(step) : 0;
    };
    // Opened only as a regular file, never waiting for a FIFO's writer: "no file" is an open
    // that finds nothing, not a check made before it.
    if (const int error = fault(ReadStep::open))
        return openFailure(error, SystemError::text(error));
    const RegularFile file(m_path);
    if (file.missing())
        return {};
    if (!file.isOpen())
        return openFailure(file.errorNumber(), file.error());
    if (file.size() > maximumFileSize)
        return {{}, {QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize)}, {}};
    const int readError = fault(ReadStep::read);
    const std::optional<QByteArray> bytes =
        readError == 0 ? file.read(0, maximumFileSize + 1) : std::nullopt;
    if (!bytes)
        return {{}, {}, SystemError::text(readError != 0 ? readError : errno)};
    if (bytes->size() > maximumFileSize)
        return {{}, {QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize)}, {}};
    return read(*bytes);
}

FileUserDefaults::Reading FileUserDefaults::openFailure(int error, const QString& reason) const {
    // A file that is not a regular one is refused without an error of the system.
    if (error == 0 || isTheFilesOwn(error))
        return {{}, {QStringLiteral("it cannot be read (%1)").arg(reason)}, {}};
    return {{}, {}, reason};
}

void FileUserDefaults::load() {
    // Without the lock (no folder yet, one this user cannot write, or a holder that does not
    // let go) the file is still read as it stands, but nothing beside it is touched.
    std::optional<StoreLock> lock;
    try {
        lock.emplace(m_path, m_fileSystem.lockWait);
    } catch (const std::runtime_error&) {
    }
    if (lock)
        AtomicFile::removeLeftovers(m_path);
    const Reading reading = readFile();
    if (!reading.failure.isEmpty()) {
        keepInMemoryOnly(QStringLiteral("the settings file %1 cannot be read (%2); settings are "
                                        "kept in memory only until the launcher starts again")
                             .arg(m_path, reading.failure));
        return;
    }
    replaceContents(reading.values);
    if (reading.unreadable.isEmpty())
        return;
    if (!lock || !replaceUnusable(reading)) {
        keepInMemoryOnly(
            QStringLiteral("the settings file %1 is unusable (%2) and could not be moved aside; "
                           "settings are kept in memory only until it is fixed or removed")
                .arg(m_path, reading.unreadable.join(QStringLiteral("; "))));
    }
}

void FileUserDefaults::keepInMemoryOnly(const QString& why) {
    m_persists = false;
    m_memoryOnly = why;
    warn(why);
    reportTrouble(why);
}

bool FileUserDefaults::replaceUnusable(const Reading& reading) {
    // Linked aside, the old file still stands under its name until the kept values replace
    // it in one rename; a file nothing could be read from has nothing to keep and is moved.
    if (!setAside(reading))
        return false;
    if (reading.values.isEmpty())
        return true;
    try {
        AtomicFile::write(m_path, encode(reading.values), S_IRUSR | S_IWUSR);
    } catch (const std::runtime_error&) {
        // The old file still stands and is aside as well; the values go with the next write.
        keepLater(reading.values);
    }
    return true;
}

bool FileUserDefaults::setAside(const Reading& reading) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    const MoveFile& setAside = reading.values.isEmpty() ? m_fileSystem.move : m_fileSystem.link;
    if (!setAside(m_path, aside))
        return false;
    const QString reasons = reading.unreadable.join(QStringLiteral("; "));
    if (reading.values.isEmpty())
        warn(QStringLiteral("the settings file %1 is unusable (%2); it was moved to %3 and the "
                            "settings start empty")
                 .arg(m_path, reasons, aside));
    else
        warn(QStringLiteral("the settings file %1 holds values that cannot be read (%2); it was "
                            "moved to %3 and the %4 other settings were kept")
                 .arg(m_path, reasons, aside)
                 .arg(reading.values.size()));
    return true;
}

std::optional<QVariantMap> FileUserDefaults::keep(const QVariantMap& changes) {
    try {
        if (!m_persists)
            fail(m_memoryOnly);
        makeFolder(m_path);
        const StoreLock lock(m_path, m_fileSystem.lockWait);
        // Over what the file holds now: what another program stored since survives.
        const Reading current = readFile();
        if (!current.failure.isEmpty())
            fail(QStringLiteral("cannot read %1: %2").arg(m_path, current.failure));
        if (!current.unreadable.isEmpty() && !setAside(current))
            fail(QStringLiteral("the settings file is unusable (%1) and could not be moved aside")
                     .arg(current.unreadable.join(QStringLiteral("; "))));
        QVariantMap contents = current.values;
        applyChanges(contents, changes);
        AtomicFile::write(m_path, encode(contents), S_IRUSR | S_IWUSR);
        return contents;
    } catch (const std::runtime_error& e) {
        warn(QStringLiteral("settings not saved: %1; check that the folder is writable")
                 .arg(QString::fromUtf8(e.what())));
        throw;
    }
}

} // namespace hn
