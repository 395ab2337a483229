#pragma once
// The demo shop executable as a process of its own, on loopback only.
#include "shopserver/ShopClient.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>
#include <csignal>

// One run of the executable; killed when it goes out of scope.
class ShopProcess {
public:
    static QString program()
    {
        return QCoreApplication::applicationDirPath() + "/../tools/shop-server/heyuefang-shop-server";
    }

    ~ShopProcess() { kill(); }

    // True once it answers; false when it stopped (see exitCode(), errors()).
    // With `prelude`, a shell runs it first in a mount namespace of its own
    // ("unshare -Urm"), then the server; when the prelude fails, the shell
    // exits with kPreludeFailed instead.
    static constexpr int kPreludeFailed = 97;
    bool start(const QStringList& arguments, const QString& prelude = QString())
    {
        const QStringList serverArguments = QStringList{"--port", "0"} + arguments;
        if (prelude.isEmpty())
            m_process.start(program(), serverArguments);
        else
            m_process.start("unshare",
                            QStringList{"-Urm", "sh", "-c",
                                        QStringLiteral("{ %1; } || exit %2\nexec \"$0\" \"$@\"").arg(prelude).arg(kPreludeFailed),
                                        program()}
                                + serverArguments);
        if (!m_process.waitForStarted(5000))
            return false;
        const QRegularExpression listening("shop server on (http://127\\.0\\.0\\.1:\\d+/)");
        QRegularExpressionMatch m;
        testsupport::waitUntil([&] {
            m_out += m_process.readAllStandardOutput();
            m = listening.match(QString::fromUtf8(m_out));
            return m.hasMatch() || m_process.state() == QProcess::NotRunning;
        }, 10000);
        m_base = m.captured(1);
        return m.hasMatch();
    }
    // Whether a mount namespace of one's own, with read-only and tmpfs
    // mounts in it, can be had here, for start()'s prelude.
    static bool namespacesWork(const QString& scratchFolder)
    {
        QProcess probe;
        probe.start("unshare", {"-Urm", "sh", "-c",
                                "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\""
                                " && mount -t tmpfs -o size=64k tmpfs \"$0\"",
                                scratchFolder});
        return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    bool waitForExit()
    {
        m_process.waitForFinished(10000);
        m_out += m_process.readAllStandardOutput();
        return m_process.state() == QProcess::NotRunning;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    qint64 pid() const { return m_process.processId(); }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // SIGKILL: no chance to close anything
            m_process.waitForFinished(5000);
        }
    }

    QString url(const QString& act, const QList<QPair<QString, QString>>& params) const
    {
        QUrlQuery q;
        for (const auto& [key, value] : params)
            q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return m_base + "plugins/appapi/index.php?" + act + "&" + q.query(QUrl::FullyEncoded);
    }
    QString output() const { return QString::fromUtf8(m_out); }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QProcess m_process;
    QByteArray m_out;
    QString m_base;
};
