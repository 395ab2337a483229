#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The standard key-value store, kept as one JSON object in
// <folder>/defaults.json. Every change is written at once, atomically.
// Setting a null value removes the key.
class UserDefaults {
public:
    static UserDefaults& standard();

    // Loads <folder>/defaults.json. A file that does not parse is kept
    // beside it as defaults.json.corrupt and the store starts empty.
    void open(const QString& folder);
    QString filePath() const { return m_path; }

    bool contains(const QString& key) const { return m_values.contains(key); }
    QVariant objectForKey(const QString& key) const; // invalid when absent
    void setObject(const QString& key, const QVariant& value);
    void removeObjectForKey(const QString& key);

    QString stringForKey(const QString& key) const; // null when absent
    bool boolForKey(const QString& key) const;       // false when absent
    qint64 integerForKey(const QString& key) const;  // 0 when absent
    double doubleForKey(const QString& key) const;   // 0 when absent
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Writes the store; changes are already written, so this only retries.
    bool synchronize();

private:
    bool write();
    QString m_path;
    QVariantMap m_values;
};
