#include "app/Unit1.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/picture.h"
#include "common/programstyle.h"
#include "common/windowframe.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"
#include "content/pagescheme.h"
#include "content/pagetools.h"
#include "content/tableofcontents.h"
#include "content/toctree.h"
#include "music/gstaudiobackend.h"
#include "presentations/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "search/textbooksearch.h"
#include "selftest/Unit3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

namespace Veloris {

TForm1 *Form1 = nullptr;

namespace {

constexpr QSize OuterSize{1085, 726};
constexpr int PanelBorder = 1; // the blank inner border around the controls
constexpr int ControlTop = 0;
constexpr int ControlHeight = 657;
constexpr int OutOfSight = -1000;
constexpr int FadeInterval = 100;
constexpr int FirstPaintWait = 1000;

const QString PictureHint = QStringLiteral("Начните работу с пособием нажав на кнопку \"Войти\"");

// Qt's X11 connection sends a window's new opacity with the next requests it happens to send, and
// the splash sends none for seconds while the engine starts: each step of the fade-in goes out on
// its tick.
void sendOpacityNow()
{
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
}

QMenu *submenu(QWidget *under, const char *name, const QString &caption)
{
    QMenu *menu = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(under))
        menu = bar->addMenu(caption);
    else
        menu = static_cast<QMenu *>(under)->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction *item(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *separator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// An item with a check mark that only the handlers set and clear: the toolkit's own toggle on a
// click is undone before the handler runs.
QAction *markedItem(QMenu *menu, const char *name, const QString &caption, bool checked)
{
    QAction *action = item(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::triggered, action, [action] { action->setChecked(!action->isChecked()); });
    return action;
}

} // namespace

TForm1::TForm1()
    : MainMenu1(menuBar())
    , Image1(nullptr)
    , Button1(nullptr)
    , TreeView1(nullptr)
    , WebBrowser1(nullptr)
    , MediaPlayer1(new MediaPlayer(std::make_unique<GstAudioBackend>(), this))
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("Form1"));
    WindowFrame::define(this, QStringLiteral("Электронное пособие \"Велорис\""), {32, 68});
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    buildMenu();

    const QSize client = WindowFrame::mainClientSize(OuterSize);
    auto *clientArea = new QWidget(this);
    setCentralWidget(clientArea);
    auto *panel = new QWidget(clientArea);
    panel->setGeometry(PanelBorder, PanelBorder, client.width() - 2 * PanelBorder, client.height() - 2 * PanelBorder);
    resize(client.width(), client.height() + MainMenu1->sizeHint().height());

    // Stacking from the bottom: the picture, the tree, the web view, the button.
    Image1 = new Picture(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 889, 665);
    Image1->setImageFile(QStringLiteral(":/splash.jpg"));

