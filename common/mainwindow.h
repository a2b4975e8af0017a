#pragma once

#include <QMainWindow>

namespace Veloris {

// What the other windows use of the main window: the shortcuts of its menu, which act from the
// test window too, and the music's steps around the windows that pause it. The main window is
// created first and registers itself, so every later window finds it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow();
    ~MainWindow() override;

    static MainWindow *instance();

    // The menu items whose shortcuts also act from the test window while it hides this one.
    virtual QList<QAction *> shortcutActions() const = 0;

    // Stopped when the test or presentations window opens; played again when it closes, unless
    // the student has switched the music off.
    virtual void StopMusic() = 0;
    virtual void ResumeMusicUnlessMuted() = 0;
};

} // namespace Veloris
