/*
 * Implements the user dialogs from queues the test fills. Each call first records what was shown,
 * then takes and removes the front of its queue, and falls back to a default when the queue is
 * empty. File saving shares the open queue and record. A progress window reports its title and
 * values back into the same SkriptDialoge and counts its own polls.
 */
#include "support/SkriptDialoge.h"

namespace kovra::test {
namespace {

class SkriptFortschritt : public Fortschritt {
public:
    SkriptFortschritt(SkriptDialoge& d) : m_d(d) {}
    void SetzeTitel(const QString& titel) override { m_d.fortschrittTitel << titel; }
    void SetzeWert(int wert) override { m_d.fortschrittWerte << wert; }
    void ZeigeAbbrechen(bool) override {}
    bool CancelPressed() override
    {
        if (m_d.beiAbfrage)
            m_d.beiAbfrage();
        // Polls are counted only when a limit is set; with 2, polls one and two return false and
        // the third returns true.
        return m_d.abbrechenNachAbfragen >= 0 && ++m_abfragen > m_d.abbrechenNachAbfragen;
    }

private:
    SkriptDialoge& m_d;
    int m_abfragen = 0;
};

} // namespace

Antwort SkriptDialoge::Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                               std::optional<Antwort> vorgabe)
{
    boxen << Box{art, titel, text, knoepfe, vorgabe};
    if (!antworten.empty()) {
        const Antwort a = antworten.front();
        antworten.pop_front();
        return a;
    }
    if (vorgabe)
        return *vorgabe;
    // Without a default, Ok or OkAbbrechen answers Ok, every other button set Yes.
    return knoepfe == Knoepfe::Ok || knoepfe == Knoepfe::OkAbbrechen ? Antwort::Ok : Antwort::Ja;
}

std::optional<QString> SkriptDialoge::DateiOeffnen(const Dateidialog& dialog)
{
    dateidialoge << dialog;
    if (dateien.empty())
        return std::nullopt;
    // A queued nullopt comes back as a cancelled dialog.
    const std::optional<QString> pfad = dateien.front();
    dateien.pop_front();
    return pfad;
}

std::optional<QString> SkriptDialoge::DateiSpeichern(const Dateidialog& dialog)
{
    // Save and open draw from one queue in call order.
    return DateiOeffnen(dialog);
}

std::unique_ptr<Fortschritt> SkriptDialoge::ZeigeFortschritt(const QString& titel)
{
    auto f = std::make_unique<SkriptFortschritt>(*this);
    // The title goes through SetzeTitel so it lands in fortschrittTitel.
    f->SetzeTitel(titel);
    return f;
}

std::optional<std::vector<int>> SkriptDialoge::Auswaehlen(const Auswahldialog& dialog)
{
    auswahldialoge << dialog;
    if (auswahlen.empty())
        return std::nullopt;
    auto auswahl = auswahlen.front();
    auswahlen.pop_front();
    return auswahl;
}

} // namespace kovra::test
