#pragma once

#include "common/Benutzerdialoge.h"

namespace kovra::cli {

// The user dialogs of the command-line tool: messages go to stderr, questions
// take their default answer, file dialogs are never shown (paths come as
// options), progress is a percentage on stderr when that is a terminal.
class CliDialoge : public Benutzerdialoge {
public:
    Antwort Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                    std::optional<Antwort> vorgabe) override;
    std::optional<QString> DateiOeffnen(const Dateidialog& dialog) override;
    std::optional<QString> DateiSpeichern(const Dateidialog& dialog) override;
    std::optional<std::vector<int>> Auswaehlen(const Auswahldialog& dialog) override;
    bool RoutinenNennen() const override { return false; }
    std::unique_ptr<Fortschritt> ZeigeFortschritt(const QString& titel) override;
    void Sanduhr(bool) override {}
    void Signalton() override {}

    // The answer to every Yes/No question (the command line decides it beforehand).
    Antwort frageAntwort = Antwort::Nein;

    // Number of error and warning messages shown so far.
    int Fehler() const { return m_fehler; }

private:
    int m_fehler = 0;
};

} // namespace kovra::cli
