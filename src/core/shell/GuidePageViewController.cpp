/*
 * Builds the first-launch guide: three full-window pictures side by side in a paging scroll view,
 * with an invisible button over the lower half of the last. A tap on it stores "firstLaunch" and
 * puts the shell from Screens in as the key window's root.
 */
#include "core/shell/GuidePageViewController.h"

#include "core/shell/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Where the last picture draws its "立即体验" pill, in page coordinates; the
// tap area is the whole lower half around it.
const QRect kStartPill(87, 500, 201, 54);

} // namespace

GuidePageViewController::GuidePageViewController(QWidget* parent) : BaseViewController(parent) {}

void GuidePageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const int w = Window::kWidth;
    const int h = Window::kHeight;
    const QStringList names{QStringLiteral("FirstImage.png"), QStringLiteral("SecondImage.png"),
                            QStringLiteral("ThirdImage.png")};
    // What each picture says, for a reader; the last one's only words are
    // its button's, heard on the button.
    const QStringList said{QStringLiteral("城市好店 一键买单"), QStringLiteral("折扣优惠 DOD奖励"), QString()};
    m_scrollView = new PagingScrollView(this);
    m_scrollView->setGeometry(0, 0, w, h);
    // The content is three window widths wide; with a width of 375, for example, it is 1125.
    m_scrollView->setContentSize(QSize(w * int(names.size()), h));
    m_scrollView->setPagingEnabled(true);
    for (int i = 0; i < names.size(); ++i) {
        auto* page = new QLabel(m_scrollView->contentView());
        page->setGeometry(i * w, 0, w, h);
        page->setPixmap(Images::named(names.at(i), QSize(w, h)));
        page->setScaledContents(true);
        if (said.at(i).isEmpty())
            Accessibility::makeGroup(page);
        else
            page->setAccessibleName(said.at(i));
        // Index 2 is the last picture; adding or removing a picture means changing this index.
        if (i == 2) {
            m_startButton = new QPushButton(page);
            // The button starts 30 points in from the left edge and at half the height, and covers
            // the lower half of the page.
            m_startButton->setGeometry(30, h / 2, w - 50, h / 2);
            m_startButton->setFlat(true);
            m_startButton->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            m_startButton->setAccessibleName(QStringLiteral("立即体验"));
            // The pill is moved into button coordinates; with h = 667 the button sits at (30,
            // 333), so the pill becomes (57, 167).
            Accessibility::setArea(m_startButton, kStartPill.translated(-m_startButton->pos()));
            m_startButton->setCursor(Qt::PointingHandCursor);
            connect(m_startButton, &QPushButton::clicked, this, [this] { startButtonClicked(); });
        }
    }
}

void GuidePageViewController::startButtonClicked()
{
    UserDefaults::standard().setObject(QStringLiteral("firstLaunch"), true);
    // With no key window the flag is still stored, but the guide stays on screen.
    if (Window* window = Window::keyWindow())
        window->setRootViewController(Screens::shell());
}
