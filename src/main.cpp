#include <QApplication>

#include "platform/Config.h"
#include "platform/UserDefaults.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Config::instance().load(app.arguments());
    UserDefaults::standard().open(Config::instance().home());
    return 0;
}
