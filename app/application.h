#pragma once

#include <QApplication>

namespace Veloris {

// The application object. Handlers report their own errors (ErrorReport::handler); an error that
// still reaches the event dispatch is reported here rather than ending the program.
class Application final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // Registers what the web engine needs before the application object exists, and gives the
    // arguments to make it with: the program's own, then the web engine's switches.
    static void prepare(int &argc, char **&argv);

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace Veloris
