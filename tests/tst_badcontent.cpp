// Bad content against the real window set, driven through the X server on a content folder of its own for each case: each
// must give its feature's message and nothing else, and neither crash nor hang (a case out of time ends the program with its
// name). In-process, since the boxes' texts and the test window's can be read only from inside.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "networkprobe.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gst/gst.h>

using namespace Veloris;

using TestSupport::cp1251;
using TestSupport::makeFifo;
using TestSupport::makeLinkLoop;
using TestSupport::musicState;
using TestSupport::writeFile;

namespace {

// What `makeContent` puts in place of the file that a row names. The value travels through the
// data table as an int and is cast back with `Fault()`. A new value needs its own case in the
// switch of `makeContent`: without one, `made` stays true and the row runs with the good file
// merely removed.
enum class Fault {
    None,
    Missing,
    Directory,
    Fifo,
    LinkLoop,
    LinkOutside, // a link to a file of the same kind outside the content folder
    LinkEnviron, // a link to the program's own environment
    Empty,
    Binary,
    Huge,
    LongTitle,
    LongQuestion,
    LongScore,
    TruncatedMp3,
    CorruptMp3,
    Text,
    Html,
    Picture,
    FirstBytesOfMp3,
    HlsPlaylist,
    DashManifest,
    // The melody's counterpart of `LinkOutside`: the link leads to a playable MP3, so a refusal
    // can only come from where the file lies and not from what it holds.
    LinkOut,
};

// The length of the filler line alone, without the head and tail around it. `writeLongLine` writes
// whole pieces of 1 MiB, so this has to stay a multiple of that to be met exactly; now it takes
// 100 pieces.
constexpr qint64 LongLine = 100 * 1024 * 1024;
const QString PageTitle = QStringLiteral("Страница 1");
const QString GuideTitle = QStringLiteral("Руководство");
const QString FirstQuestion = QStringLiteral("Сколько членов в Совете Безопасности ООН?");

// One question as the test file holds it, in nine lines: the question, then four answers, each
// followed by its score. Here "15" is followed by 1 and the other three answers by 0. Lines end in
// CR LF and the text is in windows-1251, as in the rest of the test file.
QByteArray block(const QString &question)
{
    return cp1251(question + QStringLiteral("\r\n5\r\n0\r\n15\r\n1\r\n10\r\n0\r\n21\r\n0\r\n"));
}

// The title fills both places of %1, so it is the heading as well as the document title.
// `waitForPage` recognises the page by that title, which is why the title page and the guide are
// given different ones.
QByteArray page(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1></body></html>")
        .arg(title)
        .toUtf8();
}

// A file with one line of `LongLine` bytes of `filler` between `head` and `tail`, written in pieces.
bool writeLongLine(const QString &path, const QByteArray &head, char filler, const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    const QByteArray piece(1024 * 1024, filler);
    // The same piece is written again and again, so the long line never has to be in memory here
    // as a whole. A short write ends the loop with false, which makes `makeContent` return an
    // empty name.
    for (qint64 written = 0; written < LongLine; written += piece.size()) {
        if (file.write(piece) != piece.size())
            return false;
    }
    return file.write(tail) == tail.size();
}

} // namespace

// Each row takes one path. `makeContent` builds a sound content folder and spoils one file in it,
// the folder becomes the current directory, and only then is the window set created. The features
// that the row concerns are then driven with keys and clicks while `StudentAnswers` dismisses the
// boxes and keeps their texts. At the end those texts are compared with the row's list in number,
// order and wording, so a box too many fails the row just as a missing one does.
class TestBadContent : public QObject
{
    Q_OBJECT

public:
    TestBadContent() { TestSupport::limitEachCase(120000); }

private:
    // Holds the folders of all the cases and the files that links lead out to. It lives as long as
    // the test object, so nothing made for one case is removed while a later one runs.
    QTemporaryDir m_root;
    QString m_startDir;
    // Raised once for each row and put into the folder's name, so that no row meets the files of
    // another.
    int m_case = 0;
    // What a melody that names an address or a file would reach: a listener, and a FIFO outside
    // the content folder that tells when something opens it.
    TestSupport::NetworkProbe m_probe{false};
    // Lies directly in `m_root`, outside every case folder. The playlist and the manifest name it,
    // and `outsideFifoOpened` asks whether something is reading it.
    QString m_outsideFifo;

