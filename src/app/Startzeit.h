#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace kovra {

// Calls gezeigt once, when the window has first been put on the screen and
// painted: the moment a user sees the program started. With the environment
// variable KOVRA_STARTZEIT set, the program reports that moment on stderr
// and ends (scripts/bench times its start that way).
class Startzeit : public QObject {
public:
    Startzeit(QWidget& fenster, std::function<void()> gezeigt);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    QWidget& m_fenster;
    std::function<void()> m_gezeigt;
};

} // namespace kovra
