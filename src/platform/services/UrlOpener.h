#pragma once
#include <QUrl>
#include <functional>

// Hands an address to the system ("tel://..." to place a call). The desktop
// has no dialler, so by default the address goes to the desktop's handler
// for its scheme; tests install their own handler to see what was opened.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // True when the address was handed on; false when it is not valid or,
    // without an own handler, when the desktop has no application for its
    // scheme.
    static bool open(const QUrl& url);

    // Whether the desktop has an application for the address's scheme (web
    // and file addresses always have one).
    static bool canOpen(const QUrl& url);

    // Replaces the default handler; an empty one restores it.
    static void setHandler(Handler handler);

    UrlOpener() = delete;
};
