#include "instrument/Liveaufzeichnung.h"

#include "state/Programmzustand.h"
#include "common/Benutzerdialoge.h"
#include "common/Datum.h"
#include "data/BmdDatei.h"
#include "settings/Einstellungen.h"
#include "settings/Regionalwerte.h"
#include "text/Texte.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace kovra {

Liveaufzeichnung::Liveaufzeichnung(QDXGeraet& geraet, Messdaten& daten, QObject* parent)
    : QObject(parent), m_geraet(geraet), m_daten(daten), m_zeit(Zeitquelle::Rechner())
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Liveaufzeichnung::Faellig);
}

Liveaufzeichnung::~Liveaufzeichnung() = default;

bool Liveaufzeichnung::BusBelegt()
{
    const Programmzustand& z = kovra::Zustand();
    return z.AuslesenAktiv || z.LoggerDialogOffen || z.SuchDialogOffen || z.QDXLaedt || z.AnsichtLaedt;
}

namespace {
const QString kAbschnitt = QStringLiteral("Live values");
const QString kIntervall = QStringLiteral("Interval");
constexpr int kVorgabeIntervall = 10;
} // namespace

int Liveaufzeichnung::GespeichertesIntervall()
{
    const int sekunden = Einstellungen::LeseZahl(kAbschnitt, kIntervall, kVorgabeIntervall);
    return sekunden >= kMinIntervall && sekunden <= kMaxIntervall ? sekunden : kVorgabeIntervall;
}

void Liveaufzeichnung::SpeichereIntervall(int sekunden)
{
    if (sekunden >= kMinIntervall && sekunden <= kMaxIntervall)
        Einstellungen::Schreibe(kAbschnitt, kIntervall, sekunden);
}

bool Liveaufzeichnung::SetzeIntervall(int sekunden)
{
    if (sekunden < kMinIntervall || sekunden > kMaxIntervall)
        return false;
    m_intervall = sekunden;
    return true;
}

void Liveaufzeichnung::SetzeZeitquelle(Zeitquelle zeit)
{
    m_zeit = std::move(zeit);
}

void Liveaufzeichnung::SetzeWiederherstellungsdatei(const QString& pfad, int sekunden)
{
    m_datei = pfad;
    m_sicherungSekunden = std::clamp(sekunden, 1, kSicherungSekunden);
}

void Liveaufzeichnung::DatensatzVorbereiten()
{
    const int16_t K = int16_t(std::max<int32_t>(m_geraet.GeraeteKanalzahl, 0));
    m_daten.Leeren();
    m_daten.Anlegen(K, 0);
    for (int k = 1; k <= K; ++k) {
        const std::size_t i = std::size_t(k - 1);
        m_daten.DatenMessartCode[i] = m_geraet.KanalMessartCode.size() > i ? m_geraet.KanalMessartCode[i] : 0;
        m_daten.DatenEinheitCode[i] = m_geraet.KanalEinheitCode.size() > i ? m_geraet.KanalEinheitCode[i] : 0;
        m_daten.DatenMessart[k - 1] = m_geraet.KanalMessart.value(k - 1).left(40);
        m_daten.DatenEinheit[k - 1] = m_geraet.KanalEinheit.value(k - 1, QStringLiteral(" "));
    }
    // Each record carries its own time, as a manual logger's do.
    m_daten.DatenZyklisch = false;
    m_daten.DatenZykluszeit = m_intervall;
    // A day's records in one allocation at short intervals.
    m_daten.Reservieren(std::min(86400 / m_intervall + 1, 86401));
}

bool Liveaufzeichnung::Starten()
{
    if (m_geraet.Basisadresse == 0 || m_geraet.GeraeteKanalzahl <= 0)
        return false;
    DatensatzVorbereiten();
    m_zustand = Zustand::Laeuft;
    m_aufgenommen = 0;
    m_verpasst = 0;
    m_stumm = 0;
    m_gesichert = m_zeit.monoton();
    m_ungesichert = false;
    m_fehler.clear();
    emit zustandGeaendert();
    if (m_timerAn)
        Raster();
    return true;
}

