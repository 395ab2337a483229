#pragma once
#include "platform/Scheduler.h"
#include "platform/overlay/Overlay.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPropertyAnimation;

// The progress overlay: a dark rounded box centred over a view, holding
// either a given widget (a spinner, say) or a text. Shown and hidden at
// once as far as state goes; the fade-in is only cosmetic. A delayed hide
// runs on the Scheduler.
//
// Screen readers: a text is read out as it shows. A spinner that is still
// up after kReaderNoticeDelay seconds (Scheduler time) is read out once as
// its accessible name ("加载中"), so that a long wait is heard and a quick
// one does not talk over the screen it loads.
class ProgressHUD : public Overlay {
    Q_OBJECT
public:
    enum class Mode { CustomView, Text };
    static constexpr double kReaderNoticeDelay = 1.0;

    // Covers `view`; stays hidden until show().
    explicit ProgressHUD(QWidget* view);
    ~ProgressHUD() override;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // Takes ownership; shown centred in the box in custom-view mode.
    void setCustomView(QWidget* view);
    QWidget* customView() const { return m_customView; }

    void setLabelText(const QString& text);
    QString labelText() const;
    void setLabelFontSize(int pixelSize);
    int labelFontSize() const;

    // Alpha of the box, 0 to 1.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    void setDimBackground(bool dim);
    bool dimBackground() const { return m_dim; }

    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after the delay (Scheduler time); a show() in between cancels it.
    void hide(bool animated, double delaySeconds);
    bool isShown() const { return m_shown; }
    // The notice readers are told of during a long wait, shown once the
    // delay has passed.
    QWidget* readerNotice() const { return m_readerNotice; }

    // Called each time the overlay has been hidden (after any removal).
    std::function<void()> wasHidden;

    // The shown overlays on `view` or below it, bottom-most first.
    static QList<ProgressHUD*> visibleHUDs(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();
    void cancelPendingHide();
    void cancelReaderNotice();

    Mode m_mode = Mode::CustomView;
    QPointer<QWidget> m_customView;
    QLabel* m_label = nullptr;
    QRect m_box;
    qreal m_opacity = 0.8;
    bool m_dim = false;
    bool m_removeOnHide = false;
    bool m_shown = false;
    Scheduler::TimerId m_pendingHide = 0;
    Scheduler::TimerId m_pendingNotice = 0;
    QWidget* m_readerNotice = nullptr;
    QPointer<QPropertyAnimation> m_fade;
};
