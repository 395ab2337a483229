#pragma once
#include <QUrl>
#include <functional>

// Hands an address to the system ("tel://..." to place a call). The desktop
// has no dialler, so by default the address goes to the desktop's handler
// for its scheme; tests install their own handler to see what was opened.
class UrlOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // True when the address was handed on.
    static bool open(const QUrl& url);

    // Replaces the default handler; an empty one restores it.
    static void setHandler(Handler handler);

    UrlOpener() = delete;
};
