#pragma once

#include "instrument/QDXGeraet.h"

#include <QObject>

#include <functional>

class QTimer;

namespace kovra {

class Liveaufzeichnung;

// Refreshes the live values of an instrument window by themselves: every
// 1, 2, 5 or 10 seconds (or never), a quiet reading of every channel shown
// with its time. It shares the bus with the poll and skips its turn while a
// long operation holds the bus; a running live recording's readings refresh
// the values already, so it skips a turn when one came within its interval.
class Liveauffrischung : public QObject {
    Q_OBJECT

public:
    static constexpr int kStufen[] = {0, 1, 2, 5, 10}; // seconds; 0 is off
    static constexpr int kVorgabe = 2;

    Liveauffrischung(QDXGeraet& geraet, const Liveaufzeichnung& aufzeichnung, QObject* parent = nullptr);

    int Sekunden() const { return m_sekunden; }
    // One of kStufen; anything else counts as off. Starts or stops the timer.
    void SetzeSekunden(int sekunden);

    // The choice a new window starts with (stored per user), and storing one.
    static int GespeicherteSekunden();
    static void Speichern(int sekunden);

    // One turn: reads unless there is no instrument or the recording read
    // within the interval; while the bus is held the rows show the reading
    // as missed. True when it read.
    bool Takt();

    void SetzeUhr(std::function<double()> jetzt) { m_uhr = std::move(jetzt); }

signals:
    // A turn read the live values; publishers hang here.
    void abgelesen(const kovra::QDXGeraet::Ablesung& ablesung);

private:
    QDXGeraet& m_geraet;
    const Liveaufzeichnung& m_aufzeichnung;
    QTimer* m_timer = nullptr;
    int m_sekunden = 0;
    std::function<double()> m_uhr;
};

} // namespace kovra
