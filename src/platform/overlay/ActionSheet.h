#pragma once
#include "platform/overlay/BottomSheet.h"

#include <QStringList>
#include <functional>

class QPushButton;

// A choice of actions sliding up from the bottom of a window. show()
// returns at once; the tapped button is reported by index. Button
// indexes: the other buttons 0 to n - 1 in order, then the cancel button
// (n) when there is one. A tap on the dim area counts as cancel.
class ActionSheet : public BottomSheet {
    Q_OBJECT
public:
    using Callback = std::function<void(int buttonIndex)>;

    ActionSheet(const QString& title, const QString& cancelButtonTitle,
                const QStringList& otherButtonTitles, Callback clicked = {});

    void setCallback(Callback clicked) { m_clicked = std::move(clicked); }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    QString title() const { return m_title; }
    int numberOfButtons() const { return int(m_titles.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; } // -1 when none
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    QStringList buttonTitles() const { return m_titles; }
    QPushButton* buttonAtIndex(int index) const { return m_buttons.value(index); }

    // Shows the sheet over the window that holds `view`.
    void showInView(QWidget* view);

    bool tapButton(const QString& title);
    void tapButtonAtIndex(int index);

    // The action sheets on the window (the key window when null).
    static QList<ActionSheet*> visibleActionSheets(QWidget* window = nullptr);
    // Taps the button with that title on the top-most sheet showing one.
    static bool tapButton(QWidget* window, const QString& title);

protected:
    void backgroundTapped() override;

private:
    QString m_title;
    QStringList m_titles;
    QList<QPushButton*> m_buttons;
    int m_cancelIndex = -1;
    int m_tag = 0;
    Callback m_clicked;
};
