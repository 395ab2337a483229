#pragma once
#include "core/shell/BaseViewController.h"

class PagingScrollView;
class QPushButton;

// Three pictures shown once; the lower half of the last one starts the app.
class GuidePageViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit GuidePageViewController(QWidget* parent = nullptr);

    void startButtonClicked();
    PagingScrollView* scrollView() const { return m_scrollView; }
    QPushButton* startButton() const { return m_startButton; }

protected:
    void viewDidLoad() override;

private:
    PagingScrollView* m_scrollView = nullptr;
    QPushButton* m_startButton = nullptr;
};
