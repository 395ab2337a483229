#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

// The main-loop scheduler. Every delay, countdown and repeating timer in the
// app goes through Scheduler::instance(); tests install a VirtualClock and
// move time by hand. Callbacks run on the UI thread; a callback whose context
// object has been destroyed is dropped.
class Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler() = default;

    // Runs fn once after the delay.
    virtual TimerId after(double seconds, QObject* context, std::function<void()> fn) = 0;
    // Runs fn every interval until cancelled (or the context dies).
    virtual TimerId every(double seconds, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;
    // Seconds since the scheduler started, on a monotonic clock: a change
    // of the device's date or time zone never moves it. What needs the
    // date asks for it (QDateTime) rather than reading this.
    virtual double now() const = 0;

    static Scheduler& instance();
    // Replaces the running scheduler (not owned); nullptr restores the Qt one.
    static void setInstance(Scheduler* scheduler);
};

// Production scheduler on QTimer.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    TimerId after(double seconds, QObject* context, std::function<void()> fn) override;
    TimerId every(double seconds, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;
    double now() const override;

private:
    TimerId start(double seconds, bool repeat, QObject* context, std::function<void()> fn);
    struct Entry;
    std::map<TimerId, Entry*> m_timers;
    TimerId m_next = 1;
    QElapsedTimer m_started;
};

// Test clock: nothing fires until advance() moves time past a timer's due
// time. Due timers fire in order of due time, then of creation.
class VirtualClock : public Scheduler {
public:
    TimerId after(double seconds, QObject* context, std::function<void()> fn) override;
    TimerId every(double seconds, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;
    double now() const override { return m_now; }

    // Moves time forward, firing every timer that falls due on the way.
    void advance(double seconds);
    int pendingCount() const { return int(m_timers.size()); }

private:
    struct Entry {
        double due;
        double interval; // 0 for one-shot
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    TimerId add(double seconds, double interval, QObject* context, std::function<void()> fn);
    std::map<TimerId, Entry> m_timers;
    TimerId m_next = 1;
    double m_now = 0;
};
