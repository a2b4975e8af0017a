#pragma once

#include "checker/finding.h"

#include <QList>
#include <QStringList>

#include <memory>

class QIODevice;

namespace Veloris {

class ContentFolder;

// The test file read by the program's own reader twice: in nine-line blocks as the author laid them out, to name each refused
// score line and each question without exactly one scoring answer; and as a student's test reads it, which goes out of step
// after a refused line. Also the encoding, an early Ctrl+Z, and the cause of a layout out of step.
class TestFileCheck final
{
public:
    TestFileCheck(ContentFolder &folder, Findings &findings);

    void run();

private:
    struct Refusal
    {
        int line = 0;       // the score line refused, or one past the end of the file
        int blockStart = 0; // the question's first line
        bool blankQuestion = false;
        QString message; // the error as the reader raises it
    };
    struct Question
    {
        int line = 0;
        QStringList scoring; // the answers, from 1, whose score is above 0
    };
    struct Reading
    {
        QString title;
        QList<Question> questions;
        QList<Refusal> refusals;
    };

    // Reads a test from an open device, whose line 1 is line `firstLine` of the file: to its end as
    // the test window does, or up to the first refusal.
    enum class Until { End, Refusal };
    static Reading read(std::unique_ptr<QIODevice> device, int firstLine, Until until);
    // Block by block; false when the file cannot be read to its end.
    bool readInStep(const QString &path);
    static Reading readAsStudent(const QByteArray &bytes);
    // False when the file's encoding leaves nothing more to say of its layout.
    bool checkEncoding(const QByteArray &bytes);
    void checkEndMark(const QByteArray &bytes);
    // A blank line between questions or a missing title, which puts everything after it out of
    // place; true when one was found and named.
    bool reportCause(const QByteArray &bytes, const Reading &student);
    void reportOutOfStep(const Reading &student);
    void add(int line, Finding::Severity severity, const QString &text, const char *code);

    ContentFolder &m_folder;
    Findings &m_findings;
    int m_lines = 0;
    Reading m_inStep;
    bool m_bomNamed = false; // the encoding was named with the byte-order mark
};

} // namespace Veloris