    TreeView1 = new TocTree(panel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(0, ControlTop, 353, ControlHeight);

    WebBrowser1 = newContentViewWithoutPage(panel);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(360, ControlTop, 713, ControlHeight);

    Button1 = new QPushButton(QStringLiteral("Войти"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(520, 616, 75, 25);
    Button1->setFont(Design::comicSans(13, true, true));
    QPalette buttonColours = Button1->palette();
    buttonColours.setColor(QPalette::ButtonText, Qt::red);
    Button1->setPalette(buttonColours);

    TreeView1->setFocus();

    // What a screen reader announces where the controls' own texts say nothing.
    MainMenu1->setAccessibleName(QStringLiteral("Главное меню"));
    Image1->setAccessibleName(QStringLiteral("Заставка пособия «Велорис»"));
    Image1->setAccessibleDescription(PictureHint);
    TreeView1->setAccessibleName(QStringLiteral("Содержание"));
    WebBrowser1->setAccessibleName(QStringLiteral("Страница"));
    WebBrowser1->setAccessibleDescription(QStringLiteral("Страница выбранного раздела пособия"));

    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(FadeInterval);
    setWindowOpacity(0);

    using ErrorReport::handler;
    connect(N8, &QAction::triggered, this, handler(this, &TForm1::N8Click));
    connect(N1, &QAction::triggered, this, handler(this, &TForm1::N1Click));
    connect(N5, &QAction::triggered, this, handler(this, &TForm1::N5Click));
    connect(N6, &QAction::triggered, this, handler(this, &TForm1::N6Click));
    connect(N7, &QAction::triggered, this, handler(this, &TForm1::N7Click));
    connect(N10, &QAction::triggered, this, handler(this, &TForm1::N10Click));
    connect(N11, &QAction::triggered, this, handler(this, &TForm1::N11Click));
    connect(N14, &QAction::triggered, this, handler(this, &TForm1::N14Click));
    connect(N16, &QAction::triggered, this, handler(this, &TForm1::N16Click));
    connect(N17, &QAction::triggered, this, handler(this, &TForm1::N17Click));
    connect(N18, &QAction::triggered, this, handler(this, &TForm1::N18Click));
    connect(N19, &QAction::triggered, this, handler(this, &TForm1::N19Click));
    connect(N20, &QAction::triggered, this, handler(this, &TForm1::N20Click));
    connect(N22, &QAction::triggered, this, handler(this, &TForm1::N22Click));
    connect(Button1, &QPushButton::clicked, this, handler(this, &TForm1::Button1Click));
    connect(Image1, &Picture::mouseMoved, this, handler(this, &TForm1::Image1MouseMove));
    connect(Image1, &Picture::clicked, this, handler(this, &TForm1::Image1Click));
    connect(Timer1, &QTimer::timeout, this, handler(this, &TForm1::Timer1Timer));
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, handler(this, &TForm1::TreeView1Change));
    connect(MediaPlayer1, &MediaPlayer::notify, this, handler(this, &TForm1::MediaPlayer1Notify));
    // A melody that turns out unplayable is reported from the event loop, not from inside the
    // back end's own signal.
    connect(MediaPlayer1, &MediaPlayer::openFailed, this, &ErrorReport::show, Qt::QueuedConnection);

    // Search across the textbook (Ctrl+Shift+F), once "Войти" has shown the pages.
    m_search = new TextbookSearch(this, TreeView1, WebBrowser1, [this] { return Image1->isHidden(); });

    Timer1->start();
}

void TForm1::buildMenu()
{
    A1 = submenu(MainMenu1, "A1", QStringLiteral("Файл"));
    N8 = item(A1, "N8", QStringLiteral("Тест"), QKeySequence(Qt::CTRL | Qt::Key_T));
    N9 = separator(A1, "N9");
    N1 = item(A1, "N1", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4));

    N2 = submenu(MainMenu1, "N2", QStringLiteral("Вид"));
    N2->menuAction()->setEnabled(false);
    N4 = submenu(N2, "N4", QStringLiteral("Дерево"));
    N5 = markedItem(N4, "N5", QStringLiteral("Спрятать"), false);
    N6 = markedItem(N4, "N6", QStringLiteral("Показать"), true);

    N13 = submenu(MainMenu1, "N13", QStringLiteral("Мелодия"));
    N14 = markedItem(N13, "N14", QStringLiteral("Отключить"), false);
    N15 = submenu(N13, "N15", QStringLiteral("Выбрать"));
    N16 = markedItem(N15, "N16", QStringLiteral("Аврелин"), true);
    N17 = markedItem(N15, "N17", QStringLiteral("Борсель"), false);
    N18 = markedItem(N15, "N18", QStringLiteral("Вестрамов"), false);
    N19 = markedItem(N15, "N19", QStringLiteral("Гильмарно"), false);
    N20 = markedItem(N15, "N20", QStringLiteral("Дорфенский"), false);

    N21 = submenu(MainMenu1, "N21", QStringLiteral("Мультимедиа"));
    N22 = item(N21, "N22", QStringLiteral("Открыть..."));

    N3 = submenu(MainMenu1, "N3", QStringLiteral("Справка"));
    N11 = item(N3, "N11", QStringLiteral("Руководство пользователя"), QKeySequence(Qt::Key_F1));
    N12 = separator(N3, "N12");
    N7 = item(N3, "N7", QStringLiteral("Заказчик"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N10 = item(N3, "N10", QStringLiteral("Разработчик"), QKeySequence(Qt::CTRL | Qt::Key_R));
}

QList<QAction *> TForm1::shortcutActions() const
{
    return {N8, N1, N11, N7, N10};
}

void TForm1::FormCreate()
{
    // Without its melody the window still opens as the splash screen: the error is reported and
    // the layout goes on.
    ErrorReport::run([this] { StartupTrack(); });

    Form1->move(0, 0);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    const QSize pinned = size();
    setMaximumHeight(pinned.height());
    setMinimumHeight(pinned.height());
    setMaximumWidth(pinned.width());
    setMinimumWidth(pinned.width());
    TreeView1->move(OutOfSight, TreeView1->y());
    WebBrowser1->move(OutOfSight, WebBrowser1->y());
    Image1->setGeometry(0, 0, 1073, 655);
    // Scaled before the window shows: scaled in its first drawing, it held up the fade-in under load.
    Image1->prepare();
    Button1->setVisible(true);
}

void TForm1::ShowSplash()
{
    QEventLoop painted;
    connect(this, &TForm1::firstPaintDone, &painted, &QEventLoop::quit);
    show();
    if (m_awaitsFirstPaint)
        painted.exec(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::GivePage()
{
    giveContentPage(WebBrowser1);
    m_pageGiven = true;
    // Ctrl+F from anywhere in the window; the zoom keys in the page, so the tree keeps its own.
    PageTools::install(WebBrowser1, this, WebBrowser1);
    if (!m_shownBefore)
        return;
    // The tree may have made its first entry current as it took the focus meanwhile.
    if (TreeView1->currentItem())
        TreeView1Change();
    else
        TreeView1->setCurrentItem(TreeView1->itemAtIndex(0));
}

void TForm1::StartupTrack()
{
    MediaPlayer1->setFileName(ContentPath(ContentFiles::melodies().at(0)));
    MediaPlayer1->open();
    MediaPlayer1->play();
}

void TForm1::showEvent(QShowEvent *event)
{
    MainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The window's first drawing comes before the next tick, as painting comes before a timer on the
    // desktop the design comes from: under load the first drawing takes longer than a tick, and a
    // tick waiting in front of it would reach the screen long before the next one.
    if (windowHandle() && !windowHandle()->isExposed()) {
        m_awaitsFirstPaint = true;
        installEventFilter(this);
        if (Timer1->isActive()) {
            Timer1->stop();
            m_fadeAwaitsFirstPaint = true;
        }
        // A window the desktop never exposes (on another workspace, say) still fades in.
        QTimer::singleShot(FirstPaintWait, this, &TForm1::FirstPaintDone);
    }
    // The title entry becomes current as the window first shows, so "Войти" reveals a page that
    // is already loaded; shown before its view has its page, the window does it as the page comes.
    if (m_pageGiven)
        TreeView1->setCurrentItem(TreeView1->itemAtIndex(0));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Once the whole window has been drawn and sent to the screen: queued behind it.
    if (watched == this && event->type() == QEvent::Paint && m_awaitsFirstPaint)
        QMetaObject::invokeMethod(this, &TForm1::FirstPaintDone, Qt::QueuedConnection);
    return MainWindow::eventFilter(watched, event);
}

void TForm1::FirstPaintDone()
{
    if (!m_awaitsFirstPaint)
        return;
    m_awaitsFirstPaint = false;
    removeEventFilter(this);
    // The tick that was due comes as soon as the event loop runs (the window set may still be in the
    // making); the next ones keep their interval from it.
    if (std::exchange(m_fadeAwaitsFirstPaint, false)) {
        Timer1->start();
        m_tickDue = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::exchange(m_tickDue, false) && Timer1->isActive())
                    Timer1->start(0);
            },
            Qt::QueuedConnection);
    }
    emit firstPaintDone();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (QApplication::activeModalWidget()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}

// The tab order is the tree, the web view, the button, skipping what is hidden. The view's own focus
// widget is made only when its page starts, and the toolkit would put it last in the chain; keys
// that leave the page after its last link come here too.
bool TForm1::focusNextPrevChild(bool next)
{
    const QList<QWidget *> order{TreeView1, WebBrowser1, Button1};
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (focus && (focus == order[i] || order[i]->isAncestorOf(focus)))
            at = i;
    }
    if (at < 0)
        return MainWindow::focusNextPrevChild(next);
    const qsizetype step = next ? 1 : order.size() - 1;
    for (qsizetype i = (at + step) % order.size(); i != at; i = (i + step) % order.size()) {
        QWidget *control = order[i];
        if (control->isVisibleTo(this) && control->isEnabled()) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void TForm1::N1Click()
{
    QCoreApplication::exit(0);
}

void TForm1::N8Click()
{
    StopMusic();
    hide();
    // Ctrl+T from the open test window starts nothing new; after the end it leaves the result.
    const bool alreadyOpen = Form3->isVisible();
    Form3->show();
    if (alreadyOpen)
        return;
    for (QRadioButton *answer : {Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3, Form3->RadioButton4})
        answer->setVisible(true);
    Form3->Button1->setText(QStringLiteral("Далее"));
}

void TForm1::N7Click()
{
    Form2->exec();
}

void TForm1::N10Click()
{
    Form4->exec();
}

void TForm1::N11Click()
{
    Form5->exec();
}

void TForm1::Button1Click()
{
    Image1->hide();
    Button1->hide();
    N6Click();
    N2->menuAction()->setEnabled(true);
    m_search->pagesShown();
}

void TForm1::N5Click()
{
    N6->setChecked(false);
    N5->setChecked(true);
    TreeView1->setGeometry(0, ControlTop, 0, ControlHeight);
    WebBrowser1->setGeometry(0, ControlTop, 1075, ControlHeight);
}

void TForm1::N6Click()
{
    N6->setChecked(true);
    N5->setChecked(false);
    TreeView1->setGeometry(0, ControlTop, 353, ControlHeight);
    WebBrowser1->setGeometry(360, ControlTop, 713, ControlHeight);
}

void TForm1::Timer1Timer()
{
    m_tickDue = false;
    if (Timer1->interval() != FadeInterval)
        Timer1->setInterval(FadeInterval);
    m_alphaBlendValue += 10;
    if (m_alphaBlendValue > 240) {
        m_alphaBlendValue += 3;
        if (m_alphaBlendValue > 250)
            Timer1->stop();
    }
    setWindowOpacity(m_alphaBlendValue / 255.0);
    sendOpacityNow();
}

void TForm1::Image1MouseMove()
{
    ProgramStyle::setHintPause(500);
    Image1->setToolTip(PictureHint);
}

void TForm1::Image1Click()
{
    ProgramStyle::setHintPause(0);
    Image1->setToolTip(PictureHint);
}

void TForm1::TreeView1Change()
{
    // Until its page comes the view is not asked for it: it would make one of its own.
    if (!m_pageGiven)
        return;
    const auto page = PageNumberForIndex(TreeView1->absoluteIndex(TreeView1->currentItem()));
    if (!page)
        return;
    navigate(WebBrowser1, ContentPath(ContentFiles::page(*page)));
}

void TForm1::N14Click()
{
    if (!N14->isChecked()) {
        N14->setChecked(true);
        MediaPlayer1->stop();
        N15->menuAction()->setEnabled(false);
    } else {
        N15->menuAction()->setEnabled(true);
        N14->setChecked(false);
        MediaPlayer1->play();
    }
}

void TForm1::ChooseMelody(QAction *item, const QString &file)
{
    for (QAction *melody : {N16, N17, N18, N19, N20})
        melody->setChecked(melody == item);
    MediaPlayer1->setFileName(ContentPath(file));
    MediaPlayer1->open();
    MediaPlayer1->play();
}

void TForm1::N16Click()
{
    ChooseMelody(N16, ContentFiles::melodies().at(0));
}

void TForm1::N17Click()
{
    ChooseMelody(N17, ContentFiles::melodies().at(1));
}

void TForm1::N18Click()
{
    ChooseMelody(N18, ContentFiles::melodies().at(2));
}

void TForm1::N19Click()
{
    ChooseMelody(N19, ContentFiles::melodies().at(3));
}

void TForm1::N20Click()
{
    ChooseMelody(N20, ContentFiles::melodies().at(4));
}

void TForm1::N22Click()
{
    StopMusic();
    Form6->exec();
}

void TForm1::MediaPlayer1Notify(MediaPlayer::Notice kind)
{
    if (kind == MediaPlayer::Notice::Successful)
        MediaPlayer1->play();
}

void TForm1::StopMusic()
{
    MediaPlayer1->stop();
}

void TForm1::ResumeMusicUnlessMuted()
{
    if (!N14->isChecked())
        MediaPlayer1->play();
}

} // namespace Veloris
