#include "search/wordforms.h"

#include "common/freedmemory.h"
#include "search/searchlog.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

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

WordForms::WordForms(DeferredTag)
    : m_affixFile(AffixFile)
    , m_dictionaryFile(DictionaryFile)
{
}

WordForms::WordForms(const QString &affixFile, const QString &dictionaryFile, const QStringList &analyserFiles)
    : m_affixFile(affixFile)
    , m_dictionaryFile(dictionaryFile)
    , m_morphology(analyserFiles)
{
    load();
}

void WordForms::unload()
{
    if (!loaded())
        return;
    m_dictionary.reset();
    m_morphology.unload();
    decltype(m_known)().swap(m_known);
    decltype(m_formLemmas)().swap(m_formLemmas);
    giveBackFreedMemory();
}

void WordForms::load()
{
    m_morphology.load();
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

QStringList WordForms::dictionaryForms(const QString &word)
{
    QStringList forms;
    if (!m_dictionary)
        return forms;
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
    return forms;
}

const QStringList &WordForms::lemmasOfForm(const QString &form)
{
    const auto known = m_formLemmas.constFind(form);
    if (known != m_formLemmas.constEnd())
        return *known;
    return *m_formLemmas.insert(form, m_morphology.lemmas(form));
}

const QStringList &WordForms::stems(const QString &word)
{
    static const QStringList none;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    if (!loaded())
        return none;
    ++m_lookups;
    QStringList forms = dictionaryForms(word);
    // The analysers join what the dictionary lists apart: the forms it gives as words of their own,
    // a word itself («окон», «людьми») or the form it gives («людям» → «люди», «выберите» →
    // «выбери»). Of the words it does not know they know few (1 % of the sample's), and each word
    // costs them some 10 µs.
    const QStringList asked = !m_dictionary ? QStringList{word} : forms;
    for (const QString &form : asked) {
        for (const QString &lemma : lemmasOfForm(form)) {
            if (!forms.contains(lemma))
                forms.append(lemma);
        }
    }
    return *m_known.insert(word, forms);
}

} // namespace Veloris
