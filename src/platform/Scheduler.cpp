/*
 * instance() returns the test override when one is set, and otherwise a function-static
 * QtScheduler. QtScheduler owns one heap Entry per timer in an id-keyed map, and a timer is active
 * exactly while its id is in that map. VirtualClock keeps due times instead of real timers and
 * fires them only from advance(), in due order. In both, a timer whose context was given and has
 * since died is discarded without running.
 */
#include "platform/Scheduler.h"

#include <QTimer>
#include <limits>

namespace {
Scheduler* g_override = nullptr;
}

Scheduler& Scheduler::instance()
{
    if (g_override)
        return *g_override;
    // Created on the first call made without an override.
    static QtScheduler qtScheduler;
    return qtScheduler;
}

void Scheduler::setInstance(Scheduler* scheduler) { g_override = scheduler; }

struct QtScheduler::Entry {
    QTimer timer;
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void()> fn;
};

QtScheduler::QtScheduler() { m_started.start(); }

QtScheduler::~QtScheduler()
{
    for (auto& [id, entry] : m_timers)
        delete entry;
}

Scheduler::TimerId QtScheduler::start(double seconds, bool repeat, QObject* context,
                                      std::function<void()> fn)
{
    const TimerId id = m_next++;
    auto* entry = new Entry;
    entry->hasContext = context != nullptr;
    entry->context = context;
    entry->fn = std::move(fn);
    entry->timer.setSingleShot(!repeat);
    entry->timer.setTimerType(Qt::PreciseTimer);
    // Rounds to the nearest millisecond and clamps negatives to 0: 1.2345 s becomes int(1234.5 +
    // 0.5) = 1235 ms, and 0.0004 s becomes 0.
    entry->timer.setInterval(std::max(0, int(seconds * 1000.0 + 0.5)));
    // Captures the id rather than the Entry, so a timeout that arrives after cancel() finds
    // nothing and does nothing.
    QObject::connect(&entry->timer, &QTimer::timeout, [this, id, repeat]() {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        Entry* e = it->second;
        // A timer started with a null context is never cancelled this way; only a context that
        // existed and has died stops it.
        if (e->hasContext && !e->context) {
            cancel(id);
            return;
        }
        auto fn = e->fn; // the callback may cancel its own timer
        // A one-shot is removed before its callback runs, so isActive() is already false inside it
        // and the callback may schedule a new timer.
        if (!repeat)
            cancel(id);
        fn();
    });
    m_timers[id] = entry;
    entry->timer.start();
    return id;
}

Scheduler::TimerId QtScheduler::after(double seconds, QObject* context, std::function<void()> fn)
{
    return start(seconds, false, context, std::move(fn));
}

Scheduler::TimerId QtScheduler::every(double seconds, QObject* context, std::function<void()> fn)
{
    return start(seconds, true, context, std::move(fn));
}

void QtScheduler::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    Entry* entry = it->second;
    // Erased at once so isActive() turns false immediately, even though the Entry lives on
    // briefly.
    m_timers.erase(it);
    entry->timer.stop();
    // May be inside the timer's own timeout: delete later.
    QTimer::singleShot(0, [entry]() { delete entry; });
}

bool QtScheduler::isActive(TimerId id) const { return m_timers.count(id) > 0; }

double QtScheduler::now() const
{
    return double(m_started.nsecsElapsed()) / 1e9;
}

Scheduler::TimerId VirtualClock::add(double seconds, double interval, QObject* context,
                                     std::function<void()> fn)
{
    const TimerId id = m_next++;
    // A negative delay is clamped, making the timer due at the current time.
    m_timers[id] = Entry{m_now + std::max(0.0, seconds), interval, context != nullptr, context,
                         std::move(fn)};
    return id;
}

Scheduler::TimerId VirtualClock::after(double seconds, QObject* context, std::function<void()> fn)
{
    return add(seconds, 0, context, std::move(fn));
}

Scheduler::TimerId VirtualClock::every(double seconds, QObject* context, std::function<void()> fn)
{
    // A zero interval would never let time move on.
    return add(seconds, std::max(seconds, 1e-3), context, std::move(fn));
}

void VirtualClock::cancel(TimerId id) { m_timers.erase(id); }

bool VirtualClock::isActive(TimerId id) const { return m_timers.count(id) > 0; }

void VirtualClock::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    constexpr double epsilon = 1e-9;
    for (;;) {
        TimerId nextId = 0;
        double nextDue = std::numeric_limits<double>::infinity();
        for (const auto& [id, entry] : m_timers) {
            // Only a strictly earlier due time replaces the pick. Ids iterate in ascending order,
            // so two timers both due at 1.0 fire lowest id first.
            if (entry.due < nextDue - epsilon) {
                nextDue = entry.due;
                nextId = id;
            }
        }
        // Ids start at 1, so 0 means no timers are left.
        if (nextId == 0 || nextDue > target + epsilon)
            break;
        // Keeps the clock from moving backward when a timer was already overdue.
        m_now = std::max(m_now, nextDue);
        Entry& entry = m_timers[nextId];
        if (entry.hasContext && !entry.context) {
            m_timers.erase(nextId);
            continue;
        }
        auto fn = entry.fn;
        // A repeating timer is rescheduled before its callback runs, so the callback can still
        // cancel it. Timers the callback adds that fall due before the target fire in this same
        // call.
        if (entry.interval > 0)
            entry.due += entry.interval;
        else
            m_timers.erase(nextId);
        fn();
    }
    // Ends exactly at the target. From 0, advance(5) with every(2) fires at 2 and 4, then sets now
    // to 5.
    m_now = target;
}
