/*
 * Gives every screen at most one loading overlay. showLoading builds a ProgressHUD holding a
 * spinner, hideLoading forgets the HUD before hiding it, and the HUD's wasHidden hook stops the
 * spinner once the HUD has gone.
 */
#include "core/shell/BaseViewController.h"

#include "common/lists/KPActivityIndicatorView.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

BaseViewController::BaseViewController(QWidget* parent) : ViewController(parent) {}

void BaseViewController::showLoading()
{
    // A second call while the overlay is up does nothing, so one hideLoading is enough however
    // many showLoading calls came first.
    if (m_hud)
        return;
    auto* hud = new ProgressHUD(view());
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setOpacity(0.5);
    hud->setRemoveFromSuperViewOnHide(true);
    auto* holder = new QWidget;
    holder->setFixedSize(68, 24);
    auto* spinner = new KPActivityIndicatorView(Images::named(QStringLiteral("jvhua_bai")), holder);
    spinner->move((holder->width() - spinner->width()) / 2, (holder->height() - spinner->height()) / 2);
    spinner->startAnimation();
    m_loaing = spinner;
    hud->setCustomView(holder);
    // The HUD may outlive this screen; the QPointer guard skips hudWasHidden once the screen is
    // destroyed.
    hud->wasHidden = [this, guard = QPointer<BaseViewController>(this)] {
        if (guard)
            hudWasHidden();
    };
    hud->show(true);
    m_hud = hud;
}

void BaseViewController::hideLoading()
{
    if (!m_hud)
        return;
    ProgressHUD* hud = m_hud;
    // Clearing m_hud first makes isLoading false at once, during the hide animation too, and lets
    // showLoading build a new HUD right away.
    m_hud = nullptr;
    hud->hide(true);
}

void BaseViewController::hideLoading(double delaySeconds)
{
    if (!m_hud)
        return;
    ProgressHUD* hud = m_hud;
    // With a delay, the old HUD stays on screen for delaySeconds even though m_hud is already
    // cleared.
    m_hud = nullptr;
    hud->hide(true, delaySeconds);
}

void BaseViewController::hudWasHidden()
{
    if (m_loaing)
        m_loaing->stopAnimation();
}

void BaseViewController::setupNavigationBackButtonEvent(std::function<void()> action)
{
    // The tint is set on NavigationBar::appearance() rather than on this screen's own bar.
    NavigationBar::appearance().barTintColor = Qt::black;
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(QStringLiteral("nav_back"), BarButtonItem::Style::Plain, std::move(action)));
}

bool BaseViewController::isLoading() const { return !m_hud.isNull(); }
