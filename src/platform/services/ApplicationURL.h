#pragma once
#include <QUrl>
#include <functional>

// How another application hands control back to this one: it opens one of
// this application's URLs. The application installs the handler at
// start-up; until then an opened URL goes nowhere.
namespace ApplicationURL {
using Handler = std::function<bool(const QUrl& url)>;
void setOpenHandler(Handler handler);
// The handler's answer; false when there is none.
bool open(const QUrl& url);
}
