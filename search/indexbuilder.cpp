#include "search/indexbuilder.h"

#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

namespace Veloris {

namespace {

// Linux gives each thread its own nice value: this one yields to the windows' and the web engine's.
constexpr int BuilderNice = 10;

} // namespace

IndexBuilder::IndexBuilder(QObject *parent)
    : QObject(parent)
{
}

IndexBuilder::~IndexBuilder()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    m_thread->wait();
    delete m_thread;
}

void IndexBuilder::start()
{
    if (m_thread)
        return;
    const QList<TextbookIndex::Page> pages = TextbookIndex::tableOfContentsPages();
    m_thread = QThread::create([this, pages] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), BuilderNice);
        std::unique_ptr<TextbookIndex> index = TextbookIndex::build(pages, &m_cancelled);
        TextbookIndex *built = index.get();
        // Searchable from here on; the suggestions follow on this thread.
        QMetaObject::invokeMethod(this, [this, index = std::shared_ptr<TextbookIndex>(std::move(index))]() mutable {
            m_index = std::move(index);
            m_finished = true;
            emit this->built();
        });
        if (built)
            built->buildSpelling(&m_cancelled);
    });
    m_thread->start();
}

} // namespace Veloris
