#include "search/wordforms.h"

#include "search/searchlog.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

#include <malloc.h>

namespace Veloris {

namespace {

// Debian's Russian dictionary (hunspell-ru).
const QString AffixFile = QStringLiteral("/usr/share/hunspell/ru_RU.aff");
const QString DictionaryFile = QStringLiteral("/usr/share/hunspell/ru_RU.dic");

QString folded(QString word)
{
    return word.toLower().replace(u'ё', u'е');
}

} // namespace

WordForms::WordForms()
    : WordForms(AffixFile, DictionaryFile)
{
}

void giveBackFreedMemory()
{
    // The many small blocks of a dictionary or a build would otherwise stay with the process.
    ::malloc_trim(0);
}

WordForms::WordForms(DeferredTag)
    : m_affixFile(AffixFile)
    , m_dictionaryFile(DictionaryFile)
{
}

WordForms::WordForms(const QString &affixFile, const QString &dictionaryFile)
    : m_affixFile(affixFile)
    , m_dictionaryFile(dictionaryFile)
{
    load();
}

void WordForms::unload()
{
    if (!m_dictionary)
        return;
    m_dictionary.reset();
    giveBackFreedMemory();
}

void WordForms::compact()
{
    QHash<QString, QStringList> copy;
    copy.reserve(m_known.size());
    for (auto word = m_known.cbegin(); word != m_known.cend(); ++word) {
        QStringList forms;
        for (const QString &form : word.value())
            forms.append(QString(form.constData(), form.size()));
        copy.insert(QString(word.key().constData(), word.key().size()), forms);
    }
    m_known = std::move(copy);
}

void WordForms::load()
{
    if (m_dictionary)
        return;
    if (!QFileInfo(m_affixFile).isFile() || !QFileInfo(m_dictionaryFile).isFile()) {
        qCWarning(searchLog, "No Russian dictionary at %s: word forms whose stem changes are not joined", qPrintable(m_dictionaryFile));
        return;
    }
    m_dictionary = std::make_unique<Hunspell>(QFile::encodeName(m_affixFile).constData(), QFile::encodeName(m_dictionaryFile).constData());
    // Older dictionaries are written in KOI8-R and take their words in it.
    const char *encoding = m_dictionary->get_dic_encoding();
    m_encode = QStringEncoder(encoding ? encoding : "UTF-8");
    m_decode = QStringDecoder(encoding ? encoding : "UTF-8");
    if (!m_encode.isValid() || !m_decode.isValid()) {
        qCWarning(searchLog, "The Russian dictionary's encoding %s is unknown here: not used", encoding);
        m_dictionary.reset();
    }
}

WordForms::~WordForms() = default;

const QStringList &WordForms::stems(const QString &word)
{
    static const QStringList none;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    if (!m_dictionary)
        return none;
    ++m_lookups;
    QStringList forms;
    const QByteArray bytes = m_encode.encode(word);
    if (!m_encode.hasError()) {
        for (const std::string &stem : m_dictionary->stem(bytes.toStdString())) {
            const QString form = folded(m_decode.decode(QByteArray::fromStdString(stem)));
            if (!form.isEmpty() && !forms.contains(form))
                forms.append(form);
        }
    }
    // Encoders keep their error once met; the next word starts afresh.
    m_encode.resetState();
    m_decode.resetState();
    return *m_known.insert(word, forms);
}

} // namespace Veloris
