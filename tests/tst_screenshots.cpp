// Every window as a student meets it through the X server, photographed with its frame once it has the focus: every text must
// show whole, and at scale 2 (192 dpi) the layout must be the one logged at scale 1.
// VELORIS_SCREENSHOTS: the folder for the PNGs and the layout log. VELORIS_SCREENSHOT_SCALE: 1 (the
// display in VELORIS_WM_DISPLAY, else DISPLAY) or 2 (the display in VELORIS_HIDPI_DISPLAY, whose
// Xft.dpi is 192). VELORIS_SCALE1_LAYOUT: at scale 2, the layout log written at scale 1.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "presentations/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWebEngineView>

using namespace Veloris;

using TestSupport::click;
using TestSupport::Dismiss;
using TestSupport::pressKey;
using TestSupport::StudentAnswers;

namespace {

int scale()
{
    return qEnvironmentVariableIntValue("VELORIS_SCREENSHOT_SCALE") == 2 ? 2 : 1;
}

// A radio button takes clicks on its circle and caption only.
void choose(QRadioButton *answer)
{
    click(answer, {answer->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) / 2, answer->height() / 2});
}

// The screen in its own pixels.
QImage screenShot(const QWidget *window)
{
    return window->screen()->grabWindow(0).toImage();
}

// The window as the screen shows it, frame included, where the X server has it: Qt learns of the
// window manager's frame late, and under load may not learn of it for a box at all.
QImage photograph(QWidget *window)
{
    return screenShot(window).copy(TestSupport::nativeClientArea(window).marginsAdded(TestSupport::frameExtents(window)));
}

