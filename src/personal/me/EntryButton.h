#pragma once
#include <QToolButton>

// A picture over a caption, for the me tab's shortcuts and entries. Its tag
// tells its row which entry it is; its accessible name is its caption.
class EntryButton : public QToolButton {
    Q_OBJECT
public:
    EntryButton(const QString& imageName, const QString& title, int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }

private:
    int m_tag = 0;
};
