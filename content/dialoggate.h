#pragma once

#include <QString>

namespace Veloris {

// Which of a page's boxes (alert, confirm, prompt) the student is shown: `PerDocument` in all for a document the student opened
// and those its scripts go on to, so no page can re-arm them; none while another document comes in, or while another modal
// window is open, as the student could not answer it and a waiting box holds every view's loads.
class DialogGate final
{
public:
    static constexpr int PerDocument = 3;

    enum class Verdict { Shown, Spent, Leaving, Busy, Blocked };

    // Whether a box asked for now is shown (and counted): `held` is the document the view holds (the one being left while
    // another comes in), `blocked` another modal window open, `busy` a box open already.
    Verdict ask(const QString &held, bool blocked, bool busy);

    // The student chose the document at `path` for the view (the tree, the program's own request,
    // a click on a link) while the one at `held` was in it. Once the view holds the chosen document
    // it has boxes of its own.
    void studentChose(const QString &path, const QString &held);
    // The view holds the document at `held` now. Once that is the one the student chose, the choice
    // has come: the documents its scripts go on to share its boxes, asked for or not.
    void noteHeld(const QString &held);
    // A load has started in the view. The document shown chosen once more changes no address: the
    // start of its load is all that tells of it.
    void loadStarted();

    int left() const { return m_left; }
    bool leaving() const { return !m_chosen.isEmpty(); }
    // Whether the document the student chose is still to come, the view holding the one at `held`.
    bool awaits(const QString &held) const { return leaving() && (m_chosenAgain || held != m_chosen); }
    // The path of the document the student chose last.
    QString chosen() const { return m_chosen; }

private:
    void renew();

    int m_left = PerDocument;
    QString m_chosen;
    bool m_chosenAgain = false;
};

} // namespace Veloris
