#pragma once
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class TableView;

// The merchants tab's paged store list: the stores of the pages in, and the
// requests that fetch them. Page 1 starts a list with the parameters it is
// given; a later page continues the list shown with that list's parameters,
// whatever the filter has become since. A reset starts a new list: a page
// of a list replaced since is dropped, and so is a page that does not follow
// the last one shown. When a first page fails, the list shown stays, with
// its parameters: a pull-up continues it.
//
// The list keeps its table and the table's refresh header and footer in
// step. Its requests belong to it; it belongs to its screen.
class MerchantStoreList : public QObject {
public:
    explicit MerchantStoreList(QObject* parent);

    void setTableView(TableView* table);

    const QJsonArray& stores() const { return m_stores; }
    // The page last asked for, and how many pages the list holds.
    int currentPage() const { return m_currentPage; }
    int loadedPage() const { return m_loadedPage; }
    int totalPage() const { return m_totalPage; }
    // Which list is current; changes with every reset.
    quint64 serial() const { return m_serial; }

    // Starts the list again from page 1; answers the new list's serial.
    quint64 reset();
    // A pull-up: the page after the ones shown (a page that failed is asked
    // for again), or 0, ending the footer at once, while a reset is under
    // way or nothing is shown.
    int beginNextPage();

    // Page 1 of the current list with `parameters` ("p" is set here);
    // `completion` runs once it is shown; `failed` runs instead when it
    // fails (refused or lost) and no later reset has replaced it.
    void requestFirstPage(const QVariantMap& parameters, std::function<void()> completion,
                          std::function<void()> failed = {});
    // A later page of the list shown.
    void requestPage(int page);

private:
    void endHeaderRefreshing();
    void endFooterRefreshing();
    void request(int page, QVariantMap parameters, std::function<void()> completion, std::function<void()> failed);
    void applyPage(int page, const QJsonValue& reply);
    // False when the page belongs to a list replaced since.
    bool pageFailed(int page, quint64 list);

    QPointer<TableView> m_tableView;
    QJsonArray m_stores;
    int m_currentPage = 1;
    int m_loadedPage = 0;
    int m_totalPage = 0;
    quint64 m_serial = 0;
    bool m_resetting = false;
    // What the list shown was asked with, "p" aside; a pull-up continues it.
    QVariantMap m_listParameters;
};
