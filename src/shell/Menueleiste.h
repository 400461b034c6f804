#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace kovra {

// The menus of one window: the main window's own, or those an instrument or
// diagram window brings along while it is active. Items carry their fixed
// names as object names and their text numbers, so the same code builds and
// labels every window's menus.
class Menueleiste : public QObject {
    Q_OBJECT
public:
    explicit Menueleiste(QWidget* besitzer);

    QMenu* Menue(const QString& name, int text);
    QAction* Punkt(QMenu* menue, const QString& name, int text, std::function<void()> aktion = {});
    // An item of the bar itself, without a menu (About).
    QAction* Oberpunkt(const QString& name, int text, std::function<void()> aktion);
    // The four recent-file items between two separators.
    void LetzteDateienEinfuegen(QMenu* menue, std::function<void(const QString&)> oeffnen);
    void LetzteDateienZeigen(const QStringList& dateien);

    QAction* Aktion(const QString& name) const { return m_aktionen.value(name); }
    // The entries of the bar, in order.
    const QList<QAction*>& Leiste() const { return m_leiste; }

    // Labels every item in the current language.
    void TexteSetzen();

private:
    QWidget* m_besitzer;
    QHash<QString, QAction*> m_aktionen;
    QList<QAction*> m_leiste;
    std::array<QAction*, 4> m_letzteDateien{};
    QAction* m_trennerLetzteDateien = nullptr;
};

} // namespace kovra
