#include "platform/core/FileUserDefaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {
namespace {

constexpr int maximumDepth = 64;

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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

// The store's lock, held while its file is read for a change and written: an exclusive
// flock on "<file>.lock" beside it, which every process of this store takes, so a change
// is made over what the file holds at that moment and no two writes cross.
class StoreLock {
public:
    explicit StoreLock(const QString& path) {
        const QString lockPath = path + QStringLiteral(".lock");
        m_fd = ::open(QFile::encodeName(lockPath).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, S_IRUSR | S_IWUSR);
        if (m_fd < 0)
            fail(QStringLiteral("cannot open the lock %1: %2").arg(lockPath, systemError(errno)));
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(m_fd);
            fail(QStringLiteral("cannot lock %1: %2").arg(lockPath, systemError(error)));
        }
    }
    ~StoreLock() { ::close(m_fd); } // closing releases the lock
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

// The end of the last member whose value is a whole object or list, within the first
// `length` bytes of a JSON object; 0 when there is none.
qsizetype lastWholeMember(const QByteArray& bytes, qsizetype length) {
    qsizetype end = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < length && i < bytes.size(); ++i) {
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
            if (--depth == 1)
                end = i + 1;
            if (depth < 1)
                break;
        }
    }
    return end;
}

} // namespace

FileUserDefaults::FileUserDefaults(QString path)
    : FileUserDefaults(std::move(path), [](const QString& from, const QString& to) {
          return QFile::rename(from, to);
      }) {}

FileUserDefaults::FileUserDefaults(QString path, MoveFile moveFile)
    : m_path(std::move(path)), m_moveFile(std::move(moveFile)) {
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
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString problem =
            QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset);
        // A file cut short or spoilt part-way: the whole members before the fault still count.
        const qsizetype end = lastWholeMember(bytes, error.offset);
        document = end > 0 ? QJsonDocument::fromJson(bytes.left(end) + '}') : QJsonDocument();
        reading.unreadable.append(
            end > 0 ? QStringLiteral("everything from byte %1 on: %2").arg(end).arg(problem)
                    : problem);
    }
    if (!document.isObject()) {
        if (reading.unreadable.isEmpty())
            reading.unreadable.append(QStringLiteral("the top level is not a JSON object"));
        return reading;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            reading.values.insert(it.key(), decodeValue(it.value(), 1));
        } catch (const std::runtime_error& e) {
            reading.unreadable.append(
                QStringLiteral("key \"%1\": %2").arg(it.key(), QString::fromUtf8(e.what())));
        }
    }
    return reading;
}

FileUserDefaults::Reading FileUserDefaults::readFile() const {
    // Opened only as a regular file, never waiting for a FIFO's writer: "no file" is an open
    // that finds nothing, not a check made before it.
    const RegularFile file(m_path);
    if (file.missing())
        return {};
    if (!file.isOpen())
        return {{}, {QStringLiteral("it cannot be read (%1)").arg(file.error())}};
    if (file.size() > maximumFileSize)
        return {{}, {QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize)}};
    const std::optional<QByteArray> bytes = file.read(0, maximumFileSize + 1);
    if (!bytes)
        return {{}, {QStringLiteral("it cannot be read (%1)").arg(systemError(errno))}};
    if (bytes->size() > maximumFileSize)
        return {{}, {QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize)}};
    return read(*bytes);
}

void FileUserDefaults::load() {
    // Without the lock (no folder yet, or one this user cannot write) the file is still read,
    // but nothing beside it is touched.
    std::optional<StoreLock> lock;
    try {
        lock.emplace(m_path);
    } catch (const std::runtime_error&) {
    }
    if (lock)
        AtomicFile::removeLeftovers(m_path);
    const Reading reading = readFile();
    replaceContents(reading.values);
    if (reading.unreadable.isEmpty())
        return;
    if (!lock || !moveAside(reading)) {
        m_persists = false;
        warn(QStringLiteral("the settings file %1 is unusable (%2) and could not be moved aside; "
                            "settings are kept in memory only until it is fixed or removed")
                 .arg(m_path, reading.unreadable.join(QStringLiteral("; "))));
        return;
    }
    if (reading.values.isEmpty())
        return;
    // What could be read goes into a new file at once.
    try {
        AtomicFile::write(m_path, encode(reading.values), S_IRUSR | S_IWUSR);
    } catch (const std::runtime_error&) {
        keepLater(reading.values);
    }
}

bool FileUserDefaults::moveAside(const Reading& reading) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    if (!m_moveFile(m_path, aside))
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
    if (!m_persists)
        return std::nullopt;
    try {
        makeFolder(m_path);
        const StoreLock lock(m_path);
        // Over what the file holds now: what another program stored since survives.
        const Reading current = readFile();
        if (!current.unreadable.isEmpty() && !moveAside(current))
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
