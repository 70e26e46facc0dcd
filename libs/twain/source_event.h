#pragma once

#include "twain_protocol.h"

#include <QEvent>

// What a data source tells its application (transfer ready, please close me). It is posted to the
// application's window and comes back to the source through DG_CONTROL / DAT_EVENT /
// MSG_PROCESSEVENT, as the standard's window messages do.
class SourceEvent : public QEvent
{
public:
    SourceEvent(TW_UINT32 sourceId, quint64 session, TW_UINT16 message)
        : QEvent(type()), m_sourceId(sourceId), m_session(session), m_message(message)
    {}

    static QEvent::Type type()
    {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }

    TW_UINT32 sourceId() const { return m_sourceId; }
    // The enable session that raised it: an event left over from an earlier session is ignored.
    quint64 session() const { return m_session; }
    TW_UINT16 message() const { return m_message; }

private:
    TW_UINT32 m_sourceId;
    quint64 m_session;
    TW_UINT16 m_message;
};
