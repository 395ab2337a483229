/*
 * Builds a flat, borderless tool button with a 28 by 28 icon above its caption. It takes a light
 * grey fill only while pressed and shows a pointing hand cursor.
 */
#include "personal/me/EntryButton.h"

#include "platform/ui/Images.h"

EntryButton::EntryButton(const QString& imageName, const QString& title, int tag, QWidget* parent)
    : QToolButton(parent), m_tag(tag)
{
    setText(title);
    setAccessibleName(title);
    setIcon(Images::icon(imageName, QSize(28, 28)));
    setIconSize(QSize(28, 28));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: rgb(70, 70, 70);"
                                 " font-size: 13px; }"
                                 "QToolButton:pressed { background: rgb(240, 240, 240); }"));
}
