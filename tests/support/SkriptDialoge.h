#pragma once

#include "common/Benutzerdialoge.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

namespace kovra::test {

// User dialogs for tests: answers come from queues, every box shown is
// recorded. A box without a queued answer is answered as Enter would: with
// its default button, else its first (Ok or Yes); a file dialog without a
// queued path is cancelled.
class SkriptDialoge : public Benutzerdialoge {
public:
    struct Box {
        Meldungsart art;
        QString titel;
        QString text;
        Knoepfe knoepfe;
        std::optional<Antwort> vorgabe;
    };

    std::deque<Antwort> antworten;
    std::deque<std::optional<QString>> dateien;
    // Answers to choices; without one a choice is cancelled.
    std::deque<std::optional<std::vector<int>>> auswahlen;
    // The progress window reports Cancel once this many polls have passed (-1: never).
    int abbrechenNachAbfragen = -1;
    // Runs at every poll of a progress window, where the user's clicks get through.
    std::function<void()> beiAbfrage;

    QList<Box> boxen;
    QList<Dateidialog> dateidialoge;
    QList<Auswahldialog> auswahldialoge;
    QStringList fortschrittTitel;
    QList<int> fortschrittWerte;
    int sanduhrTiefe = 0;
    int signaltoene = 0;

    Antwort Meldung(Meldungsart art, const QString& titel, const QString& text, Knoepfe knoepfe,
                    std::optional<Antwort> vorgabe) override;
    std::optional<QString> DateiOeffnen(const Dateidialog& dialog) override;
    std::optional<QString> DateiSpeichern(const Dateidialog& dialog) override;
    std::optional<std::vector<int>> Auswaehlen(const Auswahldialog& dialog) override;
    std::unique_ptr<Fortschritt> ZeigeFortschritt(const QString& titel) override;
    void Sanduhr(bool an) override { sanduhrTiefe += an ? 1 : -1; }
    void Signalton() override { ++signaltoene; }
};

// Installs a SkriptDialoge for the lifetime of the object.
class DialogeImTest {
public:
    DialogeImTest() { SetzeDialoge(&dialoge); }
    ~DialogeImTest() { SetzeDialoge(nullptr); }
    SkriptDialoge dialoge;
};

} // namespace kovra::test
