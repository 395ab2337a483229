#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Named notifications with an object. Observers belong to an owner and go
// away with it. Delivery is synchronous, in registration order.
class NotificationCenter {
public:
    using Handler = std::function<void(const QVariant& object)>;
    static NotificationCenter& defaultCenter();

    void addObserver(QObject* owner, const QString& name, Handler handler);
    void removeObserver(QObject* owner);
    void removeObserver(QObject* owner, const QString& name);
    void postNotification(const QString& name, const QVariant& object = QVariant());
    int observerCount(const QString& name) const;

private:
    struct Observer {
        quint64 id;
        QPointer<QObject> owner;
        QString name;
        Handler handler;
    };
    std::vector<Observer> m_observers;
    quint64 m_next = 1;
};