    // A content folder with a title page, the guide, a test of three questions and the start-up
    // melody, then the fault put in place of `file`.
    QString makeContent(const QString &base, const QString &file, Fault fault)
    {
        // An empty string is returned for any step that fails, and the caller checks for it before
        // it starts the program; otherwise a row could pass or fail on a folder that does not hold
        // the fault it names.
        const QString folder = m_root.filePath(base);
        if (!QDir().mkpath(folder + QStringLiteral("/htdoc")))
            return {};
        const QString htdoc = folder + QStringLiteral("/htdoc/");
        // The first line of a test file is its title, which the program puts on the main window;
        // the questions follow it directly.
        const QByteArray test = cp1251(QStringLiteral("Проверка знаний\r\n")) + block(FirstQuestion)
                              + block(QStringLiteral("Где находится Международный Суд ООН?"));
        if (!writeFile(htdoc + QStringLiteral("1"), page(PageTitle)) || !writeFile(htdoc + QStringLiteral("130"), page(GuideTitle))
            || !writeFile(htdoc + QStringLiteral("128"), test)
            || !QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), htdoc + QStringLiteral("129.mp3")))
            return {};

        // The name "htdoc" stands for the folder itself; any other name is a file inside it. Thus
        // "130" gives `<folder>/htdoc/130`.
        const QString target = file == QStringLiteral("htdoc") ? folder + QStringLiteral("/htdoc") : htdoc + file;
        // These three faults are made out of the good melody, so it has to stay in place until it
        // has been read below.
        const bool fromMp3 = fault == Fault::TruncatedMp3 || fault == Fault::CorruptMp3 || fault == Fault::FirstBytesOfMp3;
        // The name must be free before a directory, a FIFO or a link can be made there. `Missing`
        // is left out because its own case does the removing and checks that it succeeded.
        if (fault != Fault::None && fault != Fault::Missing && !fromMp3)
            QFile::remove(target);
        QByteArray mp3;
        if (fromMp3) {
            QFile melody(target);
            if (!melody.open(QIODevice::ReadOnly))
                return {};
            mp3 = melody.readAll();
        }
        bool made = true;
        switch (fault) {
        case Fault::None:
            break;
        case Fault::Missing:
            // `QFile::remove` does not remove directories, so the missing folder needs
            // `removeRecursively`, which takes the page, the guide, the test and the melody with
            // it.
            made = file == QStringLiteral("htdoc") ? QDir(target).removeRecursively() : QFile::remove(target);
            break;
        case Fault::Directory:
            made = QDir().mkdir(target);
            break;
        case Fault::Fifo:
            made = makeFifo(target);
            break;
        case Fault::LinkLoop:
            made = makeLinkLoop(target);
            break;
        case Fault::LinkOutside: {
            // The same kind of file, good in itself, beside the content folder.
            const QString outside = folder + QStringLiteral("/outside-") + file;
            // The outside page has the title of the good one, so a followed link would show the
            // usual page where the row waits for the error page. The outside test has a title of
            // its own, which would appear on the main window if the file were read.
            made = (file == QStringLiteral("128") ? writeFile(outside, cp1251(QStringLiteral("Чужой тест\r\n")) + block(FirstQuestion))
                                                  : writeFile(outside, page(file == QStringLiteral("130") ? GuideTitle : PageTitle)))
                && QFile::link(outside, target);
            break;
        }
        case Fault::LinkEnviron:
            // `/proc/self` is resolved by whichever process opens the link, so a reader that
            // followed it would get its own environment.
            made = QFile::link(QStringLiteral("/proc/self/environ"), target);
            break;
        case Fault::Empty:
            made = writeFile(target, {});
            break;
        case Fault::Binary: {
            // Every byte value in turn: each line holds the same bytes 11 … 255, 0 … 9.
            QByteArray bytes;
            // 65536 bytes in all. Byte 10 ends a line, so the first line is the bytes 0 … 9 and
            // serves as the title. The next three are alike and stand where the question, the
            // first answer and its score belong, so the score is what cannot be read as a number.
            for (int round = 0; round < 256; ++round) {
                for (int value = 0; value < 256; ++value)
                    bytes.append(char(value));
            }
            made = writeFile(target, bytes);
            break;
        }
        case Fault::Huge: {
            QFile huge(target);
            made = huge.open(QIODevice::WriteOnly) && huge.write(cp1251(QStringLiteral("Большой тест\r\n"))) > 0;
            QByteArray many;
            // A block of `FirstQuestion` is 70 bytes: 41 for the question and 29 for the line
            // ends, answers and scores. 10000 of them make 700000 bytes, and writing that 100
            // times gives a million questions in about 70 MB without holding them all in memory.
            for (int i = 0; i < 10000; ++i)
                many += block(FirstQuestion);
            for (int i = 0; made && i < 100; ++i)
                made = huge.write(many) == many.size();
            break;
        }
        case Fault::LongTitle:
            // 0xDF is the letter Я in windows-1251, which is why the title is later expected to
            // begin with "Тест ЯЯЯЯ".
            made = writeLongLine(target, cp1251(QStringLiteral("Тест ")), char(0xDF), "\r\n" + block(FirstQuestion));
            break;
        case Fault::LongQuestion:
            // The title and the four answers are sound, so only the question's own line is long
            // and the first answer must still come out as "Да".
            made = writeLongLine(target, cp1251(QStringLiteral("Тест\r\nВопрос ")), char(0xDF),
                                 cp1251(QStringLiteral("\r\nДа\r\n1\r\nНет\r\n0\r\nНе знаю\r\n0\r\nВсе\r\n0\r\n")));
            break;
        case Fault::LongScore:
            // The score of the first answer is a line of digits only, yet far too large for an
            // integer, so it has to be reported like any other line that is not a number.
            made = writeLongLine(target, cp1251(QStringLiteral("Тест\r\nВопрос\r\nДа\r\n")), '1',
                                 cp1251(QStringLiteral("\r\nНет\r\n0\r\nНе знаю\r\n0\r\nВсе\r\n0\r\n")));
            break;
        case Fault::TruncatedMp3:
            made = writeFile(target, mp3.left(mp3.size() / 2));
            break;
        case Fault::CorruptMp3: {
            // The frames overwritten from the first kilobyte on.
            QByteArray corrupt = mp3;
            // The first 1024 bytes stay as they were, so the decoder finds a good start. The rest
            // depends only on the position, which makes the damage the same in every run: at 1024
            // the product is 8109056, shifted right by 3 it is 1013632, and its low byte is 0x80.
            for (qsizetype i = 1024; i < corrupt.size(); ++i)
                corrupt[i] = char((i * 7919) >> 3);
            made = writeFile(target, corrupt);
            break;
        }
        case Fault::Text:
            made = writeFile(target, QStringLiteral("Это не мелодия, а текст.\n").toUtf8());
            break;
        case Fault::Html:
            made = writeFile(target, page(QStringLiteral("Мелодия")));
            break;
        case Fault::Picture: {
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            made = picture.save(target, "PNG");
            break;
        }
        case Fault::FirstBytesOfMp3: // less than the first frame
            made = writeFile(target, mp3.left(300));
            break;
        case Fault::HlsPlaylist:
            // One segment is named by a network address and one by a file path, so following
            // either would leave a trace: the first at the listener of `m_probe`, the second as a
            // reader of the FIFO. The first `arg` fills %1 with the port, the second %2 with the
            // path.
            made = writeFile(target, QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                                    "#EXTINF:2.0,\nhttp://127.0.0.1:%1/x.ts\n#EXTINF:2.0,\nfile://%2\n#EXT-X-ENDLIST\n")
                                         .arg(m_probe.tcpPort())
                                         .arg(m_outsideFifo)
                                         .toUtf8());
            break;
        case Fault::DashManifest:
            // The same two traps as in the playlist, as two adaptation sets, so that a demuxer
            // which takes up only one of them is still noticed.
            made = writeFile(target, QStringLiteral("<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
                                                    "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
                                                    "mediaPresentationDuration=\"PT4S\" minBufferTime=\"PT1S\"><Period>"
                                                    "<AdaptationSet mimeType=\"audio/mpeg\"><Representation id=\"a\" bandwidth=\"64000\">"
                                                    "<BaseURL>http://127.0.0.1:%1/a.mp3</BaseURL></Representation></AdaptationSet>"
                                                    "<AdaptationSet mimeType=\"audio/mpeg\"><Representation id=\"b\" bandwidth=\"64000\">"
                                                    "<BaseURL>file://%2</BaseURL></Representation></AdaptationSet></Period></MPD>\n")
                                         .arg(m_probe.tcpPort())
                                         .arg(m_outsideFifo)
                                         .toUtf8());
            break;
        case Fault::LinkOut: {
            // The case number keeps the name unique in `m_root`; `QFile::copy` does not overwrite,
            // so a name used before would make the copy fail.
            const QString outside = m_root.filePath(QStringLiteral("outside %1.mp3").arg(m_case));
            made = QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), outside) && QFile::link(outside, target);
            break;
        }
        }
        return made ? folder : QString();
    }

    // Waits until the view has settled at the path and shows the real page or, with `shown` false,
    // the program's error page. A failing check returns from this function only, so callers must
    // look at `QTest::currentTestFailed()` before they go on.
    static void waitForPage(QWebEngineView *view, const QString &path, bool shown)
    {
        // The address is the same for the real page and the error page, so it tells only that the
        // load has ended; the title below tells which of them came. The leading slash and folder
        // in the path keep "/htdoc/130" from matching "/htdoc/1".
        QTRY_VERIFY_WITH_TIMEOUT(view->url().path().endsWith(path) && !view->page()->isLoading(), 15000);
        if (shown)
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), path == QStringLiteral("/htdoc/1") ? PageTitle : GuideTitle, 10000);
        else {
            // The program's own page, in Russian, naming the file, in place of the engine's.
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Страница не может быть показана"), 10000);
            // The last part of the path, so "/htdoc/130" gives "130" and the page has to contain
            // «130».
            const QString name = path.section(QLatin1Char('/'), -1);
            QVERIFY2(TestSupport::evaluate(view, QStringLiteral("document.body.innerText")).toString().contains(u'«' + name + u'»'),
                     qPrintable(TestSupport::evaluate(view, QStringLiteral("document.body.innerText")).toString()));
        }
    }

