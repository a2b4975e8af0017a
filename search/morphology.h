#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FSTProcessor;

namespace Veloris {

// The lemmas of Russian words from Apertium's morphological analysers (lttoolbox transducers):
// "окон" → "окно", "людьми" → "человек", "шёл" → "идти". They join forms whose stem changes and
// that Hunspell's dictionary lists as words of their own; each analyser given adds its lemmas.
class Morphology final
{
public:
    // Debian's analyser of Russian in apertium-rus-ukr.
    Morphology();
    explicit Morphology(QStringList files);
    ~Morphology();
    Morphology(const Morphology &) = delete;
    Morphology &operator=(const Morphology &) = delete;

    // Reads the analysers; one that is missing, unreadable or knows no Russian word is left out.
    void load();
    void unload();
    bool loaded() const { return !m_analysers.empty(); }

    // The lemmas of a word in lower case, with ё written е, in the same writing; none for a word
    // no analyser knows.
    QStringList lemmas(const QString &word);

    static const QStringList &installedFiles();

private:
    QStringList m_files;
    std::vector<std::unique_ptr<FSTProcessor>> m_analysers;
};

} // namespace Veloris
