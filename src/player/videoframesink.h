#pragma once

#include <QPointer>
#include <QQuickItem>
#include <mutex>

// Where libmpv's "new frame" callback (on libmpv's threads) sends its wish for a redraw. The
// item detaches itself when it goes away, so the callback never reaches a deleted item.
class VideoFrameSink
{
public:
    explicit VideoFrameSink(QQuickItem* item) : m_item(item) {}

    // Any thread.
    void requestFrame()
    {
        std::lock_guard lock(m_mutex);
        if (m_item)
            QMetaObject::invokeMethod(m_item, &QQuickItem::update, Qt::QueuedConnection);
    }

    // The item's thread, before the item is destroyed.
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_item = nullptr;
    }

private:
    std::mutex m_mutex;
    QQuickItem* m_item;
};
