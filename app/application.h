#pragma once

#include <QApplication>

// The application object. Handlers report their own errors (ErrorReport::handler); an error that
// still reaches the event dispatch is reported here rather than ending the program.
class Application final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // Registers what the web engine needs before the application object exists.
    static void prepare();

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
