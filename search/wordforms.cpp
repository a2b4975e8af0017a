#include "search/wordforms.h"

#include "search/searchlog.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace {

QString folded(QString word)
{
    return word.toLower().replace(u'ё', u'е');
}

} // namespace

WordForms::WordForms()
    : WordForms(QStringLiteral("/usr/share/hunspell/ru_RU.aff"), QStringLiteral("/usr/share/hunspell/ru_RU.dic"))
{
}

WordForms::WordForms(const QString &affixFile, const QString &dictionaryFile)
{
    if (!QFileInfo(affixFile).isFile() || !QFileInfo(dictionaryFile).isFile()) {
        qCWarning(searchLog, "No Russian dictionary at %s: word forms whose stem changes are not joined",
                  qPrintable(dictionaryFile));
        return;
    }
    m_dictionary = std::make_unique<Hunspell>(QFile::encodeName(affixFile).constData(),
                                              QFile::encodeName(dictionaryFile).constData());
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
    if (!m_dictionary)
        return none;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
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