void Liveaufzeichnung::Pausieren()
{
    if (m_zustand != Zustand::Laeuft)
        return;
    m_zustand = Zustand::Pausiert;
    m_timer->stop();
    if (m_ungesichert)
        Sichern();
    emit zustandGeaendert();
}

void Liveaufzeichnung::Fortsetzen()
{
    if (m_zustand != Zustand::Pausiert)
        return;
    m_zustand = Zustand::Laeuft;
    emit zustandGeaendert();
    if (m_timerAn)
        Raster();
}

void Liveaufzeichnung::Stoppen()
{
    if (m_zustand == Zustand::Aus)
        return;
    m_zustand = Zustand::Aus;
    m_timer->stop();
    if (m_ungesichert)
        Sichern();
    emit zustandGeaendert();
}

void Liveaufzeichnung::Verwerfen()
{
    if (!m_datei.isEmpty())
        QFile::remove(m_datei);
    m_ungesichert = false;
}

void Liveaufzeichnung::Abgeben()
{
    m_zustand = Zustand::Aus;
    m_timer->stop();
    Verwerfen();
    m_aufgenommen = 0;
    m_verpasst = 0;
    emit zustandGeaendert();
}

namespace {

// The monotonic time nearest `t` at which the system clock reads a whole
// second plus the offset, for a system clock `versatz` ms ahead of the
// monotonic one.
qint64 Ausrichten(qint64 t, qint64 versatz, qint64 versatzMs)
{
    const qint64 rest = ((t + versatz - versatzMs) % 1000 + 1000) % 1000;
    return rest < 500 ? t - rest : t + (1000 - rest);
}

} // namespace

qint64 Liveaufzeichnung::ErsteFaelligkeit(qint64 monoJetzt, qint64 systemJetzt)
{
    const qint64 versatz = systemJetzt - monoJetzt;
    const qint64 naechsteSekunde = ((systemJetzt - kVersatzMs) / 1000 + 1) * 1000 + kVersatzMs;
    return naechsteSekunde - versatz;
}

qint64 Liveaufzeichnung::NaechsteFaelligkeit(qint64 faellig, qint64 schrittMs, qint64 monoJetzt, qint64 systemJetzt,
                                             int& verpasst)
{
    qint64 naechste = faellig + schrittMs;
    // A loop held up longer than an interval (a modal dialog, a slow disk)
    // has missed those readings; the grid stays.
    while (naechste <= monoJetzt) {
        naechste += schrittMs;
        ++verpasst;
    }
    return Ausrichten(naechste, systemJetzt - monoJetzt, kVersatzMs);
}

void Liveaufzeichnung::Raster()
{
    // Readings fall on whole seconds of the computer's clock, so records an
    // interval apart also read an interval apart in the table.
    m_faelligMs = ErsteFaelligkeit(m_zeit.monoton(), m_zeit.systemzeit());
    m_aufgeschoben = false;
    Planen();
}

void Liveaufzeichnung::Faellig()
{
    if (m_zustand != Zustand::Laeuft)
        return;
    // An instrument that was silent last time is read after the others (half
    // an interval, at most a few seconds later): its unanswered tries then
    // never hold their readings up. The grid stays; a record it gives again
    // is that much late once.
    if (m_stumm > 0 && !m_aufgeschoben) {
        m_aufgeschoben = true;
        m_timer->start(std::min(m_intervall * 500, kAufschubMaxMs));
        return;
    }
    m_aufgeschoben = false;
    if (Messen() == Ergebnis::Verloren || m_zustand != Zustand::Laeuft)
        return;
    m_faelligMs = NaechsteFaelligkeit(m_faelligMs, qint64(m_intervall) * 1000, m_zeit.monoton(), m_zeit.systemzeit(),
                                      m_verpasst);
    Planen();
}

void Liveaufzeichnung::Planen()
{
    m_timer->start(int(std::clamp<qint64>(m_faelligMs - m_zeit.monoton(), 0, 3700 * 1000)));
}

