#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Scheduler.h"

namespace testsupport {

// Called once from the test main: silent trace, a throw-away home folder.
void installGlobalEnvironment();

// Processes Qt events until the condition holds or the (real) time limit
// runs out. Used to wait for loopback replies; never to wait for timers.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A new phone-sized widget, shown and made the key window that tips,
// alerts and sheets go on. Deleted with the other top-level widgets at the
// end of an AppTest.
QWidget* showKeyWindow();

// Each test gets a fresh home folder, fresh user defaults and a virtual
// clock installed as the scheduler.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString home() const { return m_home->path(); }
    VirtualClock& clock() { return *m_clock; }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<VirtualClock> m_clock;
};

} // namespace testsupport