int colourCount(const QImage &image, QRect area = {})
{
    const QRect within = area.isNull() ? image.rect() : area.intersected(image.rect());
    QSet<QRgb> colours;
    for (int y = within.top(); y <= within.bottom(); y += 2) {
        for (int x = within.left(); x <= within.right(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

// Whether the web view has drawn a page: text on a page gives many shades.
bool showsPage(QWebEngineView *view)
{
    QWidget *window = view->window();
    const qreal ratio = window->devicePixelRatioF();
    const QPoint offset = QPointF(QPointF(view->mapTo(window, QPoint())) * ratio).toPoint();
    const QRect area(TestSupport::nativeClientArea(window).topLeft() + offset, (QSizeF(view->size()) * ratio).toSize());
    return colourCount(screenShot(window), area) > 16;
}

QString plainCaption(QString text)
{
    static const QString placeholder(QChar(0xE000));
    text.replace(QStringLiteral("&&"), placeholder);
    text.remove(QLatin1Char('&'));
    return text.replace(placeholder, QStringLiteral("&"));
}

QString box(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString describe(const QWidget *control)
{
    return control->window()->objectName() + QLatin1Char('/') + control->objectName() + QStringLiteral(" \"")
         + plainCaption(control->property("text").toString()) + QLatin1Char('"');
}

// A label's text as its ink, line by line, in the label's own coordinates: drawn in its contents
// rectangle at the label's alignment, one line per line break.
QList<QRectF> labelInk(const QLabel *label)
{
    const QFontMetricsF metrics(label->font());
    const QStringList lines = plainCaption(label->text()).split(QLatin1Char('\n'));
    const QRectF contents = label->contentsRect();
    const QRectF block = metrics.boundingRect(contents, int(label->alignment()), plainCaption(label->text()));
    QList<QRectF> ink;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QRectF line = metrics.tightBoundingRect(lines[i]);
        const qreal width = metrics.horizontalAdvance(lines[i]);
        qreal left = block.left();
        if (label->alignment() & Qt::AlignHCenter)
            left = contents.left() + (contents.width() - width) / 2;
        else if (label->alignment() & Qt::AlignRight)
            left = contents.right() - width;
        ink << line.translated(left, block.top() + i * metrics.lineSpacing() + metrics.ascent());
    }
    return ink;
}

// Every text of the window that is not shown whole: a label's ink outside its own box or the
// window, or under a control stacked above it (a later label fills its box with the window's
// colour); a button's or a radio button's caption wider or taller than the room its style gives it.
QStringList clippedTexts(QWidget *window)
{
    QStringList faults;
    const auto labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QRectF own = label->rect();
        const QRectF inWindow = QRectF(window->rect()).translated(-QPointF(label->mapTo(window, QPoint())));
        const QList<QWidget *> siblings = label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (const QRectF &exactInk : labelInk(label)) {
            // A pixel shows ink when the glyphs cover most of it.
            const QRectF ink = exactInk.adjusted(0.5, 0.5, -0.5, -0.5);
            if (!own.contains(ink))
                faults << describe(label) + QStringLiteral(": ink %1 beyond its own box %2").arg(box(ink), box(own));
            if (!inWindow.contains(ink))
                faults << describe(label) + QStringLiteral(": ink %1 beyond the window %2").arg(box(ink), box(inWindow));
            const QRectF inParent = ink.translated(label->pos());
            for (qsizetype i = siblings.indexOf(label) + 1; i < siblings.size(); ++i) {
                const QWidget *above = siblings[i];
                const auto *aboveLabel = qobject_cast<const QLabel *>(above);
                if (!above->isVisibleTo(window) || (aboveLabel && !aboveLabel->autoFillBackground()))
                    continue;
                // The design stacks the second line of the customer's position over the first
                // line's descenders.
                if (describe(label).startsWith(QStringLiteral("Form2/Label4 ")) && above->objectName() == QStringLiteral("Label6"))
                    continue;
                if (QRectF(above->geometry()).intersects(inParent))
                    faults << describe(label)
                                  + QStringLiteral(": ink %1 covered by %2 %3")
                                        .arg(box(inParent), above->objectName(), box(above->geometry()));
            }
        }
    }
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton *>(button);
        const QRect room =
            button->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
        const QSizeF need = QFontMetricsF(button->font()).size(Qt::TextShowMnemonic, button->text());
        if (need.width() > room.width() || need.height() > room.height())
            faults << describe(button)
                          + QStringLiteral(": needs %1 × %2, has %3 × %4")
                                .arg(need.width())
                                .arg(need.height())
                                .arg(room.width())
                                .arg(room.height());
    }
    return faults;
}

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private:
    QString m_folder;
    // "window/control" → its place in logical pixels, as laid out.
    QMap<QString, QRect> m_layout;

    // Saves the window's photograph, checks that it shows something and that every text is whole,
    // and logs the window's layout.
    void take(QWidget *window, const QString &name)
    {
        // The window manager's frame comes a moment after the window.
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::frameExtents(window).isNull(), 15000);
        // The screen shows the window as it stands once the toolkit has painted it anew and two
        // photographs in a row agree: the window manager has drawn its frame too.
        window->repaint();
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage last = shot;
                shot = photograph(window);
                return shot == last;
            }(),
            10000);
        const qreal ratio = window->devicePixelRatioF();
        QCOMPARE(ratio, qreal(scale()));
        QCOMPARE(TestSupport::nativeClientArea(window).size(), (QSizeF(window->size()) * ratio).toSize());
        QVERIFY2(colourCount(shot) > 8, qPrintable(name + QStringLiteral(" is blank")));
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY(shot.save(path));
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(QImageReader(path).read().size(), shot.size());

        const QStringList faults = clippedTexts(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        const QString key = window->objectName().isEmpty() ? name : window->objectName();
        m_layout[key] = QRect(QPoint(), window->size());
        const auto controls = window->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            static const QRegularExpression designName(QStringLiteral("^[A-Z][A-Za-z]*[0-9]+$"));
            if (designName.match(control->objectName()).hasMatch() && control->objectName() != key)
                m_layout[key + QLatin1Char('/') + control->objectName()] = control->geometry();
        }
    }

