#pragma once
#include "platform/overlay/Overlay.h"

#include <QStringList>
#include <functional>

class QPushButton;

// A modal-looking alert over the key window (or a given window): dims it,
// shows a title, a message and its buttons, and reports the tapped button
// by index. show() returns at once; nothing waits for the answer.
// Button indexes: the cancel button is 0 when there is one, the other
// buttons follow in order.
class AlertView : public Overlay {
    Q_OBJECT
public:
    using Callback = std::function<void(int buttonIndex)>;

    AlertView(const QString& title, const QString& message, const QString& cancelButtonTitle,
              const QStringList& otherButtonTitles, Callback clicked = {});

    void setCallback(Callback clicked) { m_clicked = std::move(clicked); }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int numberOfButtons() const { return int(m_titles.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; } // -1 when none
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    QStringList buttonTitles() const { return m_titles; }
    QPushButton* buttonAtIndex(int index) const { return m_buttons.value(index); }

    // Puts the alert over the window (the key window when null).
    void show(QWidget* window = nullptr);
    // Takes the alert away without calling back.
    void dismiss();

    // As if the button were tapped: the alert goes, then the callback runs.
    bool tapButton(const QString& title);
    void tapButtonAtIndex(int index);

    // The alerts on the window (the key window when null), bottom-most first.
    static QList<AlertView*> visibleAlerts(QWidget* window = nullptr);
    // Taps the button with that title on the top-most alert showing one.
    static bool tapButton(QWidget* window, const QString& title);

    // Taps the cancel button; an alert without one stays.
    bool cancel() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBox();

    QString m_title;
    QString m_message;
    QStringList m_titles;
    QList<QPushButton*> m_buttons;
    int m_cancelIndex = -1;
    int m_tag = 0;
    Callback m_clicked;
    QWidget* m_box = nullptr;
};
