#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Run-time configuration: the home folder (defaults, caches, documents),
// the API base URL and the settings that hold built-in keys and ids.
// Environment: HEYUEFANG_HOME, HEYUEFANG_API_BASE; options --home, --api-base.
class Config {
public:
    static Config& instance();

    // Reads the environment and then the command-line options (which win).
    void load(const QStringList& arguments);

    QString home() const;
    // Created for its owner alone (0700) when it does not exist yet.
    void setHome(const QString& folder);
    // Makes the folder, missing parents as usual, the folder itself 0700:
    // it holds the session's token. An existing folder is left as it is.
    static bool makePrivateFolder(const QString& path);
    QString apiBase() const;
    void setApiBase(const QString& url);

    QString cachesPath() const;    // <home>/caches
    QString documentsPath() const; // <home>/documents
    QString dataPath() const;      // <home>/data: what the service stand-ins keep

    // The app registers its built-in values once; <home>/settings.json overrides them.
    void registerDefaults(const QVariantMap& defaults);
    QVariant setting(const QString& key) const;
    QString settingString(const QString& key) const;
    void reloadSettings();

    static QString defaultApiBase();

private:
    Config();
    QString m_home;
    QString m_apiBase;
    QVariantMap m_defaults;
    QVariantMap m_overrides;
};
