#include "platform/core/FileUserDefaults.h"

#include "platform/core/PrivateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <stdexcept>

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
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("not JSON (%1 at offset %2)")
                 .arg(error.errorString())
                 .arg(error.offset));
    if (!document.isObject())
        fail(QStringLiteral("the top level is not a JSON object"));
    QVariantMap contents;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            contents.insert(it.key(), decodeValue(it.value(), 1));
        } catch (const std::runtime_error& e) {
            fail(QStringLiteral("key \"%1\": %2").arg(it.key(), QString::fromUtf8(e.what())));
        }
    }
    return contents;
}

void FileUserDefaults::load() {
    QFile file(m_path);
    if (!file.exists())
        return;
    if (file.size() > maximumFileSize) {
        moveAside(QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
        return;
    }
    const QByteArray bytes = file.read(maximumFileSize + 1);
    try {
        if (bytes.size() > maximumFileSize)
            fail(QStringLiteral("it is larger than %1 bytes").arg(maximumFileSize));
        replaceContents(decode(bytes));
    } catch (const std::runtime_error& e) {
        moveAside(QString::fromUtf8(e.what()));
    }
}

void FileUserDefaults::moveAside(const QString& reason) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    if (m_moveFile(m_path, aside)) {
        warn(QStringLiteral("the settings file %1 is unusable (%2); it was moved to %3 and the "
                            "settings start empty")
                 .arg(m_path, reason, aside));
        return;
    }
    m_persists = false;
    warn(QStringLiteral("the settings file %1 is unusable (%2) and could not be moved aside; "
                        "settings are kept in memory only until it is fixed or removed")
             .arg(m_path, reason));
}

void FileUserDefaults::changed(const QVariantMap& contents) {
    if (!m_persists)
        return;
    try {
        PrivateFile::makePrivateFolder(QFileInfo(m_path).absolutePath());
        PrivateFile::writeAtomically(m_path, encode(contents));
    } catch (const std::runtime_error& e) {
        warn(QStringLiteral("settings not saved: %1; check that the folder is writable")
                 .arg(QString::fromUtf8(e.what())));
    }
}

} // namespace hn
