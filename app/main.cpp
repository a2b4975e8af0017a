#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"

int main(int argc, char *argv[])
{
    Application::prepare(argc, argv);
    Application app(argc, argv);
    WindowSet::create();
    Form1->show();
    const int exitCode = Application::exec();
    WindowSet::destroy();
    return exitCode;
}
