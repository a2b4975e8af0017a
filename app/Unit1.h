#pragma once

#include "common/mainwindow.h"
#include "music/mediaplayer.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QWebEngineView;

namespace Veloris {

class Picture;
class TextbookSearch;
class TocTree;

// The main window: the splash screen that fades in, then the table of contents beside the page it
// shows; the main menu, whose shortcuts act for the whole program; the background music.
class TForm1 final : public MainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    TForm1();

    void FormCreate();

    // Shows the window and returns once its splash is on the screen, before the web engine starts
    // (other events than the student's are served meanwhile). The view is held back until GivePage.
    void ShowSplash();
    // The web view gets its page, which starts the web engine; a window already shown makes its
    // first entry current now.
    void GivePage();

    QList<QAction *> shortcutActions() const override;
    void StopMusic() override;
    void ResumeMusicUnlessMuted() override;

    int alphaBlendValue() const { return m_alphaBlendValue; }

signals:
    // The window's first drawing has been sent to the screen, or the desktop never exposed it.
    void firstPaintDone();

public:
    QMenuBar *MainMenu1;
    QMenu *A1;   // "Файл"
    QAction *N8; // "Тест"
    QAction *N9;
    QAction *N1;  // "Выход"
    QMenu *N2;    // "Вид"
    QMenu *N4;    // "Дерево"
    QAction *N5;  // "Спрятать"
    QAction *N6;  // "Показать"
    QMenu *N13;   // "Мелодия"
    QAction *N14; // "Отключить"
    QMenu *N15;   // "Выбрать"
    QAction *N16;
    QAction *N17;
    QAction *N18;
    QAction *N19;
    QAction *N20;
    QMenu *N21;   // "Мультимедиа"
    QAction *N22; // "Открыть..."
    QMenu *N3;    // "Справка"
    QAction *N11; // "Руководство пользователя"
    QAction *N12;
    QAction *N7;  // "Заказчик"
    QAction *N10; // "Разработчик"

    Picture *Image1;
    QPushButton *Button1;
    TocTree *TreeView1;
    QWebEngineView *WebBrowser1;
    MediaPlayer *MediaPlayer1;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenu();
    void StartupTrack();
    void ChooseMelody(QAction *item, const QString &file);

    void N1Click();
    void N8Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N10Click();
    void N11Click();
    void N14Click();
    void N16Click();
    void N17Click();
    void N18Click();
    void N19Click();
    void N20Click();
    void N22Click();
    void Button1Click();
    void Image1MouseMove();
    void Image1Click();
    void Timer1Timer();
    void FirstPaintDone();
    void TreeView1Change();
    void MediaPlayer1Notify(MediaPlayer::Notice kind);

    int m_alphaBlendValue = 0;
    bool m_shownBefore = false;
    bool m_awaitsFirstPaint = false;
    bool m_fadeAwaitsFirstPaint = false;
    bool m_tickDue = false;
    TextbookSearch *m_search = nullptr;
    bool m_pageGiven = false;
};

extern TForm1 *Form1;

} // namespace Veloris