Liveaufzeichnung::Ergebnis Liveaufzeichnung::Messen()
{
    if (m_zustand != Zustand::Laeuft)
        return Ergebnis::Verpasst;
    if (BusBelegt()) {
        ++m_verpasst;
        return Ergebnis::Belegt;
    }
    // The instant of the reading by both clocks: the monotonic one orders the
    // records, the wall time is what they store.
    const qint64 monoton = m_zeit.monoton();
    const qint64 system = m_zeit.systemzeit();
    const double zeit = m_zeit.Ortszeit(system);
    const QDXGeraet::Ablesung ablesung = m_geraet.Basisadresse != 0 ? m_geraet.LeseLivewerte(zeit)
                                                                    : QDXGeraet::Ablesung{0, {}, 0, true};
    m_letzteAblesung = ablesung.zeit;
    if (ablesung.stumm) {
        if (++m_stumm < kStummBisVerloren && m_geraet.Basisadresse != 0) {
            ++m_verpasst;
            return Ergebnis::Verpasst;
        }
        Stoppen();
        Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, LadeText(1615).arg(m_aufgenommen));
        emit verloren();
        return Ergebnis::Verloren;
    }
    m_stumm = 0;
    // One record per moment of the monotonic clock. The wall time may go
    // back (the autumn hour, a clock set back): those records are kept.
    if (!ablesung.Vollstaendig() || int(ablesung.werte.size()) != m_daten.DatenKanalzahl()
        || (m_daten.Datensaetze() > 0 && monoton <= m_letzteMonoton)) {
        ++m_verpasst;
        return Ergebnis::Verpasst;
    }
    m_daten.Anhaengen(ablesung.zeit, ablesung.werte.data());
    m_letzteMonoton = monoton;
    m_letzterVersatz = m_zeit.Versatz(system);
    if (m_daten.Datensaetze() == 1)
        m_daten.LoggerdatenStart = ablesung.zeit;
    m_daten.LoggerdatenStopp = ablesung.zeit;
    ++m_aufgenommen;
    m_ungesichert = true;
    emit datensatzAngehaengt(m_geraet.Basisadresse, m_daten.Datensaetze());
    if (!m_datei.isEmpty() && monoton - m_gesichert >= qint64(m_sicherungSekunden) * 1000)
        Sichern();
    return Ergebnis::Aufgenommen;
}

bool Liveaufzeichnung::Sichern()
{
    if (m_datei.isEmpty())
        return true;
    m_gesichert = m_zeit.monoton();
    const bmd::Schreibergebnis ergebnis = bmd::Schreiben(m_datei, m_geraet.Beschreibung(), m_daten, m_daten.Kommentar);
    if (ergebnis.nummer != 0) {
        // Said once per failure streak: the next write may well succeed.
        const bool neu = m_fehler.isEmpty();
        m_fehler = ergebnis.beschreibung;
        if (neu)
            Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, LadeText(1622).arg(m_fehler));
        return false;
    }
    m_fehler.clear();
    m_ungesichert = false;
    return true;
}

QString Liveaufzeichnung::Statuszeile() const
{
    if (m_zustand == Zustand::Aus && m_aufgenommen == 0)
        return {};
    QString zeile;
    const QLocale locale = QLocale::system();
    const QString zuletzt = m_daten.Datensaetze() > 0 ? locale.toString(
                                Datum::ZuQDateTime(m_daten.LoggerdatenStopp).time(), LangesZeitformat(locale))
                                                      : QStringLiteral("---");
    switch (m_zustand) {
    case Zustand::Laeuft: zeile = LadeText(1611).arg(m_aufgenommen).arg(zuletzt); break;
    case Zustand::Pausiert: zeile = LadeText(1612).arg(m_aufgenommen); break;
    case Zustand::Aus: zeile = LadeText(1613).arg(m_aufgenommen); break;
    }
    if (m_verpasst > 0)
        zeile += QStringLiteral(" (") + LadeText(1614).arg(m_verpasst) + QLatin1Char(')');
    return zeile;
}

} // namespace kovra
