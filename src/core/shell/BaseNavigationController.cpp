/*
 * Sets up each tab's navigation stack: the first construction installs a back-button factory that
 * draws no title, and viewDidLoad makes the bar opaque white with the brand tint.
 */
#include "core/shell/BaseNavigationController.h"
#include "core/shell/Brand.h"
#include "platform/ui/NavigationItem.h"

namespace {
// Every back button shows the arrow only, never the previous title.
void installTitlelessBackButton()
{
    // A function-local static is initialised once, so the factory is set only once however many
    // controllers are built.
    static const bool installed = [] {
        NavigationItem::setBackBarButtonItemFactory(
            [] { return new BarButtonItem(QString(), BarButtonItem::Style::Bordered); });
        return true;
    }();
    Q_UNUSED(installed);
}
}

BaseNavigationController::BaseNavigationController(ViewController* rootViewController, QWidget* parent)
    : NavigationController(rootViewController, parent)
    , m_rootName(rootViewController ? QString::fromLatin1(rootViewController->metaObject()->className())
                                    : QString())
{
    installTitlelessBackButton();
}

void BaseNavigationController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    navigationBar()->setTranslucent(false);
    navigationBar()->setBarTintColor(Qt::white);
    navigationBar()->setTintColor(Brand::color());
}
