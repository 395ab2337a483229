#pragma once
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/PagingScrollView.h"

// Photos over a whole screen, black behind them, paged or free. A tap on a
// photo closes the viewer; it deletes itself when closed, so it works on
// after whoever opened it is gone.
class PhotoViewer : public PagingScrollView {
    Q_OBJECT
public:
    explicit PhotoViewer(QWidget* host, const QString& accessibleName);

    // A photo from an address at a place of the content (the placeholder
    // "defaultStore" until it comes), fitted or stretched to the frame. A
    // screen reader finds it as the viewer's name and its number, from 1.
    void addPhoto(const QString& url, const QRect& frame, bool fit);
    // Photos one to a page, each at `frameInPage` of its page, shown from
    // `page`. Only the pages beside the current one have widgets, made as
    // the viewer comes to them, so that an album of any size opens at once.
    void setPagedPhotos(const QStringList& urls, const QRect& frameInPage, bool fit, int page);

    void setDidClose(std::function<void()> callback) { m_didClose = std::move(callback); }
    void closeViewer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePhoto(const QString& url, const QRect& frame, bool fit, int number);
    void showPagesNear(int page);
    static void dropPhoto(QWidget* photo);

    QString m_photoName;
    int m_photoCount = 0;
    QPointer<QObject> m_pressed;
    std::function<void()> m_didClose;
    QStringList m_pagedUrls;
    QRect m_pagedFrame;
    bool m_pagedFit = false;
    QHash<int, QPointer<QWidget>> m_pages; // page -> its photo, near the current page
    bool m_closed = false;
};
