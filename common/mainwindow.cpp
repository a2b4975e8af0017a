#include "common/mainwindow.h"

namespace Veloris {

namespace {
MainWindow *theMainWindow = nullptr;
}

MainWindow::MainWindow()
{
    theMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

MainWindow *MainWindow::instance()
{
    return theMainWindow;
}

} // namespace Veloris
