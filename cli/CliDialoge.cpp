/*
 * Turns the program's user dialogs into plain stderr output for the command-line tool. Messages
 * become one line each, and errors and warnings are counted. Questions are never asked: each is
 * printed with the answer already held in frageAntwort. File and choice dialogs give nothing back.
 * Progress goes through CliFortschritt, which redraws a percentage in place and only draws when
 * stderr is a terminal.
 */
#include "CliDialoge.h"

#include "text/Texte.h"

#include <cstdio>
#include <unistd.h>

namespace kovra::cli {
namespace {

void Zeile(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

class CliFortschritt : public Fortschritt {
public:
    CliFortschritt(const QString& titel, bool terminal) : m_titel(titel), m_terminal(terminal) {}
    // A counter line that was drawn is left without a line break, so one is added when the
    // progress ends; nothing is added if no value was ever shown.
    ~CliFortschritt() override
    {
        if (m_gezeigt >= 0)
            std::fputc('\n', stderr);
    }
    void SetzeTitel(const QString& titel) override { m_titel = titel; }
    void SetzeWert(int prozent) override
    {
        // Only a changed percentage is drawn. For example, 40, 40, 41 draws twice, and a
        // non-terminal draws nothing.
        if (!m_terminal || prozent == m_gezeigt)
            return;
        m_gezeigt = prozent;
        // The carriage return moves back to the start of the line, so each value overwrites the
        // last one.
        std::fprintf(stderr, "\r%s: %3d %%", qPrintable(m_titel), prozent);
        std::fflush(stderr);
    }
    void ZeigeAbbrechen(bool) override {}
    bool CancelPressed() override { return false; }

private:
    QString m_titel;
    bool m_terminal;
    // -1 means nothing has been drawn yet, so the first real percentage always differs from it.
    int m_gezeigt = -1;
};

} // namespace

Antwort CliDialoge::Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                            std::optional<Antwort>)
{
    // Warnings raise the same counter as errors, so Fehler() counts both.
    if (art == Meldungsart::Fehler || art == Meldungsart::Warnung)
        ++m_fehler;
    const QString zeile = titel.isEmpty() ? text : titel + QStringLiteral(": ") + text;
    if (knoepfe == Knoepfe::Ok) {
        Zeile(zeile);
        return Antwort::Ok;
    }
    // Nobody can answer here: the question is shown with the answer the
    // command's options gave for it.
    const bool ja = frageAntwort == Antwort::Ja;
    Zeile(zeile + (ja ? QStringLiteral(" [answered yes]") : QStringLiteral(" [answered no]")));
    // With Ok/Cancel buttons, a yes answer maps to Ok and a no answer to Abbrechen. Any other
    // button set gets frageAntwort as it is. The caller's default (the last parameter) plays no
    // part.
    if (knoepfe == Knoepfe::OkAbbrechen)
        return ja ? Antwort::Ok : Antwort::Abbrechen;
    return frageAntwort;
}

std::optional<QString> CliDialoge::DateiOeffnen(const Dateidialog&)
{
    return std::nullopt;
}

std::optional<QString> CliDialoge::DateiSpeichern(const Dateidialog&)
{
    return std::nullopt;
}

std::unique_ptr<Fortschritt> CliDialoge::ZeigeFortschritt(const QString& titel)
{
    // A log file or a pipe would collect every step of the counter.
    return std::make_unique<CliFortschritt>(titel, isatty(fileno(stderr)) != 0);
}

// The choice list cannot be offered here, so it is reported as an error (counted by Fehler())
// naming the allowed and offered counts, and nothing is chosen.
std::optional<std::vector<int>> CliDialoge::Auswaehlen(const Auswahldialog& dialog)
{
    // A choice is made beforehand with an option (--channels).
    Meldung(Meldungsart::Fehler, dialog.titel, LadeText(1704).arg(dialog.hoechstens).arg(dialog.eintraege.size()),
            Knoepfe::Ok, std::nullopt);
    return std::nullopt;
}

} // namespace kovra::cli
