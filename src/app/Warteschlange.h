#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace kovra {

// Command lines handed over while the program cannot open files yet (its
// start-up dialogs run) wait here; from Bereit() on they go straight through,
// the waiting ones first.
class Warteschlange {
public:
    explicit Warteschlange(std::function<void(const QString&)> zustellen) : m_zustellen(std::move(zustellen)) {}

    void Annehmen(const QString& zeile)
    {
        if (m_bereit)
            m_zustellen(zeile);
        else
            m_wartend << zeile;
    }

    void Bereit()
    {
        m_bereit = true;
        for (const QString& zeile : std::exchange(m_wartend, {}))
            m_zustellen(zeile);
    }

private:
    std::function<void(const QString&)> m_zustellen;
    bool m_bereit = false;
    QStringList m_wartend;
};

} // namespace kovra
