// Escape and the close box end every dialog as its Cancel button does.

#include "app/Programmstart.h"
#include "bus/frm_ConfigCom.h"
#include "bus/frm_QDXOeffnen.h"
#include "common/Formularhilfen.h"
#include "common/frm_ConfigSprache.h"
#include "data/frm_ConfigExport.h"
#include "print/frm_Print.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "support/Testfall.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

using namespace kovra;

namespace {

enum class Schliessart { Escape, Schliessfeld };

// What the user does: the Escape key, or the window manager's close box.
void Schliessen(QDialog& dialog, Schliessart art)
{
    // Escape goes through the dialog's own key handling, while closing the window handle goes
    // through the same close event a window manager sends; windowHandle exists only once the
    // widget has a native window, so each caller shows the dialog first.
    if (art == Schliessart::Escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.windowHandle()->close();
}

// Every key the program stores, in both of its stores.
QStringList GespeicherteSchluessel()
{
    QStringList schluessel;
    // Both stores are user-scope INI files whose organization and application names are the same
    // string; their key lists are joined, so an empty result means neither store holds any key.
    for (const char* anwendung : {"KOVRA", "CV_COMPorts"})
        schluessel << QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(anwendung),
                                QLatin1String(anwendung))
                          .allKeys();
    return schluessel;
}

// One row per dialog; name becomes the first part of each generated test name.
struct Dialogfall {
    const char* name;
    // Builds the dialog and changes something in it that OK would store.
    std::function<std::unique_ptr<QDialog>()> bauen;
};

// Kept at namespace scope so it outlives every print dialog built from it.
const Druckquelle kQuelle{};

// Each factory changes a field that OK would store, so a dialog that stored on Escape or the close
// box would leave a key in GespeicherteSchluessel.
const Dialogfall kDialoge[] = {
    {"Language", [] { return std::make_unique<frm_ConfigSprache>(); }},
    {"Interface",
     [] {
         auto d = std::make_unique<frm_ConfigCom>();
         d->findChild<QLineEdit*>(QStringLiteral("txb_PortBezeichnung"))->setText(QStringLiteral("bench"));
         return d;
     }},
    {"OpenInstruments",
     [] {
         Instrumentoeffner oeffner;
         // The opener fails the test if it is ever called: ending the dialog must open no
         // instrument window.
         oeffner.oeffnen = [](const QString&, int16_t) -> int16_t {
             ADD_FAILURE() << "Cancel opens no window";
             return 0;
         };
         return std::make_unique<frm_QDXOeffnen>(oeffner);
     }},
    {"Export",
     [] {
         auto d = std::make_unique<frm_ConfigExport>();
         d->findChild<QRadioButton*>(QStringLiteral("opt_TZ3"))->setChecked(true);
         return d;
     }},
    {"Print",
     [] {
         auto d = std::make_unique<frm_Print>(2, kQuelle, nullptr);
         d->findChild<QLineEdit*>(QStringLiteral("txb_left"))->setText(QStringLiteral("30"));
         return d;
     }},
};

// Each case pairs one dialog with one way of closing it.
class Dialogabbruch : public test::Testfall, public testing::WithParamInterface<std::tuple<Dialogfall, Schliessart>> {};

} // namespace

TEST_P(Dialogabbruch, EndsTheDialogAsCancelAndStoresNothing)
{
    // Language and port are read before the dialog exists, so any change made by closing it shows
    // up in the comparisons below.
    const auto& [fall, art] = GetParam();
    const int16_t sprache = Zustand().SprachBasis;
    const int16_t port = Zustand().ComPort;
    std::unique_ptr<QDialog> dialog = fall.bauen();
    // Without this flag the window manager offers no close box, and the close-box cases would not
    // match what a user can do.
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    dialog->show();
    // Closing a dialog that never became visible would prove nothing, so the test stops here.
    ASSERT_TRUE(dialog->isVisible());

    Schliessen(*dialog, art);

    EXPECT_FALSE(dialog->isVisible());
    // Rejected is the result the Cancel button gives, so both ways of closing end the dialog as
    // Cancel does.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(GespeicherteSchluessel(), QStringList());
    EXPECT_EQ(Zustand().SprachBasis, sprache);
    EXPECT_EQ(Zustand().ComPort, port);
    // Only the export dialog has ExportBestaetigt; for the other dialogs the cast gives null and
    // the block is skipped.
    if (auto* exportdialog = dynamic_cast<frm_ConfigExport*>(dialog.get())) {
        EXPECT_FALSE(exportdialog->ExportBestaetigt());
    }
}

