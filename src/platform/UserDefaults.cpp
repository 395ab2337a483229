/*
 * A singleton keeps every value in a QVariantMap mirrored to one JSON file. open() chooses the
 * folder, makes it owner-only and loads the file. Every set or removal rewrites the whole file
 * through QSaveFile. Until open() gives a path, writes fail and changes stay in memory only. The
 * typed getters coerce stored values, because values loaded from JSON come back as strings,
 * doubles, bools, lists and maps.
 */
#include "platform/UserDefaults.h"
#include "platform/Config.h"
#include "platform/Trace.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::open(const QString& folder)
{
    // The folder is made owner-only before the token-bearing file in it is read or written.
    Config::makePrivateFolder(folder);
    m_path = QDir(folder).filePath(QStringLiteral("defaults.json"));
    // Cleared first, so reopening with another folder, or with no file, carries no old values.
    m_values.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        DTRACE(QStringLiteral("defaults file could not be read: %1").arg(m_path));
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (doc.isObject()) {
        m_values = doc.object().toVariantMap();
        return;
    }
    const QString corrupt = m_path + QStringLiteral(".corrupt");
    // The previous corrupt copy is removed because QFile::rename does not overwrite an existing
    // target.
    QFile::remove(corrupt);
    QFile::rename(m_path, corrupt);
    DTRACE(QStringLiteral("defaults file did not parse (%1); kept as %2, starting empty")
               .arg(error.errorString(), corrupt));
}

QVariant UserDefaults::objectForKey(const QString& key) const { return m_values.value(key); }

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    // setObject(key, QVariant()) therefore works the same as removeObjectForKey(key).
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    m_values.insert(key, value);
    write();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // The file is rewritten only when a key was actually there.
    if (m_values.remove(key) > 0)
        write();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    // Numbers and bools come back as text, so true gives "true" and 3 gives "3". Lists, maps and
    // other types give a null string.
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return QString();
    }
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::QString) {
        // Case-insensitive "yes" or "true", or text that parses as a non-zero integer: "YES" and
        // "2" give true, while "no" and "1.5" give false because "1.5" does not parse as an
        // integer.
        const QString s = v.toString().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    // Going through double lets "3.9" and 3.9 both truncate to 3, since numbers read from JSON
    // load as doubles.
    if (v.typeId() == QMetaType::QString)
        return qint64(v.toString().toDouble());
    return qint64(v.toDouble());
}

double UserDefaults::doubleForKey(const QString& key) const { return m_values.value(key).toDouble(); }

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    // Only a stored list counts; any other type gives an empty list.
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

bool UserDefaults::synchronize() { return write(); }

bool UserDefaults::write()
{
    if (m_path.isEmpty())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        DTRACE(QStringLiteral("defaults file could not be opened for writing: %1").arg(m_path));
        return false;
    }
    // The login token is in it: for the user alone, also when an older file was not.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject::fromVariantMap(m_values)).toJson(QJsonDocument::Indented));
    // If commit fails, the previous defaults.json stays as it was.
    if (!file.commit()) {
        DTRACE(QStringLiteral("defaults file could not be written: %1").arg(m_path));
        return false;
    }
    return true;
}
