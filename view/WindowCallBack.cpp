/*
 * Relays messages to the window; once detached, answers true for MsgStatus through MsgLog,
 * otherwise an empty QVariant.
 */
#include "WindowCallBack.h"

#include "MainWindow.h"

QVariant WindowCallBack::SendMsg(int32_t kind, const QVariant &data)
{
    if (!m_window)
        return kind >= DV::MsgStatus && kind <= DV::MsgLog ? QVariant(true) : QVariant();
    return m_window->ICallBack_SendMsg(kind, data);
}