private slots:
    void initTestCase()
    {
        if (scale() == 2 && qEnvironmentVariableIsEmpty("VELORIS_HIDPI_DISPLAY"))
            QSKIP("no display of a desktop at 192 dpi (scripts/test.sh starts one)");
        m_folder = qEnvironmentVariable("VELORIS_SCREENSHOTS");
        QVERIFY2(!m_folder.isEmpty(), "VELORIS_SCREENSHOTS names no folder");
        QVERIFY(QDir().mkpath(m_folder));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void splash()
    {
        Form1->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowOpacity() > 0.99, 15000);
        take(Form1, QStringLiteral("1-splash"));
    }

    void mainWindow_afterEnter()
    {
        click(Form1->Button1);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Button1->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsPage(Form1->WebBrowser1), 15000);
        take(Form1, QStringLiteral("2-main-window"));
    }

    void testWindow_question_thenResult()
    {
        QVERIFY(TestSupport::waitForFocus(Form1));
        pressKey(QStringLiteral("ctrl+t"));
        QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible() && !Form3->Label1->text().isEmpty(), 10000);
        QVERIFY(TestSupport::waitForFocus(Form3));
        choose(Form3->RadioButton2);
        QTRY_VERIFY_WITH_TIMEOUT(Form3->RadioButton2->isChecked() && Form3->Button1->isEnabled(), 10000);
        take(Form3, QStringLiteral("3-test-question"));

        // Through the rest of the test, always the second answer, as a student would click. Every
        // question shows whole, not only the first; the widest question and the widest answer so
        // far are photographed too, so that the longest texts can be looked at.
        qreal widestQuestion = 0;
        qreal widestAnswer = 0;
        for (int question = 1; Form3->RadioButton2->isVisible() && question < 1000; ++question) {
            if (!Form3->RadioButton2->isChecked()) {
                choose(Form3->RadioButton2);
                QTRY_VERIFY_WITH_TIMEOUT(Form3->Button1->isEnabled(), 10000);
            }
            const QStringList faults = clippedTexts(Form3);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("question %1: ").arg(question) + faults.join(QLatin1Char('\n'))));
            const qreal questionWidth = QFontMetricsF(Form3->Label1->font()).horizontalAdvance(Form3->Label1->text());
            qreal answerWidth = 0;
            for (const QRadioButton *answer : {Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3, Form3->RadioButton4})
                answerWidth = qMax(answerWidth, QFontMetricsF(answer->font()).horizontalAdvance(answer->text()));
            if (questionWidth > widestQuestion) {
                widestQuestion = questionWidth;
                take(Form3, QStringLiteral("3-test-widest-question"));
            }
            if (answerWidth > widestAnswer) {
                widestAnswer = answerWidth;
                take(Form3, QStringLiteral("3-test-widest-answer"));
            }
            const QString before = Form3->Label1->text();
            click(Form3->Button1);
            QTRY_VERIFY_WITH_TIMEOUT(Form3->Label1->text() != before, 10000);
        }
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Завершить"));
        take(Form3, QStringLiteral("4-test-result"));
        QVERIFY(TestSupport::waitForFocus(Form3));
        click(Form3->Button1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            !Form3->isVisible() && Form1->isVisible(),
            qPrintable(QStringLiteral("test window shown: %1, main window shown: %2, active: %3")
                           .arg(Form3->isVisible())
                           .arg(Form1->isVisible())
                           .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("none"))),
            10000);
    }

    void presentations_withATopicChosen()
    {
        QVERIFY(TestSupport::waitForFocus(Form1));
        StudentAnswers student(Dismiss::Button, [this](QWidget *modal) {
            QCOMPARE(modal, Form6);
            QComboBox *list = Form6->ComboBox1;
            click(list, {list->width() - 8, list->height() / 2});
            QTRY_VERIFY_WITH_TIMEOUT(list->view()->isVisible(), 10000);
            QAbstractItemView *view = list->view();
            click(view->viewport(), view->visualRect(list->model()->index(7, 0)).center());
            QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex(), 7, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 10000);
            take(Form6, QStringLiteral("5-presentations"));
        });
        QVERIFY(TestSupport::clickMenuItem(Form1->MainMenu1, {Form1->N21->menuAction(), Form1->N22}));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Form6")});
        QVERIFY(!Form6->isVisible());
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void referenceWindows_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("how");
        QTest::newRow("user guide") << QStringLiteral("F1") << QStringLiteral("Form5") << QStringLiteral("6-user-guide")
                                    << int(Dismiss::CloseBox);
        QTest::newRow("customer") << QStringLiteral("ctrl+z") << QStringLiteral("Form2") << QStringLiteral("7-credits-customer")
                                  << int(Dismiss::Button);
        QTest::newRow("developer") << QStringLiteral("ctrl+r") << QStringLiteral("Form4") << QStringLiteral("8-credits-developer")
                                   << int(Dismiss::Escape);
    }

    void referenceWindows()
    {
        QFETCH(QString, keys);
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(int, how);
        QVERIFY(TestSupport::waitForFocus(Form1));
        StudentAnswers student(Dismiss(how), [&](QWidget *modal) {
            QCOMPARE(modal->objectName(), window);
            if (modal == Form5)
                QTRY_VERIFY_WITH_TIMEOUT(showsPage(Form5->WebBrowser1), 15000);
            take(modal, name);
        });
        pressKey(keys);
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QCOMPARE(student.said(), QStringList{window});
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    // The test window's own message when the content folder holds no test file.
    void messageBox_noTestFile()
    {
        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("htdoc")));
        const QString home = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        QVERIFY(TestSupport::waitForFocus(Form1));
        StudentAnswers student(Dismiss::CloseBox, [&](QWidget *modal) {
            QVERIFY(qobject_cast<QMessageBox *>(modal));
            take(modal, QStringLiteral("9-message-box"));
        });
        pressKey(QStringLiteral("ctrl+t"));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("не найден файл теста")});
        QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible() && Form1->isVisible(), 10000);
        QVERIFY(TestSupport::waitForFocus(Form1));
        QDir::setCurrent(home);
    }

    // At scale 2 every window and control stands where it stood at scale 1, in logical pixels, so
    // the screen shows it twice as large in each direction; a label sized to its text may differ
    // by the rounding of its font at the other resolution.
    void layout_matchesScaleOne()
    {
        QStringList lines;
        for (auto it = m_layout.cbegin(); it != m_layout.cend(); ++it)
            lines << QStringLiteral("%1 %2 %3 %4 %5").arg(it.key()).arg(it->x()).arg(it->y()).arg(it->width()).arg(it->height());
        QFile log(m_folder + QStringLiteral("/layout.txt"));
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        log.close();
        if (scale() == 1)
            QSKIP("the layout at scale 1 is the reference");

        QFile reference(qEnvironmentVariable("VELORIS_SCALE1_LAYOUT"));
        QVERIFY2(reference.open(QIODevice::ReadOnly), "no layout log of scale 1");
        int compared = 0;
        const QStringList referenceLines = QString::fromUtf8(reference.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : referenceLines) {
            const QStringList f = line.split(QLatin1Char(' '));
            QCOMPARE(f.size(), 5);
            const QRect there(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
            QVERIFY2(m_layout.contains(f[0]), qPrintable(f[0] + QStringLiteral(" was not laid out at scale 2")));
            const QRect here = m_layout.value(f[0]);
            // Labels and the message box take their size from their text.
            const bool label = f[0].section(QLatin1Char('/'), 1).startsWith(QStringLiteral("Label")) || f[0].front().isDigit();
            const int slack = label ? qMax(2, there.width() / 50) : 0;
            QVERIFY2(here.topLeft() == there.topLeft() && qAbs(here.width() - there.width()) <= slack
                         && qAbs(here.height() - there.height()) <= (label ? 2 : 0),
                     qPrintable(QStringLiteral("%1: %2 at scale 2")
                                    .arg(line)
                                    .arg(QStringLiteral("%1 %2 %3 %4").arg(here.x()).arg(here.y()).arg(here.width()).arg(here.height()))));
            ++compared;
        }
        QCOMPARE(compared, int(m_layout.size()));
    }

    void cleanupTestCase() { WindowSet::destroy(); }
};

int main(int argc, char *argv[])
{
    const QByteArray display = qgetenv(scale() == 2 ? "VELORIS_HIDPI_DISPLAY" : "VELORIS_WM_DISPLAY");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    TestSupport::runGuiTest<TestScreenshots>(argc, argv);
}

#include "tst_screenshots.moc"