private slots:
    // Whether anything has opened the FIFO outside the content folder to read it.
    bool outsideFifoOpened() const
    {
        // Opening a FIFO for writing without blocking fails at once when nobody has it open for
        // reading, and succeeds when someone has, even a reader still waiting in its own open.
        // Without `O_NONBLOCK` this call would itself wait for a reader. Qt Test runs only slots
        // that return void, so this one is not taken for a test.
        const int fd = ::open(QFile::encodeName(m_outsideFifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false; // ENXIO: no reader
        ::close(fd);
        return true;
    }

    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Has to be noted before the first row changes the current directory; each row goes back
        // to it when it ends.
        m_startDir = QDir::currentPath();
        QVERIFY(m_probe.listening());
        m_outsideFifo = m_root.filePath(QStringLiteral("outside.ts"));
        QVERIFY(makeFifo(m_outsideFifo));
        // The playlist and manifest rows mean something only where GStreamer could read them: the
        // test command unpacks its "bad" plugins for this test (scripts/gst-bad-plugins.sh).
        QVERIFY(gst_init_check(nullptr, nullptr, nullptr));
        // A missing demuxer fails the whole test instead of being passed over, since without it a
        // playlist or manifest would fetch nothing whatever the back end did, and those rows would
        // prove nothing.
        for (const char *demuxer : {"hlsdemux", "dashdemux"}) {
            GstElementFactory *factory = gst_element_factory_find(demuxer);
            QVERIFY2(factory, qPrintable(QStringLiteral("GStreamer has no %1 here: run the test through scripts/test.sh, "
                                                        "which unpacks the plugins")
                                             .arg(QLatin1String(demuxer))));
            // `gst_element_factory_find` hands over a reference, which has to be given back.
            gst_object_unref(factory);
        }
    }

    void badContent_givesItsMessage_andNothingElse_data()
    {
        QTest::addColumn<QString>("file"); // which content file is bad, or the whole folder
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("cyrillic");        // the content folder lies under "Учебник по праву"
        // One entry for each expected box, in the order they appear. An entry that ends in a full
        // stop must equal the whole text; any other needs only to be its beginning. An empty list
        // means that no box may appear.
        QTest::addColumn<QStringList>("messages"); // %1 stands for the content folder
        // Also chooses which checks run, by exact comparison of the string. "error page" has no
        // branch of its own: the page checks work it out from the file and the fault, and the
        // guide expects its real page only for "all".
        QTest::addColumn<QString>("shows");        // what the feature shows afterwards

        // The values are streamed in the order in which the columns were added above; changing one
        // order means changing the other.
        const auto row = [](const char *name, const QString &file, Fault fault, const QStringList &messages, const QString &shows,
                            bool cyrillic = false) { QTest::newRow(name) << file << int(fault) << cyrillic << messages << shows; };
        const QString test = QStringLiteral("128");
        const QString melody = QStringLiteral("129.mp3");
        const QString notInteger = QStringLiteral("' is not a valid integer value.");
        // Has no full stop at the end, so it is compared as a beginning and whatever the program
        // adds after the path is accepted.
        const QString unreadable = QStringLiteral("Ошибка обращения к файлу теста: %1/htdoc/128");

        row("no htdoc", QStringLiteral("htdoc"), Fault::Missing, {QStringLiteral("Cannot open %1/htdoc/129.mp3: file not found.")},
            QStringLiteral("error page"));
        row("page: directory", QStringLiteral("1"), Fault::Directory, {}, QStringLiteral("error page"));
        row("page: FIFO", QStringLiteral("1"), Fault::Fifo, {}, QStringLiteral("error page"));
        row("page: link loop", QStringLiteral("1"), Fault::LinkLoop, {}, QStringLiteral("error page"));
        row("guide: missing", QStringLiteral("130"), Fault::Missing, {}, QStringLiteral("error page"));
        row("guide: directory", QStringLiteral("130"), Fault::Directory, {}, QStringLiteral("error page"));
        row("guide: FIFO", QStringLiteral("130"), Fault::Fifo, {}, QStringLiteral("error page"));
        row("guide: link loop", QStringLiteral("130"), Fault::LinkLoop, {}, QStringLiteral("error page"));
        row("page: link out of the folder", QStringLiteral("1"), Fault::LinkOutside, {}, QStringLiteral("error page"));
        row("guide: link out of the folder", QStringLiteral("130"), Fault::LinkOutside, {}, QStringLiteral("error page"));
        row("guide: link to the environment", QStringLiteral("130"), Fault::LinkEnviron, {}, QStringLiteral("error page"));
        row("test: link out of the folder", test, Fault::LinkOutside, {unreadable}, QStringLiteral("closed"));
        row("test: link to the environment", test, Fault::LinkEnviron, {unreadable}, QStringLiteral("closed"));
        row("test: FIFO", test, Fault::Fifo, {unreadable}, QStringLiteral("closed"));
        // A link that leads round to itself is reported as a file not found, unlike the FIFO and
        // the outside links, which give the reading error. The melody row for a link loop expects
        // the same distinction.
        row("test: link loop", test, Fault::LinkLoop, {QStringLiteral("не найден файл теста")}, QStringLiteral("closed"));
        row("test: empty", test, Fault::Empty, {}, QStringLiteral("result 0"));
        QByteArray binaryLine;
        // Rebuilds one line of the binary file as the box shows it: 11 … 255, then 0 … 9 by the
        // remainder of 256 … 265. Byte 13 is left out because the carriage return does not appear
        // in the text of the message, which leaves 254 bytes.
        for (int value = 11; value < 256 + 10; ++value) {
            if (value != '\r')
                binaryLine.append(char(value % 256));
        }
        row("test: binary", test, Fault::Binary, {QLatin1Char('\'') + QStringDecoder("windows-1251").decode(binaryLine) + notInteger},
            QStringLiteral("question"));
        row("test: huge", test, Fault::Huge, {}, QStringLiteral("question"));
        row("test: 100 MB title", test, Fault::LongTitle, {}, QStringLiteral("question"));
        row("test: 100 MB question", test, Fault::LongQuestion, {}, QStringLiteral("long question"));
        // Only the opening quote and the first digits are compared, so the row does not depend on
        // how the box ends a text of this length.
        row("test: 100 MB score line", test, Fault::LongScore, {QStringLiteral("'1111")}, QStringLiteral("question"));
        row("melody: directory", melody, Fault::Directory, {QStringLiteral("Cannot open %1/htdoc/129.mp3: not a file.")},
            QStringLiteral("silence"));
        row("melody: FIFO", melody, Fault::Fifo, {QStringLiteral("Cannot open %1/htdoc/129.mp3: not a file.")}, QStringLiteral("silence"));
        row("melody: link loop", melody, Fault::LinkLoop, {QStringLiteral("Cannot open %1/htdoc/129.mp3: file not found.")},
            QStringLiteral("silence"));
        row("melody: truncated", melody, Fault::TruncatedMp3, {}, QStringLiteral("music"));
        // Every file that holds no MPEG audio gets its box, with GStreamer's words for it; a
        // playlist or a manifest reaches neither the network nor a file outside the folder.
        const QString noFrames = QStringLiteral("Cannot play %1/htdoc/129.mp3: No valid frames found before end of stream.");
        row("melody: text", melody, Fault::Text, {noFrames}, QStringLiteral("silence"));
        row("melody: HTML", melody, Fault::Html, {noFrames}, QStringLiteral("silence"));
        row("melody: picture", melody, Fault::Picture, {noFrames}, QStringLiteral("silence"));
        row("melody: truncated to less than a frame", melody, Fault::FirstBytesOfMp3, {noFrames}, QStringLiteral("silence"));
        row("melody: empty", melody, Fault::Empty, {QStringLiteral("Cannot play %1/htdoc/129.mp3: Could not get stream size.")},
            QStringLiteral("silence"));
        row("melody: HLS playlist", melody, Fault::HlsPlaylist, {noFrames}, QStringLiteral("silence"));
        row("melody: DASH manifest", melody, Fault::DashManifest, {noFrames}, QStringLiteral("silence"));
        row("melody: link out of the folder", melody, Fault::LinkOut,
            {QStringLiteral("Cannot open %1/htdoc/129.mp3: the file lies outside the content folder.")}, QStringLiteral("silence"));
        // What the decoder can make of the start plays, and starts over at its end like any melody.
        row("melody: corrupt", melody, Fault::CorruptMp3, {}, QStringLiteral("music"));
        // The sound folder: this row checks that the page, guide, melody and test are all found
        // when the path has Cyrillic letters and spaces. Its file is "1" only because the column
        // needs a value.
        row("Cyrillic path with spaces: everything found", QStringLiteral("1"), Fault::None, {}, QStringLiteral("all"), true);
        row("Cyrillic path with spaces: test file a FIFO", test, Fault::Fifo, {unreadable}, QStringLiteral("closed"), true);
    }

    void badContent_givesItsMessage_andNothingElse()
    {
        QFETCH(QString, file);
        QFETCH(int, fault);
        QFETCH(bool, cyrillic);
        QFETCH(QStringList, messages);
        QFETCH(QString, shows);

        const QString base = (cyrillic ? QStringLiteral("Учебник по праву %1") : QStringLiteral("case %1")).arg(++m_case);
        const QString folder = makeContent(base, file, Fault(fault));
        QVERIFY2(!folder.isEmpty(), "the content folder could not be made");
        // The current directory is what leads the program to this case's content, so it must be
        // set before `WindowSet::create()`.
        QVERIFY(QDir::setCurrent(folder));
        // A failing check returns from the middle of the function, so the windows and the
        // directory are put back here. The guard is declared before `boxes` and therefore runs
        // after `boxes` is gone. `Form1` is tested because a row may fail before the windows
        // exist.
        const auto cleanup = qScopeGuard([this] {
            if (Form1)
                WindowSet::destroy();
            QDir::setCurrent(m_startDir);
        });

        // Every box is answered with Enter; the guide, which F1 opens, is looked at first.
        TestSupport::StudentAnswers boxes(TestSupport::Dismiss::Enter, [&](QWidget *window) {
            // Runs while the guide is open, before it is dismissed. Apart from the rows that spoil
            // the guide, only the "all" row opens it, so "all" is the one value for which the real
            // guide is expected.
            if (window == Form5)
                waitForPage(Form5->WebBrowser1, QStringLiteral("/htdoc/130"), shows == QStringLiteral("all"));
        });
        // The guide is recorded among the boxes under the name "Form5". It is no message, so it is
        // taken out before the texts are counted.
        const auto boxTexts = [&boxes] {
            QStringList texts = boxes.said();
            texts.removeAll(QStringLiteral("Form5"));
            return texts;
        };
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        const bool test = file == QStringLiteral("128");
        if (file == QStringLiteral("130") || shows == QStringLiteral("all")) {
            TestSupport::activate(Form1);
            // The guide counts as one answered window, so exactly one more than before means that
            // it was opened and closed again.
            const int before = boxes.answered();
            QVERIFY(TestSupport::pressKey(QStringLiteral("F1")));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), before + 1, 30000);
            QVERIFY(boxes.said().contains(QStringLiteral("Form5")));
            // The check of the guide ran inside the callback of `boxes`, where a failure could not
            // end this function; it is caught here, so that the row does not go on with a guide
            // known to be wrong.
            if (QTest::currentTestFailed())
                return;
            QVERIFY(!Form5->isVisible());
        }
        if (QTest::currentTestFailed())
            return;
        if (!test) {
            // The title page is bad only when the fault hit the page itself or the whole folder.
            // The "all" row names file "1" too, but with `Fault::None`, so there the real page is
            // expected.
            const bool noPage = (file == QStringLiteral("1") || file == QStringLiteral("htdoc")) && Fault(fault) != Fault::None;
            waitForPage(Form1->WebBrowser1, QStringLiteral("/htdoc/1"), !noPage);
        }
        if (shows == QStringLiteral("music") || shows == QStringLiteral("all")) {
            QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 10000);
            QVERIFY(Form1->MediaPlayer1->isOpen());
        }
        if (shows == QStringLiteral("silence")) {
            // Closing comes after the start of the program, so it is waited for; only then does
            // the check that nothing plays mean something.
            QTRY_VERIFY_WITH_TIMEOUT(!Form1->MediaPlayer1->isOpen(), 10000);
            QCOMPARE_NE(musicState(), GstAudioBackend::State::Playing);
        }
        if (Fault(fault) == Fault::HlsPlaylist || Fault(fault) == Fault::DashManifest) {
            // A span of time, not an event: a demuxer fetched its first segment about 4 s after
            // the start; nothing may come of the file in twice that.
            QTest::qWait(8000);
            QCOMPARE(m_probe.heard(), QStringList());
            QVERIFY(!outsideFifoOpened());
        }
        if (test || shows == QStringLiteral("all")) {
            TestSupport::activate(Form1);
            QVERIFY(TestSupport::pressKey(QStringLiteral("ctrl+t")));
            if (shows == QStringLiteral("closed")) {
                // The message has to come first: before the key takes effect the test window is
                // hidden and the main window visible anyway, so the next check alone could pass
                // too early.
                QTRY_VERIFY_WITH_TIMEOUT(boxes.answered() >= messages.size(), 20000);
                QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible() && Form1->isVisible(), 10000);
                // Nothing of the file was read: the main window keeps its title.
                QCOMPARE(Form1->windowTitle(), QStringLiteral("Электронное пособие \"Велорис\""));
            } else {
                // The long limit leaves room for the files of about 70 and 100 MB. A label with
                // text shows that the window has got as far as a question or a result, not merely
                // opened.
                QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible() && !Form3->Label1->text().isEmpty(), 60000);
                QVERIFY(!Form1->isVisible());
            }
            if (shows == QStringLiteral("question") || shows == QStringLiteral("all")) {
                QTRY_VERIFY_WITH_TIMEOUT(boxes.answered() >= messages.size(), 20000);
                // Rows that expect a message, the binary file and the long score, have other
                // questions, so the first question is compared only where the list is empty.
                if (messages.isEmpty())
                    QCOMPARE(Form3->Label1->text(), FirstQuestion);
            }
            if (shows == QStringLiteral("long question")) {
                QVERIFY(Form3->Label1->text().startsWith(QStringLiteral("Вопрос ЯЯЯЯ")));
                QCOMPARE(Form3->RadioButton1->text(), QStringLiteral("Да"));
            }
            if (shows == QStringLiteral("result 0")) {
                // An empty file has neither title nor questions: the result appears at once with 0
                // of 0, and the main window's title becomes empty.
                QCOMPARE(Form3->Label1->text(), QStringLiteral("Тестирование завершено.\nПравильных ответов    0 из    0.\n"));
                QCOMPARE(Form1->windowTitle(), QString());
            }
            if (Fault(fault) == Fault::LongTitle)
                QVERIFY(Form1->windowTitle().startsWith(QStringLiteral("Тест ЯЯЯЯ")));
            if (Form3->isVisible()) {
                // The window goes on answering: an answer, then the close box.
                QVERIFY(TestSupport::waitForFocus(Form3));
                // An answer is chosen only where the second button is shown; otherwise the close
                // box alone is tried. `Button1` becoming enabled shows that the click was taken.
                if (Form3->RadioButton2->isVisible()) {
                    QVERIFY(TestSupport::click(Form3->RadioButton2, QPoint(8, Form3->RadioButton2->height() / 2)));
                    QTRY_VERIFY_WITH_TIMEOUT(Form3->Button1->isEnabled(), 10000);
                }
                QVERIFY(TestSupport::clickCloseBox(Form3));
                QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible() && !Form3->isVisible(), 10000);
            }
        }

        // The back end finds an unplayable melody only while it plays: once the melody has
        // played to its end, its report would have come.
        if (shows == QStringLiteral("music")) {
            // The spy records only what comes after it is made, so the wait is for an end of the
            // melody from here on.
            QSignalSpy notices(Form1->MediaPlayer1, &MediaPlayer::notify);
            QTRY_VERIFY_WITH_TIMEOUT(notices.contains(QVariantList{QVariant::fromValue(MediaPlayer::Notice::Successful)}), 30000);
        }
        // Lets input still under way be dealt with before the boxes are counted.
        if (Form1->isVisible()) {
            QVERIFY(TestSupport::waitForFocus(Form1));
            QVERIFY(TestSupport::waitForInputHandled());
        }
        const QStringList texts = boxTexts();
        // Every box that was seen must also have been answered; a difference means that one is
        // still open.
        QCOMPARE(boxes.answered(), boxes.seen());
        // Equal sizes are what allow the loop below to index both lists with the same `i`; a
        // failure here returns first.
        QCOMPARE(texts.size(), messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QString message = messages.at(i);
            // The message of the binary row names no folder and carries a percent sign of its own
            // among its bytes, so it is left as it is. In the others %1 becomes this case's
            // folder.
            if (Fault(fault) != Fault::Binary)
                message = message.arg(folder);
            // A failure prints only the first 200 characters, since the text of the score row can
            // be as long as the line in its file.
            if (message.endsWith(QLatin1Char('.')))
                QCOMPARE(texts.at(i), message);
            else
                QVERIFY2(texts.at(i).startsWith(message), qPrintable(texts.at(i).left(200)));
        }
    }

    void cleanupTestCase() { QDir::setCurrent(m_startDir); }
};

VELORIS_DESKTOP_TEST_MAIN(TestBadContent)
#include "tst_badcontent.moc"
