/*
 * Builds one window's menu-bar entries as QActions, each registered under its fixed name and
 * tagged with a text number, so that TexteSetzen can label them all later in the current language.
 * Menue and Oberpunkt append to the ordered bar list that Leiste returns, while Punkt adds an item
 * inside a menu and gives it its standard shortcut. LetzteDateienEinfuegen creates the recent-file
 * items once, hidden. LetzteDateienZeigen fills them in afterwards, so it must be called only
 * after that.
 */
#include "shell/Menueleiste.h"

#include "text/Texte.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace kovra {
namespace {
// Property under which every action keeps its text number; TexteSetzen reads it back.
const char* const kTextNr = "text_nr";

// The keys desktop users know for these commands; the menus show them.
// Spelled out, as not every platform theme knows Quit or Close.
QKeySequence Taste(const QString& name)
{
    static const QHash<QString, QKeySequence> tasten = {
        {QStringLiteral("mnu_DOeffnen"), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {QStringLiteral("mnu_DSpeichern"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {QStringLiteral("mnu_DSpeichernUnter"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {QStringLiteral("mnu_DDrucken"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("mnu_DSchliessen"), QKeySequence(Qt::CTRL | Qt::Key_W)},
        {QStringLiteral("mnu_DEnde"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {QStringLiteral("mnu_DZoomAlles"), QKeySequence(Qt::CTRL | Qt::Key_0)},
        {QStringLiteral("mnu_DZoomZurueck"), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
    };
    // A name missing from the table yields an empty QKeySequence, so setShortcut leaves the item
    // without a key.
    return tasten.value(name);
}

// Keys a child window's frame already handles (its close action takes
// Ctrl+W): in the menus they are only shown, so the key is not claimed twice.
bool NurAngezeigt(const QString& name)
{
    // Only the close item is display-only.
    return name == QLatin1String("mnu_DSchliessen");
}
} // namespace

Menueleiste::Menueleiste(QWidget* besitzer) : QObject(besitzer), m_besitzer(besitzer)
{
}

QMenu* Menueleiste::Menue(const QString& name, int text)
{
    // The owner widget is the menu's Qt parent, so the menu is deleted with it.
    auto* menue = new QMenu(m_besitzer);
    menue->setObjectName(name);
    QAction* aktion = menue->menuAction();
    aktion->setObjectName(name);
    aktion->setProperty(kTextNr, text);
    // A second item with the same name replaces the first in the hash, and TexteSetzen would then
    // no longer relabel the first.
    m_aktionen.insert(name, aktion);
    m_leiste << aktion;
    return menue;
}

QAction* Menueleiste::Punkt(QMenu* menue, const QString& name, int text, std::function<void()> aktion)
{
    // Created without text; TexteSetzen supplies the caption.
    QAction* punkt = menue->addAction(QString());
    punkt->setObjectName(name);
    punkt->setProperty(kTextNr, text);
    punkt->setShortcut(Taste(name));
    if (NurAngezeigt(name))
        punkt->setShortcutContext(Qt::WidgetShortcut);
    // An empty function leaves the item unconnected.
    if (aktion)
        connect(punkt, &QAction::triggered, this, std::move(aktion));
    m_aktionen.insert(name, punkt);
    return punkt;
}

QAction* Menueleiste::Oberpunkt(const QString& name, int text, std::function<void()> aktion)
{
    auto* punkt = new QAction(m_besitzer);
    punkt->setObjectName(name);
    punkt->setProperty(kTextNr, text);
    // Connected without a check, so aktion must not be empty here, unlike in Punkt.
    connect(punkt, &QAction::triggered, this, std::move(aktion));
    m_aktionen.insert(name, punkt);
    m_leiste << punkt;
    return punkt;
}

void Menueleiste::LetzteDateienEinfuegen(QMenu* menue, std::function<void(const QString&)> oeffnen)
{
    // Kept so that LetzteDateienZeigen can hide it while the list is empty.
    m_trennerLetzteDateien = menue->addSeparator();
    for (int i = 0; i < 4; ++i) {
        QAction* punkt = menue->addAction(QString());
        punkt->setObjectName(QStringLiteral("mnu_DLetzteDatei%1").arg(i + 1));
        punkt->setVisible(false);
        // The lambda reads the action's data when it fires, so it opens the path that
        // LetzteDateienZeigen set last, not one captured here.
        connect(punkt, &QAction::triggered, this, [punkt, oeffnen] { oeffnen(punkt->data().toString()); });
        m_letzteDateien[i] = punkt;
    }
    // The closing separator stays visible at all times.
    menue->addSeparator();
}

void Menueleiste::LetzteDateienZeigen(const QStringList& dateien)
{
    // There are always four slots. Paths beyond the fourth are ignored, and slots without a path
    // are hidden; for example, with two paths, slots 3 and 4 get an empty text and become
    // invisible.
    for (int i = 0; i < 4; ++i) {
        const QString pfad = i < dateien.size() ? dateien[i] : QString();
        // The caption shows the path; an "&" in it is no access key.
        m_letzteDateien[i]->setText(QString(pfad).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_letzteDateien[i]->setData(pfad);
        m_letzteDateien[i]->setVisible(!pfad.isEmpty());
    }
    // Shown whenever the list is non-empty, even if its entries are empty strings.
    m_trennerLetzteDateien->setVisible(!dateien.isEmpty());
}

void Menueleiste::TexteSetzen()
{
    // Each number goes through LadeText, so it is relative to the current SprachBasis; calling
    // this again after a language change relabels every registered item.
    for (QAction* aktion : std::as_const(m_aktionen))
        aktion->setText(LadeText(aktion->property(kTextNr).toInt()));
}

} // namespace kovra
