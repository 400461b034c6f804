/*
 * Window helpers for dialogs. Zentrieren sizes a window and centres it on its parent's screen, or
 * on the primary screen when it has no parent. SchliessenWieAbbrechen routes the close box and a
 * plain Escape through an event filter to the dialog's Cancel button, so one handler decides every
 * cancel.
 */
#include "common/Formularhilfen.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace kovra {
namespace {

// Sits on the dialog and turns Escape and close requests into the Cancel click.
class Abbruchfilter : public QObject {
public:
    // Parented to the dialog, so it is destroyed with it; the QPointer turns null if the button is
    // deleted first.
    Abbruchfilter(QDialog& dialog, QAbstractButton& abbrechen) : QObject(&dialog), m_abbrechen(&abbrechen) {}

    bool eventFilter(QObject* ziel, QEvent* ereignis) override
    {
        if (ereignis->type() == QEvent::Close) {
            Abbrechen();
            ereignis->ignore(); // the Cancel handler decides whether the dialog ends
            return true;
        }
        if (ereignis->type() == QEvent::KeyPress) {
            const auto* taste = static_cast<QKeyEvent*>(ereignis);
            // Only Escape without modifiers is taken; every other key passes on to the dialog.
            if (taste->key() == Qt::Key_Escape && taste->modifiers() == Qt::NoModifier) {
                Abbrechen();
                return true;
            }
        }
        return QObject::eventFilter(ziel, ereignis);
    }

private:
    void Abbrechen()
    {
        if (m_abbrechen && m_abbrechen->isEnabled() && !m_abbrechen->isHidden())
            m_abbrechen->click();
    }

    QPointer<QAbstractButton> m_abbrechen;
};

} // namespace

void Zentrieren(QWidget& fenster)
{
    // Sized first, so that rect() holds the final size the centring uses.
    fenster.adjustSize();
    const QScreen* bildschirm = fenster.parentWidget() ? fenster.parentWidget()->screen()
                                                       : QGuiApplication::primaryScreen();
    if (bildschirm)
        fenster.move(bildschirm->availableGeometry().center() - fenster.rect().center());
}

void SchliessenWieAbbrechen(QDialog& dialog, QAbstractButton& abbrechen)
{
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, true);
    dialog.installEventFilter(new Abbruchfilter(dialog, abbrechen));
}

} // namespace kovra
