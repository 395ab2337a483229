/*
 * Shows one profile line: a title on the left and, on the right, either the value text or, for row
 * 0 only, a remote avatar picture. setData switches between the two by row, and prepareForReuse
 * empties both before the table hands the cell to another row.
 */
#include "personal/profile/PersonalInfoCell.h"

#include "common/views/IconImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Labels.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace {
constexpr int kAvatarSide = 40;
// An address of fewer parts than "http:", "", host, folder, file names no
// picture.
constexpr int kAvatarAddressParts = 5;
} // namespace

PersonalInfoCell::PersonalInfoCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_infoLabel(makeLabel(this, 14, QColor(102, 102, 102), Qt::AlignRight))
    , m_headerIcon(new IconImageView(this))
{
    setSelectionStyle(SelectionStyle::None);
    resize(375, 50);
}

void PersonalInfoCell::setData(const ProfileRow& data, int row)
{
    m_titleLabel->setText(data.title);
    setAccessibleName(data.title);
    const bool avatar = row == 0;
    m_headerIcon->setVisible(avatar);
    m_infoLabel->setVisible(!avatar);
    m_infoLabel->setText(avatar ? QString() : data.info);
    // Rows other than 0 pass the loader an empty address, so a cell last used for the avatar stops
    // showing it.
    if (!avatar) {
        RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl());
        return;
    }
    m_headerIcon->setAccessibleName(data.title);
    if (data.info.split(QLatin1Char('/')).size() >= kAvatarAddressParts)
        RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl(data.info));
    else
        RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl());
}

void PersonalInfoCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_titleLabel->clear();
    m_infoLabel->clear();
    // A picture still on its way goes nowhere.
    RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl());
}

void PersonalInfoCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int h = height();
    m_titleLabel->setGeometry(15, 0, 90, h);
    m_infoLabel->setGeometry(110, 0, width() - 125, h);
    // With a height of 50, the 40-pixel avatar sits 5 pixels from the top and 15 from the right
    // edge.
    m_headerIcon->setGeometry(width() - 15 - kAvatarSide, (h - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
}

void PersonalInfoCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    // A one-pixel separator runs along the bottom, inset 15 from the left like the title.
    painter.fillRect(15, height() - 1, width() - 15, 1, QColor(229, 229, 229));
}
