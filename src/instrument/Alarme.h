#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace kovra {

class QDXGeraet;

// The alarm settings of an instrument: one panel per channel that offers
// alarm functions. Reads them from the instrument and writes every change
// back at once; the alarm tab only shows the panels and passes input in.
// Panels are numbered from 1, like the channels.
class Alarme {
public:
    explicit Alarme(const QDXGeraet& geraet);

    // What panel p shows. Items the instrument does not offer stay hidden;
    // items it shows but will not take are disabled.
    struct Panel {
        int16_t kanal = 0;    // instrument channel, 1-based
        bool gezeigt = false; // AlarmLesen has shown something
        QString titel;
        bool schalterSichtbar = false, schalterAktiv = false, schalterAn = false;
        bool maxSichtbar = false, maxAktiv = false;
        QString maxText, maxEinheit;
        bool minSichtbar = false, minAktiv = false;
        QString minText, minEinheit;
        bool verzoegerungSichtbar = false, verzoegerungAktiv = false;
        QString verzoegerungText;
        bool hupeSichtbar = false, hupeAn = false;
        // What the instrument holds, exactly as it answered: read by
        // AlarmLesen, then what it took from the last write. A box is
        // written only when its input differs from what it showed for these.
        double minGeraet = 0, maxGeraet = 0;
        int32_t verzoegerungGeraet = 0;
    };

    // The box that should have the focus after the last write (a refused or
    // changed value).
    enum class Feld { Keins, Min, Max, Verzoegerung };

    // Rebuilds all panels from the instrument.
    void AlarmSeiteAufbauen();
    // Reads panel p again and shows it: p when anything was shown, 0 when
    // the channel offers nothing, or the negative library code after
    // reporting (the panel then keeps what it showed).
    int16_t AlarmLesen(int p);
    // Writes the limits of panel p whose box text changed, each exactly as
    // typed; a limit left as shown is not written.
    bool AlarmGrenzenSchreiben(int p, const QString& minText, const QString& maxText);
    void AlarmVerzoegerungSchreiben(int p, const QString& text);
    void AlarmAnGeklickt(int p, bool an);
    void HupeGeklickt(int p, bool an);

    int AlarmPanelzahl() const { return int(m_panels.size()); }
    const Panel& PanelAnzeige(int p) const { return m_panels.at(std::size_t(p - 1)); }
    // Title of panel 1 while it shows no channel: empty for a file window,
    // "reading alarm data..." or "no alarm information available".
    const QString& Hinweis() const { return m_hinweis; }
    bool AlarmLesenAktiv() const { return m_lesenAktiv; }
    Feld Fokus() const { return m_fokus; }

private:
    int16_t Adresse(int p) const;
    int16_t GrenzeSchreiben(int p, int16_t funktion, double wert, double& ergebnis);
    void Melden(int16_t rc) const;

    const QDXGeraet& m_geraet;
    std::vector<Panel> m_panels;
    QString m_hinweis;
    bool m_lesenAktiv = false;
    Feld m_fokus = Feld::Keins;
};

} // namespace kovra
