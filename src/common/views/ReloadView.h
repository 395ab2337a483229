#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// What a screen shows where its content should be when that content could
// not load: a line saying so and a retry button ("点击重新加载") that runs
// the screen's load again (the view hides itself first). Either laid out
// like any view (a table's header), or laid over a view with cover().
class ReloadView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRetryTitle = QStringLiteral("点击重新加载");
    static inline const QString kFailedText = QStringLiteral("加载失败，请检查网络后重试");

    ReloadView(std::function<void()> retry, QWidget* parent = nullptr);

    // A hidden view over `covered` (a sibling of it, following its
    // geometry), shown by showOver().
    static ReloadView* cover(QWidget* covered, std::function<void()> retry);
    // Shows the view over what it covers.
    void showOver();

    QPushButton* retryButton() const { return m_retryButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_covered = nullptr;
    std::function<void()> m_retry;
    QLabel* m_label = nullptr;
    QPushButton* m_retryButton = nullptr;
};
