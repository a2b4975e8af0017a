#include "search/indexbuilder.h"

#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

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
        m_result = TextbookIndex::build(pages, &m_cancelled);
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_index = std::move(m_result);
        m_finished = true;
        emit built();
    });
    m_thread->start();
}
