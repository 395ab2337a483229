/*
 * Keeps one process-wide configuration object. load() takes the home folder and API base from the
 * environment, lets later command-line options replace them, and falls back to a "heyuefang"
 * folder in the data location and to the loopback default URL. setHome() then creates the home
 * folder and rereads settings.json, so file overrides always follow the current home. setting()
 * looks in those overrides first and then in the defaults that were registered.
 */
#include "platform/Config.h"
#include "platform/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <optional>

Config& Config::instance()
{
    static Config config;
    return config;
}

Config::Config()
{
    m_apiBase = defaultApiBase();
}

QString Config::defaultApiBase() { return QStringLiteral("http://127.0.0.1:8618/"); }

static QString normalisedBase(QString url)
{
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

void Config::load(const QStringList& arguments)
{
    QString home = qEnvironmentVariable("HEYUEFANG_HOME");
    QString base = qEnvironmentVariable("HEYUEFANG_API_BASE");
    // Starts at 1 to skip the program name. When an option is repeated, the last one wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        auto value = [&](const QString& option) -> std::optional<QString> {
            // "--home /x" advances i past the value it consumes. A trailing "--home" with nothing
            // after it matches neither form and is ignored.
            if (arg == option && i + 1 < arguments.size())
                return arguments.at(++i);
            if (arg.startsWith(option + QLatin1Char('=')))
                return arg.mid(option.size() + 1);
            return std::nullopt;
        };
        if (auto v = value(QStringLiteral("--home")))
            home = *v;
        else if (auto v = value(QStringLiteral("--api-base")))
            base = *v;
    }
    if (home.isEmpty()) {
        home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/heyuefang");
    }
    setHome(home);
    setApiBase(base.isEmpty() ? defaultApiBase() : base);
}

QString Config::home() const
{
    // Before load() or setHome() runs, this returns a folder under the temp path without creating
    // it.
    if (m_home.isEmpty())
        return QDir::tempPath() + QStringLiteral("/heyuefang-home");
    return m_home;
}

void Config::setHome(const QString& folder)
{
    m_home = QDir(folder).absolutePath();
    makePrivateFolder(m_home);
    reloadSettings();
}

bool Config::makePrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    // An existing folder is accepted as it is: its permissions are not tightened.
    if (QFileInfo(folder).isDir())
        return true;
    QDir parent = QFileInfo(folder).dir();
    // Missing parents get the default permissions; only the last folder is made owner-only.
    if (!QDir().mkpath(parent.path()))
        return false;
    // Also succeeds when mkdir fails but the folder exists by the time it is checked.
    return parent.mkdir(QFileInfo(folder).fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner)
           || QFileInfo(folder).isDir();
}

QString Config::apiBase() const { return m_apiBase; }
void Config::setApiBase(const QString& url) { m_apiBase = normalisedBase(url); }

QString Config::cachesPath() const { return home() + QStringLiteral("/caches"); }
QString Config::documentsPath() const { return home() + QStringLiteral("/documents"); }
QString Config::dataPath() const { return home() + QStringLiteral("/data"); }

void Config::registerDefaults(const QVariantMap& defaults)
{
    // A key registered again replaces its earlier default.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_defaults.insert(it.key(), it.value());
}

void Config::reloadSettings()
{
    // Cleared first so a missing, unreadable or malformed file leaves no stale overrides behind.
    m_overrides.clear();
    QFile file(home() + QStringLiteral("/settings.json"));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        DTRACE(QStringLiteral("settings.json could not be read"));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        DTRACE(QStringLiteral("settings.json is not a JSON object: %1").arg(error.errorString()));
        return;
    }
    m_overrides = doc.object().toVariantMap();
}

QVariant Config::setting(const QString& key) const
{
    // Checked with contains() so that an override whose value is false or null still hides the
    // default.
    if (m_overrides.contains(key))
        return m_overrides.value(key);
    return m_defaults.value(key);
}

QString Config::settingString(const QString& key) const { return setting(key).toString(); }
