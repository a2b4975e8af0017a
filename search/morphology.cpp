#include "search/morphology.h"

#include "search/searchlog.h"

#include <QFile>

#include <lttoolbox/fst_processor.h>
#include <lttoolbox/input_file.h>

#include <unicode/ustdio.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Veloris {

namespace {

// A word every Russian analyser knows: one that gives it no lemma is not an analyser of Russian.
const QString ProbeWord = QStringLiteral("окон");

QString folded(QString word)
{
    return word.toLower().replace(u'ё', u'е');
}

// lttoolbox's own format begins so; anything else is not read (its reader trusts the counts it finds).
bool isTransducerSet(FILE *file)
{
    char header[4] = {};
    const bool ours = std::fread(header, 1, sizeof header, file) == sizeof header && QByteArray(header, 4) == "LTTB";
    std::rewind(file);
    return ours;
}

// One word through the analyser as `lt-proc -z` takes each: the analysis of the text up to the
// end, its input buffer cleared after, "^окон/окно<n><nt>…<gen>$" written out.
QString analysis(FSTProcessor &analyser, const QString &word)
{
    QByteArray bytes = word.toUtf8();
    FILE *source = bytes.isEmpty() ? nullptr : ::fmemopen(bytes.data(), size_t(bytes.size()), "r");
    if (!source)
        return {};
    InputFile input;
    input.wrap(source);
    char *written = nullptr;
    size_t size = 0;
    FILE *stream = ::open_memstream(&written, &size);
    if (!stream)
        return {};
    UFILE *output = u_finit(stream, nullptr, "UTF-8");
    if (output) {
        analyser.setNullFlush(true);
        try {
            analyser.analysis(input, output);
        } catch (const std::exception &error) {
            qCWarning(searchLog, "The morphological analysis of «%s» failed: %s", qPrintable(word), error.what());
        }
        // Closes the converter only: the stream is ours.
        u_fclose(output);
    }
    std::fclose(stream);
    const QString text = QString::fromUtf8(written, qsizetype(size));
    std::free(written);
    return text;
}

} // namespace

const QStringList &Morphology::installedFiles()
{
    // apertium-bel-rus's analyser also knows 258 of the sample's 1,880 words that the dictionary
    // gives only as themselves and this one does not, yet finds no page more for the word lists
    // measured (bench/RESULTS.md) and takes 16 MiB more while the search is open.
    static const QStringList files{QStringLiteral("/usr/share/apertium/apertium-rus-ukr/rus-ukr.automorf.bin")};
    return files;
}

Morphology::Morphology()
    : Morphology(installedFiles())
{
}

Morphology::Morphology(QStringList files)
    : m_files(std::move(files))
{
}

Morphology::~Morphology() = default;

void Morphology::load()
{
    if (loaded())
        return;
    for (const QString &path : std::as_const(m_files)) {
        FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file) {
            qCWarning(searchLog, "No morphological analyser at %s: its word forms are not joined", qPrintable(path));
            continue;
        }
        auto analyser = std::make_unique<FSTProcessor>();
        bool read = false;
        if (!isTransducerSet(file)) {
            qCWarning(searchLog, "%s is no lttoolbox transducer: not used", qPrintable(path));
        } else {
            try {
                analyser->load(file);
                analyser->initAnalysis();
                read = true;
            } catch (const std::exception &error) {
                qCWarning(searchLog, "The morphological analyser at %s could not be read: %s", qPrintable(path), error.what());
            }
        }
        std::fclose(file);
        if (!read)
            continue;
        m_analysers.push_back(std::move(analyser));
        if (lemmas(ProbeWord).isEmpty()) {
            qCWarning(searchLog, "%s knows no Russian word: not used", qPrintable(path));
            m_analysers.pop_back();
        }
    }
}

void Morphology::unload()
{
    m_analysers.clear();
}

QStringList Morphology::lemmas(const QString &word)
{
    QStringList found;
    for (const std::unique_ptr<FSTProcessor> &analyser : m_analysers) {
        const QString text = analysis(*analyser, word);
        // "^word/lemma<tags>/lemma<tags>$": one unit for the whole word, "*word" when unknown.
        const qsizetype end = text.indexOf(u'$');
        if (!text.startsWith(u'^') || end < 0 || text.indexOf(u'^', 1) >= 0)
            continue;
        const QStringList parts = text.mid(1, end - 1).split(u'/');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &reading = parts[i];
            if (reading.startsWith(u'*'))
                continue;
            // The lemma stands before its tags; of a reading joined with '+' or a multiword's
            // fixed part after '#', the first word's.
            qsizetype cut = reading.size();
            for (const QChar stop : {u'<', u'+', u'#'}) {
                const qsizetype at = reading.indexOf(stop);
                if (at >= 0)
                    cut = std::min(cut, at);
            }
            const QString lemma = folded(reading.left(cut));
            if (!lemma.isEmpty() && !lemma.contains(u' ') && !found.contains(lemma))
                found.append(lemma);
        }
    }
    return found;
}

} // namespace Veloris
