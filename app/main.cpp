#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"

int main(int argc, char *argv[])
{
    using namespace Veloris;
    Application::prepare(argc, argv);
    int exitCode = 0;
    {
        Application app(argc, argv);
        WindowSet::create();
        Form1->show();
        exitCode = Application::exec();
        WindowSet::destroy();
    }
    return exitCode;
}