// Five dialogs times two ways of closing give ten cases, named for example "PrintCloseBox" or
// "LanguageEscape".
INSTANTIATE_TEST_SUITE_P(AlleDialoge, Dialogabbruch,
                         testing::Combine(testing::ValuesIn(kDialoge),
                                          testing::Values(Schliessart::Escape, Schliessart::Schliessfeld)),
                         [](const auto& fall) {
                             return std::string(std::get<0>(fall.param).name)
                                    + (std::get<1>(fall.param) == Schliessart::Escape ? "Escape" : "CloseBox");
                         });

namespace {

class Startabbruch : public test::Testfall, public testing::WithParamInterface<Schliessart> {};

} // namespace

// The first start asks for language and port; closing both questions leaves
// the program in English without a port, and asks again on the next start.
TEST_P(Startabbruch, ClosedStartQuestionsLeaveNoHalfState)
{
    const Schliessart art = GetParam();
    int fragen = 0;
    // Takes an rvalue reference so the temporary dialogs built in the callbacks below can be
    // passed directly; each call counts one question.
    const auto zeigenUndSchliessen = [&](QDialog&& dialog) {
        ++fragen;
        dialog.show();
        Schliessen(dialog, art);
        EXPECT_FALSE(dialog.isVisible());
    };
    // The second pass proves that closing the questions left nothing behind that skips them:
    // fragen reaches 2 after the first start and 4 after the second.
    for (int start = 1; start <= 2; ++start) {
        LeseStarteinstellungen(
            {[&] { zeigenUndSchliessen(frm_ConfigSprache()); }, [&] { zeigenUndSchliessen(frm_ConfigCom()); }});
        EXPECT_EQ(fragen, 2 * start);
        EXPECT_FALSE(Zustand().ErsterStart);
        EXPECT_EQ(Zustand().SprachBasis, 2000);
        EXPECT_EQ(Zustand().ComPort, 0) << "no port the user did not confirm";
        EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("NONE"));
    }
}

INSTANTIATE_TEST_SUITE_P(BeideArten, Startabbruch, testing::Values(Schliessart::Escape, Schliessart::Schliessfeld),
                         [](const auto& fall) { return fall.param == Schliessart::Escape ? "Escape" : "CloseBox"; });

// A disabled Cancel button also holds Escape and the close box.
TEST(Schliessfeld, DisabledCancelKeepsTheDialogOpen)
{
    QDialog dialog;
    auto* abbrechen = new QPushButton(QStringLiteral("Cancel"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(abbrechen);
    // The button rejects when clicked; SchliessenWieAbbrechen ties Escape and the close box to
    // that button.
    QObject::connect(abbrechen, &QPushButton::clicked, &dialog, &QDialog::reject);
    SchliessenWieAbbrechen(dialog, *abbrechen);
    dialog.show();
    // Disabled only after show, so the dialog is already on screen when both ways of closing are
    // refused.
    abbrechen->setEnabled(false);
    for (const Schliessart art : {Schliessart::Escape, Schliessart::Schliessfeld}) {
        Schliessen(dialog, art);
        EXPECT_TRUE(dialog.isVisible());
    }
    // With the button enabled again, the close box ends the dialog and gives the same Rejected
    // result a click would.
    abbrechen->setEnabled(true);
    Schliessen(dialog, Schliessart::Schliessfeld);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
