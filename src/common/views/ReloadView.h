#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// What a screen shows where its content should be when that content could
// not load: a line saying so and a retry button ("点击重新加载") that runs
// the screen's load again (the view hides itself first). Either laid out
// like any view (a table's header), or laid over a view with cover().
//
// Over a view, it is an alert to screen readers named by its line: what it
// covers is neither read nor reached by the keys while it shows, and, with
// the keyboard in use, the retry button takes the focus, so a reader says
// the line on arrival. A retry pressed from the keyboard leaves the focus
// with no control while the screen loads (rather than on whatever follows
// the button); the screen calls contentShown() once its content is back.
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
    // The content under the view has come: after a retry from the keyboard,
    // the first control under `root` takes the focus.
    void contentShown(QWidget* root);

    QPushButton* retryButton() const { return m_retryButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void coverForReaders(bool covered);

    QPointer<QWidget> m_covered;
    std::function<void()> m_retry;
    QLabel* m_label = nullptr;
    QPushButton* m_retryButton = nullptr;
    // A retry pressed from the keyboard awaits the content.
    bool m_refocus = false;
};
