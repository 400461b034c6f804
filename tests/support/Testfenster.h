/*
 * Stands in for an instrument window. Its constructor enters it into its slot of the registry. Its
 * queries return public fields the test sets. Its commands are appended to befehle and passed to
 * beiBefehl, so a test can check their order. Its base address is read from the registry's status
 * for its slot, and closing frees that slot.
 */
#pragma once

#include "shell/Fensterregister.h"
#include "text/Texte.h"

#include <QStringList>

#include <functional>

namespace kovra::test {

// An instrument window as the main window's logic sees it, with its state set
// by the test.
class TestQDXFenster : public QDXKindfenster {
public:
    // The window registers itself on construction; the registry it refers to must outlive it.
    TestQDXFenster(Fensterregister& reg, int16_t slot) : m_reg(reg), m_slot(slot) { reg.QDXFenster[slot] = this; }

    bool logger = false, hatDaten = false, aktiv = false, mehrfach = false;
    bool zyklisch = false, deaktiviert = false;
    int32_t infoDatensaetze = 0, datensaetze = 0, zykluszeit = 0, aufzeichnungen = 0;
    bool antwortet = true;
    int abfragen = 0, menuePruefungen = 0;
    QString titel = QStringLiteral("Address 01");
    // What the window was asked to do, in order ("stop", "clear", "read 2", ...).
    QStringList befehle;
    // Called after each of those, so a test can move its scripted instrument on.
    std::function<void(const QString&)> beiBefehl;
    int16_t speicherergebnis = 0;

    QString Titel() const override { return titel; }
    // The address lives in the registry's status, so a test sets it there rather than on the
    // window.
    int16_t Basisadresse() const override { return m_reg.QDXStatus[m_slot].Basisadresse; }
    bool LoggerZyklisch() const override { return zyklisch; }
    int32_t LoggerZykluszeit() const override { return zykluszeit; }
    bool LoggerDeaktiviert() const override { return deaktiviert; }
    int32_t LoggerMehrfachAufzeichnungen() const override { return aufzeichnungen; }
    int32_t LeseLoggerzustand() override
    {
        Befehl(QStringLiteral("state"));
        // Reading the state counts as a command, then reports infoDatensaetze.
        return infoDatensaetze;
    }
    void LoggerStop() override { Befehl(QStringLiteral("stop")); }
    void LoggerClear() override { Befehl(QStringLiteral("clear")); }
    void LoggerDeactivate() override { Befehl(QStringLiteral("deactivate")); }
    void LeseLoggerspeicher(int16_t nr) override { Befehl(QStringLiteral("read %1").arg(nr)); }
    // Numbered from one: index 0 gives "Recording 1".
    QString LoggerMehrfachAufzeichnungsElement(int16_t i) override { return QStringLiteral("Recording %1").arg(i + 1); }
    // Uses the program's own text, so a test can compare the question with LadeText.
    QString Speicherfrage() const override { return LadeText(722); }
    bool UngesicherteDatenAnbieten(bool*) override { return true; }
    bool LiestLogger() const override { return false; }
    int16_t DateiSpeichernUnter() override
    {
        Befehl(QStringLiteral("save"));
        // Returns speicherergebnis after recording "save", so the test picks the outcome.
        return speicherergebnis;
    }

    bool IsLogger() const override { return logger; }
    bool LoggerHasData() const override { return hatDaten; }
    bool IsAktiv() const override { return aktiv; }
    bool LoggerMehrfach() const override { return mehrfach; }
    int32_t Info_Datensaetze() const override { return infoDatensaetze; }
    int32_t Datensaetze() const override { return datensaetze; }
    bool LeseEchtzeit() override
    {
        // Counts each live read; antwortet false makes the instrument look silent.
        ++abfragen;
        return antwortet;
    }
    void CheckMenues() override { ++menuePruefungen; }
    // Like a real window: its closing frees its slot.
    void Schliessen() override { m_reg.QDXFreigeben(m_slot); }

private:
    // The command is recorded before beiBefehl runs, so the callback already sees it in befehle.
    void Befehl(const QString& befehl)
    {
        befehle << befehl;
        if (beiBefehl)
            beiBefehl(befehl);
    }

    Fensterregister& m_reg;
    int16_t m_slot;
};

} // namespace kovra::test
