#pragma once

#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "search/morphology.h"

#include <memory>

class Hunspell;

namespace Veloris {

// The dictionary forms of Russian words (Hunspell's Russian dictionary): "ошибок" → "ошибка",
// "права" → "право", "правый", and their lemmas from the morphological analysers, which join forms
// the dictionary lists apart ("окон" → "окно"). A stemmer that cuts suffixes cannot join forms
// whose stem changes; these can. Each word is looked up once.
class WordForms final
{
public:
    // Debian's dictionary (hunspell-ru) and analysers; without them every word has no dictionary form.
    WordForms();
    // The same, read only by load().
    enum DeferredTag { Deferred };
    explicit WordForms(DeferredTag);
    WordForms(const QString &affixFile, const QString &dictionaryFile, const QStringList &analyserFiles = Morphology::installedFiles());
    ~WordForms();
    WordForms(const WordForms &) = delete;
    WordForms &operator=(const WordForms &) = delete;

    bool loaded() const { return m_dictionary != nullptr || m_morphology.loaded(); }
    // The dictionary and the analyser take some 17 and 8 MB: they can be let go while no words
    // are asked, and read again. The words looked up go with them (some 2 MB for the sample's):
    // while they are away every word has no form.
    void unload();
    void load();

    // The dictionary forms of a word in lower case with ё written е, in the same writing; none
    // for a word the dictionary does not know.
    const QStringList &stems(const QString &word);

    qsizetype lookups() const { return m_lookups; }

private:
    QStringList dictionaryForms(const QString &word);
    const QStringList &lemmasOfForm(const QString &form);

    QString m_affixFile;
    QString m_dictionaryFile;
    std::unique_ptr<Hunspell> m_dictionary;
    Morphology m_morphology;
    QStringEncoder m_encode;
    QStringDecoder m_decode;
    QHash<QString, QStringList> m_known;
    QHash<QString, QStringList> m_formLemmas; // the analysers' lemmas of the dictionary's forms
    qsizetype m_lookups = 0;
};

} // namespace Veloris
