// The user guide and the two credits windows on the real window set, on a desktop with a window
// manager, opened and closed with keys and clicks through the X server: the guide's page in its
// view, its "Ок" below the view and the page kept between openings; the credits windows' texts and
// their photographs drawn whole from the top-left corner, scaled down but never enlarged.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "common/picture.h"
#include "common/picturefit.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "reference/credits.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

using namespace Veloris;

using TestSupport::Dismiss;
using TestSupport::evaluate;
using TestSupport::pressKey;
using TestSupport::StudentAnswers;

namespace {

// The part of a picture control that its picture covers, told apart from the window's colour.
QRect drawnArea(Picture *picture)
{
    const QImage shot = picture->grab().toImage();
    const QColor ground = picture->parentWidget()->palette().color(QPalette::Window);
    QRect area;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) > 12)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

// A picture in four coloured quarters, so that a shot shows whether it was drawn whole.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, y < h ? (x < w ? qRgb(200, 0, 0) : qRgb(0, 160, 0)) : (x < w ? qRgb(0, 0, 200) : qRgb(20, 20, 20)));
    return image;
}

QStringList childNames(QWidget *window)
{
    QStringList names;
    for (QObject *child : window->children())
        if (child->isWidgetType())
            names << child->objectName();
    return names;
}

} // namespace

class TestReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A page's box that the program passes over says why in the output.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\nveloris.page.dialogs.info=true"));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The guide's page loads as the guide first opens, not before: opened once here, the guide
        // is as the student finds it from then on.
        QVERIFY(Form5->WebBrowser1->url().isEmpty());
        QVERIFY(TestSupport::openAndClose(Form1, QStringLiteral("F1"), [](QWidget *) {
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->title(), QStringLiteral("Руководство пользователя"), 20000);
        }));
    }

    void scaledDownSize_keepsProportions_andNeverEnlarges_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("developer's photograph") << QSize(1200, 1600) << QSize(161, 217) << QSize(161, 214);
        QTest::newRow("customer's photograph") << QSize(234, 351) << QSize(185, 277) << QSize(184, 277);
        QTest::newRow("smaller") << QSize(100, 50) << QSize(161, 217) << QSize(100, 50);
        QTest::newRow("exactly the box") << QSize(161, 217) << QSize(161, 217) << QSize(161, 217);
        QTest::newRow("only wider") << QSize(400, 100) << QSize(185, 277) << QSize(185, 46);
        QTest::newRow("only taller") << QSize(100, 554) << QSize(185, 277) << QSize(50, 277);
        QTest::newRow("no picture") << QSize(0, 0) << QSize(185, 277) << QSize(0, 0);
    }

    void scaledDownSize_keepsProportions_andNeverEnlarges()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, drawn);
        QCOMPARE(scaledDownToFit(picture, box), drawn);
    }

    void guide_opensAtItsPlace_withItsPage_andOkBelowTheView()
    {
        TestSupport::activate(Form1);
        QRect view;
        QPoint place;
        QWidget *atButton = nullptr;
        QString page;
        StudentAnswers student(Dismiss::Button, [&](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(Form5));
            place = modal->pos();
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->geometry(), QRect(0, -2, 737, 491), 10000);
            view = Form5->WebBrowser1->geometry();
            page = Form5->WebBrowser1->url().path();
            atButton = Form5->childAt(Form5->Button1->geometry().center());
        });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QVERIFY(!Form5->isVisible());
        QCOMPARE(place, QPoint(92, 150));
        QCOMPARE(view, QRect(0, -2, 737, 491));
        QVERIFY2(page.endsWith(QStringLiteral("/htdoc/130")), qPrintable(page));
        QCOMPARE(atButton, static_cast<QWidget *>(Form5->Button1));
        // Designed to lie over the button until the first activation shortens it.
        QCOMPARE(childNames(Form5).indexOf(QStringLiteral("WebBrowser1")) > childNames(Form5).indexOf(QStringLiteral("Button1")), true);
    }

    // Escape closes the guide also while its page holds the focus, which would keep the key.
    void guide_closesByEscape_fromItsPage()
    {
        TestSupport::activate(Form1);
        QWidget *focus = nullptr;
        StudentAnswers student(Dismiss::Escape, [&](QWidget *) {
            QVERIFY(TestSupport::click(Form5->WebBrowser1, {300, 200}));
            QTRY_VERIFY_WITH_TIMEOUT(Form5->WebBrowser1->isAncestorOf(QApplication::focusWidget()), 10000);
            focus = QApplication::focusWidget();
        });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QVERIFY(focus);
        QVERIFY(!Form5->isVisible());
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    // The student leaves the keyboard in the guide's page and closes it; the next opening has it on
    // «Ок» again, so Enter closes the guide. Brought back from the taskbar, the guide keeps the
    // keyboard where the student left it.
    void guide_opensWithTheKeyboardOnOk_whereverItWasLeft()
    {
        TestSupport::activate(Form1);
        {
            StudentAnswers student(Dismiss::Escape, [&](QWidget *) {
                QVERIFY(TestSupport::click(Form5->WebBrowser1, {300, 200}));
                QTRY_VERIFY_WITH_TIMEOUT(Form5->WebBrowser1->isAncestorOf(QApplication::focusWidget()), 10000);
                const QString guide = QString::number(Form5->winId());
                bool ok = false;
                TestSupport::xdotool({QStringLiteral("windowminimize"), guide}, &ok);
                QVERIFY(ok);
                QTRY_VERIFY_WITH_TIMEOUT(Form5->isMinimized(), 10000);
                TestSupport::xdotool({QStringLiteral("windowactivate"), guide}, &ok);
                QVERIFY(ok);
                QTRY_VERIFY_WITH_TIMEOUT(!Form5->isMinimized(), 10000);
                QVERIFY(TestSupport::waitForFocus(Form5));
                QVERIFY(Form5->WebBrowser1->isAncestorOf(QApplication::focusWidget()));
            });
            QVERIFY(pressKey(QStringLiteral("F1")));
            QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        }
        QVERIFY(TestSupport::waitForFocus(Form1));
        QWidget *focus = nullptr;
        StudentAnswers student(Dismiss::Enter, [&](QWidget *) { focus = QApplication::focusWidget(); });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QCOMPARE(focus, static_cast<QWidget *>(Form5->Button1));
        QVERIFY(!Form5->isVisible());
    }

    void guidePage_hasNoLinkAwayFromItself()
    {
        const QVariant away =
            evaluate(Form5->WebBrowser1, QStringLiteral("Array.from(document.querySelectorAll('a[href]')).map(a => a.getAttribute('href'))"
                                                        ".filter(h => !h.startsWith('#')).length"));
        QCOMPARE(away.toInt(), 0);
        // It tells what the student meets: the two test-file messages, the windows' texts.
        const QString text = evaluate(Form5->WebBrowser1, QStringLiteral("document.body.innerText")).toString();
        QVERIFY(text.size() > 3000);
        for (const QString &said : {QStringLiteral("«Войти»"), QStringLiteral("«Аврелин»"), QStringLiteral("не найден файл теста"),
                                    QStringLiteral("Ошибка обращения к файлу теста:"), QStringLiteral("«Выбрать....»"),
                                    QStringLiteral("«Просмотр»"), QStringLiteral("«Далее»"), QStringLiteral("«Отключить»")})
            QVERIFY2(text.contains(said), qPrintable(said));
    }

    void shortcuts_actFromAPagesBox_data() { TestSupport::addReferenceShortcutRows(); }

    // A page's box leaves the main window enabled, so the main menu's shortcuts act from it too: the
    // box goes, and the window opens once it has, as a box still waiting would hold the pages' loads.
    void shortcuts_actFromAPagesBox()
    {
        QFETCH(QString, keys);
        QFETCH(QString, opened);
        TestSupport::activate(Form1);
        {
            // The student reloads the page, which may then show boxes of its own again.
            QSignalSpy loaded(Form1->WebBrowser1, &QWebEngineView::loadFinished);
            Form1->WebBrowser1->reload();
            QVERIFY(loaded.wait(20000));
        }
        // The shortcut typed into the page's box once it has the focus; the window it opens is
        // closed by its button.
        StudentAnswers student(Dismiss::Button, [&](QWidget *window) {
            if (!qobject_cast<QMessageBox *>(window))
                return;
            QVERIFY(pressKey(keys));
            QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        });
        Form1->WebBrowser1->page()->runJavaScript(QStringLiteral("setTimeout(() => alert('Сообщение страницы'), 0)"));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 2, 30000);
        QCOMPARE(student.said(), (QStringList{QStringLiteral("Сообщение страницы"), opened}));
        QVERIFY(!Form1->findChild<QMessageBox *>());
    }

    void pageReachedByALink_staysForTheNextOpening()
    {
        TestSupport::activate(Form1);
        QString secondTitle;
        QRect secondView;
        {
            // Gone before the second opening, which it would answer too.
            StudentAnswers first(Dismiss::Button, [&](QWidget *) {
                QSignalSpy loaded(Form5->WebBrowser1, &QWebEngineView::loadFinished);
                // A link as a page would carry it, followed by a click.
                evaluate(Form5->WebBrowser1, QStringLiteral("var a = document.createElement('a'); a.href = '1'; a.textContent = 'link';"
                                                            "document.body.appendChild(a); a.click(); true"));
                QVERIFY(loaded.wait(20000));
                QTRY_VERIFY_WITH_TIMEOUT(Form5->WebBrowser1->url().path().endsWith(QStringLiteral("/htdoc/1")), 10000);
            });
            QVERIFY(pressKey(QStringLiteral("F1")));
            QTRY_COMPARE_WITH_TIMEOUT(first.answered(), 1, 30000);
        }
        QVERIFY(TestSupport::waitForFocus(Form1));
        QUrl secondUrl;
        StudentAnswers second(Dismiss::CloseBox, [&](QWidget *) {
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->geometry(), QRect(0, -2, 737, 491), 10000);
            secondView = Form5->WebBrowser1->geometry();
            secondTitle = Form5->WebBrowser1->title();
            secondUrl = Form5->WebBrowser1->url();
            // The guide's own page back for the tests that follow, while its page runs: closed,
            // the guide's page waits.
            QSignalSpy loaded(Form5->WebBrowser1, &QWebEngineView::loadFinished);
            Form5->WebBrowser1->back();
            QVERIFY(loaded.wait(20000));
        });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(second.answered(), 1, 30000);
        QCOMPARE(second.seen(), 1);
        QVERIFY2(secondUrl.path().endsWith(QStringLiteral("/htdoc/1")), qPrintable(secondUrl.toString()));
        QVERIFY(secondTitle != QStringLiteral("Руководство пользователя"));
        QCOMPARE(secondView, QRect(0, -2, 737, 491));
    }

    void creditsWindows_showTheirTextsAndPhotographs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("photograph");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("Заказчик") << int(Qt::Key_Z) << QStringLiteral("Form2") << QSize(234, 351) << QRect(0, 0, 184, 277);
        QTest::newRow("Разработчик") << int(Qt::Key_R) << QStringLiteral("Form4") << QSize(1200, 1600) << QRect(0, 0, 161, 214);
    }

    void creditsWindows_showTheirTextsAndPhotographs()
    {
        QFETCH(int, key);
        QFETCH(QString, window);
        QFETCH(QSize, photograph);
        QFETCH(QRect, drawn);
        TestSupport::activate(Form1);
        QRect area;
        QSize shipped;
        QPointer<QWidget> shown;
        StudentAnswers student(Dismiss::Button, [&](QWidget *modal) {
            shown = modal;
            QVERIFY(QTest::qWaitForWindowExposed(modal));
            auto *image = modal->findChild<Picture *>(QStringLiteral("Image1"));
            shipped = image->image().size();
            area = drawnArea(image);
        });
        QVERIFY(pressKey(QStringLiteral("ctrl+") + QChar(key).toLower()));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), window);
        QCOMPARE(shipped, photograph);
        QCOMPARE(area, drawn);
        QVERIFY(!shown->isVisible());
    }

    void creditsTexts_comeFromTheResource_besideTheFixedOnes()
    {
        const Credits &credits = Credits::textbook();
        QCOMPARE(credits.missing, QStringList());
        QVERIFY(credits.developerEmail.endsWith(QStringLiteral("@example.org")));
        QCOMPARE(Form2->Label1->text(), credits.customerName);
        QCOMPARE(Form2->Label7->text(), credits.institution);
        QCOMPARE(Form2->Label4->text(), QStringLiteral("Должность: Заведующая кафедрой теории "));
        QCOMPARE(Form2->Label12->text(), QStringLiteral("ББК 67.91  я73"));
        QCOMPARE(Form2->Label3->text(), QString(35, QLatin1Char('_')));
        QCOMPARE(Form4->Label3->text(), QStringLiteral("E-mail: ") + credits.developerEmail);
        QCOMPARE(Form4->Label4->text(), QStringLiteral("студент 2-го курса "));
        QCOMPARE(Form4->Label2->text(), QStringLiteral("специальности ВТ и ПО"));
        QCOMPARE(Form4->Label8->text(), QString(40, QLatin1Char('_')));
        QCOMPARE(Form4->Label7->text(), QString(26, QLatin1Char('_')));
        // Stacked as created: later labels over earlier ones, the button over all.
        QCOMPARE(childNames(Form2),
                 (QStringList{QStringLiteral("Image1"), QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label4"),
                              QStringLiteral("Label7"), QStringLiteral("Label8"), QStringLiteral("Label3"), QStringLiteral("Label9"),
                              QStringLiteral("Label10"), QStringLiteral("Label11"), QStringLiteral("Label12"), QStringLiteral("Label6"),
                              QStringLiteral("Label13"), QStringLiteral("Button1")}));
        QCOMPARE(childNames(Form4),
                 (QStringList{QStringLiteral("Label4"), QStringLiteral("Label8"), QStringLiteral("Label7"), QStringLiteral("Label6"),
                              QStringLiteral("Label3"), QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label5"),
                              QStringLiteral("Image1"), QStringLiteral("Button1")}));
    }

    void creditsLabels_standAtTheirPlaces_inTheirFonts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("font"); // pixel height, then b for bold and i for italic
        const QString c = QStringLiteral("24bi"), d = QStringLiteral("19"), e = QStringLiteral("16b"), f = QStringLiteral("13");
        const auto row = [](const char *window, const char *label, QPoint place, const QString &font) {
            QTest::addRow("%s %s", window, label) << QString::fromLatin1(window) << QString::fromLatin1(label) << place << font;
        };
        row("Form2", "Label1", {272, 104}, c);
        row("Form2", "Label2", {323, 128}, c);
        row("Form2", "Label4", {208, 184}, d);
        row("Form2", "Label7", {8, 0}, d);
        row("Form2", "Label8", {328, 280}, d);
        row("Form2", "Label3", {200, 216}, d);
        row("Form2", "Label9", {203, 256}, d);
        row("Form2", "Label10", {203, 152}, d);
        row("Form2", "Label11", {203, 80}, d);
        row("Form2", "Label12", {200, 32}, d);
        row("Form2", "Label6", {208, 208}, d);
        row("Form2", "Label13", {200, 64}, d);
        row("Form4", "Label4", {247, 56}, e);
        row("Form4", "Label8", {175, 29}, f);
        row("Form4", "Label7", {199, 85}, e);
        row("Form4", "Label6", {199, 133}, e);
        row("Form4", "Label3", {231, 120}, e);
        row("Form4", "Label1", {176, 8}, c);
        row("Form4", "Label2", {231, 80}, e);
        row("Form4", "Label5", {255, 160}, e);
    }

    void creditsLabels_standAtTheirPlaces_inTheirFonts()
    {
        QFETCH(QString, window);
        QFETCH(QString, label);
        QFETCH(QPoint, place);
        QFETCH(QString, font);
        QWidget *form = window == QStringLiteral("Form2") ? static_cast<QWidget *>(Form2) : static_cast<QWidget *>(Form4);
        auto *shown = form->findChild<QLabel *>(label);
        QVERIFY(shown);
        QCOMPARE(shown->pos(), place);
        QCOMPARE(shown->size(), shown->sizeHint());
        const QFont used = shown->font();
        QCOMPARE(QString::number(used.pixelSize()) + (used.bold() ? QStringLiteral("b") : QString())
                     + (used.italic() ? QStringLiteral("i") : QString()),
                 font);
        // The label fills its box with the window's colour, so it covers what lies beneath it.
        QVERIFY(shown->autoFillBackground());
        QCOMPARE(shown->palette().color(shown->backgroundRole()), form->palette().color(QPalette::Window));
        const QString family = used.families().value(0);
        QVERIFY2(family == QStringLiteral("Comic Sans MS") || family == QStringLiteral("Calibri"), qPrintable(family));
    }

    void picture_largerIsDrawnWholeFromTheCorner_smallerAtItsOwnSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("larger and wider") << QSize(800, 400) << QRect(0, 0, 161, 80);
        QTest::newRow("larger and taller") << QSize(600, 1600) << QRect(0, 0, 81, 217);
        QTest::newRow("smaller") << QSize(120, 90) << QRect(0, 0, 120, 90);
    }

    void picture_largerIsDrawnWholeFromTheCorner_smallerAtItsOwnSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        Picture *image = Form4->Image1;
        image->setImage(quarters(picture));
        QRect area;
        QImage shot;
        StudentAnswers student(Dismiss::Escape, [&](QWidget *modal) {
            QVERIFY(QTest::qWaitForWindowExposed(modal));
            area = drawnArea(image);
            shot = image->grab().toImage();
        });
        TestSupport::activate(Form1);
        QVERIFY(pressKey(QStringLiteral("ctrl+r")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        image->setImageFile(Credits::textbook().developerPhoto, Picture::Reading::WhenDrawn);
        QCOMPARE(area, drawn);
        // Each quarter sits in its own quarter of the drawn area: the picture is whole.
        const int w = drawn.width() / 4;
        const int h = drawn.height() / 4;
        QCOMPARE(shot.pixelColor(w, h), QColor(200, 0, 0));
        QCOMPARE(shot.pixelColor(3 * w, h), QColor(0, 160, 0));
        QCOMPARE(shot.pixelColor(w, 3 * h), QColor(0, 0, 200));
        QCOMPARE(shot.pixelColor(3 * w, 3 * h), QColor(20, 20, 20));
    }

    void cleanupTestCase() { WindowSet::destroy(); }
};

VELORIS_DESKTOP_TEST_MAIN(TestReference)
#include "tst_reference.moc"
