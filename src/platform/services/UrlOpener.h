#pragma once
#include <QUrl>
#include <functional>

// Hands an address to the system ("tel://..." to place a call). The desktop
// has no dialler, so by default the address goes to the desktop's handler
// for its scheme; tests install their own handler to see what was opened.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // True when the address was handed on; false when nothing on this
    // desktop takes its scheme (callers tell the user).
    static bool open(const QUrl& url);

    // Whether the desktop has a handler for addresses of `scheme`.
    static bool hasDesktopHandler(const QString& scheme);

    // Replaces the default handler; an empty one restores it.
    static void setHandler(Handler handler);

    UrlOpener() = delete;
};
