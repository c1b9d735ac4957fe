#pragma once

#include "DVObject.h"
#include "ICallBack.h"

class MainWindow;

// The compare window as DVCore's call-back. It does not own the window: the window
// detaches it before it goes away, and a detached call-back answers "cancel".
class WindowCallBack : public DV::Object<DV::ICallBack> {
public:
    explicit WindowCallBack(MainWindow *window) : m_window(window) { }

    void detach() { m_window = nullptr; }
    QVariant SendMsg(int32_t kind, const QVariant &data) override;

private:
    MainWindow *m_window;
};
